// The circle span table: for each radius 0..31 in blocks, the columns of each row of a disc
// inside a 65-column window centred on column 32.
#pragma once

#include "platform/types.h"

inline constexpr i32 kCircleMaxRadius = 31;
inline constexpr i32 kCircleWindow = 65;
inline constexpr i32 kCircleCentre = 32;

struct CCircleSpan {
  i8 first = 0;
  i8 last = -1;  // first > last: an empty row
};

// spans[r][dy + 32]
extern CCircleSpan circleSpans[kCircleMaxRadius + 1][kCircleWindow];

void BuildCircleSpanTable();
// The span of row dy (-32..32) of radius r (clamped to 0..31); empty outside the window.
CCircleSpan CircleSpan(i32 radius, i32 dy);
