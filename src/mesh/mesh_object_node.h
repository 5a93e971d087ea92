// One node of a mesh object's flat node list: an object block of the mesh text, or one
// further material part of it. The nesting lives in the flags.
#pragma once

#include "core/strings.h"
#include "mesh/mesh_object_records.h"

inline constexpr u32 kNodeClosesMask = 0xFF;  // transform levels to close before the node
inline constexpr u32 kNodeViewerFaced = 0x100;
inline constexpr u32 kNodeBarrel = 0x200;
inline constexpr u32 kNodeRotor = 0x400;
inline constexpr u32 kNodeOpensLevel = 0x800;
inline constexpr u32 kNodeFirstSeat = 0x1000;  // << seat, seats 0..8
inline constexpr i32 kNodeSeatCount = 9;
inline constexpr u32 kNodeWeighted = 0x1000000;  // on the root: the mesh is skinned

// The node's own array is its render vertices.
class CMeshNode : public CMeshVertexArray {
 public:
  CMeshNode() = default;
  // Frees the rest of the chain after this node, one node at a time so that a long chain
  // cannot exhaust the stack.
  ~CMeshNode() override;
  CMeshNode(const CMeshNode&) = delete;
  CMeshNode& operator=(const CMeshNode&) = delete;

  // Takes over the caller's reference; the texture held before is released.
  void SetTexture(CTexture* newTexture);
  // Appends a fresh node after this one and answers it; the chain owns it.
  CMeshNode* AppendNode();
  // Frees the kept patch positions, texture coordinates and faces.
  void ClearPatchData() {
    patchPositions.RemoveAll();
    patchTexCoords.RemoveAll();
    patchFaces.RemoveAll();
  }

  u32 vertexCount = 0;
  CMeshNode* next = nullptr;  // owned
  u32 flags = 0;
  CMeshVec3 position;
  i32 animationChannel = 0;
  u8 barrelAngle = 0;
  CTexture* texture = nullptr;  // one reference held
  CMeshTriangleArray triangles;
  CMeshKeyArray scaleKeys;
  CMeshKeyArray translationKeys;
  CMeshMatrixArray rotationKeys;
  CNarrowString name;
  CMeshMatrix bindMatrix;
  CMeshIndexArray weightIndices;
  CMeshWeightArray weights;
  CMeshKeyArray patchPositions;
  CMeshTexCoordArray patchTexCoords;
  CPatchFaceArray patchFaces;  // kept by skinned meshes until the whole text is read
  u32 closingCount = 0;
};
