// Helpers that the start and flight routines share.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

// max(1, distance / speed), unsigned; a speed of 0 counts as 1.
i32 StepsFor(i32 distance, i32 speed);
// The fine position (1/256 units) of a point: x << 8, y << 8 and the whole z word << 8.
void SetFineFrom(i32 fine[3], const CMapPos& at);
// Highest ground within length ahead of point along direction, sampled every 128 units.
i32 GetMaxGroundHeightAhead(const CMapPos& point, u8 direction, i32 length);
