// A saved script state as the array fuzz target reads it: sixteen script variables filled by
// the serialising natives from one object archive stream, twelve arrays (two of each type)
// and four single references, naming counted units (testing_support::TUnit). Shared by the
// target and the seed writer (make_fuzz_seeds), so the seeds are the engine's own forms.
#pragma once

#include <initializer_list>
#include <span>

#include "core/class_registry.h"
#include "script/builtin_natives.h"
#include "script/native_descriptor.h"
#include "script/native_registration.h"
#include "script/native_table.h"
#include "sandbox/machine.h"
#include "script/script_arrays.h"
#include "script/script_stream.h"
#include "support/live_unit.h"

namespace fuzz_support {

inline constexpr u32 kStateArraySlots = 2 * kScriptArrayTypes;
inline constexpr u32 kStateSlots = kStateArraySlots + 4;
inline constexpr i32 kSerializeReferenceNative = 170;
inline constexpr i32 kAddReferenceNative = 171;
inline constexpr i32 kReleaseReferenceNative = 172;

// The built natives installed and the unit class registered, once per process.
inline bool StateNativesReady() {
  static CClassRecord unitClass;
  static const bool ready = [] {
    if (!BuildNativeTable() || !InstallBuiltinNatives(&CurrentScriptStream)) return false;
    RegisterClassOf<testing_support::TUnit>(unitClass, testing_support::TUnit::kClassId);
    return true;
  }();
  return ready;
}

inline u32 CallStateNative(sandbox::Machine& machine, i32 index, std::initializer_list<u32> args) {
  return NativeTable[index](machine, std::span<const u32>(args.begin(), args.size()));
}

// Slot s of the arrays holds type s % kScriptArrayTypes.
inline i32 StateArrayNative(u32 slot, ArrayNative k) {
  return kFirstScriptArrayNative + i32(slot % kScriptArrayTypes) * kScriptArrayNativesPerType + k;
}

// Every slot of the variables at address variables, through the stream the script stream
// scope has set: written or read, as its mode says.
inline void SerializeScriptState(sandbox::Machine& machine, u32 variables) {
  for (u32 slot = 0; slot < kStateSlots; ++slot) {
    const u32 variable = variables + 4 * slot;
    if (slot < kStateArraySlots) {
      CallStateNative(machine, StateArrayNative(slot, kSerializeArray), {variable});
    } else {
      CallStateNative(machine, kSerializeReferenceNative, {variable});
    }
  }
}

}  // namespace fuzz_support
