// The bearing of a vector by the shared arctangent table, and the rounding of products of an
// integer and a table entry, which every peer must compute alike.
#pragma once

#include "platform/types.h"

// Entry k = atan(k / 256) in 256ths of a turn, to the nearest integer (0..32); k is clamped to
// 0..256.
u8 ArctangentEntry(i32 k);

// Direction byte of (dx, dy): 0 towards -y, 64 towards +x, 128 towards +y, 192 towards -x;
// (0, 0) gives 64.
u8 BearingOfDelta(i32 dx, i32 dy);

// Signed elevation of a rise dz over a flat run h (64 straight up) by the same table.
i8 ElevationOfRise(i32 dz, i32 h);

// trunc(radians / pi x unitsPerHalfTurn), divided and scaled in that order in double: the
// conversion the terrain fit and the aircraft's circle share, each with its own pi. NaN gives
// 0; values beyond the i32 range saturate.
i32 TruncatedAngleUnits(double radians, double pi, double unitsPerHalfTurn);

// Nearest integer, halves to even. Saturates at the i32 range; NaN gives 0.
i32 RoundHalfEven(float value);

// value x entry formed and rounded in single precision, then RoundHalfEven.
i32 RoundedTableProduct(i32 value, float entry);
