// The node of a mesh object's flat node list, and the reader of one "Object" block with its
// nested children.
#pragma once

#include "core/grow_array.h"
#include "core/strings.h"
#include "mesh/mesh_geometry.h"
#include "mesh/mesh_text.h"
#include "mesh/render_vertices.h"
#include "platform/types.h"

class CMesh;

inline constexpr u32 kNodeClosingMask = 0xFF;
inline constexpr u32 kNodeViewerFaced = 0x100;
inline constexpr u32 kNodeBarrel = 0x200;
inline constexpr u32 kNodeRotor = 0x400;
inline constexpr u32 kNodeOpensLevel = 0x800;
inline constexpr u32 kNodeFirstSeat = 0x1000;
inline constexpr u32 kNodeSkinned = 0x1000000;
// A node holds its weights in full; more than any mesh could name is a malformed file.
inline constexpr i32 kMaxMeshWeights = 1 << 20;

struct CMeshMatrix {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// One object block, or one further material part of one. Deleting the first node frees the
// whole list.
struct CMeshNode {
  CMeshNode() = default;
  CMeshNode(const CMeshNode&) = delete;
  CMeshNode& operator=(const CMeshNode&) = delete;
  ~CMeshNode();

  CMeshTable<CMeshVertex> vertices;
  CMeshNode* next = nullptr;
  u32 flags = 0;  // low byte: levels closed before this node
  CMeshVec3 position;
  i32 animationChannel = 0;
  u8 barrelAngle = 0;
  i32 material = -1;  // index into the mesh's material names; -1 none
  CMeshTable<CMeshTriangle> triangles;
  CMeshTable<CMeshVec3> scaleKeys;
  CMeshTable<CMeshVec3> translationKeys;
  CMeshTable<CMeshMatrix> rotationKeys;
  CNarrowString name;
  CMeshMatrix bindMatrix;
  CGrowArray<u32> weightIndices;
  CMeshTable<float> weights;
  CMeshTable<CPatchFace> patchFaces;  // kept for a later patch build
  u32 closingCount = 0;
};

// What a mesh text yields besides the base mesh's fields.
struct CParsedMesh {
  CMeshNode root;
  CMeshNode* last = &root;  // where the next node is appended
  u32 levelCounter = 0;      // after the parse: levels open after the last node plus 1
  CMeshNameArray materials;
  CMeshTable<CMeshFace> skinnedFaces;  // the root's faces of a skinned mesh, by material

  CMeshNode* Append();
  bool IsSkinned() const { return (root.flags & kNodeSkinned) != 0; }
};

// Reads the object block whose "Object" line is current into node; a current line that is
// no "Object" line leaves an empty node.
bool ParseMeshObject(CMesh& mesh, CParsedMesh& parsed, CMeshTextReader& reader, CMeshNode& node);
