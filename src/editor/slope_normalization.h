// The band rule of slope normalisation, and the wave count of the last run for the tests and
// the bench.
#pragma once

#include "platform/types.h"

// corners: three heights, k the one that may move; 1 when corners[k] moved into the band
// within tolerance of both others (their middle when the band is empty).
i32 ClampTriangleCorner(i32 corners[3], i32 k, i32 tolerance);
u32 LastNormalizeWaveCount();
