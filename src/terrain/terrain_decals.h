// The decals' vertex and the switches the frame render sets around its object passes; the
// drawing itself is CTerrainX::DrawDecal and CTerrainX::DrawUnlitDecal (terrain_core.h).
#pragma once

#include "platform/types.h"

// The 40-byte vertex of a decal's cell quad and of the overlay batches.
struct OverlayVertex {
  float x = 0.0f, y = 0.0f, z = 0.0f;  // cells; z = height / 256
  float nx = 0.0f, ny = 0.0f, nz = 0.0f;
  u32 colour = 0;  // ARGB: the light record's colour, the decal's alpha
  float u = 0.0f, v = 0.0f;
  float brightness = 0.0f;  // of the light record, or the nearest inner point's on grid line 256
};
static_assert(sizeof(OverlayVertex) == 40);

inline constexpr u32 kDecalEffectSlot = 11;  // "mappedTree_pv.sha"

struct CDecalSwitches {
  i32 overlayRedraw = 0;  // set: cell quads go to the overlay batches instead of being drawn
  i32 flatMode = 0;       // set: DrawDecal lays every vertex at flatHeight
  float flatHeight = 0.0f;  // world z
};
extern CDecalSwitches DecalSwitches;
