// The synthesis of the standard: V = N x S, then 16 products of V and the window per output.
#include "audio/synthesis_filter.h"

#include <cmath>
#include <cstring>

namespace {

// cos(m (2k + 1) pi / 64) by k, then m: the cosine transform's matrix, laid out so that one
// input's row adds into all 32 outputs at once.
struct Matrix {
  float rows[kLayer2Subbands][kLayer2Subbands];
  Matrix() {
    for (u32 k = 0; k < kLayer2Subbands; ++k)
      for (u32 m = 0; m < kLayer2Subbands; ++m)
        rows[k][m] = float(std::cos(double(m) * double(2 * k + 1) * 3.14159265358979323846 / 64.0));
  }
};

const Matrix& CosineMatrix() {
  static const Matrix matrix;
  return matrix;
}

}  // namespace

CSynthesisFilter::CSynthesisFilter() { CosineMatrix(); }

void CSynthesisFilter::Reset() {
  std::memset(ring, 0, sizeof(ring));
  std::memset(input, 0, sizeof(input));
  offset = 0;
}

void CSynthesisFilter::Compute(i16* out, u32 stride) {
  // C(m) for m = 0..31; V[i] = C(i + 16) for i < 16, 0 at 16, -C(48 - i) up to 47 and
  // -C(i - 48) from 48, by the symmetries of the cosine about 32 and 64.
  float c[kLayer2Subbands] = {};
  const Matrix& matrix = CosineMatrix();
  for (u32 k = 0; k < kLayer2Subbands; ++k) {
    const float s = input[k];
    if (s == 0.0f) continue;
    const float* row = matrix.rows[k];
    for (u32 m = 0; m < kLayer2Subbands; ++m) c[m] += s * row[m];
  }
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
    const float scaled = sums[j] * scale;
    i32 sample = i32(std::lrint(scaled));
    if (sample > 32767 || sample < -32768) {
      ++clipCount;
      const float magnitude = std::fabs(scaled);
      if (magnitude > largestClip) largestClip = magnitude;
      sample = sample > 0 ? 32767 : -32768;
    }
    out[j * stride] = i16(sample);
  }
  samplesWritten += kLayer2Subbands;
  std::memset(input, 0, sizeof(input));
}
