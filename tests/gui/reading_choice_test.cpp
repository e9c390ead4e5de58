// Which reading the monitor shows: the core clock where the processor's
// time-stamp counter runs at a constant rate, the counter rate (cpuSpeed)
// where it follows the clock, and the user's choice from the window's context
// menu, kept for the next run. The handlers calibrate, show and compare the
// reading in force.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/gui/monitor_fixture.h"

namespace {

// Scripts the core-clock measurements: each queued rate in MHz is what one
// measurement finds. A measurement beyond the script fails the test.
class ScriptedCoreClock {
 public:
  explicit ScriptedCoreClock(platform::fake::FakeMachine& machine) : machine_(machine) {
    machine_.processor.coreClockSource = [this] { return Next(); };
  }
  ~ScriptedCoreClock() { machine_.processor.coreClockSource = nullptr; }
  ScriptedCoreClock(const ScriptedCoreClock&) = delete;
  ScriptedCoreClock& operator=(const ScriptedCoreClock&) = delete;

  void Queue(std::initializer_list<long double> rates) { rates_.insert(rates_.end(), rates); }
  std::size_t Pending() const { return rates_.size(); }

 private:
  long double Next() {
    if (rates_.empty()) {
      ADD_FAILURE() << "a core-clock measurement beyond the script";
      return 0;
    }
    const long double rate = rates_.front();
    rates_.pop_front();
    return rate;
  }

  platform::fake::FakeMachine& machine_;
  std::deque<long double> rates_;
};

// The readings of the window's menu, in order, and which of them is checked.
std::vector<std::string> MenuTexts(const QWidget& window) {
  std::vector<std::string> texts;
  for (const QAction* action : window.actions()) texts.push_back(action->text().toStdString());
  return texts;
}
std::vector<bool> MenuChecks(const QWidget& window) {
  std::vector<bool> checks;
  for (const QAction* action : window.actions()) checks.push_back(action->isCheckable() && action->isChecked());
  return checks;
}
QAction* MenuItem(const QWidget& window, const char* text) {
  for (QAction* action : window.actions())
    if (action->text() == text) return action;
  ADD_FAILURE() << "no menu item " << text;
  return nullptr;
}

// A processor whose counter runs at a constant rate of 3000 MHz, with a core
// clock of 3000 MHz while the form calibrates (proposing 2700, below the
// counter's rate less 5 %).
class ConstantRateMonitorTest : public MonitorTest {
 protected:
  void ScriptMachine() override {
    machine.processor.constantRateCounter = true;
    machine.processor.stampsPerSecond = 3'000'000'000.0L;
    core = std::make_unique<ScriptedCoreClock>(machine);
    core->Queue({3000, 3000, 3000});
  }
  void TearDown() override {
    EXPECT_EQ(core->Pending(), 0u) << "core-clock measurements left untaken";
    MonitorTest::TearDown();
  }

  // The form of the program's next run on this machine; the counter's
  // script is set aside while its component calibrates the counter.
  std::unique_ptr<TForm1> NextRun() {
    readings.reset();
    auto next = std::make_unique<TForm1>();
    next->Timer1->stop();
    readings = std::make_unique<ScriptedReadings>(machine);
    return next;
  }

