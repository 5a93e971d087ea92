// The synthesis of the standard: V = N x S, then 16 products of V and the window per output.
#include "audio/synthesis_filter.h"

#include <cmath>
#include <cstring>

namespace {

using Floats4 = float __attribute__((vector_size(16)));

using Ints4 = i32 __attribute__((vector_size(16)));
constexpr i32 kSignBit = i32(0x80000000u);

Floats4 Load4(const float* from) {
  Floats4 lanes;
  std::memcpy(&lanes, from, sizeof(lanes));
  return lanes;
}

void Store4(float* to, Floats4 lanes) { std::memcpy(to, &lanes, sizeof(lanes)); }

// 1 / (2 cos((2i + 1) pi / 2n)) for the stages of 32, 16, 8, 4 and 2 points: the 31 factors of
// the fast cosine transform.
struct CosineFactors {
  float stage32[16], stage16[8], stage8[4], stage4[2], stage2[1];
  CosineFactors() {
    Fill(stage32, 32);
    Fill(stage16, 16);
    Fill(stage8, 8);
    Fill(stage4, 4);
    Fill(stage2, 2);
  }
  static void Fill(float* out, u32 n) {
    for (u32 i = 0; i < n / 2; ++i)
      out[i] = float(1.0 / (2.0 * std::cos(double(2 * i + 1) * 3.14159265358979323846 / double(2 * n))));
  }
  template <u32 N>
  const float* Of() const {
    if constexpr (N == 32) return stage32;
    else if constexpr (N == 16) return stage16;
    else if constexpr (N == 8) return stage8;
    else if constexpr (N == 4) return stage4;
    else return stage2;
  }
};

const CosineFactors& Factors() {
  static const CosineFactors factors;
  return factors;
}

// X[k] = sum of x[i] cos((i + 1/2) k pi / N), in place, by halving: the sums of mirrored
// inputs give the even outputs, their differences scaled give the odd ones.
template <u32 N>
[[gnu::always_inline]] inline void FastCosineTransform(float* x, float* scratch,
                                                      const CosineFactors& factors) {
  if constexpr (N == 1) {
    (void)x, (void)scratch, (void)factors;
  } else {
    constexpr u32 kHalf = N / 2;
    const float* scale = factors.Of<N>();
    if constexpr (kHalf % 4 == 0) {
      for (u32 i = 0; i < kHalf; i += 4) {
        const Floats4 a = Load4(x + i);
        const Floats4 mirrored = Load4(x + N - 4 - i);
        const Floats4 b = __builtin_shufflevector(mirrored, mirrored, 3, 2, 1, 0);
        Store4(scratch + i, a + b);
        Store4(scratch + i + kHalf, (a - b) * Load4(scale + i));
      }
    } else {
      for (u32 i = 0; i < kHalf; ++i) {
        const float a = x[i], b = x[N - 1 - i];
        scratch[i] = a + b;
        scratch[i + kHalf] = (a - b) * scale[i];
      }
    }
    FastCosineTransform<kHalf>(scratch, x, factors);
    FastCosineTransform<kHalf>(scratch + kHalf, x, factors);
    for (u32 i = 0; i + 1 < kHalf; ++i) {
      x[2 * i] = scratch[i];
      x[2 * i + 1] = scratch[i + kHalf] + scratch[i + kHalf + 1];
    }
    x[N - 2] = scratch[kHalf - 1];
    x[N - 1] = scratch[N - 1];
  }
}

}  // namespace

CSynthesisFilter::CSynthesisFilter() { Factors(); }

// Clamped before the conversion; each clipped sample counted.
i16 CSynthesisFilter::Clamped(float scaled, float rounded) {
  if (rounded >= 32768.0f || rounded <= -32769.0f) {
    ++clipCount;
    const float magnitude = std::fabs(scaled);
    if (magnitude > largestClip) largestClip = magnitude;
    return rounded > 0.0f ? 32767 : -32768;
  }
  return i16(i32(rounded));
}

void CSynthesisFilter::Reset() {
  std::memset(ring, 0, sizeof(ring));
  std::memset(input, 0, sizeof(input));
  offset = 0;
}

void CSynthesisFilter::Compute(i16* out, u32 stride) {
  // C(m) for m = 0..31; V[i] = C(i + 16) for i < 16, 0 at 16, -C(48 - i) up to 47 and
  // -C(i - 48) from 48, by the symmetries of the cosine about 32 and 64.
  float c[kLayer2Subbands];
  float scratch[kLayer2Subbands];
  std::memcpy(c, input, sizeof(c));
  FastCosineTransform<kLayer2Subbands>(c, scratch, Factors());
  offset = (offset + kRing - 64) & (kRing - 1);
  float* v = ring + offset;
  float* twin = ring + ((offset + kRing) & (2 * kRing - 1));
  for (u32 i = 0; i < 16; ++i) v[i] = c[i + 16];
  v[16] = 0.0f;
  for (u32 i = 17; i < 48; ++i) v[i] = -c[48 - i];
  for (u32 i = 48; i < 64; ++i) v[i] = -c[i - 48];
  std::memcpy(twin, v, 64 * sizeof(float));

  const float* window = Layer2SynthesisWindow();
  // Each output's sum is taken in the order n = 0 .. 7, four outputs a register.
  for (u32 q = 0; q < kLayer2Subbands; q += 4) {
    Floats4 sum = {};
    for (u32 n = 0; n < 8; ++n) {
      const float* low = v + n * 128 + q;
      const float* lowWindow = window + n * 64 + q;
      sum += Load4(low) * Load4(lowWindow) + Load4(low + 96) * Load4(lowWindow + 32);
    }
    // Rounded half away from zero: -0.5 with its sign turned where the value is not negative.
    const Floats4 scaled = sum * scale;
    const Ints4 halfBits = Ints4(Floats4{} - 0.5f) ^ ((scaled >= 0.0f) & kSignBit);
    const Floats4 rounded = scaled + Floats4(halfBits);
    const Ints4 clips = (rounded >= 32768.0f) | (rounded <= -32769.0f);
    if ((clips[0] | clips[1] | clips[2] | clips[3]) == 0) {
      const Ints4 samples = __builtin_convertvector(rounded, Ints4);
      for (u32 j = 0; j < 4; ++j) out[(q + j) * stride] = i16(samples[j]);
    } else {
      for (u32 j = 0; j < 4; ++j) out[(q + j) * stride] = Clamped(scaled[j], rounded[j]);
    }
  }
  samplesWritten += kLayer2Subbands;
  std::memset(input, 0, sizeof(input));
}
