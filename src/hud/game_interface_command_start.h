// What command start shares: the Shift variants of the exit and divide commands, the command
// a second press of the building command starts, and the mixed mark of a command entry.
#pragma once

#include "gamedata/class_ids.h"
#include "objects/command_entries.h"
#include "objects/command_ids.h"
#include "objects/generic.h"
#include "platform/types.h"
#include "units/build_robot.h"
#include "units/unit_record.h"

// 26 -> 27, 50 -> 51, 46 -> 47; any other command is its own variant.
u32 ShiftVariantOf(u32 command);
// The placement kind of a record placement, which the quick-record key (command 170) repeats.
inline constexpr u8 kPlacementRecord = 5;

// The selected objects report different states for the entry's command.
inline bool CommandEntryMixed(const CCommandEntry& entry) { return entry.mixed != 0; }

// The bridge record a construction unit builds, -1 for none.
inline i32 BridgeRecordOf(CGeneric* builder) {
  if (!builder || !IsOfClass(builder->GetClassId(), kClassBuildRobot)) return -1;
  return AsBuildRobot(builder)->RobotValue(kBuildRobotValueBridgePiece);
}
