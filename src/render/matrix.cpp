// The matrix helpers, in f32 throughout: node walks feed positions that game logic reads.
#include "render/matrix.h"

#include <cmath>
#include <cstring>

#include "platform/gfx_math.h"
#include "render/matrix_rows.h"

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
  // Both operands are read first, since other may be this matrix. Each row is summed over all
  // four columns at once in the scalar order; column 3 is then set to (0, 0, 0, 1).
  const CMatrixRow a0 = LoadRow(other, 0), a1 = LoadRow(other, 1), a2 = LoadRow(other, 2), a3 = LoadRow(other, 3);
  const CMatrixRow b0 = LoadRow(*this, 0), b1 = LoadRow(*this, 1), b2 = LoadRow(*this, 2), b3 = LoadRow(*this, 3);
  auto combine = [&](CMatrixRow a, float last) {
    CMatrixRow row = Broadcast(a[0]) * b0 + Broadcast(a[1]) * b1 + Broadcast(a[2]) * b2;
    row[3] = last;
    return row;
  };
  StoreRow(*this, 0, combine(a0, 0.0f));
  StoreRow(*this, 1, combine(a1, 0.0f));
  StoreRow(*this, 2, combine(a2, 0.0f));
  CMatrixRow translation = Broadcast(a3[0]) * b0 + Broadcast(a3[1]) * b1 + Broadcast(a3[2]) * b2 + b3;
  translation[3] = 1.0f;
  StoreRow(*this, 3, translation);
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
