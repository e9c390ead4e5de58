// The spin field: its value is its text, typing is filtered, steps are the
// increment and equal bounds mean unbounded.
#include "app/spin_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLocale>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <limits>
#include <ostream>

namespace {

// These tests drive a real spin field through its setters, simulated keys, mouse clicks and
// events, then compare its text, its value and the count of its rejection signals. Each test
// starts from a fresh field holding 10, with an increment of 10 and both bounds 0, which leaves it
// unbounded. The signal count runs from construction and is not reset, so expected counts are
// totals for the test. The default locale is shared by the whole process, so the destructor puts
// the C locale back for the tests that follow.
class SpinEditTest : public ::testing::Test {
 protected:
  SpinEditTest() {
    edit.setIncrement(10);
    edit.setMinValue(0);
    edit.setMaxValue(0);
    edit.setValue(10);
    edit.resize(81, 31);
  }
  ~SpinEditTest() override { QLocale::setDefault(QLocale::c()); }

  // Replaces the text by typing `keys` into an emptied field.
  void TypeFresh(const QString& keys) {
    // Emptied through the text, because setValue(0) would leave a "0" among the typed keys.
    edit.setText("");
    QTest::keyClicks(&edit, keys);
  }

  TSpinEdit edit;
  // Declared after the field it watches, so it is built after it and destroyed before it.
  QSignalSpy beeps{&edit, &TSpinEdit::characterRejected};
};

struct TextValue {
  const char* text;
  int value;
  friend std::ostream& operator<<(std::ostream& out, const TextValue& c) {
    return out << "text [" << c.text << "] reads " << c.value;
  }
};

class SpinEditValueTest : public SpinEditTest, public ::testing::WithParamInterface<TextValue> {};

TEST_P(SpinEditValueTest, ValueIsTheTextAsADecimalIntegerOrZero) {
  edit.setText(GetParam().text);
  EXPECT_EQ(edit.value(), GetParam().value);
  EXPECT_EQ(edit.text(), GetParam().text) << "reading the value leaves the text as it is";
}

// Text that can be typed need not be a number: "4.5" and "-" both read 0. The 32-bit limits
// themselves are read exactly, while one past the maximum, 2147483648, reads 0 instead of being
// held at the maximum.
INSTANTIATE_TEST_SUITE_P(Texts, SpinEditValueTest,
                         ::testing::Values(TextValue{"450", 450}, TextValue{"", 0}, TextValue{"4.5", 0},
                                           TextValue{"+7", 7}, TextValue{"-20", -20}, TextValue{"007", 7},
                                           TextValue{"abc", 0}, TextValue{"12a", 0}, TextValue{"+", 0},
                                           TextValue{"-", 0}, TextValue{"+-5", 0}, TextValue{"--5", 0},
                                           TextValue{" 5", 0}, TextValue{"2147483647", std::numeric_limits<int>::max()},
                                           TextValue{"-2147483648", std::numeric_limits<int>::min()},
                                           TextValue{"2147483648", 0}, TextValue{"99999999999999999999999", 0}));

TEST_F(SpinEditTest, EqualBoundsLeaveEveryValueUnclamped) {
  for (const int value : {-50, 0, 5, 123456789}) {
    edit.setValue(value);
    EXPECT_EQ(edit.text(), QString::number(value));
    EXPECT_EQ(edit.value(), value);
  }
}

TEST_F(SpinEditTest, DifferentBoundsKeepTheValueWithinThem) {
  edit.setMaxValue(100);
  // The upper bound acts when the value is set, so the text itself becomes 100.
  edit.setValue(150);
  EXPECT_EQ(edit.text(), "100");
  // Text set directly goes around setValue, so here the lower bound has to act on reading: -3
  // reads as 0.
  edit.setText("-3");
  EXPECT_EQ(edit.value(), 0);
}

struct Typing {
  const char* keys;
  const char* text;
  int beeps;
  friend std::ostream& operator<<(std::ostream& out, const Typing& c) {
    return out << "typing [" << c.keys << "] gives [" << c.text << "] with " << c.beeps << " beeps";
  }
};

class SpinEditTypingTest : public SpinEditTest, public ::testing::WithParamInterface<Typing> {};

TEST_P(SpinEditTypingTest, OnlyDigitsSignsTheSeparatorAndControlCharactersAreTyped) {
  TypeFresh(GetParam().keys);
  EXPECT_EQ(edit.text(), GetParam().text);
  EXPECT_EQ(beeps.count(), GetParam().beeps);
}

// One beep for each refused character, and the rest still go in: "12a3" leaves "123" after one
// beep. Order and number of signs are not checked while typing, so "-+" stays.
INSTANTIATE_TEST_SUITE_P(Keys, SpinEditTypingTest,
                         ::testing::Values(Typing{"450", "450", 0}, Typing{"12a3", "123", 1}, Typing{"abc", "", 3},
                                           Typing{"-+", "-+", 0}, Typing{"4.5", "4.5", 0}, Typing{"4,5", "45", 1},
                                           Typing{" 7", "7", 1}, Typing{"1e3", "13", 1}));

TEST_F(SpinEditTest, TypingLettersBeepsAndLeavesTheTextUnchanged) {
  edit.setValue(410);
  QTest::keyClicks(&edit, "xyz");
  EXPECT_EQ(edit.text(), "410");
  EXPECT_EQ(beeps.count(), 3);
}

TEST_F(SpinEditTest, EnterIsDiscardedWithABeepWhileEditingKeysPassThrough) {
  TypeFresh("123");
  QTest::keyClick(&edit, Qt::Key_Return);
  QTest::keyClick(&edit, Qt::Key_Enter);
  EXPECT_EQ(beeps.count(), 2);
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), "12");
  // With the cursor moved to the front, Delete removes the "1" of "12".
  QTest::keyClick(&edit, Qt::Key_Home);
  QTest::keyClick(&edit, Qt::Key_Delete);
  EXPECT_EQ(edit.text(), "2");
  EXPECT_EQ(beeps.count(), 2);
}

