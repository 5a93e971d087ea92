// What the sound update asks of the camera: the two listening points beside the eye and the
// stereo switch that swaps them. The matrices are CCamera's (camera.h), kept in cameraMatrices.
#pragma once

#include "platform/types.h"

inline constexpr float kCameraFieldOfView = 0.48307693f;
inline constexpr float kCameraAspect = -1.33f;  // negative: the image's x axis is mirrored

struct CCamera;

// Volumes 0..1 at the two listening points for a sound at (x, y, z) in cells, of the current
// camera or of the one given.
void ComputeEarVolumes(float x, float y, float z, float& first, float& second);
void ComputeEarVolumesOf(const CCamera& camera, float x, float y, float z, float& first,
                         float& second);
// A camera's eye in cells, as CCamera::GetEyePosition gives the current one's.
void GetEyePositionOf(const CCamera& camera, float& x, float& y, float& z);
// Only channel 0 is served; swapped means EarSeparation > 0.
i32 IsStereoSwapped(i32 channel);
void SetStereoSwapped(i32 channel);
void SetStereoNormal(i32 channel);
// Serves the renderer's world transforms from the current camera.
void RegisterCameraTransformServices();
// Normalised device coordinates to CurrentView's pixels, as the camera's projections map them.
struct CViewMapping {
  float centreX = 0.0f;
  float halfWidth = 0.0f;
  float top = 0.0f;
  float halfHeight = 0.0f;
  float PixelX(float sx) const { return centreX + sx * halfWidth; }
  float PixelY(float sy) const { return top + (1.0f - sy) * halfHeight; }
};
// The view's rectangle, or the whole screen when the view has none.
CViewMapping CurrentViewMapping();
// The projection's aspect for CurrentView: -1.33 on a 4:3 rectangle, scaled by its shape.
float CurrentViewAspect();
