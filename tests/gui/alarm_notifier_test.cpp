// The alarm's desktop notification: one when a reading first falls below the
// threshold, none while readings stay below, a new one after a recovery; it
// comes after the window was brought forward and flashed, and names the
// reading, the threshold and the reading in force.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/gui/monitor_fixture.h"

namespace {

struct Sent {
  std::string summary;
  std::string body;
  int alarmsBefore;   // bring-to-front requests when it was sent
  std::size_t flashesBefore;
};

class AlarmNotificationTest : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    form->Notifier = std::make_unique<TAlarmNotifier>([this](const TAlarmNotice& notice) {
      sent.push_back({notice.summary.toStdString(), notice.body.toStdString(), application.AlarmCount(),
                      application.flashes.size()});
    });
  }

  std::vector<Sent> sent;
};

struct EpisodeCase {
  const char* name;
  std::vector<long double> compared;  // the second reading of each tick, against 450
  std::vector<int> notifiedAt;        // the ticks that notify, from 1
  friend std::ostream& operator<<(std::ostream& out, const EpisodeCase& c) { return out << c.name; }
};

class EpisodeTest : public AlarmNotificationTest, public ::testing::WithParamInterface<EpisodeCase> {};

TEST_P(EpisodeTest, NotifiesOncePerEpisodeBelowTheThreshold) {
  const EpisodeCase& c = GetParam();
  form->SpinEdit1->setValue(450);
  std::vector<int> notifiedAt;
  for (std::size_t tick = 0; tick < c.compared.size(); ++tick) {
    application.active = tick % 2 == 0;
    readings->Queue({450, c.compared[tick]});
    const std::size_t before = sent.size();
    Tick();
    if (sent.size() > before) notifiedAt.push_back(static_cast<int>(tick) + 1);
    EXPECT_LE(sent.size(), before + 1);
  }
  EXPECT_EQ(notifiedAt, c.notifiedAt);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, EpisodeTest,
    ::testing::Values(EpisodeCase{"never below", {450, 451, 460}, {}},
                      EpisodeCase{"stays below", {449, 400, 300, 449}, {1}},
                      EpisodeCase{"recovers and falls again", {449, 449, 450, 449, 449, 455, 300}, {1, 4, 7}},
                      // Equal is no alarm, so it ends an episode.
                      EpisodeCase{"touches the threshold", {440, 450, 440}, {1, 3}},
                      EpisodeCase{"falls after a while", {450, 450, 449.4L}, {3}}));

TEST_F(AlarmNotificationTest, SaysTheReadingTheThresholdAndTheReadingInForceAfterTheWindowsOwnAlarm) {
  form->SpinEdit1->setValue(450);
  readings->Queue({450, 431});
  Tick();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].summary, "Velmar: the clock is below the threshold");
  EXPECT_EQ(sent[0].body, "Counter rate 431 MHz, below the threshold of 450 MHz");
  EXPECT_EQ(sent[0].alarmsBefore, 1) << "after the window was brought forward";
  EXPECT_EQ(sent[0].flashesBefore, 1u) << "after it was flashed";
}

TEST_F(AlarmNotificationTest, RaisingTheThresholdDuringAnEpisodeStartsNoNewOne) {
  form->SpinEdit1->setValue(450);
  readings->Queue({450, 440, 450, 440});
  Tick();
  form->SpinEdit1->setValue(500);
  Tick();
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(application.AlarmCount(), 2) << "the window's own alarm still comes at every tick";
}

TEST_F(AlarmNotificationTest, AFieldThatHoldsNoNumberNeverNotifies) {
  form->SpinEdit1->setText("abc");
  readings->Queue({450, 1});
  Tick();
  EXPECT_TRUE(sent.empty());
}

}  // namespace
