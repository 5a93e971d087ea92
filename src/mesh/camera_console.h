// The camera's console entries, registered in their fixed order, and their command handlers.
#pragma once

#include "platform/types.h"

inline constexpr i32 kCameraConsoleEntryCount = 25;
// 1 once all the entries were registered.
extern i32 cameraConsoleRegistered;

// Registration stops at the first entry refused; the count registered.
i32 RegisterCameraConsoleEntries();

// The current view's camera follows the first live object of the local selection, turning
// with it or not; 0 when nothing is selected.
i32 FollowSelection();
i32 FollowSelectionTurning();
// "x,y,distance,yaw byte,pitch byte"; x, y and distance of 256 or more are in 1/256 cell.
i32 SetCurrentCameraCommand(const char* text);
// As above, then ",steps,direction"; starts a scripted move of the current view's camera.
i32 MoveCurrentCameraCommand(const char* text);
void SetCurrentPerspective(const char* text);
