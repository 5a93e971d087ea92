// SetPosition: the keep rule, the target area, the limits, the height following and terrain
// avoidance.
#include <gtest/gtest.h>

#include <cmath>

#include "camera_fixture.h"
#include "gamedata/mission_host.h"
#include "mesh/camera_ground.h"

namespace {

using CameraPositionTest = CameraWorldTest;

// The three trailing -1 arguments leave distance, yaw and pitch alone, so a row exercises the
// target alone. With the margin off the target is held to 1..62 in a world of 64. With it on, 16
// more cells come off both sides, giving 17..46. A playable rectangle narrows that further, but a
// far edge of 0 is no limit: {20, 22, 40, 0} asked for y 100 still ends at 46. When the world is
// too narrow the limits cross, and the middle is taken: width 30 gives 17 and 12, so x is 14.5.
TEST_F(CameraPositionTest, TargetKeepsAndStaysInsideTheTargetArea) {
  struct Case {
    const char* what;
    i32 worldRight;
    CGameRect play;
    i32 margin;
    float x, y;
    float wantX, wantY;
  } cases[] = {
      {"-1 keeps both", 64, {}, 1, -1.0f, -1.0f, 30.0f, 30.0f},
      {"-1 keeps x only", 64, {}, 1, -1.0f, 25.0f, 30.0f, 25.0f},
      {"0 is a value, held by the border", 64, {}, 1, 0.0f, 0.0f, 17.0f, 17.0f},
      {"far edge less two and the border", 64, {}, 1, 100.0f, 100.0f, 46.0f, 46.0f},
      {"no margin", 64, {}, 0, 0.0f, 100.0f, 1.0f, 62.0f},
      {"playable rectangle", 64, {20, 22, 40, 0}, 1, 0.0f, 100.0f, 20.0f, 46.0f},
      {"playable rectangle far edges", 64, {20, 22, 40, 44}, 1, 100.0f, 0.0f, 40.0f, 22.0f},
      {"narrow world pins the middle", 30, {}, 1, 0.0f, 30.0f, 14.5f, 30.0f},
  };
  // The loop points the world at a host that lives for one pass, so the fixture's own pointer is
  // kept here and put back after the loop; otherwise the world would be left with a dangling one.
  CMissionScriptHost* const ownHost = world->missionHost;
  for (const Case& c : cases) {
    world->rect = {0, 0, c.worldRight, 64};
    CMissionScriptHost host;
    host.gameRect = c.play;
    // Rows with an empty rectangle run with no host at all, so they also cover the null case.
    world->missionHost = c.play.right || c.play.bottom ? &host : nullptr;
    WorldMargin = c.margin;
    CameraTable.RemoveAll();
    CCamera& camera = CameraTable[AddCamera()];
    camera.world = 0;
    // This is the value the "keeps" rows read back, and it lies inside the limits of a 64-cell
    // world, so an unchanged 30 means kept and not clamped.
    camera.x = camera.y = 30.0f;
    CCamera::SetPosition(camera, c.x, c.y, -1.0f, -1.0f, -1.0f, 1);
    EXPECT_FLOAT_EQ(camera.x, c.wantX) << c.what;
    EXPECT_FLOAT_EQ(camera.y, c.wantY) << c.what;
  }
  world->missionHost = ownHost;
}

TEST_F(CameraPositionTest, PitchDistanceAndYawLimits) {
  struct Case {
    const char* what;
    i32 pitchLimits, autoDistance;
    float distance, yaw, pitch;
    float wantDistance, wantYaw, wantPitch;
  } cases[] = {
      {"free pitch stops at 89 degrees", 0, 0, 10.0f, 0.0f, 2.0f, 10.0f, 0.0f, 1.55334f},
      {"limited pitch", 1, 0, 10.0f, 0.0f, 2.0f, 10.0f, 0.0f, 1.0f},
      {"limited pitch from below", 1, 0, 10.0f, 0.0f, 0.1f, 10.0f, 0.0f, 0.34f},
      {"negative pitch keeps", 0, 0, 10.0f, 0.0f, -0.5f, 10.0f, 0.0f, 0.5f},
      {"yaw wraps", 1, 0, 10.0f, 7.0f, 0.5f, 10.0f, 7.0f - 6.28318f, 0.5f},
      {"negative yaw keeps", 1, 0, 10.0f, -0.1f, 0.5f, 10.0f, 1.0f, 0.5f},
      {"distance limits", 1, 0, 50.0f, 0.0f, 0.5f, 30.0f, 0.0f, 0.5f},
      {"distance floor", 1, 0, 1.0f, 0.0f, 0.5f, 7.0f, 0.0f, 0.5f},
      {"auto distance at the top angle", 1, 1, 20.0f, 0.0f, 1.0f, 7.0f, 0.0f, 1.0f},
      {"auto distance at the low angle", 1, 1, 20.0f, 0.0f, 0.34f, 30.0f, 0.0f, 0.34f},
  };
  for (const Case& c : cases) {
    PitchLimits = c.pitchLimits;
    ViewAngleAuto = c.autoDistance;
    CameraTable.RemoveAll();
    CCamera& camera = CameraTable[AddCamera()];
    camera.world = 0;
    camera.x = camera.y = 30.0f;
    // Yaw and requested pitch start at values no clamp would produce, which lets the two "keeps"
    // rows tell a kept angle from a limited one. The pitch is kept through requestedPitch, from
    // which the call works out pitch.
    camera.yaw = 1.0f;
    camera.requestedPitch = 0.5f;
    CCamera::SetPosition(camera, -1.0f, -1.0f, c.distance, c.yaw, c.pitch, 1);
    EXPECT_NEAR(camera.distance, c.wantDistance, 1e-4) << c.what;
    EXPECT_NEAR(camera.yaw, c.wantYaw, 1e-5) << c.what;
    EXPECT_NEAR(camera.pitch, c.wantPitch, 1e-5) << c.what;
    // 40.7437 is 256 / (2 * pi), so a full turn is 256 steps and the mask folds it back to 0. The
    // fraction is cut off, not rounded: yaw 1.0 gives 40.
    EXPECT_EQ(camera.yawByte, i32(camera.yaw * 40.7437f) & 255) << c.what;
  }
  EXPECT_NEAR(7.0f - 6.28318f, 0.71682f, 1e-5);
}

TEST_F(CameraPositionTest, DerivedFieldsFollowTheAngles) {
  CCamera& camera = NewCamera();
  CCamera::SetPosition(camera, -1.0f, -1.0f, -1.0f, 1.0f, 0.5f, 1);
  EXPECT_FLOAT_EQ(camera.yawRotation[0], std::cos(1.0f));
  EXPECT_FLOAT_EQ(camera.yawRotation[2], -std::sin(1.0f));
  EXPECT_FLOAT_EQ(camera.pitchRotation[1], std::sin(0.5f));
  // 0.5 * 40.7437 is 20.37, cut to 20.
  EXPECT_EQ(camera.pitchByte, 20);
  // Pitch is measured from the vertical, so height / cos(pitch) is the length of the slanted view
  // line over that drop in height.
  EXPECT_FLOAT_EQ(camera.rayLength, camera.height / std::cos(0.5f) + 10.0f);
}

TEST_F(CameraPositionTest, HeightPushSettlesAndTheEyeKeepsClearOfTheGround) {
  RaiseGround(0, 0, 64, 64, 2560);  // flat at 10 cells
  CCamera& camera = NewCamera();
  EXPECT_FLOAT_EQ(camera.height, 10.0f);  // the first call snapped
  // The target is put 10 cells under the ground with the eye far out, so the height has to be
  // pushed up step by step instead of jumping.
  camera.height = 0.0f;
  camera.distance = 30.0f;
  CCamera::SetPosition(camera, -1.0f, -1.0f, 30.0f, -1.0f, 0.34f, 1);
  for (i32 i = 0; i < 30; ++i) CCamera::SetPosition(camera, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, 1);
  // Each call turns the velocity v into 0.07 - 0.2 * v while the ground is above. That settles
  // where v = 0.07 / 1.2, about 0.0583, and the error shrinks to a fifth per call, so 31 calls are
  // plenty. At that speed the height has risen less than 2 cells, hence still under 10.
  EXPECT_NEAR(camera.heightVelocity, 0.07f / 1.2f, 1e-6);
  EXPECT_LT(camera.height, 10.0f);

  // Within ZoomMin of the ground the height jumps to it.
  camera.height = 0.0f;
  camera.heightVelocity = 0.0f;
  // At distance 7 and pitch 1 the eye stands only cos(1) * 7, about 3.8 cells, above the target,
  // which with a target height of 0 is below the ground at 10.
  CCamera::SetPosition(camera, -1.0f, -1.0f, 7.0f, -1.0f, 1.0f, 1);
  EXPECT_FLOAT_EQ(camera.height, 10.0f);

  // Near the ground the velocity alternates and dies out.
  camera.heightVelocity = 0.05f;
  CCamera::SetPosition(camera, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, 1);
  // With no push left, the same rule multiplies the velocity by -0.2 per call: 0.05, -0.01, 0.002
  // and so on.
  EXPECT_FLOAT_EQ(camera.heightVelocity, -0.2f * 0.05f);
}

TEST_F(CameraPositionTest, FixedHeightLayersAndRefusedCalls) {
  RaiseGround(0, 0, 64, 64, 2560);
  CCamera& camera = NewCamera();
  camera.layer = 1;
  // Without the snap one call would move the height just a little towards its goal. Layer 1 has a
  // level of 8 whatever the height map says; the ground here is at 10.
  camera.snapHeight = 1;
  CCamera::SetPosition(camera, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, 1);
  EXPECT_FLOAT_EQ(camera.height, 8.0f);

  // A fixed height wins over both the layer's 8 and the ground's 10.
  camera.fixedHeight = 3.0f;
  CCamera::SetPosition(camera, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, 1);
  EXPECT_FLOAT_EQ(camera.height, 3.0f);

  // While a move is running, a call whose last argument is 0 is refused as a whole: neither the
  // target nor the yaw changes. The calls above pass 1.
  camera.moving = 1;
  CCamera::SetPosition(camera, 20.0f, 20.0f, -1.0f, 2.0f, -1.0f, 0);
  EXPECT_FLOAT_EQ(camera.x, 30.0f);
  EXPECT_FLOAT_EQ(camera.yaw, 0.0f);
}

// Heights are in 1/256 cell, so the hills are 0, 4 and 31.25 cells high; 8000 still fits the 13
// bits the height map counts. The low hill is checked by a range, as it must merely stop somewhere
// between the limits 0.34 and 1.0.
TEST_F(CameraPositionTest, AvoidanceLowersThePitchOverTheHill) {
  struct Case {
    const char* what;
    u16 hill;
    float lowest, highest;
  } cases[] = {
      {"no hill keeps the pitch", 0, 1.0f, 1.0f},
      {"a low hill lowers it part way", 1024, 0.35f, 0.99f},
      {"a high hill takes it to the limit", 8000, 0.34f, 0.34f},
  };
  for (const Case& c : cases) {
    ClearGround();
    RaiseGround(0, 34, 64, 64, c.hill);  // on the eye's side of a camera at y 30 with yaw 0
    CameraTable.RemoveAll();
    CCamera& camera = NewCamera();
    EXPECT_GE(camera.pitch, c.lowest - 1e-5f) << c.what;
    EXPECT_LE(camera.pitch, c.highest + 1e-5f) << c.what;
    // The lowered pitch is written back as the requested one, so a later call that keeps the pitch
    // starts from the lowered value.
    EXPECT_FLOAT_EQ(camera.requestedPitch, camera.pitch) << c.what;
    EXPECT_EQ(camera.pitchByte, i32(camera.pitch * 40.7437f) & 255) << c.what;
  }
}

// A corner's height fits the larger of its own cell and the sum of the 25 cells around it divided
// by 25; points between corners are interpolated. Halfway between corner 30 (2500) and corner 31
// (100) that is 1300 / 256, about 5.08 cells.
TEST_F(CameraPositionTest, GroundHeightAveragesTheCellsAroundEachCorner) {
  RaiseGround(30, 30, 31, 31, 2500);  // one raised cell
  CCameraGround ground;
  ground.world = {0, 0, 64, 64};
  // Its own corner takes the cell itself, the neighbours a twenty-fifth of it.
  EXPECT_FLOAT_EQ(CameraGroundHeight(ground, 30.0f, 30.0f), 2500.0f / 256.0f);
  // The division by 25 is done in integers before the conversion to cells: 2500 / 25 = 100, then
  // 100 / 256.
  EXPECT_FLOAT_EQ(CameraGroundHeight(ground, 31.0f, 31.0f), float(2500 / 25) / 256.0f);
  EXPECT_FLOAT_EQ(CameraGroundHeight(ground, 30.5f, 30.0f), (2500.0f + 100.0f) / 2.0f / 256.0f);
  // Cells outside the world count 0 but the divisor stays 25.
  RaiseGround(0, 0, 2, 2, 2500);
  EXPECT_FLOAT_EQ(CameraGroundHeight(ground, 1.0f, 1.0f), 2500.0f / 256.0f);
  // Corner 2, 2 is itself flat, but its surroundings hold the four raised cells: 10000 / 25 = 400,
  // or 1.5625 cells.
  EXPECT_FLOAT_EQ(CameraGroundHeight(ground, 2.0f, 2.0f), float(4 * 2500 / 25) / 256.0f);
  // The height map counts its low 13 bits only.
  cellMaps.heightLayer[CellIndex(40, 40)] = 0xE000 | 512;
  // The top three bits are masked away, leaving 512 / 256 = 2 cells.
  EXPECT_FLOAT_EQ(CameraGroundHeight(ground, 40.0f, 40.0f), 2.0f);
  ground.layer = 1;
  EXPECT_FLOAT_EQ(CameraGroundHeight(ground, 40.0f, 40.0f), 8.0f);
  ground.layer = 0;
  // The ground at 20, 20 is flat at 0, so the result comes from the object height alone: 1024 /
  // 256 = 4.
  ground.objectHeight = 1024;
  EXPECT_FLOAT_EQ(CameraGroundHeight(ground, 20.0f, 20.0f), 4.0f);
}

}  // namespace
