#include "mesh/drawn_object.h"

#include "core/cached_downcast.h"
#include "mesh/mesh.h"
#include "objects/generic.h"

CMesh* DrawnMesh(CGeneric& object, i32 n) {
  if (n < 0 || n > 2) return nullptr;
  // Every crew member and mounted part of every frame asks, nearly always of one mesh type.
  return CachedDowncast<CMesh>(object.GetMesh(n));
}

CMesh* AsDrawnMesh(CObjectMesh* mesh) { return CachedDowncast<CMesh>(mesh); }

void CopyFrameWords(CGeneric& object, CMesh* mesh) {
  if (!mesh) return;
  mesh->currentFrames[0] = object.animationFrame;
  for (i32 t = 1; t < 4; ++t) mesh->currentFrames[t] = object.extraValues[t - 1];
}

u32 DamageLevel(CGeneric& object) {
  const u32 most = object.GetMaxHitPoints();
  const u32 left = object.GetHitPoints();
  if (most == 0 || left >= most) return 0;
  return ((most - left) * 16u) / (most + 1u);
}
