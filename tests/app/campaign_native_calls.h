// The app's campaign, player-slot and session natives installed beside the runtime's own and
// bound, and their bodies called with the words a compiled script passes.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app/campaign_natives.h"
#include "app/player_slot_natives.h"
#include "app/session_natives.h"
#include "script/builtin_natives.h"
#include "script/native_descriptor.h"
#include "script/script_class_fixture.h"
#include "script/script_code.h"
#include "script/script_stream.h"

namespace app_testing {

inline bool InstallCampaignNativeBodies() {
  script_testing::EnsureScriptRuntime();
  return InstallBuiltinNatives(&CurrentScriptStream) && InstallCampaignNatives() &&
         InstallPlayerSlotNatives() && InstallSessionNatives() && BindScriptNatives();
}

inline void UninstallCampaignNativeBodies() {
  UninstallSessionNatives();
  UninstallPlayerSlotNatives();
  UninstallCampaignNatives();
  UninstallBuiltinNatives();
  BindScriptNatives();
}

inline u32 CallNative(i32 index, std::vector<u32> words) {
  return NativeTable[index](ScriptMachine(), words);
}

// A terminated copy on the script's text heap.
inline u32 GuestText(const char* text) { return ScriptMachine().NewText(text); }

}  // namespace app_testing
