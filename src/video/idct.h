// The video decoder's 8 x 8 inverse transform: a scaled separable transform in signed 16-bit
// fixed point, whose results (not the exact transform's) define every decoded picture.
#pragma once

#include "platform/types.h"

// In: 64 dequantised coefficients in units of 1/16, transposed (horizontal frequency u and
// vertical frequency v at index 8 x u + v). Out, in place: spatial values in natural order
// (row y, column x at index 8 x y + x). Every step saturates or wraps at 16 bits as a
// four-lane machine would, so any faster form must give these bits exactly.
void InverseDct8x8(i16* block);

// The same transform lane by lane without vector registers: the form every machine runs
// where it has none, kept callable so both forms can be held to the same bits.
void InverseDct8x8Portable(i16* block);
