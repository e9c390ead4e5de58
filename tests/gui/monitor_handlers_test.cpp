// The monitor's behaviour against scripted readings and a scripted
// application object: calibration, the two looks of the periodic check and
// the alarm.
#include <gtest/gtest.h>

#include <QTest>
#include <iomanip>
#include <ostream>
#include <string>
#include <vector>

#include "tests/gui/monitor_fixture.h"

namespace {

using sysinfo::Integer;

// The height the form has when it is created, so also the one that start-up calibration records in
// SavedHeight; the look tests expect the window to have it whenever the application is active at a
// tick.
constexpr int kFullHeight = 164;

// The fixture stops the timer before any tick has run, so nothing has written to Label1 yet. The
// 410 comes from the start-up calibration at 450 MHz: four full hundreds take off 4 * 10.
TEST_F(MonitorTest, AtStartTheReadOutIsEmptyAndTheFieldHoldsTheProposalNotTheStoredTen) {
  EXPECT_EQ(form->Label1->text(), "");
  EXPECT_EQ(form->SpinEdit1->text(), "410");
  EXPECT_EQ(AlarmThreshold, 410);
  EXPECT_EQ(SavedHeight, kFullHeight);
}

struct CalibrationCase {
  long double r1, r2, r3;
  Integer threshold;
  // GoogleTest prints a failing parameter through this operator, so the failure names the readings
  // and the expected threshold.
  friend std::ostream& operator<<(std::ostream& out, const CalibrationCase& c) {
    return out << c.r1 << ", " << c.r2 << ", " << c.r3 << " -> " << c.threshold;
  }
};

class CalibrationTest : public MonitorTest, public ::testing::WithParamInterface<CalibrationCase> {};

// Three 1995 readings average 1995, which holds 19 full hundreds, so the proposal is 1995 - 190 =
// 1805; an average of 99 holds none and stays 99.
TEST_P(CalibrationTest, ClickingTheReadOutProposesTenBelowTheAverageForEachFullHundred) {
  const CalibrationCase& c = GetParam();
  // Exactly three readings are queued because the fixture's TearDown fails the test if a
  // calibration leaves one untaken.
  readings->Queue({c.r1, c.r2, c.r3});
  QTest::mouseClick(form->Label1, Qt::LeftButton);
  EXPECT_EQ(AlarmThreshold, c.threshold);
  EXPECT_EQ(form->SpinEdit1->value(), c.threshold);
  EXPECT_EQ(form->SpinEdit1->text(), QString::number(c.threshold));
}

INSTANTIATE_TEST_SUITE_P(Readings, CalibrationTest,
                         ::testing::Values(CalibrationCase{200, 200, 200, 180}, CalibrationCase{450, 450, 450, 410},
                                           CalibrationCase{1995, 1995, 1995, 1805}, CalibrationCase{99, 99, 99, 99},
                                           CalibrationCase{100, 100, 100, 90},
                                           // The average is the whole readings' sum divided by three, truncated.
                                           CalibrationCase{199, 200, 202, 180}, CalibrationCase{100, 100, 102, 90},
                                           CalibrationCase{98, 100, 101, 99},
                                           // Each reading goes through the monitor's rounding before the
                                           // sum: 100 each, not truncated (99) nor summed raw (298.5).
                                           CalibrationCase{99.5L, 99.5L, 99.5L, 90},
                                           // ... and its halves go to the even neighbour: 452 each, not 453.
                                           CalibrationCase{452.5L, 452.5L, 452.5L, 412}));

// Taken() starts from zero after the form exists, since SetUp creates the scripted readings last,
// so the start-up calibration is not counted. A pump before a reading, or a single one at the end,
// would give a different sequence.
TEST_F(MonitorTest, CalibrationPumpsMessagesAfterEachOfItsThreeReadings) {
  std::vector<int> takenAtPump;
  application.onPump = [&] { takenAtPump.push_back(readings->Taken()); };
  readings->Queue({300, 300, 300});
  form->Label1Click(form->Label1);
  EXPECT_EQ(takenAtPump, (std::vector<int>{1, 2, 3}));
}

TEST_F(MonitorTest, ClickRecordsTheHeightItFindsAndReplacesATypedThreshold) {
  form->SpinEdit1->selectAll();
  QTest::keyClicks(form->SpinEdit1, "999");
  // The typed value must really be in the field, or the later 270 would not show that calibration
  // replaced it.
  ASSERT_EQ(form->SpinEdit1->value(), 999);
  // A height other than the full 164 shows that the click records the current height rather than a
  // fixed one.
  form->SetHeight(120);
  readings->Queue({300, 300, 300});
  QTest::mouseClick(form->Label1, Qt::LeftButton);
  EXPECT_EQ(form->SpinEdit1->value(), 270);
  EXPECT_EQ(SavedHeight, 120);
}

struct ShownReading {
  long double rate;
  const char* shown;
  friend std::ostream& operator<<(std::ostream& out, const ShownReading& c) {
    return out << std::setprecision(10) << c.rate << " shows " << c.shown;
  }
};

class ActiveLookTest : public MonitorTest, public ::testing::WithParamInterface<ShownReading> {};

TEST_P(ActiveLookTest, ShowsTheFirstReadingThroughTheMonitorsRounding) {
  // The second reading is the one compared with the threshold; 450 is above the proposed 410, so
  // no alarm joins in.
  readings->Queue({GetParam().rate, 450});
  Tick();
  EXPECT_EQ(form->Label1->text(), GetParam().shown);
  EXPECT_EQ(application.Title(), "Velmar");
  EXPECT_EQ(form->Height(), kFullHeight);
}

INSTANTIATE_TEST_SUITE_P(Rates, ActiveLookTest,
                         // Rounded, not truncated; a half to the even neighbour, not up.
                         ::testing::Values(ShownReading{451, "451"}, ShownReading{449.75L, "450"},
                                           ShownReading{452.5L, "452"}));

// An active tick takes two readings: one to show, then one to compare. The pumps therefore see
// counts of 1 and 2.
TEST_F(MonitorTest, ActiveTickPumpsAfterTheLookAndAtTheEnd) {
  std::vector<int> takenAtPump;
  application.onPump = [&] { takenAtPump.push_back(readings->Taken()); };
  readings->Queue({450, 450});
  Tick();
  EXPECT_EQ(takenAtPump, (std::vector<int>{1, 2}));
}

TEST_F(MonitorTest, InBackgroundTheTitleCarriesTheReadingAndTheWindowKeepsOnlyItsTitleBar) {
  form->show();
  readings->Queue({450, 450});
  // This active tick puts 450 in the read-out and takes two readings. The pump hook is installed
  // only afterwards, so the background tick's final pump sees a count of 4.
  Tick();
  std::vector<int> takenAtPump;
  application.onPump = [&] { takenAtPump.push_back(readings->Taken()); };
  application.active = false;
  readings->Queue({451, 451});
  Tick();
  EXPECT_EQ(application.Title(), "CPU 451 Mhz");
  EXPECT_EQ(form->Height(), TForm1::kSmallestHeight);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->Label1->text(), "450") << "the read-out keeps the last value it showed";
  EXPECT_EQ(takenAtPump, (std::vector<int>{4})) << "only the final pump while in the background";
}

