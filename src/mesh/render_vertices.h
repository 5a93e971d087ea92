// Render vertices and triangles of a mesh node, and the corner map that merges the corners
// of faces naming the same position, texture coordinate and normal.
#pragma once

#include "core/grow_array.h"
#include "mesh/mesh_geometry.h"
#include "platform/types.h"

// A node holds one vertex fewer than u16 counts, because kNoMeshVertex means "none".
inline constexpr i32 kMaxNodeVertices = 65535;

struct CMeshCorner {
  i32 position = 0;
  i32 texcoord = -1;
  i32 normal = 0;
  i32 vertex = 0;
};

using CMeshCornerMap = CMeshTable<CMeshCorner>;

// The corner map of the last root built as one part; skinned-mesh builders look up the
// vertices of a position index in it.
extern CMeshCornerMap RootCornerMap;

// The index of the vertex for this corner in vertices, made when new. -1 when an index lies
// outside its table or the node is full: the mesh is malformed.
i32 GetOrAddMeshVertex(CMeshTable<CMeshVertex>& vertices, CMeshCornerMap& corners,
                       const CObjectTables& tables, i32 positionIndex, i32 texcoordIndex,
                       i32 normalIndex);
// The index of the negation of normals[normalIndex], appended when absent; -1 when the index
// lies outside the table.
i32 FindOrAddNegatedNormal(CMeshTable<CMeshVec3>& normals, i32 normalIndex);
