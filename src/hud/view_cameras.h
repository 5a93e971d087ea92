// The least form of the game views' cameras: below game mode 4, view 0 over the display mode,
// enabled and selected, with one camera per loaded world at the world's centre. Views 1 and 2
// are not built yet.
#pragma once

#include "platform/types.h"

class CLevel;

// Drops the cameras of every view, then builds view 0 for a mode below 4.
void BuildGameViewCameras(i32 mode);
// A camera for level in view 0, when the view exists and the world has none yet.
void AddWorldCamera(CLevel* level);
// Removes the world's camera from every view; the later camera indices shift down.
void RemoveWorldCamera(CLevel* level);
void RegisterViewCameraServices();