TEST_F(MonitorTest, ReactivationRestoresHeightAndTitleAtTheNextTick) {
  application.active = false;
  readings->Queue({451, 451});
  Tick();
  // This only changes the scripted application's flag; the form acts on it when the next tick
  // looks.
  application.active = true;
  EXPECT_EQ(form->Height(), TForm1::kSmallestHeight) << "nothing changes before the tick";
  readings->Queue({452, 452});
  Tick();
  EXPECT_EQ(form->Height(), kFullHeight);
  EXPECT_EQ(application.Title(), "Velmar");
  EXPECT_EQ(form->Label1->text(), "452");
}

struct AlarmCase {
  bool active;
  long double shown;   // the first reading of the tick
  long double second;  // the reading compared with the threshold
  // Kept as text because some cases hold no integer at all.
  const char* threshold;
  bool alarm;
  friend std::ostream& operator<<(std::ostream& out, const AlarmCase& c) {
    return out << (c.active ? "active" : "inactive") << ", readings " << c.shown << " then " << c.second
               << ", threshold text [" << c.threshold << "]" << (c.alarm ? ", alarm" : ", no alarm");
  }
};

class AlarmTest : public MonitorTest, public ::testing::WithParamInterface<AlarmCase> {};

// The comparison is strict: 449 against 450 raises the alarm, 450 against 450 does not. It applies
// in the background as well.
TEST_P(AlarmTest, SecondReadingBelowTheThresholdBringsTheWindowForwardAndFlashesIt) {
  const AlarmCase& c = GetParam();
  application.active = c.active;
  form->SpinEdit1->setText(c.threshold);
  readings->Queue({c.shown, c.second});
  Tick();
  EXPECT_EQ(application.bringToFrontCount, c.alarm ? 1 : 0);
  // One alarm is expected to flash the application's own handle once, with invert set; without an
  // alarm the list must stay empty.
  const std::vector<std::pair<WindowHandle, bool>> flashed{{application.handle, true}};
  EXPECT_EQ(application.flashes, c.alarm ? flashed : decltype(flashed){});
}

