// The shadow silhouettes of a mesh object, one per quadrant of its direction, projected along
// the sun and rebuilt when the caller's key (the sun step) changes; and its top view, the
// outline from straight above, built once. Main thread only: they are textures.
#pragma once

#include "mesh/mesh_object.h"
#include "render/texture_cache.h"

// The darkness of the shadows, 0..1.
extern float ShadowDarkness;

struct SilhouetteBounds {
  float minX = 0.0f;
  float maxX = 0.0f;
  float minY = 0.0f;
  float maxY = 0.0f;
};

// The offsets per unit of height that project a quadrant's shadow along the sun light; a
// quadrant outside 0..3 projects straight down.
void ShadowProjectionOffsets(i32 quadrant, const float light[3], float* dx, float* dy);

// The quadrant's silhouette with one more reference for the caller, built when missing or
// made for another key; null for a quadrant outside 0..3 or when no texture can be made.
CTexture* GetShadowSilhouette(CMeshObject& mesh, i32 quadrant, u32 key, SilhouetteBounds* bounds);
void BuildShadowSilhouette(CMeshObject& mesh, i32 quadrant, u32 key);
void BuildTopSilhouette(CMeshObject& mesh);
