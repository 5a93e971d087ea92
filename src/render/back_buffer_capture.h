// Reading a rectangle of the back buffer as 32-bit pixels, red in the low byte, alpha 0.
#pragma once

#include "platform/types.h"

// right and bottom inclusive; out gets the rows from the top. A failure leaves out untouched.
void RenderCaptureBackBuffer(i32 left, i32 top, i32 right, i32 bottom, u32* out);
