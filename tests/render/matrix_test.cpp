// The matrix helpers against the products they stand for, built here the long way.
#include "render/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Takes the rows as a reference to a 4 x 4 array, so a braced list can be passed directly and its
// size is checked by the compiler.
CMatrix MatrixOfRows(const float (&rows)[4][4]) {
  CMatrix made;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) made.m[r][c] = rows[r][c];
  return made;
}

// Sums in double and rounds once per cell, so the reference is more exact than float arithmetic
// and the tolerances cover the tested code's rounding.
CMatrix FullProduct(const CMatrix& a, const CMatrix& b) {
  CMatrix product;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += double(a.m[r][k]) * b.m[k][c];
      product.m[r][c] = float(sum);
    }
  return product;
}

// The rotation about an axis for row vectors: axis 0 x, 1 y, 2 z.
CMatrix AxisRotation(int axis, float angle) {
  CMatrix rotation = CMatrix::Identity();
  const float c = std::cos(angle), s = std::sin(angle);
  // The two axes that turn, in cyclic order: x gives 1 and 2, y gives 2 and 0, z gives 0 and 1.
  // This order puts the positive sine at [2][0] for y, where a plain ascending order would flip
  // the direction.
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;
  rotation.m[i][i] = c;
  rotation.m[i][j] = s;
  rotation.m[j][i] = -s;
  rotation.m[j][j] = c;
  return rotation;
}

// The tolerance is absolute, so callers choose it by the size of their values.
void ExpectNear(const CMatrix& actual, const CMatrix& expected, float tolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << r << "," << c;
}

// No zeros and a last column other than (0, 0, 0, 1), so a swapped index or an ignored column
// changes the result.
const CMatrix kGeneral = MatrixOfRows({{2, 0.5f, -1, 0.25f}, {0.1f, 3, 0.7f, -0.5f}, {-1, 0.2f, 1.5f, 0.3f}, {4, -2, 6, 1}});

TEST(MatrixTest, RotateZByAQuarterTurnSwapsTheFirstTwoAxes) {
  CMatrix m = CMatrix::Identity();
  m.RotateZ(std::numbers::pi_v<float> / 2);
  // The float nearest to pi / 2 has a cosine of about -4e-8, not 0, hence a tolerance and not
  // equality.
  ExpectNear(m, MatrixOfRows({{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), 1e-7f);
}

TEST(MatrixTest, RotationsPremultiplyTheAxisRotation) {
  const float angles[] = {0.3f, -1.2f, 2.9f};
  for (int axis = 0; axis < 3; ++axis)
    for (float angle : angles) {
      CMatrix m = kGeneral;
      if (axis == 0) m.RotateX(angle);
      if (axis == 1) m.RotateY(angle);
      if (axis == 2) m.RotateZ(angle);
      SCOPED_TRACE(testing::Message() << "axis " << axis << " angle " << angle);
      // The rotation is the left factor. With the factors the other way round kGeneral would give
      // a different product.
      ExpectNear(m, FullProduct(AxisRotation(axis, angle), kGeneral), 1e-5f);
    }
}

TEST(MatrixTest, MultiplyAffineComposesAndResetsTheLastColumn) {
  CMatrix self = kGeneral;  // its column 3 is not (0, 0, 0, 1)
  CMatrix translation = CMatrix::Identity();
  translation.m[3][0] = 1;
  translation.m[3][1] = 2;
  translation.m[3][2] = 3;
  self.MultiplyAffine(translation);
  for (int c = 0; c < 3; ++c) {
    // Row 3 of the translation times this matrix. For column 0 that is 2 + 0.2 - 3 + 4 = 3.2.
    const float moved = 1 * kGeneral.m[0][c] + 2 * kGeneral.m[1][c] + 3 * kGeneral.m[2][c] + kGeneral.m[3][c];
    EXPECT_FLOAT_EQ(self.m[3][c], moved) << c;
    // The translation's upper part is the identity, so these cells must come through exactly.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(self.m[r][c], kGeneral.m[r][c]);
  }
  for (int r = 0; r < 4; ++r) EXPECT_EQ(self.m[r][3], r == 3 ? 1.0f : 0.0f) << r;

  // Other as this matrix itself: the product is built before anything is overwritten.
  CMatrix affine = kGeneral;
  for (int r = 0; r < 4; ++r) affine.m[r][3] = r == 3 ? 1.0f : 0.0f;
  CMatrix squared = affine;
  squared.MultiplyAffine(squared);
  ExpectNear(squared, FullProduct(affine, affine), 1e-4f);
}

TEST(MatrixTest, TransposeSwapsAcrossTheDiagonal) {
  CMatrix m = kGeneral;
  m.Transpose();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], kGeneral.m[c][r]);
}

TEST(MatrixTest, InvertGivesTheInverseOrLeavesTheMatrixAlone) {
  CMatrix turned = CMatrix::Identity();
  turned.RotateY(0.7f);
  turned.RotateX(-0.4f);
  turned.m[3][0] = 12;
  turned.m[3][1] = -3;
  turned.m[3][2] = 0.5f;
  // A general matrix, a rotation with a translation, and a scaling whose last row is all ones.
  const CMatrix invertible[] = {kGeneral, turned, MatrixOfRows({{0.5f, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 2, 0}, {1, 1, 1, 1}})};
  for (const CMatrix& original : invertible) {
    CMatrix inverse = original;
    ASSERT_EQ(inverse.Invert(), 1u);
    ExpectNear(FullProduct(original, inverse), CMatrix::Identity(), 1e-6f);
  }

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each must be refused with 0 and left as it was. In the last one the determinant is not zero,
  // but 1 / 1e-39 is 1e39, above the largest float of about 3.4e38.
  const CMatrix singular[] = {
      MatrixOfRows({{1, 2, 3, 0}, {0, 0, 0, 0}, {4, 5, 6, 0}, {7, 8, 9, 1}}),          // a zero row
      MatrixOfRows({{1, 2, 3, 0}, {2, 4, 6, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}),          // two rows in line
      MatrixOfRows({{1, 0, 0, 0}, {0, nan, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}),        // not a number
      MatrixOfRows({{1e-39f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}),  // the inverse overflows
  };
  for (const CMatrix& original : singular) {
    CMatrix kept = original;
    EXPECT_EQ(kept.Invert(), 0u);
    // A NaN is unequal even to itself, so a kept NaN has to be recognised by isnan on both sides.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(kept.m[r][c] == original.m[r][c] || (std::isnan(kept.m[r][c]) && std::isnan(original.m[r][c])));
  }
}

}  // namespace
