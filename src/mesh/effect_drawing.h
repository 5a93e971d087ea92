// The conventions every effect drawing routine shares: the camera-facing axes, the texture
// bind, projecting through a world matrix, and drawing a band or a quad of projected points.
// Main thread, inside the frame.
#pragma once

#include "mesh/effect_timing.h"
#include "render/matrix.h"

class CTexture;

// The axes of CurrentWorldMatrix turned to face the current camera, its translation kept;
// ObjectDirection and ObjectPitch 0.
void FaceCamera();
// The texture's image of code, as drawing wants it; nothing without a texture.
void BindEffectTexture(CTexture* texture, u32 code);
// ObjectWorldMatrix = world, and the world-view-projection built from it.
void UseWorldMatrix(const CMatrix& world);
// A point through the world-view-projection into view pixels and depth.
void ProjectEffectPoint(float p[3]);

// A camera-facing quad (plane x = 0) or a flat quad (plane z = height) of extents (a, b, c, d):
// P0 (a, d), P1 (a, b), P2 (c, d), P3 (c, b), projected with CurrentWorldMatrix, each depth
// pulled towards the viewer by depthOffset / 50.
struct CProjectedQuad {
  float corners[4][3] = {};
};
CProjectedQuad ProjectFacingQuad(const float extents[4], float depthOffset);
CProjectedQuad ProjectFlatQuad(const float extents[4], float height, float depthOffset);

// Draws the quad's two triangles (P0, P2, P1) and (P1, P2, P3) now, depth writes off, with
// additive blending when asked.
void DrawQuadNow(const CProjectedQuad& quad, const CFrameCoords& coords, const CColor& colour, float fog,
                 bool additive);
// Rows of projected left and right points: for each pair of consecutive rows the triangles
// (L_r, L_r+1, R_r) and (R_r, L_r+1, R_r+1), every segment showing the whole frame.
void DrawBandNow(const float (*left)[3], const float (*right)[3], i32 rows, const CFrameCoords& coords,
                 const CColor& colour, bool additive);
