// The exact transform, separable through a table of the basis.
#include "video_encoder/exact_dct.h"

#include <cmath>

namespace {

// Computes the 8 by 8 cosine transform and its inverse in doubles, each as a pass along the rows
// into a temporary block and a pass down the columns, both reading one table built on first use.
struct Basis {
  // c[u][x] = C(u) / 2 x cos((2x + 1) u pi / 16), C(0) = 1 / sqrt(2).
  double c[8][8];
  Basis() {
    for (int u = 0; u < 8; ++u)
      for (int x = 0; x < 8; ++x)
        c[u][x] = (u == 0 ? std::sqrt(0.5) : 1.0) / 2.0 * std::cos((2 * x + 1) * u * M_PI / 16.0);
  }
};

const Basis& TheBasis() {
  static const Basis basis;
  return basis;
}

}  // namespace

void ForwardDct8x8(const double* samples, double* coefficients) {
  const Basis& b = TheBasis();
  double rows[64];
  for (int y = 0; y < 8; ++y)
    for (int u = 0; u < 8; ++u) {
      double sum = 0;
      for (int x = 0; x < 8; ++x) sum += b.c[u][x] * samples[8 * y + x];
      rows[8 * y + u] = sum;
    }
  for (int v = 0; v < 8; ++v)
    for (int u = 0; u < 8; ++u) {
      double sum = 0;
      for (int y = 0; y < 8; ++y) sum += b.c[v][y] * rows[8 * y + u];
      // A block of all 100 gives about 282.84 per row, then 800 at index 0 and nearly 0 elsewhere.
      coefficients[8 * v + u] = sum;
    }
}

// The basis is orthonormal, so the same table inverts it, summed over frequency instead of
// position.
void InverseDctExact8x8(const double* coefficients, double* samples) {
  const Basis& b = TheBasis();
  double rows[64];
  for (int v = 0; v < 8; ++v)
    for (int x = 0; x < 8; ++x) {
      double sum = 0;
      for (int u = 0; u < 8; ++u) sum += b.c[u][x] * coefficients[8 * v + u];
      rows[8 * v + x] = sum;
    }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      double sum = 0;
      for (int v = 0; v < 8; ++v) sum += b.c[v][y] * rows[8 * v + x];
      samples[8 * y + x] = sum;
    }
}
