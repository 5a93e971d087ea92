// The circle span table, built with integer square roots so every peer gets the same spans.
#include "gamedata/circle_spans.h"

CCircleSpan circleSpans[kCircleMaxRadius + 1][kCircleWindow];

namespace {

i32 IntegerSqrt(i32 value) {
  // Counts up to the largest root whose square does not exceed value: 24 gives 4.
  i32 root = 0;
  while ((root + 1) * (root + 1) <= value) ++root;
  return root;
}

}  // namespace

void BuildCircleSpanTable() {
  for (i32 r = 0; r <= kCircleMaxRadius; ++r) {
    for (i32 dy = -kCircleCentre; dy <= kCircleCentre; ++dy) {
      CCircleSpan span;
      // Radius 1 is a full 3 x 3 square; the formula below would leave only the centre cell in the
      // rows above and below.
      if (r == 1 && dy >= -1 && dy <= 1) {
        span.first = kCircleCentre - 1;
        span.last = kCircleCentre + 1;
      } else if (dy * dy <= r * r) {
        i32 h = IntegerSqrt(r * r - dy * dy);
        span.first = i8(kCircleCentre - h);
        span.last = i8(kCircleCentre + h);
      }
      // Rows beyond the radius store the default span.
      circleSpans[r][dy + kCircleCentre] = span;
    }
  }
}

CCircleSpan CircleSpan(i32 radius, i32 dy) {
  // Reads the table, so BuildCircleSpanTable must have run. A row outside the window gets the
  // default span, while a radius out of range is clamped.
  if (dy < -kCircleCentre || dy > kCircleCentre) return CCircleSpan();
  if (radius < 0) radius = 0;
  if (radius > kCircleMaxRadius) radius = kCircleMaxRadius;
  return circleSpans[radius][dy + kCircleCentre];
}
