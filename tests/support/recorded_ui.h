// The input system and the font list recording their calls in the test call log, under the
// names the shell's tests expect, then doing what the defaults do.
#pragma once

#include "support/call_log.h"
#include "ui/font_list.h"
#include "ui/input_system.h"

namespace testing_support {

class RecordedInputSystem : public IInputSystem {
 public:
  bool Start() override {
    calllog::Record("CInputSystem::Start");
    return IInputSystem::Start();
  }
  void Stop() override {
    calllog::Record("CInputSystem::Stop");
    IInputSystem::Stop();
  }
  void SetInputActive(i32 active) override {
    calllog::Record("SetInputActive");
    IInputSystem::SetInputActive(active);
  }
  void InitImeForWindow(platform::WindowHandle window) override {
    calllog::Record("InitImeForWindow");
    IInputSystem::InitImeForWindow(window);
  }
};

class RecordedFontList : public IFontList {
 public:
  bool LoadFontList() override {
    calllog::Record("LoadFontList");
    return IFontList::LoadFontList();
  }
  void ReleaseFontList() override {
    calllog::Record("ReleaseFontList");
    IFontList::ReleaseFontList();
  }
};

}  // namespace testing_support
