// The monitor window as built from its form description: the window, its
// controls in creation order with their geometry, captions and fonts, the
// component it owns and the timer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "tests/gui/monitor_fixture.h"

namespace {

using FormLayoutTest = MonitorTest;

TEST_F(FormLayoutTest, WindowHasAFixedClientAreaTheTitleAndNoMaximiseButton) {
  EXPECT_EQ(form->objectName(), "Form1");
  EXPECT_EQ(Form1, form.get());
  EXPECT_EQ(form->windowTitle(), "Velmar");
  // Equal minimum, maximum and current sizes are what fixes the window, so the three checks belong
  // together.
  EXPECT_EQ(form->size(), QSize(151, 164));
  EXPECT_EQ(form->minimumSize(), QSize(151, 164)) << "not resizable";
  EXPECT_EQ(form->maximumSize(), QSize(151, 164)) << "not resizable";
  // CustomizeWindowHint switches off Qt's default title bar hints; without it, buttons that were
  // not asked for could still appear.
  const Qt::WindowFlags flags = form->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << "only the buttons asked for";
}

TEST_F(FormLayoutTest, FontsAskForTimesNewRomanByNameAndResolveToAMetricCompatibleFace) {
  const QFont font = form->font();
  // QFont returns the family that was asked for, whether or not it is installed. QFontInfo below
  // tells which face is really used, so that check needs Liberation Serif on the machine.
  EXPECT_EQ(font.family(), "Times New Roman");
  EXPECT_EQ(font.pixelSize(), 19);
  EXPECT_EQ(QFontInfo(font).family(), "Liberation Serif");
  EXPECT_EQ(form->Label1->font().family(), "Times New Roman");
  EXPECT_EQ(form->Label1->font().pixelSize(), 35);
}

TEST_F(FormLayoutTest, ChildrenAreCreatedInTheirOrder) {
  std::vector<std::string> names;
  // Children without an object name are passed over. The list includes Timer1, as any QObject can
  // be a child, but not i, which the form holds through Owned().
  for (const QObject* child : form->children())
    if (!child->objectName().isEmpty()) names.push_back(child->objectName().toStdString());
  EXPECT_EQ(names, (std::vector<std::string>{"Label1", "Label2", "Label3", "SpinEdit1", "Timer1"}));
}

TEST(FormCreation, Form1IsSetFirstAndTheComponentComesAfterTheControlsBeforeTheTimer) {
  platform::fake::FakeMachine machine;
  FakeApplication application;
  // The component's snapshot reads the counter while i is being constructed.
  bool seen = false;
  // The hook is set before the form exists, which is why this test builds its own machine and
  // application instead of using the fixture.
  machine.processor.stampSource = [&]() -> std::uint64_t {
    // Only the first read is judged, the one that falls within the construction of i.
    if (!seen) {
      seen = true;
      EXPECT_NE(Form1, nullptr) << "Form1 is assigned before any control is created";
      // An ASSERT cannot be used in a lambda that returns a value, so this condition keeps a null
      // Form1 from being followed.
      if (Form1 != nullptr) {
        EXPECT_NE(Form1->SpinEdit1, nullptr) << "i comes after SpinEdit1";
        EXPECT_EQ(Form1->i, nullptr) << "i is still being constructed";
        EXPECT_EQ(Form1->Timer1, nullptr) << "Timer1 comes after i";
      }
    }
    // 450 stamps for every 1000 ns of the fake clock, a rate of 450 MHz: 1,000,000,000 ns give
    // 450,000,000 stamps. Multiplying first keeps the fraction from being lost too early.
    return static_cast<std::uint64_t>(machine.kernel.nowNanoseconds) * 450 / 1000;
  };
  const auto form = std::make_unique<TForm1>();
  // Without this the test would pass even if the counter were never read and nothing had been
  // checked.
  EXPECT_TRUE(seen);
}

struct Control {
  const char* name;
  QRect geometry;
  const char* caption;
  int fontPixels;
};

TEST_F(FormLayoutTest, ControlsHaveTheirGeometryCaptionsAndFonts) {
  const Control controls[] = {
      {"Label1", {0, 8, 153, 41}, "", 35},
      {"Label2", {32, 56, 92, 21}, "if lower then", 19},
      {"Label3", {48, 128, 71, 21}, "then allert", 19},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    const auto* label = form->findChild<TLabel*>(c.name);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), c.caption);
    EXPECT_EQ(label->font().pixelSize(), c.fontPixels);
    EXPECT_EQ(label->pos(), c.geometry.topLeft());
    EXPECT_EQ(label->height(), c.geometry.height());
    EXPECT_FALSE(label->autoFillBackground()) << "transparent";
    // Position and height are compared exactly for each label; the width is exact only for a label
    // that does not size itself.
    if (label->autoSize()) {
      // Sized to the caption: as wide as the text in this platform's face,
      // which the stored width (the text on the designer's) may not be.
      EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    } else {
      EXPECT_EQ(label->width(), c.geometry.width());
    }
  }
  EXPECT_FALSE(form->Label1->autoSize());
  EXPECT_EQ(form->Label1->alignment(), Qt::AlignHCenter | Qt::AlignTop);
  EXPECT_EQ(form->SpinEdit1->geometry(), QRect(40, 88, 81, 31));
}

