// Signed 16-bit lane arithmetic as the video code's fixed-point steps define it: saturating
// sums, wrapping shifts, the high half of a product.
#pragma once

#include "platform/types.h"

namespace saturating16 {

inline i16 Saturate(i32 value) {
  return i16(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}
inline i16 Add(i16 a, i16 b) { return Saturate(i32(a) + i32(b)); }
inline i16 Sub(i16 a, i16 b) { return Saturate(i32(a) - i32(b)); }
inline i16 WrapAdd(i16 a, i16 b) { return i16(u16(u16(a) + u16(b))); }
// The upper half of the signed 32-bit product: floor(a x c / 65536).
inline i16 Hi(i16 a, i16 c) { return i16((i32(a) * i32(c)) >> 16); }
// Keeps the low 16 bits, as a lane shift does.
inline i16 Shl(i16 a, int n) { return i16(u16(u16(a) << n)); }
inline i16 Sar(i16 a, int n) { return i16(a >> n); }

}  // namespace saturating16
