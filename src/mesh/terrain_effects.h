// What the effects ask of the terrain renderer above the meshes: screen quads queued for the
// terrain's additive batches, and textures laid on the ground under an effect. Without a
// terrain renderer neither reaches the screen.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class CTexture;

// A quad already projected to view pixels and depth: corners 0 and 1 at the left, 0 and 2 at
// the bottom. Colour channels, alpha and fog on the 0..255 scale.
struct CEffectQuad {
  float corners[4][3] = {};
  float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
  float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 0.0f;
  float fog = 0.0f;
};

// The bound texture over the cells x0 <= x < x1, y0 <= y < y1, turned by angle (1/256 turn)
// about the anchor, scaled by the extents; alpha 0..255.
struct CEffectDecal {
  i32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float anchorX = 0.0f, anchorY = 0.0f;
  i32 angle = 0;
  float extents[4] = {};
  float alpha = 0.0f;
};

class ITerrainEffects {
 public:
  virtual ~ITerrainEffects() = default;
  // The terrain holds a reference to the texture until its batches are emptied.
  virtual void QueueBatchQuad(CTexture* texture, u32 frameCode, const CEffectQuad& quad) {
    (void)texture, (void)frameCode, (void)quad;
  }
  virtual void DrawDecal(const CEffectDecal& decal) { (void)decal; }
};
extern CServiceSlot<ITerrainEffects> terrainEffects;
