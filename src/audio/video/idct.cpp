// The fixed-point inverse transform, written lane by lane in portable 16-bit arithmetic.
#include "audio/video/idct.h"

#include "audio/video/saturating16.h"

namespace {

using namespace saturating16;

constexpr i16 kC4 = 23170;
constexpr i16 kC1 = 21407;
constexpr i16 kC2 = 17734;
constexpr i16 kC3 = 25080;

// Prescale by stored row a and stored column b; rows 5 (right half), 6 and 7 carry the factor
// the first pass's halved steps take back.
constexpr u16 kPrescale[64] = {
    16384, 22725, 21407, 19266, 16384, 12873, 8867,  4520,   //
    22725, 31521, 29692, 26722, 22725, 17855, 12299, 6270,   //
    21407, 29692, 27969, 25172, 21407, 16819, 11585, 5906,   //
    19266, 26722, 25172, 22654, 19266, 15137, 10426, 5315,   //
    16384, 22725, 21407, 19266, 16384, 12873, 8867,  4520,   //
    12873, 17855, 16819, 15137, 25746, 20228, 13933, 7103,   //
    17734, 24598, 23170, 20853, 17734, 13933, 9597,  4892,   //
    18081, 25080, 23624, 21261, 18081, 14206, 9785,  4988};
// Added (wrapping) to the coefficients of stored row 7 in columns 4 to 7.
constexpr i16 kRow7Bias[4] = {1, 1, 2, 5};

// The first pass's last step, shared by both halves: T_k for picture column k.
void Butterfly(i16 e0, i16 e1, i16 e2, i16 e3, i16 o0, i16 o1, i16 o2, i16 o3, i16* t) {
  t[0] = Add(e0, o0);
  t[7] = Sub(e0, o0);
  t[1] = Add(e1, o1);
  t[6] = Sub(e1, o1);
  t[2] = Add(e2, o2);
  t[5] = Sub(e2, o2);
  t[3] = Sub(e3, o3);
  t[4] = Add(e3, o3);
}

// The first pass of one stored column of the left half: x[a] from stored row a.
void FirstPassLeft(const i16* x, i16* t) {
  const i16 a0 = Sar(Add(x[0], x[4]), 1);
  const i16 a1 = Sar(Sub(x[0], x[4]), 2);
  const i16 h = Sar(x[6], 1);
  const i16 b0 = Sar(Add(x[2], h), 1);
  const i16 b1 = Sub(Hi(Sub(x[2], h), kC4), Sar(Add(x[2], h), 2));
  const i16 q = Sar(x[7], 2);
  const i16 s17 = Sar(Add(x[1], q), 1);
  const i16 d17 = Sub(x[1], q);
  const i16 s53 = Sar(Add(x[5], x[3]), 1);
  const i16 d53 = Sub(x[5], x[3]);
  const i16 o0 = Add(s17, s53);
  const i16 z = Hi(Sub(Sar(d53, 1), Sar(d17, 1)), kC3);
  const i16 o1 = Sub(Shl(Sub(Hi(d17, kC2), z), 1), o0);
  const i16 o2 = Sub(Shl(Hi(Sub(s17, s53), kC4), 2), o1);
  const i16 o3 = Add(Shl(Sub(z, Shl(Hi(d53, kC1), 1)), 1), o2);
  const i16 e0 = Add(a0, b0);
  const i16 e3 = Sub(a0, b0);
  const i16 e1 = Shl(Add(a1, b1), 1);
  const i16 e2 = Shl(Sub(a1, b1), 1);
  Butterfly(e0, e1, e2, e3, o0, o1, o2, o3, t);
}

// The right half's prescale holds other factors, so its steps halve at other places.
void FirstPassRight(const i16* x, i16* t) {
  const i16 a0 = Add(x[0], x[4]);
  const i16 a1 = Sar(Sub(x[0], x[4]), 1);
  const i16 d = Shl(x[2], 1);
  const i16 b0 = Sar(Add(d, x[6]), 1);
  const i16 b1 = Sub(Hi(Sub(d, x[6]), kC4), Sar(Add(d, x[6]), 2));
  const i16 q = Sar(x[7], 2);
  const i16 s17 = Add(x[1], q);
  const i16 d17 = Sub(x[1], q);
  const i16 t3 = Shl(x[3], 1);
  const i16 s53 = Sar(Add(x[5], t3), 1);
  const i16 d53 = Sub(x[5], t3);
  const i16 o0 = Sar(Add(s17, s53), 1);
  const i16 z = Hi(Sub(Sar(d53, 1), d17), kC3);
  const i16 o1 = Sub(Sub(Hi(Shl(d17, 1), kC2), z), o0);
  const i16 o2 = Sub(Shl(Hi(Sub(s17, s53), kC4), 1), o1);
  const i16 o3 = Add(Sub(z, Shl(Hi(d53, kC1), 1)), o2);
  const i16 e0 = Sar(Add(a0, b0), 1);
  const i16 e3 = Sar(Sub(a0, b0), 1);
  const i16 e1 = Add(a1, b1);
  const i16 e2 = Sub(a1, b1);
  Butterfly(e0, e1, e2, e3, o0, o1, o2, o3, t);
}

// One picture column from the eight first-pass values of that column; out has stride 8.
void SecondPass(const i16* t, i16* out) {
  const i16 s04 = Add(t[0], t[4]);
  const i16 d04 = Sub(t[0], t[4]);
  const i16 s26 = Add(t[2], t[6]);
  const i16 t26 = Sub(Shl(Hi(Sub(t[2], t[6]), kC4), 2), s26);
  const i16 s17 = Add(t[1], t[7]);
  const i16 d17 = Sub(t[1], t[7]);
  const i16 s53 = Add(t[5], t[3]);
  const i16 d53 = Sub(t[5], t[3]);
  const i16 o0 = Add(s17, s53);
  const i16 z = Hi(Sub(d53, d17), kC3);
  const i16 o1 = Sub(Shl(Sub(Shl(Hi(d17, kC2), 1), z), 1), o0);
  const i16 o2 = Sub(Shl(Hi(Sub(s17, s53), kC4), 2), o1);
  const i16 o3 = Add(Shl(Sub(z, Shl(Hi(d53, kC1), 2)), 1), o2);
  const i16 e0 = Add(s04, s26);
  const i16 e3 = Sub(s04, s26);
  const i16 e1 = Add(d04, t26);
  const i16 e2 = Sub(d04, t26);
  out[0 * 8] = Sar(Add(e0, o0), 4);
  out[1 * 8] = Sar(Add(e1, o1), 4);
  out[2 * 8] = Sar(Add(e2, o2), 4);
  out[3 * 8] = Sar(Sub(e3, o3), 4);
  out[4 * 8] = Sar(Add(e3, o3), 4);
  out[5 * 8] = Sar(Sub(e2, o2), 4);
  out[6 * 8] = Sar(Sub(e1, o1), 4);
  out[7 * 8] = Sar(Sub(e0, o0), 4);
}

}  // namespace

void InverseDct8x8(i16* block) {
  // pass[b][k]: the first pass's value of stored column b for picture column k. Per call, not
  // shared, so two decoders on two threads cannot disturb each other.
  i16 pass[8][8];
  for (int b = 0; b < 8; ++b) {
    i16 x[8];
    // The bias goes onto the coefficient before its prescale: added after it, it would turn
    // an all-zero block into a pattern of -1s, and no uncoded block would keep its prediction.
    i16 row7 = block[8 * 7 + b];
    if (b >= 4) row7 = WrapAdd(row7, kRow7Bias[b - 4]);
    for (int a = 0; a < 7; ++a) x[a] = Hi(block[8 * a + b], i16(kPrescale[8 * a + b]));
    x[7] = Hi(row7, i16(kPrescale[8 * 7 + b]));
    if (b < 4) {
      FirstPassLeft(x, pass[b]);
    } else {
      FirstPassRight(x, pass[b]);
    }
  }
  for (int column = 0; column < 8; ++column) {
    i16 t[8];
    for (int b = 0; b < 8; ++b) t[b] = pass[b][column];
    SecondPass(t, block + column);
  }
}
