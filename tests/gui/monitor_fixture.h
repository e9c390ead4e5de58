// A monitor window on a scripted machine with a scripted application object.
// The machine's clock runs at 450 MHz while the form is created, so start-up
// calibration proposes 410; afterwards each reading comes from the script.
// Its counter follows the clock and no reading was chosen on an earlier run,
// so the readings are the counter rate, cpuSpeed.
#pragma once

#include <gtest/gtest.h>

#include <QSettings>
#include <QTimer>
#include <memory>

#include "app/form1.h"
#include "platform/fake/fake_machine.h"
#include "tests/gui/fake_application.h"
#include "tests/gui/scripted_readings.h"

inline void ForgetReadingChoice() { MonitorSettings().remove(kReadingSettingsKey); }

class MonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetReadingChoice();
    machine.processor.stampsPerSecond = 450'000'000.0L;
    ScriptMachine();
    form = std::make_unique<TForm1>();
    // Ticks come only when a test runs one; a stray tick would take readings
    // from the script.
    form->Timer1->stop();
    readings = std::make_unique<ScriptedReadings>(machine);
  }

  void TearDown() override {
    EXPECT_EQ(readings->Pending(), 0u) << "scripted readings left untaken";
    ForgetReadingChoice();
  }

  // Runs before the form is created: a fixture's changes to the machine.
  virtual void ScriptMachine() {}

  void Tick() { form->Timer1Timer(form->Timer1); }

  platform::fake::FakeMachine machine;
  FakeApplication application;
  std::unique_ptr<TForm1> form;
  std::unique_ptr<ScriptedReadings> readings;
};
