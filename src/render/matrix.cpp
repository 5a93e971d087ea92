// The matrix helpers, in f32 throughout: node walks feed positions that game logic reads.
#include "render/matrix.h"

#include <cmath>
#include <cstring>

#include "platform/gfx_math.h"

namespace {

// rowA' = c rowA + s rowB; rowB' = c rowB - s rowA.
void TurnRows(CMatrix& matrix, i32 rowA, i32 rowB, float c, float s) {
  for (i32 col = 0; col < 4; ++col) {
    const float a = matrix.m[rowA][col];
    const float b = matrix.m[rowB][col];
    matrix.m[rowA][col] = c * a + s * b;
    matrix.m[rowB][col] = c * b - s * a;
  }
}

}  // namespace

CMatrix CMatrix::Identity() {
  CMatrix identity;
  for (i32 i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
  return identity;
}

void CMatrix::RotateX(float angle) { TurnRows(*this, 1, 2, std::cos(angle), std::sin(angle)); }

// row0' = c row0 - s row2; row2' = c row2 + s row0: the turn from row 2 to row 0.
void CMatrix::RotateY(float angle) { TurnRows(*this, 2, 0, std::cos(angle), std::sin(angle)); }

void CMatrix::RotateZ(float angle) { TurnRows(*this, 0, 1, std::cos(angle), std::sin(angle)); }

void CMatrix::MultiplyAffine(const CMatrix& other) {
  // Both operands are read into locals first, since other may be this matrix. Each row is
  // summed over all four columns in the same order, which lets the compiler use vector
  // registers without changing a single result; column 3 is then set to (0, 0, 0, 1).
  float a[4][3];
  float b[4][4];
  for (i32 r = 0; r < 4; ++r) {
    for (i32 c = 0; c < 3; ++c) a[r][c] = other.m[r][c];
    for (i32 c = 0; c < 4; ++c) b[r][c] = m[r][c];
  }
  for (i32 r = 0; r < 4; ++r) {
    float row[4];
    for (i32 c = 0; c < 4; ++c) row[c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
    if (r == 3)
      for (i32 c = 0; c < 4; ++c) row[c] += b[3][c];
    for (i32 c = 0; c < 3; ++c) m[r][c] = row[c];
    m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
}

void CMatrix::Transpose() {
  for (i32 r = 0; r < 4; ++r)
    for (i32 c = r + 1; c < 4; ++c) {
      const float swapped = m[r][c];
      m[r][c] = m[c][r];
      m[c][r] = swapped;
    }
}

u32 CMatrix::Invert() {
  platform::gfx::GfxMatrix source;
  platform::gfx::GfxMatrix inverse;
  std::memcpy(source.m, m, sizeof m);
  if (platform::gfx::MatrixInverse(&inverse, nullptr, &source) == nullptr) return 0;
  std::memcpy(m, inverse.m, sizeof m);
  return 1;
}
