// The shared steps of the effect drawing routines.
#include "mesh/effect_drawing.h"

#include <cmath>

#include "mesh/camera.h"
#include "mesh/drawing_state.h"
#include "render/render_driver.h"
#include "render/render_state.h"
#include "render/render_state_slots.h"
#include "render/texture_cache.h"

namespace {

// 256 steps make a full turn, and 64 of them the quarter turn below: 64 * 0.024543673 = 1.570795.
constexpr float kAngleStep = 0.024543673f;  // radians per direction step
constexpr float kQuarterTurn = 1.570795f;

// All three corners share one colour and one fog value, so nothing shades across a triangle.
// Without a driver entry nothing is drawn.
void DrawTriangle(const float* p0, float u0, float v0, const float* p1, float u1, float v1, const float* p2,
                  float u2, float v2, const CColor& colour, float fog) {
  if (!RenderDriver.RenderDrawWorldTriangle) return;
  RenderDriver.RenderDrawWorldTriangle(p0, &colour, u0, v0, fog, p1, &colour, u1, v1, fog, p2, &colour, u2, v2,
                                       fog);
}

// Drawn at once over what is there: added, or blended by the alpha that fades the effect.
void BeginBlend(bool additive) {
  if (additive)
    RenderSetAdditiveBlend();
  else
    RenderSetAlphaBlend();
  // The blended pixels leave no depth behind, so they cannot hide what is drawn after them. Each
  // call needs EndBlend, which turns depth writes on again.
  RenderSetDepthWrite(0);
}

void EndBlend() {
  RenderSetDepthWrite(1);
  RenderDisableBlend();
}

CProjectedQuad ProjectCorners(float (&corners)[4][3], float depthOffset) {
  // Must come before the loop: the points are projected with the product built here.
  UseWorldMatrix(CurrentWorldMatrix);
  CProjectedQuad quad;
  for (i32 i = 0; i < 4; ++i) {
    for (i32 c = 0; c < 3; ++c) quad.corners[i][c] = corners[i][c];
    ProjectEffectPoint(quad.corners[i]);
    // Taken off after projecting, so it changes only the depth and not the place on the screen. An
    // offset of 0.25 pulls by 0.005.
    quad.corners[i][2] -= depthOffset / 50.0f;
  }
  return quad;
}

}  // namespace

void FaceCamera() {
  // With yaw and pitch both at 64 the two angles are 0 and the axes become (-1, 0, 0), (0, -1, 0)
  // and (0, 0, 1).
  const float a = float(CurrentCamera.yawByte) * kAngleStep - kQuarterTurn;
  const float b = -(kQuarterTurn - float(CurrentCamera.pitchByte) * kAngleStep);
  const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  const float axes[3][3] = {{-ca * cb, -sa * cb, -sb}, {sa, -ca, 0.0f}, {-ca * sb, -sa * sb, cb}};
  for (i32 r = 0; r < 3; ++r) {
    // Whatever rotation or scale the object had put in these rows is lost; row 3 columns 0 to 2
    // hold the place and are left alone.
    for (i32 c = 0; c < 3; ++c) CurrentWorldMatrix.m[r][c] = axes[r][c];
    CurrentWorldMatrix.m[r][3] = 0.0f;
  }
  CurrentWorldMatrix.m[3][3] = 1.0f;
  ObjectDirection = 0;
  ObjectPitch = 0;
}

void BindEffectTexture(CTexture* texture, u32 code) {
  if (texture) texture->Bind(code, 0x1000, 0);
}

void UseWorldMatrix(const CMatrix& world) {
  for (i32 r = 0; r < 4; ++r)
    for (i32 c = 0; c < 4; ++c) cameraMatrices.world.m[r][c] = world.m[r][c];
  CCamera::BuildWorldViewProjection();
}

void ProjectEffectPoint(float p[3]) { CCamera::ProjectPoint(p[0], p[1], p[2]); }

CProjectedQuad ProjectFacingQuad(const float e[4], float depthOffset) {
  // Extents a and c run along y, b and d along z. For -0.25, 0.25, 0.25, -0.25 P0 is (0, -0.25,
  // -0.25) and P3 is (0, 0.25, 0.25).
  float corners[4][3] = {{0, e[0], e[3]}, {0, e[0], e[1]}, {0, e[2], e[3]}, {0, e[2], e[1]}};
  return ProjectCorners(corners, depthOffset);
}

CProjectedQuad ProjectFlatQuad(const float e[4], float height, float depthOffset) {
  float corners[4][3] = {{e[0], e[3], height}, {e[0], e[1], height}, {e[2], e[3], height}, {e[2], e[1], height}};
  return ProjectCorners(corners, depthOffset);
}

void DrawQuadNow(const CProjectedQuad& quad, const CFrameCoords& t, const CColor& colour, float fog, bool additive) {
  BeginBlend(additive);
  const auto& p = quad.corners;
  DrawTriangle(p[0], t.left, t.bottom, p[2], t.right, t.bottom, p[1], t.left, t.top, colour, fog);
  DrawTriangle(p[1], t.left, t.top, p[2], t.right, t.bottom, p[3], t.right, t.top, colour, fog);
  EndBlend();
}

void DrawBandNow(const float (*left)[3], const float (*right)[3], i32 rows, const CFrameCoords& t,
                 const CColor& colour, bool additive) {
  BeginBlend(additive);
  // Fewer than two rows draw nothing; 31 rows give 30 segments of two triangles.
  for (i32 r = 0; r + 1 < rows; ++r) {
    DrawTriangle(left[r], t.left, t.bottom, left[r + 1], t.left, t.top, right[r], t.right, t.bottom, colour, 255.0f);
    DrawTriangle(right[r], t.right, t.bottom, left[r + 1], t.left, t.top, right[r + 1], t.right, t.top, colour,
                 255.0f);
  }
  EndBlend();
}
