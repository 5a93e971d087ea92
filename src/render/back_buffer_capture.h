// Reading a rectangle of the back buffer as 32-bit pixels, red in the low byte, alpha 0, and
// writing such pixels into it in the back buffer's own format.
#pragma once

#include "platform/types.h"

// right and bottom inclusive; out gets the rows from the top. A failure leaves out untouched.
void RenderCaptureBackBuffer(i32 left, i32 top, i32 right, i32 bottom, u32* out);
// The inverse of the capture: right and bottom inclusive, pixels row after row from the top,
// each converted as a texture's source pixels are.
void RenderWriteBackBuffer(i32 left, i32 top, i32 right, i32 bottom, const u32* pixels);
