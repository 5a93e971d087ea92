// The fixed-point inverse transform. Every step is a signed 16-bit lane operation, so the
// transform is written once over a row of eight lanes: SSE2 registers where the machine has
// them, plain arrays elsewhere; both give the same bits.
#include "video/idct.h"

#include "video/saturating16.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Eight lanes held in memory, each step lane by lane.
struct PortableLanes {
  i16 v[8];
};

template <class F>
PortableLanes Each(F f) {
  PortableLanes r;
  for (int i = 0; i < 8; ++i) r.v[i] = f(i);
  return r;
}
inline PortableLanes Load(PortableLanes*, const i16* from) {
  return Each([&](int i) { return from[i]; });
}
inline void Store(i16* to, PortableLanes a) {
  for (int i = 0; i < 8; ++i) to[i] = a.v[i];
}
inline PortableLanes Splat(PortableLanes*, i16 c) {
  return Each([&](int) { return c; });
}
inline PortableLanes Add(PortableLanes a, PortableLanes b) {
  return Each([&](int i) { return saturating16::Add(a.v[i], b.v[i]); });
}
inline PortableLanes Sub(PortableLanes a, PortableLanes b) {
  return Each([&](int i) { return saturating16::Sub(a.v[i], b.v[i]); });
}
inline PortableLanes WrapAdd(PortableLanes a, PortableLanes b) {
  return Each([&](int i) { return saturating16::WrapAdd(a.v[i], b.v[i]); });
}
inline PortableLanes Hi(PortableLanes a, PortableLanes c) {
  return Each([&](int i) { return saturating16::Hi(a.v[i], c.v[i]); });
}
template <int n>
PortableLanes Shl(PortableLanes a) {
  return Each([&](int i) { return saturating16::Shl(a.v[i], n); });
}
template <int n>
PortableLanes Sar(PortableLanes a) {
  return Each([&](int i) { return saturating16::Sar(a.v[i], n); });
}
// Lanes 0 to 3 of low, 4 to 7 of high.
inline PortableLanes JoinHalves(PortableLanes low, PortableLanes high) {
  return Each([&](int i) { return i < 4 ? low.v[i] : high.v[i]; });
}
inline void Transpose(PortableLanes* rows) {
  for (int r = 0; r < 8; ++r)
    for (int c = r + 1; c < 8; ++c) {
      const i16 swap = rows[r].v[c];
      rows[r].v[c] = rows[c].v[r];
      rows[c].v[r] = swap;
    }
}

#if defined(__SSE2__)
struct SseLanes {
  __m128i v;
};

inline SseLanes Load(SseLanes*, const i16* from) {
  return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(from))};
}
inline void Store(i16* to, SseLanes a) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a.v); }
inline SseLanes Splat(SseLanes*, i16 c) { return {_mm_set1_epi16(c)}; }
inline SseLanes Add(SseLanes a, SseLanes b) { return {_mm_adds_epi16(a.v, b.v)}; }
inline SseLanes Sub(SseLanes a, SseLanes b) { return {_mm_subs_epi16(a.v, b.v)}; }
inline SseLanes WrapAdd(SseLanes a, SseLanes b) { return {_mm_add_epi16(a.v, b.v)}; }
inline SseLanes Hi(SseLanes a, SseLanes c) { return {_mm_mulhi_epi16(a.v, c.v)}; }
template <int n>
SseLanes Shl(SseLanes a) {
  return {_mm_slli_epi16(a.v, n)};
}
template <int n>
SseLanes Sar(SseLanes a) {
  return {_mm_srai_epi16(a.v, n)};
}
inline SseLanes JoinHalves(SseLanes low, SseLanes high) {
  return {_mm_castpd_si128(_mm_move_sd(_mm_castsi128_pd(high.v), _mm_castsi128_pd(low.v)))};
}
inline void Transpose(SseLanes* rows) {
  __m128i a[8];
  __m128i b[8];
  for (int i = 0; i < 4; ++i) {
    a[2 * i] = _mm_unpacklo_epi16(rows[2 * i].v, rows[2 * i + 1].v);
    a[2 * i + 1] = _mm_unpackhi_epi16(rows[2 * i].v, rows[2 * i + 1].v);
  }
  for (int i = 0; i < 2; ++i) {
    b[4 * i + 0] = _mm_unpacklo_epi32(a[4 * i + 0], a[4 * i + 2]);
    b[4 * i + 1] = _mm_unpackhi_epi32(a[4 * i + 0], a[4 * i + 2]);
    b[4 * i + 2] = _mm_unpacklo_epi32(a[4 * i + 1], a[4 * i + 3]);
    b[4 * i + 3] = _mm_unpackhi_epi32(a[4 * i + 1], a[4 * i + 3]);
  }
  for (int i = 0; i < 4; ++i) {
    rows[2 * i].v = _mm_unpacklo_epi64(b[i], b[4 + i]);
    rows[2 * i + 1].v = _mm_unpackhi_epi64(b[i], b[4 + i]);
  }
}
#endif

