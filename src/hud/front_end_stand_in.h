// What the front end shows until its screens arrive: the program's first dialog template, run
// on the window stack in the interface scheme's skins, so the game's own window shows a dialog
// that the mouse and keys work. Its buttons end it and leave a trace line with their id.
#pragma once

#include "platform/types.h"

// Runs the dialog unless it is open already; 0 when the template or the skins are missing.
i32 ShowFrontEndStandIn();
// Ends it (when open) and lets it go.
void CloseFrontEndStandIn();
bool IsFrontEndStandInOpen();
