// Radix 2: each dimension, from the fastest to the slowest, is put in bit-reversed order and
// then combined by butterflies of doubling span. The twiddle factors come from a recurrence
// in f32, so that a transform gives the same floats on every host.
#include "editor/fourier_transform.h"

#include <cmath>
#include <utility>

namespace {

constexpr float kTwoPi = 6.2831852f;

struct CComplexView {
  float* data;
  float& Re(i32 i) const { return data[2 * i]; }
  float& Im(i32 i) const { return data[2 * i + 1]; }
  void Swap(i32 a, i32 b) const {
    std::swap(Re(a), Re(b));
    std::swap(Im(a), Im(b));
  }
};

// The elements along one dimension of length n, stride apart, for every line of it.
template <class F>
void ForEachLine(i32 total, i32 n, i32 stride, F&& line) {
  for (i32 outer = 0; outer < total; outer += n * stride)
    for (i32 inner = 0; inner < stride; ++inner) line(outer + inner);
}

void BitReverse(const CComplexView& z, i32 total, i32 n, i32 stride) {
  ForEachLine(total, n, stride, [&](i32 base) {
    for (i32 k = 0, j = 0; k < n; ++k) {
      if (k < j) z.Swap(base + k * stride, base + j * stride);
      i32 bit = n >> 1;
      while (bit >= 1 && (j & bit)) {
        j ^= bit;
        bit >>= 1;
      }
      j |= bit;
    }
  });
}

void Butterflies(const CComplexView& z, i32 total, i32 n, i32 stride, float sign) {
  for (i32 half = 1; half < n; half <<= 1) {
    const float theta = sign * kTwoPi / float(2 * half);
    const float s = std::sin(theta * 0.5f);
    const float wpr = -2.0f * s * s;
    const float wpi = std::sin(theta);
    float wr = 1.0f, wi = 0.0f;
    for (i32 m = 0; m < half; ++m) {
      ForEachLine(total, n, stride, [&](i32 base) {
        for (i32 k = m; k < n; k += 2 * half) {
          const i32 a = base + k * stride, b = base + (k + half) * stride;
          const float tr = wr * z.Re(b) - wi * z.Im(b);
          const float ti = wr * z.Im(b) + wi * z.Re(b);
          z.Re(b) = z.Re(a) - tr;
          z.Im(b) = z.Im(a) - ti;
          z.Re(a) += tr;
          z.Im(a) += ti;
        }
      });
      const float old = wr;
      wr = wr * wpr - wi * wpi + wr;
      wi = wi * wpr + old * wpi + wi;
    }
  }
}

}  // namespace

void FourierTransform(float* data, const i32* lengths, i32 dimensions, i32 inverse) {
  if (!data || !lengths || dimensions <= 0) return;
  i32 total = 1;
  for (i32 d = 0; d < dimensions; ++d) total *= lengths[d];
  const CComplexView z{data};
  const float sign = inverse == 0 ? 1.0f : -1.0f;
  i32 stride = 1;
  for (i32 d = dimensions - 1; d >= 0; --d) {
    const i32 n = lengths[d];
    BitReverse(z, total, n, stride);
    Butterflies(z, total, n, stride, sign);
    stride *= n;
  }
}