constexpr i16 kC4 = 23170;
constexpr i16 kC1 = 21407;
constexpr i16 kC2 = 17734;
constexpr i16 kC3 = 25080;

// Prescale by stored row a and stored column b; rows 5 (right half), 6 and 7 carry the factor
// the first pass's halved steps take back.
constexpr i16 kPrescale[64] = {
    16384, 22725, 21407, 19266, 16384, 12873, 8867,  4520,   //
    22725, 31521, 29692, 26722, 22725, 17855, 12299, 6270,   //
    21407, 29692, 27969, 25172, 21407, 16819, 11585, 5906,   //
    19266, 26722, 25172, 22654, 19266, 15137, 10426, 5315,   //
    16384, 22725, 21407, 19266, 16384, 12873, 8867,  4520,   //
    12873, 17855, 16819, 15137, 25746, 20228, 13933, 7103,   //
    17734, 24598, 23170, 20853, 17734, 13933, 9597,  4892,   //
    18081, 25080, 23624, 21261, 18081, 14206, 9785,  4988};
// Added (wrapping) to the coefficients of stored row 7, by stored column.
constexpr i16 kRow7Bias[8] = {0, 0, 0, 0, 1, 1, 2, 5};

template <class L>
L C(i16 c) {
  return Splat(static_cast<L*>(nullptr), c);
}

// The first pass's last step, shared by both halves: T_k for picture column k.
template <class L>
void Butterfly(L e0, L e1, L e2, L e3, L o0, L o1, L o2, L o3, L* t) {
  t[0] = Add(e0, o0);
  t[7] = Sub(e0, o0);
  t[1] = Add(e1, o1);
  t[6] = Sub(e1, o1);
  t[2] = Add(e2, o2);
  t[5] = Sub(e2, o2);
  t[3] = Sub(e3, o3);
  t[4] = Add(e3, o3);
}

// The first pass of the left half's stored columns: x[a] from stored row a.
template <class L>
void FirstPassLeft(const L* x, L* t) {
  const L a0 = Sar<1>(Add(x[0], x[4]));
  const L a1 = Sar<2>(Sub(x[0], x[4]));
  const L h = Sar<1>(x[6]);
  const L b0 = Sar<1>(Add(x[2], h));
  const L b1 = Sub(Hi(Sub(x[2], h), C<L>(kC4)), Sar<2>(Add(x[2], h)));
  const L q = Sar<2>(x[7]);
  const L s17 = Sar<1>(Add(x[1], q));
  const L d17 = Sub(x[1], q);
  const L s53 = Sar<1>(Add(x[5], x[3]));
  const L d53 = Sub(x[5], x[3]);
  const L o0 = Add(s17, s53);
  const L z = Hi(Sub(Sar<1>(d53), Sar<1>(d17)), C<L>(kC3));
  const L o1 = Sub(Shl<1>(Sub(Hi(d17, C<L>(kC2)), z)), o0);
  const L o2 = Sub(Shl<2>(Hi(Sub(s17, s53), C<L>(kC4))), o1);
  const L o3 = Add(Shl<1>(Sub(z, Shl<1>(Hi(d53, C<L>(kC1))))), o2);
  const L e0 = Add(a0, b0);
  const L e3 = Sub(a0, b0);
  const L e1 = Shl<1>(Add(a1, b1));
  const L e2 = Shl<1>(Sub(a1, b1));
  Butterfly(e0, e1, e2, e3, o0, o1, o2, o3, t);
}

