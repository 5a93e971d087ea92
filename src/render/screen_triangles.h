// Single screen-space triangles drawn at once: three vertices in pixels, the texture already
// bound. Triangles far off screen are dropped whole.
#pragma once

#include "core/service.h"
#include "render/color_values.h"
#include "render/screen_vertex.h"

// What the camera holds for world-space triangles; without a camera nothing is set.
class IWorldTransforms {
 public:
  virtual ~IWorldTransforms() = default;
  // Builds the view and projection, then writes the three matrices; false when there are none.
  virtual bool CurrentTransforms(float* /*world16*/, float* /*view16*/, float* /*projection16*/) {
    return false;
  }
};
extern CServiceSlot<IWorldTransforms> worldTransforms;

// Outside x -2000 .. width + 200, y -2000 .. 2000 or z 0 .. 1 (inclusive): not drawn.
bool ScreenPositionOffScreen(const float* p);
// The camera's world, view and projection on the device; nothing without a camera.
void SetCameraTransforms();

void RenderDrawTriangle(const float* p0, const float* rgb0, float u0, float v0, const float* p1, const float* rgb1,
                        float u1, float v1, const float* p2, const float* rgb2, float u2, float v2);
void RenderDrawTriangleFog(const float* p0, const float* rgb0, float u0, float v0, float fog0, const float* p1,
                           const float* rgb1, float u1, float v1, float fog1, const float* p2, const float* rgb2,
                           float u2, float v2, float fog2);
void RenderDrawTriangleFogAlpha(const float* p0, const float* rgb0, float u0, float v0, float fog0,
                                const float* p1, const float* rgb1, float u1, float v1, float fog1,
                                const float* p2, const float* rgb2, float u2, float v2, float fog2, float alpha);
void RenderDrawTriangleFogCulled(const float* p0, const float* rgb0, float u0, float v0, float fog0,
                                 const float* p1, const float* rgb1, float u1, float v1, float fog1,
                                 const float* p2, const float* rgb2, float u2, float v2, float fog2);
void RenderDrawTriangleRgba(const float* p0, const CColor* c0, float u0, float v0, const float* p1,
                            const CColor* c1, float u1, float v1, const float* p2, const CColor* c2, float u2,
                            float v2);
void RenderDrawWorldTriangle(const float* p0, const CColor* c0, float u0, float v0, float fog0, const float* p1,
                             const CColor* c1, float u1, float v1, float fog1, const float* p2, const CColor* c2,
                             float u2, float v2, float fog2);
void RenderDrawTriangleRgbaFogCulled(const float* p0, const CColor* c0, float u0, float v0, float fog0,
                                     const float* p1, const CColor* c1, float u1, float v1, float fog1,
                                     const float* p2, const CColor* c2, float u2, float v2, float fog2);
void RenderDrawTriangleSpecular(const float* p0, const CColor* c0, const float* s0, float u0, float v0,
                                float fog0, const float* p1, const CColor* c1, const float* s1, float u1, float v1,
                                float fog1, const float* p2, const CColor* c2, const float* s2, float u2, float v2,
                                float fog2);
