// CMeshObject: the mesh kind that holds a model: its node list, material textures, the batch
// that draws it and its shadow silhouettes.
#pragma once

#include "core/base_objects.h"
#include "mesh/mesh.h"
#include "mesh/mesh_batch.h"
#include "mesh/mesh_object_node.h"
#include "mesh/silhouette_raster.h"

inline constexpr i32 kSilhouetteQuadrants = 4;

class CMeshObject : public CMesh {
 public:
  CMeshObject() = default;
  ~CMeshObject() override;

  // The mesh object part of the binary form after the base part (mesh_object_binary.cpp).
  // A load refuses counts beyond the bytes left, indices outside their arrays, names over 259
  // bytes and channels outside 0..3; textures are found again by file name in the folders.
  bool LoadBinary(CStream& stream) override;
  bool SaveBinary(CStream& stream) override;
  // Every node and material texture reads its file again from the current folders; the
  // texture objects stay, a texture no folder has stays as it was.
  void ReloadTextures() override;
  // The seat slot 4..12 for a pose of the four frame counters, in 1/256 cell: 1 and out, or 0
  // when no node carries it (slots outside 4..12 answer 0 and change nothing). The frames
  // stay set; the matrix stack is left empty (mesh_seats.cpp).
  i32 GetSeatPosition(u16 frame0, u16 frame1, u16 frame2, u16 frame3, i32 slot,
                      i16 out[3]) override;
  void GetSeatOffset(i16 out[3], i32 seat, u8 direction) const override;
  // Drawing (mesh_object_drawing.cpp): the batch draws the nodes, then each crew member sits
  // in its seat with its own mesh of variant and its weapons; non-zero when a member's or
  // weapon's Render answered non-zero. The lights need the object's light switches on and
  // their slots defined.
  i32 Render(CMesh* mesh, CGeneric* object, i32 variant, i32 pass, i32 nested) override;
  void DrawHeadLightCones(CGeneric* object) override;
  void DrawOmniFlares(CGeneric* object) override;
  void ProjectHeadLights(CGeneric* object) override;
  void ProjectOmniLights(CGeneric* object) override;
  u8 GetBarrelValue() const override;

  // The chain from the root node on, in pre-order.
  i32 GetNodeCount() const;
  // Slots beyond the new count release their textures; new slots are null.
  void SetMaterialCount(i32 count) { materials.SetSize(count < 0 ? 0 : count); }
  bool IsSkinned() const { return (rootNode.flags & kNodeWeighted) != 0; }
  // The node that carries crew seat (0..8), or null.
  const CMeshNode* FindSeatNode(i32 seat) const;

  CTexture* topSilhouette = nullptr;
  CTexture* shadowSilhouettes[kSilhouetteQuadrants] = {};
  CSilhouetteRaster silhouetteRasters[kSilhouetteQuadrants];
  u32 silhouetteKeys[kSilhouetteQuadrants] = {};  // the sun step each quadrant was built for
  u32 closingLevelCount = 0;  // the parse's level counter when it ended
  CMeshNode rootNode;
  // What draws the nodes, made once they are loaded; null for a skin no batch can draw.
  CRefPtr<CMeshBatch> nodeBatch;
  CTextureRefArray materials;
  CMeshFaceArray faces;  // kept for skinned meshes
};