// The right half's prescale holds other factors, so its steps halve at other places.
template <class L>
void FirstPassRight(const L* x, L* t) {
  const L a0 = Add(x[0], x[4]);
  const L a1 = Sar<1>(Sub(x[0], x[4]));
  const L d = Shl<1>(x[2]);
  const L b0 = Sar<1>(Add(d, x[6]));
  const L b1 = Sub(Hi(Sub(d, x[6]), C<L>(kC4)), Sar<2>(Add(d, x[6])));
  const L q = Sar<2>(x[7]);
  const L s17 = Add(x[1], q);
  const L d17 = Sub(x[1], q);
  const L t3 = Shl<1>(x[3]);
  const L s53 = Sar<1>(Add(x[5], t3));
  const L d53 = Sub(x[5], t3);
  const L o0 = Sar<1>(Add(s17, s53));
  const L z = Hi(Sub(Sar<1>(d53), d17), C<L>(kC3));
  const L o1 = Sub(Sub(Hi(Shl<1>(d17), C<L>(kC2)), z), o0);
  const L o2 = Sub(Shl<1>(Hi(Sub(s17, s53), C<L>(kC4))), o1);
  const L o3 = Add(Sub(z, Shl<1>(Hi(d53, C<L>(kC1)))), o2);
  const L e0 = Sar<1>(Add(a0, b0));
  const L e3 = Sar<1>(Sub(a0, b0));
  const L e1 = Add(a1, b1);
  const L e2 = Sub(a1, b1);
  Butterfly(e0, e1, e2, e3, o0, o1, o2, o3, t);
}

// The picture's rows from t[b], whose lane k is the first pass's value of stored column b
// for picture column k.
template <class L>
void SecondPass(const L* t, i16* block) {
  const L s04 = Add(t[0], t[4]);
  const L d04 = Sub(t[0], t[4]);
  const L s26 = Add(t[2], t[6]);
  const L t26 = Sub(Shl<2>(Hi(Sub(t[2], t[6]), C<L>(kC4))), s26);
  const L s17 = Add(t[1], t[7]);
  const L d17 = Sub(t[1], t[7]);
  const L s53 = Add(t[5], t[3]);
  const L d53 = Sub(t[5], t[3]);
  const L o0 = Add(s17, s53);
  const L z = Hi(Sub(d53, d17), C<L>(kC3));
  const L o1 = Sub(Shl<1>(Sub(Shl<1>(Hi(d17, C<L>(kC2))), z)), o0);
  const L o2 = Sub(Shl<2>(Hi(Sub(s17, s53), C<L>(kC4))), o1);
  const L o3 = Add(Shl<1>(Sub(z, Shl<2>(Hi(d53, C<L>(kC1))))), o2);
  const L e0 = Add(s04, s26);
  const L e3 = Sub(s04, s26);
  const L e1 = Add(d04, t26);
  const L e2 = Sub(d04, t26);
  Store(block + 0 * 8, Sar<4>(Add(e0, o0)));
  Store(block + 1 * 8, Sar<4>(Add(e1, o1)));
  Store(block + 2 * 8, Sar<4>(Add(e2, o2)));
  Store(block + 3 * 8, Sar<4>(Sub(e3, o3)));
  Store(block + 4 * 8, Sar<4>(Add(e3, o3)));
  Store(block + 5 * 8, Sar<4>(Sub(e2, o2)));
  Store(block + 6 * 8, Sar<4>(Sub(e1, o1)));
  Store(block + 7 * 8, Sar<4>(Sub(e0, o0)));
}

template <class L>
void Transform(i16* block) {
  L* const kind = nullptr;
  // Lane b of x[a]: stored row a, stored column b, prescaled. The bias goes onto the
  // coefficient before its prescale: added after it, it would turn an all-zero block into a
  // pattern of -1s, and no uncoded block would keep its prediction.
  L x[8];
  for (int a = 0; a < 7; ++a) x[a] = Hi(Load(kind, block + 8 * a), Load(kind, kPrescale + 8 * a));
  x[7] = Hi(WrapAdd(Load(kind, block + 56), Load(kind, kRow7Bias)), Load(kind, kPrescale + 56));
  L left[8];
  L right[8];
  FirstPassLeft(x, left);
  FirstPassRight(x, right);
  L t[8];
  for (int k = 0; k < 8; ++k) t[k] = JoinHalves(left[k], right[k]);
  Transpose(t);
  SecondPass(t, block);
}

}  // namespace

void InverseDct8x8Portable(i16* block) { Transform<PortableLanes>(block); }

void InverseDct8x8(i16* block) {
#if defined(__SSE2__)
  Transform<SseLanes>(block);
#else
  Transform<PortableLanes>(block);
#endif
}
