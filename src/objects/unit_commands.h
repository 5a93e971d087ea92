// The unit command table: for each command id 5..135 that has an entry, the kind of the
// arguments its script function receives and whether it needs a driver.
#pragma once

#include "platform/types.h"

inline constexpr i32 kFirstUnitCommand = 5;
inline constexpr i32 kLastUnitCommand = 135;

struct CUnitCommandEntry {
  i32 argumentKind = 0;  // 0..7
  bool driverRequired = false;
};

// False for ids outside 5..135 and for the ids without an entry (58, 59).
bool FindUnitCommand(i32 command, CUnitCommandEntry& entry);

inline bool IsUnitCommandId(i32 command) {
  return command >= kFirstUnitCommand && command <= kLastUnitCommand;
}

// The command's place in the panel's fixed list of 29 commands, 255 for any other id.
u32 CommandSlotIndex(i32 command);