TEST_F(SpinEditTest, EmptyingTheFieldMakesItsValueZero) {
  edit.setValue(410);
  QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), "");
  EXPECT_EQ(edit.value(), 0);
}

TEST_F(SpinEditTest, TheDecimalSeparatorIsTheLocales) {
  // The field already exists when the default locale changes, so it must follow the change and not
  // keep the separator it was built with.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  TypeFresh("4,5.");
  EXPECT_EQ(edit.text(), "4,5");
  EXPECT_EQ(beeps.count(), 1);
  EXPECT_EQ(edit.value(), 0);
}

TEST_F(SpinEditTest, ArrowKeysStepByTheIncrement) {
  edit.setValue(410);
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_EQ(edit.value(), 420);
  QTest::keyClick(&edit, Qt::Key_Down);
  QTest::keyClick(&edit, Qt::Key_Down);
  EXPECT_EQ(edit.value(), 400);
  edit.setValue(5);
  // 5 - 10 gives -5, since the fixture's equal bounds do not stop it at 0.
  QTest::keyClick(&edit, Qt::Key_Down);
  EXPECT_EQ(edit.value(), -5) << "no lower bound";
}

TEST_F(SpinEditTest, ButtonsStepByTheIncrement) {
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  // The style is asked where it draws the two buttons, so the clicks land on them whatever style
  // is in use.
  QStyleOptionSpinBox option;
  option.initFrom(&edit);
  option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
  option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
  const QRect up = edit.style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, &edit);
  const QRect down = edit.style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, &edit);
  edit.setValue(410);
  QTest::mouseClick(&edit, Qt::LeftButton, {}, up.center());
  EXPECT_EQ(edit.value(), 420);
  QTest::mouseClick(&edit, Qt::LeftButton, {}, down.center());
  QTest::mouseClick(&edit, Qt::LeftButton, {}, down.center());
  EXPECT_EQ(edit.value(), 400);
}

TEST_F(SpinEditTest, NothingButTheArrowsAndButtonsSteps) {
  edit.setValue(410);
  QTest::keyClick(&edit, Qt::Key_PageUp);
  QTest::keyClick(&edit, Qt::Key_PageDown);
  // An angle of 120 is one notch of an ordinary wheel, turned upwards.
  QWheelEvent wheel(QPointF(5, 5), edit.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&edit, &wheel);
  EXPECT_EQ(edit.value(), 410);
}

TEST_F(SpinEditTest, TextFromAnInputMethodIsFilteredLikeTypedText) {
  edit.setValue(410);
  QInputMethodEvent rejected;
  // A committed string is taken or refused whole: the valid 5 is dropped along with the x, for a
  // single beep. Typed key by key, the 5 would have stayed.
  rejected.setCommitString("5x");
  QApplication::sendEvent(&edit, &rejected);
  EXPECT_EQ(edit.text(), "410");
  EXPECT_EQ(beeps.count(), 1);
  QInputMethodEvent accepted;
  accepted.setCommitString("5");
  QApplication::sendEvent(&edit, &accepted);
  EXPECT_EQ(edit.text(), "4105");
  EXPECT_EQ(beeps.count(), 1);
}

TEST_F(SpinEditTest, CtrlMIsCarriageReturnAndBeeps) {
  TypeFresh("12");
  // M is the 13th letter, so with Ctrl it gives character 13, which is refused as Enter is,
  // although other control characters pass.
  QTest::keyClick(&edit, Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(beeps.count(), 1);
  EXPECT_EQ(edit.text(), "12");
}

TEST_F(SpinEditTest, SteppingFromTextThatIsNoNumberStartsAtZero) {
  edit.setText("abc");
  // "abc" reads as 0, so one step up writes 10 over it.
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_EQ(edit.text(), "10");
}

TEST_F(SpinEditTest, SteppingStopsAtTheEndsOfTheIntegerRange) {
  // A full step of 10 would pass the maximum by 5 and overflow an int; the step has to be cut
  // short at the maximum.
  edit.setValue(std::numeric_limits<int>::max() - 5);
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_EQ(edit.value(), std::numeric_limits<int>::max());
}

}  // namespace