// The 448.5 case depends on halves going to the even neighbour: it becomes 448, below 449, whereas
// rounding up would give 449 and no alarm.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, AlarmTest,
    ::testing::Values(AlarmCase{true, 450, 450, "450", false}, AlarmCase{true, 450, 449, "450", true},
                      AlarmCase{true, 450, 451, "450", false}, AlarmCase{false, 450, 449, "450", true},
                      AlarmCase{false, 450, 450, "450", false},
                      // The compared reading is a fresh one, not the one shown.
                      AlarmCase{true, 400, 460, "450", false}, AlarmCase{true, 460, 440, "450", true},
                      // It is rounded before the comparison: 449.5 is 450.
                      AlarmCase{true, 450, 449.5L, "450", false}, AlarmCase{true, 450, 448.5L, "449", true},
                      // A field that holds no integer reads as 0: no alarm.
                      AlarmCase{true, 450, 449, "", false}, AlarmCase{true, 450, 449, "abc", false},
                      AlarmCase{false, 450, 449, "4.5", false}, AlarmCase{true, 450, 449, "-", false}));

TEST_F(MonitorTest, AReadingBelowTheThresholdRaisesTheAlarmAtEveryTick) {
  form->SpinEdit1->setValue(500);
  for (int tick = 1; tick <= 3; ++tick) {
    // The second tick runs in the background, so the count must keep rising across a change of
    // active state too.
    application.active = tick != 2;
    readings->Queue({450, 450});
    Tick();
    EXPECT_EQ(application.bringToFrontCount, tick);
    EXPECT_EQ(application.flashes.size(), static_cast<std::size_t>(tick));
  }
  form->SpinEdit1->setValue(450);
  readings->Queue({450, 450});
  Tick();
  EXPECT_EQ(application.bringToFrontCount, 3) << "lowering the threshold to the reading ends the alarm";
}

TEST_F(MonitorTest, ATickCanRunInsideTheCalibrationsMessagePump) {
  // A tick that falls due while the calibration pumps runs there and takes
  // its readings between the calibration's.
  bool ticked = false;
  // The flag is set before Tick() because the tick pumps messages itself and would otherwise start
  // another tick from inside this hook.
  application.onPump = [&] {
    if (ticked) return;
    ticked = true;
    Tick();
  };
  // Calibration takes the first 300, its pump runs the tick that takes both 500s, and calibration
  // then takes the last two. Its average stays 300, giving 270; had the 500s entered the sum, the
  // proposal would differ.
  readings->Queue({300, /* tick */ 500, 500, 300, 300});
  form->Label1Click(form->Label1);
  EXPECT_EQ(form->Label1->text(), "500");
  EXPECT_EQ(form->SpinEdit1->value(), 270);
}

TEST_F(MonitorTest, TheTimerDeliversTicksThroughTheMessageLoop) {
  readings->Queue({451, 451});
  form->Timer1->start();
  // The wait runs the event loop until a tick fills the empty read-out, or gives up after two
  // seconds. The timer is stopped straight afterwards because the script holds readings for one
  // tick only.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Label1->text().isEmpty(); }, 2000));
  form->Timer1->stop();
  EXPECT_EQ(form->Label1->text(), "451");
}

}  // namespace
