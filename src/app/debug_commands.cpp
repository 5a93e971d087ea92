// The debug state and its reset at game start.
#include "app/debug_commands.h"

u32 debugCommandsEnabled = 0;
u32 showAllObjects = 0;

void ResetDebugState() {
  debugCommandsEnabled = 0;
  showAllObjects = 0;
}
