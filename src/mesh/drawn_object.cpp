#include "mesh/drawn_object.h"

#include <typeinfo>

#include "mesh/mesh.h"
#include "mesh/mesh_object.h"
#include "objects/generic.h"

CMesh* DrawnMesh(CGeneric& object, i32 n) {
  if (n < 0 || n > 2) return nullptr;
  CObjectMesh* mesh = object.GetMesh(n);
  // Most drawn meshes are exactly mesh objects: their type answers before the search of the
  // general cast, which every crew member and mounted part of every frame would pay.
  if (mesh != nullptr && typeid(*mesh) == typeid(CMeshObject)) return static_cast<CMeshObject*>(mesh);
  return dynamic_cast<CMesh*>(mesh);
}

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
