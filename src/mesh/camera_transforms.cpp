// The eye, the view and projection matrices of the current camera, the mapping of points to
// the current view's pixels, and the listening points.
#include "mesh/camera_transforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mesh/camera.h"
#include "mesh/camera_settings.h"
#include "platform/gfx_math.h"
#include "render/render_engine.h"
#include "render/render_state.h"
#include "render/screen_triangles.h"

namespace gfx = platform::gfx;

namespace {

constexpr float kBehindEye = 1e-6f;
constexpr float kOffScreen = -10000.0f;

// Takes the camera and the view rectangle as they are now and fills only view and projection; the
// two callers below multiply them into the products they need.
void BuildViewAndProjection() {
  gfx::GfxVector eye;
  CCamera::GetEyePosition(eye.x, eye.y, eye.z);
  const gfx::GfxVector at{CurrentCamera.x, CurrentCamera.y, CurrentCamera.height};
  const gfx::GfxVector up{0.0f, 0.0f, 1.0f};
  gfx::MatrixLookAtRH(&cameraMatrices.view, &eye, &at, &up);
  gfx::MatrixPerspectiveFovRH(&cameraMatrices.projection, kCameraFieldOfView, CurrentViewAspect(),
                              NearPlane, FarPlane);
}

gfx::GfxVector4 Transform(float x, float y, float z, const gfx::GfxMatrix& m) {
  const gfx::GfxVector4 in{x, y, z, 1.0f};
  gfx::GfxVector4 out;
  gfx::Vec4Transform(&out, &in, &m);
  return out;
}

void MapToPixels(float& x, float& y, float& z, const gfx::GfxMatrix& m) {
  const gfx::GfxVector4 p = Transform(x, y, z, m);
  // Written as a negated comparison so that a w that is not a number is also sent off screen,
  // before the division.
  if (!(p.w > kBehindEye)) {
    x = y = kOffScreen;
    z = 0.9999f;
    return;
  }
  const float k = 1.0f / p.w;
  const float sx = p.x * k;
  const float sy = p.y * k;
  const CViewMapping mapping = CurrentViewMapping();
  x = mapping.PixelX(sx);
  y = mapping.PixelY(sy);
  // The depth is kept strictly between 0 and 1, so a point beyond the near or far plane still gets
  // a usable z.
  z = std::clamp(p.z * k, 0.0001f, 0.9999f);
}

float Volume(float x, float y, float z, const float point[3]) {
  const float dx = x - point[0];
  const float dy = y - point[1];
  const float dz = z - point[2];
  const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // A sound exactly at the listening point is at full volume; the test also avoids dividing by 0.
  if (length == 0.0f) return 1.0f;
  // Full volume holds out to EarVolumeDistance and then falls with distance: at 12, a sound 24
  // cells away gives 0.5.
  return std::clamp(EarVolumeDistance / length, 0.0f, 1.0f);
}

class CCameraWorldTransforms final : public IWorldTransforms {
 public:
  bool CurrentTransforms(float* world16, float* view16, float* projection16) override {
    // View and projection are rebuilt on each request so that a camera moved since the last one is
    // seen. The world matrix is handed over as it was last set.
    CCamera::BuildViewProjection();
    std::memcpy(world16, &cameraMatrices.world.m[0][0], sizeof(float) * 16);
    std::memcpy(view16, &cameraMatrices.view.m[0][0], sizeof(float) * 16);
    std::memcpy(projection16, &cameraMatrices.projection.m[0][0], sizeof(float) * 16);
    return true;
  }
};
CCameraWorldTransforms cameraWorldTransforms;

}  // namespace

// The installed object has file scope, so the pointer handed over stays good while the program
// runs.
void RegisterCameraTransformServices() { worldTransforms.Install(&cameraWorldTransforms); }

CViewMapping CurrentViewMapping() {
  float width = float(CurrentView.right - CurrentView.left);
  float height = float(CurrentView.bottom - CurrentView.top);
  float top = float(CurrentView.top);
  // An empty rectangle falls back to the screen's size and top, while centreX comes from
  // CurrentView in both cases.
  if (width <= 0.0f || height <= 0.0f) {
    width = GetScreenWidth();
    height = GetScreenHeight();
    top = 0.0f;
  }
  return {CurrentView.centreX, width / 2.0f, top, height / 2.0f};
}

float CurrentViewAspect() {
  const i32 width = CurrentView.right - CurrentView.left;
  const i32 height = CurrentView.bottom - CurrentView.top;
  if (width <= 0 || height <= 0) return kCameraAspect;
  // The factor 0.75 cancels a 4:3 shape: 800 by 600 gives -1.33, and 1600 by 900 gives about
  // -1.773.
  return kCameraAspect * 0.75f * float(width) / float(height);
}

