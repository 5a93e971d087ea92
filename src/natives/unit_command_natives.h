// The order natives of units, buildings, trains and platoons: 113 commands and the six
// queue controls, each one body registered on three script classes. A native builds one
// pooled order for its command id from the script's arguments and hands it to the object's
// ReceiveOrder at once; whether the object obeys is the object's business.
#pragma once

#include <span>

#include "natives/native_calls.h"
#include "platform/types.h"

struct CCommandNative {
  const char* name = nullptr;
  u16 command = 0;
  ArgumentPattern pattern = ArgumentPattern::kNone;
};

// The 113 commands in numbering order: k = 0 (CommandStop) .. 112 (CommandBuildingSetGateMode).
// Command k is native 2608 - k on UnitHandle, 2752 - k on UnitCommandScript and 463 - k on
// PlatoonScript.
inline constexpr i32 kCommandNativeCount = 113;
std::span<const CCommandNative> CommandNatives();
// The queue controls (ids 250-255) in numbering order, ExecuteRecord first: control j is
// native 2618 + j on UnitHandle, 2761 + j on UnitCommandScript and 468 + j on PlatoonScript.
inline constexpr i32 kRecordNativeCount = 6;
std::span<const CCommandNative> RecordNatives();

// Where a row lands on each of the three classes.
enum class CommandClass : u8 { kUnitHandle, kUnitCommandScript, kPlatoonScript };
i32 CommandNativeIndex(CommandClass owner, i32 k);
i32 RecordNativeIndex(CommandClass owner, i32 j);

// Installs the 357 bodies; false when a row is not where the numbering puts it.
bool InstallUnitCommandNatives();
void UninstallUnitCommandNatives();
