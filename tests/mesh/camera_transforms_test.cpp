// The camera's view and projection matrices, the mapping to pixels and the listening points.
#include "mesh/camera_transforms.h"

#include <gtest/gtest.h>

#include <cmath>

#include "camera_fixture.h"
#include "render/render_state.h"

namespace {

using CameraTransformTest = CameraWorldTest;

// Call this after the camera is in place: SelectView copies the camera, so a later SetPosition
// would not reach CurrentCamera. A failed ASSERT here ends this helper only, not the calling test.
void SelectFullScreenView() {
  ViewTable.SetSize(1);
  const i32 rect[4] = {0, 0, 1024, 768};
  CCamera::SetViewRectByIndex(0, rect, 0);
  CCamera::SetViewFlag(0, 1);
  ASSERT_EQ(CCamera::SelectView(0), 1);
}

TEST_F(CameraTransformTest, MatricesOfAFullScreenView) {
  CCamera& camera = NewCamera();
  CCamera::SetPosition(camera, 30.0f, 30.0f, 10.0f, 0.0f, 0.34f, 1);
  SelectFullScreenView();
  float ex = 0, ey = 0, ez = 0;
  // The eye is the target plus distance * (0, sin(pitch), cos(pitch)) at yaw 0; pitch 0 would look
  // straight down.
  CCamera::GetEyePosition(ex, ey, ez);
  EXPECT_FLOAT_EQ(ex, 30.0f);
  EXPECT_FLOAT_EQ(ey, 30.0f + std::sin(0.34f) * 10.0f);
  EXPECT_FLOAT_EQ(ez, std::cos(0.34f) * 10.0f);
  CCamera::BuildViewProjection();
  const auto& p = cameraMatrices.projection.m;
  // The vertical angle of view is 0.48307693 radians and fixes the y scale; the x scale follows
  // from the aspect.
  const float ys = 1.0f / std::tan(0.48307693f / 2.0f);
  EXPECT_FLOAT_EQ(p[1][1], ys);
  EXPECT_FLOAT_EQ(p[0][0], ys / -1.33f);  // a 4:3 view keeps the fixed aspect
  // Near is 0.5 and far 580. With the -1 in p[2][3], the divisor is the distance in front of the
  // eye, and depth runs from 0 at the near plane to 1 at the far one.
  EXPECT_FLOAT_EQ(p[2][2], 580.0f / (0.5f - 580.0f));
  EXPECT_FLOAT_EQ(p[2][3], -1.0f);
  EXPECT_FLOAT_EQ(p[3][2], 0.5f * 580.0f / (0.5f - 580.0f));
  const auto& v = cameraMatrices.view.m;
  // The view's z axis points from the target to the eye.
  EXPECT_NEAR(v[1][2], std::sin(0.34f), 1e-6);
  EXPECT_NEAR(v[2][2], std::cos(0.34f), 1e-6);
  EXPECT_NEAR(v[0][0], -1.0f, 1e-6);  // up x back, with the eye on the +y side
  // The product is view times projection in that order, with points as row vectors.
  for (i32 r = 0; r < 4; ++r)
    for (i32 c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (i32 k = 0; k < 4; ++k) sum += v[r][k] * p[k][c];
      EXPECT_FLOAT_EQ(cameraMatrices.viewProjection.m[r][c], sum);
    }
}

// Projected depth is held to 0.0001..0.9999. A point on or behind the eye has a divisor of 0 or
// less; it counts as farthest, and its pixel position must still be a finite number.
TEST_F(CameraTransformTest, DepthIsLimitedAndPointsBehindTheEyeStayFinite) {
  CCamera& camera = NewCamera();
  CCamera::SetPosition(camera, 30.0f, 30.0f, 10.0f, 0.0f, 0.34f, 1);
  SelectFullScreenView();
  CCamera::BuildViewProjection();
  float eye[3];
  CCamera::GetEyePosition(eye[0], eye[1], eye[2]);
  const float target[3] = {CurrentCamera.x, CurrentCamera.y, CurrentCamera.height};
  float direction[3];
  // Dividing by the distance of 10 gives a unit vector, so "along" in the rows counts cells from
  // the eye towards the target.
  for (i32 i = 0; i < 3; ++i) direction[i] = (target[i] - eye[i]) / 10.0f;
  struct Case {
    const char* what;
    float along, wantDepth;
  } cases[] = {
      {"on the near plane", 0.5f, 0.0001f},
      {"beyond the far plane", 600.0f, 0.9999f},
      {"behind the eye", -5.0f, 0.9999f},
      {"on the eye", 0.0f, 0.9999f},
  };
  for (const Case& c : cases) {
    float x = eye[0] + c.along * direction[0];
    float y = eye[1] + c.along * direction[1];
    float z = eye[2] + c.along * direction[2];
    CCamera::ProjectWorldPoint(x, y, z);
    EXPECT_NEAR(z, c.wantDepth, 1e-6) << c.what;
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y)) << c.what;
    // The projection replaced the point in place, so it is worked out anew for the clip form.
    x = eye[0] + c.along * direction[0];
    y = eye[1] + c.along * direction[1];
    z = eye[2] + c.along * direction[2];
    CCamera::ProjectToClip(x, y, z);
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) << c.what;
  }
  float x = target[0], y = target[1], z = target[2];
  // The default world matrix must leave points where they are, so the target has to land in the
  // middle of the screen, 512, 384, by this path too.
  cameraMatrices.world = platform::gfx::GfxMatrix{};
  CCamera::BuildWorldViewProjection();
  CCamera::ProjectPoint(x, y, z);
  EXPECT_NEAR(x, 512.0f, 1e-3);
  EXPECT_NEAR(y, 384.0f, 1e-3);
}

// The two listening points lie 15 cells to either side of the eye. From the eye both are equally
// far and give 0.8; at one point that one gives full volume and the other, 30 cells away, 0.4.
TEST_F(CameraTransformTest, EarVolumesAndStereoSwitch) {
  NewCamera();
  SelectFullScreenView();
  float ex = 0, ey = 0, ez = 0;
  CCamera::GetEyePosition(ex, ey, ez);
  float first = 0, second = 0;
  ComputeEarVolumes(ex, ey, ez, first, second);
  EXPECT_FLOAT_EQ(first, 0.8f);
  EXPECT_FLOAT_EQ(second, 0.8f);
  ComputeEarVolumes(ex - 15.0f, ey, ez, first, second);  // at point 1, on the left
  EXPECT_FLOAT_EQ(first, 1.0f);
  EXPECT_FLOAT_EQ(second, 0.4f);
  EXPECT_EQ(IsStereoSwapped(0), 0);
  // The switch acts through the sign of EarSeparation. At -15 IsStereoSwapped answers 0, and after
  // SetStereoSwapped(0) it answers 1. SetStereoNormal(0) ends at the same -15 as
  // SetStereoSwapped(1).
  SetStereoSwapped(1);
  EXPECT_EQ(IsStereoSwapped(1), 0);
  EXPECT_FLOAT_EQ(EarSeparation, -15.0f);
  SetStereoSwapped(0);
  EXPECT_EQ(IsStereoSwapped(0), 1);
  SetStereoNormal(0);
  EXPECT_FLOAT_EQ(EarSeparation, -15.0f);
}

}  // namespace