TEST_F(FormLayoutTest, TheSpinFieldStepsByTenWithoutBoundsAndTakesTheFocus) {
  EXPECT_EQ(form->SpinEdit1->increment(), 10);
  // A minimum and maximum that are both 0 mean no bounds, not a range holding only 0.
  EXPECT_EQ(form->SpinEdit1->minValue(), 0);
  EXPECT_EQ(form->SpinEdit1->maxValue(), 0);
  form->show();
  // Focus is given once the window is active, and this wait runs the event loop until then.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  EXPECT_EQ(QApplication::focusWidget(), form->SpinEdit1);
}

TEST_F(FormLayoutTest, TheFormOwnsTheComponentAndItsStoredValuesWentThroughTheAccessors) {
  ASSERT_NE(form->i, nullptr);
  EXPECT_EQ(form->i->Owner(), &form->Owned());
  ASSERT_EQ(form->Owned().ComponentCount(), 1);
  EXPECT_EQ(form->Owned().Components(0), form->i);
  EXPECT_EQ(form->i->Name(), "i");
  EXPECT_EQ(form->i->dskSign(), 'C');
  // The stored design-time values are ignored: these read what the snapshot
  // of this (scripted) machine found.
  EXPECT_EQ(form->property("i.cpuType").toString(), "586");
  // The form still carries the stored "586" as a property, while the accessor answers 0 from the
  // snapshot, so the two are meant to differ.
  EXPECT_EQ(form->i->cpuType(), 0);
  EXPECT_EQ(form->i->About().find("2.2") != std::string::npos, true);
}

TEST_F(FormLayoutTest, TheTimerTicksEveryHalfSecondFromCreation) {
  // The fixture stops it; a new form starts it again.
  readings.reset();
  auto fresh = std::make_unique<TForm1>();
  EXPECT_TRUE(fresh->Timer1->isActive());
  EXPECT_EQ(fresh->Timer1->interval(), 500);
  EXPECT_FALSE(fresh->Timer1->isSingleShot());
  // Stopped before the form goes, and the scripted readings are put back only after that, so that
  // the second form never runs with them.
  fresh->Timer1->stop();
  fresh.reset();
  readings = std::make_unique<ScriptedReadings>(machine);
}

TEST_F(FormLayoutTest, CollapsingKeepsTheWindowShownAtItsSmallestHeight) {
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // A height of 0 is raised to kSmallestHeight. Qt holds a widget within its minimum and maximum,
  // so SetHeight must move those limits too, or the window would stay at 164.
  form->SetHeight(0);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->Height(), TForm1::kSmallestHeight);
  EXPECT_EQ(form->width(), 151);
  form->SetHeight(164);
  EXPECT_EQ(form->size(), QSize(151, 164));
  EXPECT_EQ(form->maximumHeight(), 164) << "still not resizable";
}

TEST_F(FormLayoutTest, DestroyingTheFormDestroysWhatItOwnsAndClearsTheGlobal) {
  form.reset();
  // Form1 is a plain pointer set during construction; left uncleared, it would point at a
  // destroyed form.
  EXPECT_EQ(Form1, nullptr);
}

}  // namespace
