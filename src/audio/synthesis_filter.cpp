// The synthesis of the standard: V = N x S, then 16 products of V and the window per output.
#include "audio/synthesis_filter.h"

#include <cmath>
#include <cstring>

namespace {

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
    for (u32 i = 0; i < kHalf; ++i) {
      const float a = x[i], b = x[N - 1 - i];
      scratch[i] = a + b;
      scratch[i + kHalf] = (a - b) * scale[i];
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
  float sums[kLayer2Subbands] = {};
  for (u32 n = 0; n < 8; ++n) {
    const float* low = v + n * 128;
    const float* high = v + n * 128 + 96;
    const float* lowWindow = window + n * 64;
    const float* highWindow = window + n * 64 + 32;
    for (u32 j = 0; j < kLayer2Subbands; ++j) sums[j] += low[j] * lowWindow[j] + high[j] * highWindow[j];
  }
  for (u32 j = 0; j < kLayer2Subbands; ++j) {
    // Rounded half away from zero, clamped before the conversion.
    const float scaled = sums[j] * scale;
    const float rounded = scaled + (scaled >= 0.0f ? 0.5f : -0.5f);
    i32 sample = 0;
    if (rounded >= 32768.0f || rounded <= -32769.0f) {
      ++clipCount;
      const float magnitude = std::fabs(scaled);
      if (magnitude > largestClip) largestClip = magnitude;
      sample = rounded > 0.0f ? 32767 : -32768;
    } else {
      sample = i32(rounded);
    }
    out[j * stride] = i16(sample);
  }
  samplesWritten += kLayer2Subbands;
  std::memset(input, 0, sizeof(input));
}
