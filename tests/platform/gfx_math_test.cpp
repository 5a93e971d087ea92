// The matrix and vector helpers against the formulas the camera and terrain code rely on.
#include "platform/gfx_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace platform::gfx {
namespace {

using Rows = float[4][4];

// The row and column go into the failure text, so a mismatch names its element. The tolerance is
// absolute, so a matrix of small terms needs a small one: 2 / 800 is only 0.0025.
void ExpectRows(const GfxMatrix& actual, const Rows& expected, float tolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected[r][c], tolerance) << r << "," << c;
}

GfxVector Sub(GfxVector a, GfxVector b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
GfxVector Cross(GfxVector a, GfxVector b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(GfxVector a, GfxVector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The length must not be zero; the callers pass an eye apart from its target and an up vector not
// parallel to the view.
GfxVector Unit(GfxVector v) {
  const float length = std::sqrt(Dot(v, v));
  return {v.x / length, v.y / length, v.z / length};
}

// Rows (x.x, y.x, z.x, 0), (x.y, y.y, z.y, 0), (x.z, y.z, z.z, 0), (-x.E, -y.E, -z.E, 1).
void LookAtRows(GfxVector x, GfxVector y, GfxVector z, GfxVector eye, Rows& rows) {
  const Rows made = {{x.x, y.x, z.x, 0}, {x.y, y.y, z.y, 0}, {x.z, y.z, z.z, 0}, {-Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1}};
  // An array cannot be assigned, so the rows are copied out one element at a time.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) rows[r][c] = made[r][c];
}

TEST(GfxMathTest, LookAtBuildsTheCameraAxes) {
  const GfxVector eye{100, 40, 60}, at{90, 55, 2}, up{0, 0, 1};
  Rows expected;
  GfxMatrix m;

  GfxVector z = Unit(Sub(eye, at));  // right-handed: the camera looks down -z
  GfxVector x = Unit(Cross(up, z));
  LookAtRows(x, Cross(z, x), z, eye, expected);
  ASSERT_EQ(MatrixLookAtRH(&m, &eye, &at, &up), &m);
  ExpectRows(m, expected, 1e-4f);

  // Reversing z also reverses x, since up cross -z is -(up cross z), while y = z cross x keeps its
  // sign.
  z = Unit(Sub(at, eye));
  x = Unit(Cross(up, z));
  LookAtRows(x, Cross(z, x), z, eye, expected);
  MatrixLookAtLH(&m, &eye, &at, &up);
  ExpectRows(m, expected, 1e-4f);
}

TEST(GfxMathTest, ProjectionsMapTheViewVolumeToDepthZeroToOne) {
  // The game camera's constants: the negative aspect mirrors the image's x axis.
  const float fov = 0.48307693f, aspect = -1.33f, n = 0.5f, f = 580.0f;
  const float ys = 1.0f / std::tan(fov / 2), xs = ys / aspect;
  // A point at z = -n gives depth (-nf + nf) / (n - f) = 0; at z = -f it gives f with w = f, which
  // divides to 1.
  const Rows perspective = {{xs, 0, 0, 0}, {0, ys, 0, 0}, {0, 0, f / (n - f), -1}, {0, 0, n * f / (n - f), 0}};
  GfxMatrix m;
  ASSERT_EQ(MatrixPerspectiveFovRH(&m, fov, aspect, n, f), &m);
  ExpectRows(m, perspective, 1e-4f);

  const Rows ortho = {{2 / 800.0f, 0, 0, 0}, {0, 2 / 600.0f, 0, 0}, {0, 0, 1 / (f - n), 0}, {0, 0, -n / (f - n), 1}};
  MatrixOrthoLH(&m, 800, 600, n, f);
  ExpectRows(m, ortho, 1e-7f);
}

TEST(GfxMathTest, ProductsApplyTheLeftMatrixFirst) {
  GfxMatrix scale, move, product;
  MatrixScaling(&scale, 2, 3, 4);
  // Only the translation row is written, so the test relies on a default matrix being the
  // identity.
  move.m[3][0] = 10;
  move.m[3][1] = 20;
  move.m[3][2] = 30;
  MatrixMultiply(&product, &scale, &move);  // scale, then move
  const GfxVector4 p{1, 1, 1, 1};
  GfxVector4 q;
  // The point is a row vector: (1, 1, 1) scales to (2, 3, 4), then moves to (12, 23, 34). The
  // other order would give x = (1 + 10) * 2 = 22.
  Vec4Transform(&q, &p, &product);
  EXPECT_FLOAT_EQ(q.x, 12);
  EXPECT_FLOAT_EQ(q.y, 23);
  EXPECT_FLOAT_EQ(q.z, 34);
  EXPECT_FLOAT_EQ(q.w, 1);

  MatrixTranspose(&product, &product);  // in place
  EXPECT_FLOAT_EQ(product.m[0][3], 10);
  EXPECT_FLOAT_EQ(product.m[3][0], 0);

  GfxMatrix inverse;
  float determinant = 0;
  ASSERT_NE(MatrixInverse(&inverse, &determinant, &scale), nullptr);
  // The determinant of a scaling is the product of its factors, 2 * 3 * 4.
  EXPECT_FLOAT_EQ(determinant, 24);
  EXPECT_FLOAT_EQ(inverse.m[1][1], 1.0f / 3);
}

TEST(GfxMathTest, NormalizeKeepsDirectionAndLeavesZeroAlone) {
  const GfxVector v{3, 0, -4};
  GfxVector n;
  ASSERT_EQ(Vec3Normalize(&n, &v), &n);
  EXPECT_FLOAT_EQ(n.x, 0.6f);
  EXPECT_FLOAT_EQ(n.z, -0.8f);
  const GfxVector zero{};
  // n still holds the last result, so the zeros below show that the call wrote its output.
  Vec3Normalize(&n, &zero);
  EXPECT_EQ(n.x, 0);
  EXPECT_EQ(n.y, 0);
  EXPECT_EQ(n.z, 0);
}

}  // namespace
}  // namespace platform::gfx
