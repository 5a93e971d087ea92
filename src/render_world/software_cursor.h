// The software cursor: up to four images of the cursor texture stacked at the mouse, each
// animated over the 2 x 2 quarters of its image and placed by its hot spot; and the debug
// magnifier of the back buffer under it. Main thread only.
#pragma once

#include "platform/types.h"
#include "render_world/engine_resources.h"

class CGeneric;

// The cursor images; an image's values 0 and 1 give the hot spot (x, and 32 minus y) in
// 1/32 of the cursor size, value 2 the ping-pong order, value 3 the counter steps per frame.
extern CTextureRef CursorTexture;

// Loads the named texture as the cursor images; 1 when one was loaded, else 0 and no cursor.
i32 SetCursorTexture(const char* name);
// The interface's cursor code (or the game view's, for picked and the cell under the cursor)
// drawn at the mouse: byte 0 always, bytes 1 and 2 when not 0, byte 3 as a one-shot.
void DrawSoftwareCursor(CGeneric* picked);
// One image at (x, y) of w x h pixels; a one-shot runs on the interface's tick time and is
// not drawn after its fourth frame (its seventh in ping-pong order).
void DrawCursorLayer(float x, float y, float w, float h, u32 image, bool oneShot);
// The quarter 0..3 of an image shown at step t.
u32 CursorFrameAt(u32 t, bool pingPong);
// The top-left corner of the 32 x 32 block copied for the magnifier at (x, y).
void MagnifierBlockCorner(float x, float y, i32* left, i32* top);
