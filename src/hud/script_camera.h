// What the mission scripts do with the view: ask and switch the world it shows, and place or fly
// its camera in a world, which the view is switched to first.
#pragma once

#include "platform/types.h"

// The world index the current view shows, -1 without one.
i32 ScriptShownWorld();
// A world index outside 0..3, or one not loaded, changes nothing.
void ScriptShowWorld(i32 world);
// View 0..2 (-1 the current one) in world 0..3 (loaded, allowed), on the surface for display 0;
// then the camera at x, y, distance z with heading and angle in 256ths of a turn, a negative
// value keeping its own. With ticks above 0 it flies there over that many steps instead, turning
// the way turn says.
void ScriptPlaceCamera(i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display, i32 world, i32 ticks, i32 turn,
                       i32 view = -1);
