// CMeshObject: the mesh kind that holds a model: its node list, material textures, the batch
// that draws it and its shadow silhouettes.
#pragma once

#include "core/base_objects.h"
#include "mesh/mesh.h"
#include "mesh/mesh_object_node.h"

inline constexpr i32 kSilhouetteQuadrants = 4;
inline constexpr i32 kSilhouetteRows = 32;

// The raster of one quadrant's shadow: a row mask per row, then the bounds, and the key of
// the texture built from it.
struct CSilhouetteRecord {
  u32 rowMasks[kSilhouetteRows] = {};
  i32 bounds[4] = {};
  u32 cacheKey = 0;
};

class CMeshObject : public CMesh {
 public:
  CMeshObject() = default;
  ~CMeshObject() override;

  // The chain from the root node on, in pre-order.
  i32 GetNodeCount() const;
  // Slots beyond the new count release their textures; new slots are null.
  void SetMaterialCount(i32 count) { materials.SetSize(count < 0 ? 0 : count); }
  bool IsSkinned() const { return (rootNode.flags & kNodeWeighted) != 0; }
  // The node that carries crew seat (0..8), or null.
  const CMeshNode* FindSeatNode(i32 seat) const;

  CTexture* topSilhouette = nullptr;
  CTexture* shadowSilhouettes[kSilhouetteQuadrants] = {};
  CSilhouetteRecord silhouetteRasters[kSilhouetteQuadrants];
  u32 closingLevelCount = 0;  // the parse's level counter when it ended
  CMeshNode rootNode;
  // The drawing batch is made by the renderer; held counted until then.
  CRefPtr<CRefCounted> nodeBatch;
  CTextureRefArray materials;
  CMeshFaceArray faces;  // kept for skinned meshes
};
