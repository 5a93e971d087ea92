// What command start shares: the Shift variants of the exit and divide commands, the command
// a second press of the building command starts, and the mixed mark of a command entry.
#pragma once

#include "objects/command_entries.h"
#include "platform/types.h"

class CGeneric;

// 26 -> 27, 50 -> 51, 46 -> 47; any other command is its own variant.
u32 ShiftVariantOf(u32 command);
inline constexpr u32 kCommandBuildingAlternative = 152;
// The placement kind of a record placement, which the quick-record key (command 170) repeats.
inline constexpr u8 kPlacementRecord = 5;
inline constexpr i32 kCommandQuickRecord = 170;

// The selected objects report different states for the entry's command. It is kept in a bit of
// the entry's word 4 that the list's change marks leave free; a merge clears it until the next
// refresh of the command list sets it again.
inline constexpr u32 kCommandEntryMixed = 1u << 8;
inline bool CommandEntryMixed(const CCommandEntry& entry) { return (entry.changes & kCommandEntryMixed) != 0; }

// The bridge record a construction unit builds, -1 for none (the unit records carry none yet).
inline i32 BridgeRecordOf(CGeneric* builder) {
  (void)builder;
  return -1;
}
