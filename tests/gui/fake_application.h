// A scripted application object: its active state is set by the test, and
// it records titles, bring-to-front requests, flashes and message pumps.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"

class FakeApplication final : public TApplication {
 public:
  FakeApplication() : previous_(::Application) { ::Application = this; }
  ~FakeApplication() override { ::Application = previous_; }
  FakeApplication(const FakeApplication&) = delete;
  FakeApplication& operator=(const FakeApplication&) = delete;

  bool active = true;
  WindowHandle handle = 0x5A17;

  std::vector<std::string> titles;  // every title set, in order
  int bringToFrontCount = 0;
  std::vector<std::pair<WindowHandle, bool>> flashes;
  int pumpCount = 0;
  // Runs inside every message pump.
  std::function<void()> onPump;

  int AlarmCount() const { return bringToFrontCount; }

  sysinfo::String Title() const override { return titles.empty() ? sysinfo::String() : titles.back(); }
  void SetTitle(const sysinfo::String& title) override { titles.push_back(title); }
  bool Active() const override { return active; }
  void BringToFront() override { ++bringToFrontCount; }
  WindowHandle Handle() const override { return handle; }
  void FlashWindow(WindowHandle window, bool invert) override { flashes.emplace_back(window, invert); }
  void ProcessMessages() override {
    ++pumpCount;
    if (onPump) onPump();
  }

 private:
  TApplication* previous_;
};