void CCamera::GetEyePosition(float& x, float& y, float& z) { GetEyePositionOf(CurrentCamera, x, y, z); }

// The pitch leans the eye away from the vertical above the target: at yaw 0, pitch 0.5 and
// distance 10 the eye is about 4.79 cells along y and 8.78 up.
void GetEyePositionOf(const CCamera& c, float& x, float& y, float& z) {
  const float sinPitch = c.pitchRotation[1];
  x = c.x - c.yawRotation[1] * sinPitch * c.distance;
  y = c.y + c.yawRotation[0] * sinPitch * c.distance;
  z = c.height + c.pitchRotation[0] * c.distance;
}

void CCamera::BuildViewProjection() {
  BuildViewAndProjection();
  gfx::MatrixMultiply(&cameraMatrices.viewProjection, &cameraMatrices.view, &cameraMatrices.projection);
}

// Vectors are rows here, so the world matrix comes first in the product. It must be set before
// this call, and a later change needs another one.
void CCamera::BuildWorldViewProjection() {
  BuildViewAndProjection();
  gfx::GfxMatrix worldView;
  gfx::MatrixMultiply(&worldView, &cameraMatrices.world, &cameraMatrices.view);
  gfx::MatrixMultiply(&cameraMatrices.worldViewProjection, &worldView, &cameraMatrices.projection);
}

// Uses the product from the last BuildViewProjection, so that must run again after the camera or
// the view changes.
void CCamera::ProjectWorldPoint(float& x, float& y, float& z) {
  MapToPixels(x, y, z, cameraMatrices.viewProjection);
}

// The point is in the space of the world matrix that was current at the last
// BuildWorldViewProjection.
void CCamera::ProjectPoint(float& x, float& y, float& z) {
  MapToPixels(x, y, z, cameraMatrices.worldViewProjection);
}

// Builds the matrices itself, and unlike the pixel mapping returns the divided coordinates without
// clamping the depth.
void CCamera::ProjectToClip(float& x, float& y, float& z) {
  BuildViewProjection();
  const gfx::GfxVector4 p = Transform(x, y, z, cameraMatrices.viewProjection);
  if (!(p.w > kBehindEye)) {
    x = y = kOffScreen;
    z = 0.9999f;
    return;
  }
  x = p.x / p.w;
  y = p.y / p.w;
  z = p.z / p.w;
}

void ComputeEarVolumes(float x, float y, float z, float& first, float& second) {
  ComputeEarVolumesOf(CurrentCamera, x, y, z, first, second);
}

void ComputeEarVolumesOf(const CCamera& camera, float x, float y, float z, float& first,
                         float& second) {
  float eye[3];
  GetEyePositionOf(camera, eye[0], eye[1], eye[2]);
  const float s = EarSeparation;
  const float rx = camera.yawRotation[0];
  const float ry = camera.yawRotation[1];
  // The points lie to either side of the eye on the level axis square to the view: at yaw 0 and
  // separation -15 the first is 15 cells towards smaller x and the second 15 towards larger x.
  const float one[3] = {eye[0] + s * rx, eye[1] + s * ry, eye[2]};
  const float two[3] = {eye[0] - s * rx, eye[1] - s * ry, eye[2]};
  first = Volume(x, y, z, one);
  second = Volume(x, y, z, two);
}

i32 IsStereoSwapped(i32 channel) { return channel == 0 && EarSeparation > 0.0f ? 1 : 0; }

void SetStereoSwapped(i32 channel) {
  // Only a negative separation is turned round, so a repeated call leaves the points swapped.
  if (channel == 0 && EarSeparation < 0.0f) EarSeparation = -EarSeparation;
}

void SetStereoNormal(i32 channel) {
  if (channel == 0) EarSeparation = -std::fabs(EarSeparation);
}

void ICameraSystem::BuildDrawingView(float eye[3]) {
  gfx::GfxMatrix inverse;
  float determinant = 0.0f;
  // The eye is read back from the view matrix last built, not from the camera; a matrix without an
  // inverse gives the origin.
  if (gfx::MatrixInverse(&inverse, &determinant, &cameraMatrices.view) == nullptr) {
    eye[0] = eye[1] = eye[2] = 0.0f;
    return;
  }
  // The inverse view matrix carries points from view space to the world, so its translation row is
  // the eye.
  for (i32 i = 0; i < 3; ++i) eye[i] = inverse.m[3][i];
}
