// The unit commands 5..135: the kind of the arguments a command's script function receives
// (its definition's parameter kind) and whether it needs a driver.
#pragma once

#include "objects/command_definitions.h"
#include "objects/command_ids.h"
#include "platform/types.h"


struct CUnitCommandEntry {
  i32 argumentKind = 0;  // 0..7
  bool driverRequired = false;
};

// False for ids outside 5..135 and for the ids without a definition (58, 59).
bool FindUnitCommand(i32 command, CUnitCommandEntry& entry);

inline bool IsUnitCommandId(i32 command) {
  return command >= kFirstUnitCommand && command <= kLastUnitCommand;
}
