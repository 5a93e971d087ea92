// The three graphics details levels, their six detail-distance console variables and the
// key-binding trace switch of the keyboard page.
#pragma once

#include "platform/types.h"

// The detail distance pair of each level ("DetailNear0", "DetailFar0" .. "DetailFar2").
extern float DetailDistance[3][2];
// When not 0 the keyboard page traces each command with its key text ("TraceKeyBindings").
extern i32 TraceKeyBindings;

// Levels 0, 1 and 2 switch shadows, spots, low-resolution textures, rain and snow, the fog
// mode, the detail distances and the texture quality bits; any other level changes nothing.
// Textures are reloaded only when the finest-texture bit changed.
void ApplyDetailsLevel(i32 level);
// The seven console variables; the count registered.
i32 RegisterDetailsConsoleEntries();
