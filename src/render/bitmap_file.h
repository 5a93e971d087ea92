// Screenshots' and captured frames' file: an uncompressed 24-bit bitmap, rows bottom-up, each
// pixel blue, green, red, rows padded to four bytes; resampled where the size differs.
#pragma once

#include "platform/types.h"

class CStream;

// Larger output sides are refused: the writer holds the whole picture at once.
inline constexpr i32 kLargestBitmapSide = 16384;

// pixels: width x height, red in the low byte, rows from the top. outWidth x outHeight taken
// from them as is at the same size, else each output pixel the 3 x 3 window around its source
// pixel with the centre weighted 5. False, writing nothing, for sizes outside 1..16384.
bool WriteBitmap(CStream& out, const u32* pixels, i32 width, i32 height, i32 outWidth, i32 outHeight);

// The back buffer at width x height (negative: the screen's) into the file name of the
// output folder; 1 written, 0 failed.
i32 WriteBackBufferBitmap(const char* name, i32 width, i32 height);
// The same into a file at a full game path, anywhere the drives reach.
i32 WriteBackBufferBitmapAt(const char* gamePath, i32 width, i32 height);
