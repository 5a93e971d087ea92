// The unit commands read from the one command table.
#include "objects/unit_commands.h"

bool FindUnitCommand(i32 command, CUnitCommandEntry& entry) {
  if (!IsUnitCommandId(command)) return false;
  const CommandDefinition* definition = FindShortcut(command);
  if (!definition) return false;
  entry = {definition->parameterKind, definition->reserved != 0};
  return true;
}
