// The debug console: the switch that unlocks the game-changing commands, the show-everything
// flag, the reset that every game start makes, and the commands themselves.
#pragma once

#include "platform/types.h"

struct CCamera;
struct CGameView;

extern u32 debugCommandsEnabled;
// Not 0: the object render pass draws every object, also those the local player cannot see.
extern u32 showAllObjects;

// Every game start turns the debug switch and the show-everything flag off again.
void ResetDebugState();

// The debug entries in their fixed order, the loop-rate and quit entries of the shell among
// them; the count registered.
i32 RegisterDebugConsoleEntries();

// The view's camera for world 0..3; -1 is the world the view shows. Null for anything else.
CCamera* GetWorldCamera(const CGameView* view, i32 world);
// 1 when the camera of view i (-1: current) exists and looks at the ground layer, else 0.
i32 IsViewCameraFlagClear(i32 view);
// The layer objects made by the debug commands stand on.
i32 DebugCellLayer();

// "x1-x2, y1-y2, direction name", "x1-x2, y1-y2 name", "x, y, direction name" or "x, y name":
// objects of the named record for the local player on every cell of the range, clipped to the
// current world. 0 for a text of no such form or an unknown record.
i32 CreateObjectsInRect(const char* text);