  std::unique_ptr<ScriptedCoreClock> core;
};

struct StartCase {
  bool constantRate;
  std::optional<const char*> kept;  // the setting an earlier run left
  TReadingKind expected;
  friend std::ostream& operator<<(std::ostream& out, const StartCase& c) {
    return out << (c.constantRate ? "constant-rate counter" : "counter follows the clock") << ", kept ["
               << c.kept.value_or("none") << "]";
  }
};

class StartingReadingTest : public ::testing::TestWithParam<StartCase> {
 protected:
  void TearDown() override { ForgetReadingChoice(); }
};

TEST_P(StartingReadingTest, StartsOnTheKeptChoiceElseOnTheOneThatSuitsTheProcessor) {
  const StartCase& c = GetParam();
  ForgetReadingChoice();
  if (c.kept) MonitorSettings().setValue(kReadingSettingsKey, *c.kept);
  platform::fake::FakeMachine machine;
  FakeApplication application;
  machine.processor.constantRateCounter = c.constantRate;
  machine.processor.stampsPerSecond = 450'000'000.0L;
  machine.processor.coreClockSource = [] { return 450.0L; };
  const auto form = std::make_unique<TForm1>();
  form->Timer1->stop();
  EXPECT_EQ(form->ReadingChoice->Kind(), c.expected);
  const bool core = c.expected == TReadingKind::CoreClock;
  // With the system's figures for processor 0: the fake's default, 450 MHz.
  EXPECT_EQ(form->toolTip(), core ? "Reading: Core clock of processor 0\nKernel: 450 MHz, limit 450 MHz"
                                  : "Reading: Counter rate");
  EXPECT_EQ(MenuTexts(*form), (std::vector<std::string>{"Core clock", "Counter rate"}));
  EXPECT_EQ(MenuChecks(*form), (std::vector<bool>{core, !core}));
  EXPECT_EQ(form->SpinEdit1->value(), 410) << "calibrated on the reading in force";
}

INSTANTIATE_TEST_SUITE_P(
    Processors, StartingReadingTest,
    ::testing::Values(StartCase{true, std::nullopt, TReadingKind::CoreClock},
                      StartCase{false, std::nullopt, TReadingKind::CounterRate},
                      StartCase{true, "counter rate", TReadingKind::CounterRate},
                      StartCase{false, "core clock", TReadingKind::CoreClock},
                      // A setting that names no reading is no choice.
                      StartCase{true, "Counter rate", TReadingKind::CoreClock},
                      StartCase{false, "", TReadingKind::CounterRate},
                      StartCase{true, "42", TReadingKind::CoreClock}));

TEST_F(ConstantRateMonitorTest, CalibratesShowsAndComparesTheCoreClockNotTheCounter) {
  EXPECT_EQ(form->SpinEdit1->value(), 2700);
  core->Queue({2801, 2699});
  Tick();
  EXPECT_EQ(form->Label1->text(), "2801");
  EXPECT_EQ(application.AlarmCount(), 1) << "2699 is below 2700";
  application.active = false;
  core->Queue({2999, 2999});
  Tick();
  EXPECT_EQ(application.Title(), "CPU 2999 Mhz");
  EXPECT_EQ(application.AlarmCount(), 1);
  EXPECT_EQ(readings->Taken(), 0) << "the counter's rate was never read";
}

TEST_F(ConstantRateMonitorTest, ChoosingTheCounterRateSwitchesTheReadingsChecksItAndKeepsIt) {
  MenuItem(*form, "Counter rate")->trigger();
  EXPECT_EQ(form->ReadingChoice->Kind(), TReadingKind::CounterRate);
  EXPECT_EQ(MenuChecks(*form), (std::vector<bool>{false, true}));
  EXPECT_EQ(form->toolTip(), "Reading: Counter rate");
  readings->Queue({2446, 2446});
  Tick();
  EXPECT_EQ(form->Label1->text(), "2446");
  EXPECT_EQ(application.AlarmCount(), 1) << "the counter's 2446 is below the core clock's proposal";
  readings->Queue({2446, 2446, 2446});
  QTest::mouseClick(form->Label1, Qt::LeftButton);
  EXPECT_EQ(form->SpinEdit1->value(), 2206) << "a new calibration on the counter rate";

  // The next run starts on the counter rate, on the same processor.
  form.reset();
  const auto next = NextRun();
  EXPECT_EQ(next->ReadingChoice->Kind(), TReadingKind::CounterRate);
  EXPECT_EQ(MenuChecks(*next), (std::vector<bool>{false, true}));
  EXPECT_EQ(next->toolTip(), "Reading: Counter rate");
}

// A processor whose counter follows the clock: the form calibrates on the
// counter at 450 MHz.
class FollowingCounterMonitorTest : public ConstantRateMonitorTest {
 protected:
  void ScriptMachine() override { core = std::make_unique<ScriptedCoreClock>(machine); }
};

TEST_F(FollowingCounterMonitorTest, ChoosingTheCoreClockSwitchesTheReadingsAndIsKeptToo) {
  EXPECT_EQ(form->SpinEdit1->value(), 410);
  readings->Queue({450, 450});
  Tick();
  EXPECT_EQ(form->Label1->text(), "450") << "on the counter rate before the choice";
  MenuItem(*form, "Core clock")->trigger();
  EXPECT_EQ(MenuChecks(*form), (std::vector<bool>{true, false}));
  core->Queue({333, 333, 333, 333, 333});
  Tick();
  EXPECT_EQ(form->Label1->text(), "333");
  form.reset();
  const auto next = NextRun();
  EXPECT_EQ(next->ReadingChoice->Kind(), TReadingKind::CoreClock);
  EXPECT_EQ(next->SpinEdit1->value(), 303);
}

TEST_F(ConstantRateMonitorTest, ChoosingTheReadingInForceAgainKeepsItChecked) {
  MenuItem(*form, "Core clock")->trigger();
  EXPECT_EQ(MenuChecks(*form), (std::vector<bool>{true, false}));
  EXPECT_EQ(MonitorSettings().value(kReadingSettingsKey).toString(), "core clock") << "kept as chosen";
}

TEST_F(ConstantRateMonitorTest, WhereTheCoreClockCannotBeMeasuredItsReadingIsTheCounterRate) {
  core->Queue({0, 0});
  readings->Queue({2446, 2446});
  Tick();
  EXPECT_EQ(form->Label1->text(), "2446");
  EXPECT_EQ(form->ReadingChoice->Kind(), TReadingKind::CoreClock) << "the choice stays";
  EXPECT_EQ(form->toolTip(), "Reading: Core clock, which cannot be measured here: the counter rate is shown");
  core->Queue({3000, 3000});
  Tick();
  EXPECT_EQ(form->Label1->text(), "3000");
  EXPECT_EQ(form->toolTip(), "Reading: Core clock of processor 0\nKernel: 450 MHz, limit 450 MHz");
}

TEST_F(ConstantRateMonitorTest, ARightClickOnTheReadOutShowsBothReadingsWithTheOneInForceChecked) {
  std::vector<std::string> shown;
  std::vector<bool> checked;
  // The menu runs its own loop; it is read and closed from inside it.
  QTimer::singleShot(0, [&] {
    if (auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (const QAction* action : menu->actions()) {
        shown.push_back(action->text().toStdString());
        checked.push_back(action->isChecked());
      }
      menu->close();
    }
  });
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 20), form->Label1->mapToGlobal(QPoint(20, 20)));
  QApplication::sendEvent(form->Label1, &click);
  EXPECT_EQ(shown, (std::vector<std::string>{"Core clock", "Counter rate"}));
  EXPECT_EQ(checked, (std::vector<bool>{true, false}));
}

}  // namespace
