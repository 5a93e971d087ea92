// The natives a started game has, installed and bound for a test, with the script error
// lines they print collected.
#pragma once

// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "natives/native_bodies.h"
#include "script/builtin_natives.h"
#include "script/native_slots.h"
#include "script/script_class_fixture.h"
#include "script/script_stream.h"

namespace natives_testing {

inline std::vector<std::string>& ReportedLines() {
  static std::vector<std::string> lines;
  return lines;
}

inline void CollectReportedLine(const char* line) { ReportedLines().push_back(line); }

inline void InstallStartUpNatives() {
  script_testing::EnsureScriptRuntime();
  ASSERT_TRUE(InstallBuiltinNatives(&CurrentScriptStream));
  ASSERT_TRUE(InstallNativeBodies());
  ASSERT_TRUE(BindScriptNatives());
  ScriptMachine().SetReportHook(&CollectReportedLine);
  ReportedLines().clear();
}

inline void UninstallStartUpNatives() {
  ScriptMachine().SetReportHook(nullptr);
  UninstallNativeBodies();
  UninstallBuiltinNatives();
  BindScriptNatives();
}

}  // namespace natives_testing
