// The native table as committed data: one row per native in the order that fixes every
// native index, with its owner class, signature and the words a call pops.
#pragma once

#include <span>

#include "platform/types.h"

// The types in the order registration creates them: basic types, the 21 classes, the arrays.
enum class ScriptTypeId : u8 {
  kNoType,
  kInt,
  kString,
  kVoid,
  kObject,
  kCommandableScript,
  kPlatoonScript,
  kCampaignScript,
  kMissionScript,
  kPlayerScript,
  kGameScriptBase,
  kObjectScriptBase,
  kCampaignScript2,
  kUnitHandle,
  kUnitCommandScript,
  kMinelayerScript,
  kUnitD00101Script,
  kPlainUnitScript,
  kUnitScript,
  kUnit4500101Script,
  kUnit1500101Script,
  kUnit8500101Script,
  kUnit10500101Script,
  kHumanSquadScript,
  kUnit40500101Script,
  kHumanHandle,
  kIntArray,
  kCommandableArray,
  kUnitHandleArray,
  kUnitCommandArray,
  kPlatoonArray,
  kHumanHandleArray,
  kCount,
};

// The script language's name of a type ("int", "UnitHandle" ...); "" for kNoType.
const char* ScriptTypeName(ScriptTypeId type);

enum NativeRowFlag : u8 {
  kNativeMethod = 0,    // the object comes first, ahead of the declared arguments
  kNativeStatic = 1,    // the declared arguments are all that is passed
  kNativeVariable = 2,  // the object is the address of the variable that holds it
  kNativeMarked = 4,    // the third descriptor flag, set by the platoon and player registrars
};

inline constexpr i32 kNativeCount = 2878;
inline constexpr i32 kMaxNativeArguments = 17;

struct NativeRow {
  u16 index = 0;
  ScriptTypeId owner{};
  const char* name = nullptr;
  ScriptTypeId result{};
  u8 flags = 0;
  // Argument words the call removes from the script's stack: a method's object counts, except
  // for the reference natives, which receive their one declared argument alone.
  u8 pops = 0;
  ScriptTypeId arguments[kMaxNativeArguments]{};

  i32 ArgumentCount() const;
  bool IsStatic() const { return (flags & kNativeStatic) != 0; }
};

std::span<const NativeRow> NativeRows();
