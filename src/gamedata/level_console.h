// The level module's console variables and commands, and the terrain limits they bind.
#pragma once

#include "platform/types.h"

extern i32 terrainStepLimit1;  // unit movement and the editor's terrain analysis
extern i32 terrainStepLimit2;
extern i32 terrainStepLimit3;
extern i32 terrainLimit4;
extern i32 terrainGeneratorParameter;
// The editor's switch: level files go straight into "Levels" instead of "Editor\Levels".
extern i32 saveLevelsToDataFolder;
// Set when every entry was registered.
extern i32 levelConsoleRegistered;

// Registers the entries in order, stopping at the first refused; the count registered.
i32 RegisterLevelConsoleEntries();

// The handlers, on the current world; without one they answer 0.
void PrintPlayerStartPoints();
i32 SetLevelBorder(i32 border);
i32 SetLevelSectorSize(i32 size);
i32 SetLevelDisplayFlags(i32 flags);
void SquareEditedLevel();
