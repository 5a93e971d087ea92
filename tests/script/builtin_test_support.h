// Shared fixture of the built-in and array native tests: the installed native table, a
// machine with a block of script variables, report capture and a counted test object.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/base_objects.h"
#include "core/class_registry.h"
#include "core/stream.h"
#include "platform/diagnostics.h"
#include "registered_natives.h"
#include "script/builtin_natives.h"
#include "script/native_descriptor.h"
#include "script/script_arrays.h"
#include "sandbox/machine.h"
#include "script/script_stream.h"
#include "support/live_unit.h"

namespace builtin_testing {

inline std::vector<std::string>& Reported() {
  static std::vector<std::string> lines;
  return lines;
}
inline void Capture(const char* line) { Reported().emplace_back(line); }

using testing_support::LiveUnits;
using testing_support::TUnit;

class NativesTest : public testing::Test {
 protected:
  void SetUp() override {
    natives_testing::EnsureBuilt();
    ASSERT_TRUE(InstallBuiltinNatives(&CurrentScriptStream));
    FillClassRecord<TUnit>(unitClass, TUnit::kClassId);
    RegisterClass(unitClass);
    Reported().clear();
    platform::SetProblemReporter(&Capture);
    machine.SetReportHook(&Capture);
    variables = machine.Memory().Map(sandbox::kPageSize, sandbox::kRead | sandbox::kWrite);
    ASSERT_NE(variables, 0u);
  }
  // A script frees its arrays in its clean-up; the tests' variables are freed here. The
  // stand-ins come back, for the tests that count them.
  void TearDown() override {
    for (u32 slot = 0; slot < kSlots; ++slot) {
      for (i32 type = 0; type < kScriptArrayTypes; ++type) {
        Call(kFirstScriptArrayNative + type * kScriptArrayNativesPerType + kReleaseArrayNative,
             {Variable(slot)});
      }
    }
    UninstallBuiltinNatives();
    platform::SetProblemReporter(nullptr);
    UnregisterClass(unitClass);
  }

  static constexpr u32 kSlots = 16;
  static constexpr i32 kReleaseArrayNative = 14;

  u32 Call(i32 index, std::initializer_list<u32> args) {
    return NativeTable[index](machine, std::span<const u32>(args.begin(), args.size()));
  }
  u32 Variable(u32 slot) const { return variables + 4 * slot; }
  u32 Word(u32 slot) const {
    u32 value = 0;
    machine.Memory().Read32(Variable(slot), value);
    return value;
  }
  void SetWord(u32 slot, u32 value) { machine.Memory().Write32(Variable(slot), value); }
  u32 HandleOf(CObjectBase* object) { return ScriptObjectHandle(machine, object); }
  // Objects that a test destroys itself leave the handle table first, as their owners do.
  void Destroy(CObjectBase* object) {
    machine.Handles().Unregister(static_cast<CSerializable*>(object));
    delete object;
  }

  sandbox::Machine machine;
  CClassRecord unitClass;
  u32 variables = 0;
};

}  // namespace builtin_testing
