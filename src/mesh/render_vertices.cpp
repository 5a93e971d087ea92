/*
 * Merges face corners into vertices by a linear search of the corner map, and finds opposite
 * normals by tolerance. A vertex and its map entry are appended together, so entry j describes
 * vertex j; both tables must start empty together and grow in step. Each new vertex is also linked
 * to earlier ones sharing its position or normal.
 */
#include "mesh/render_vertices.h"

#include <cmath>

CMeshCornerMap RootCornerMap;

namespace {

bool InTable(i32 index, i32 size) { return index >= 0 && index < size; }

}  // namespace

i32 GetOrAddMeshVertex(CMeshTable<CMeshVertex>& vertices, CMeshCornerMap& corners,
                       const CObjectTables& tables, i32 positionIndex, i32 texcoordIndex,
                       i32 normalIndex) {
  for (const CMeshCorner& corner : corners) {
    // A corner without a texture coordinate (-1) takes the first vertex with its position and
    // normal, whatever texture coordinate that vertex has.
    if (corner.position == positionIndex && corner.normal == normalIndex &&
        (corner.texcoord == texcoordIndex || texcoordIndex == -1))
      return corner.vertex;
  }
  if (!InTable(positionIndex, tables.positions.GetSize()) ||
      !InTable(normalIndex, tables.normals.GetSize()) ||
      (texcoordIndex != -1 && !InTable(texcoordIndex, tables.texcoords.GetSize())))
    return -1;
  const i32 v = vertices.GetSize();
  if (v >= kMaxNodeVertices) return -1;
  vertices.SetSize(v + 1);
  CMeshVertex& vertex = vertices[v];
  vertex = CMeshVertex{};
  if (texcoordIndex != -1) {
    const CMeshVec2& uv = tables.texcoords[texcoordIndex];
    vertex.texcoord = {uv.x, 1.0f - uv.y, 0.0f};
  }
  vertex.normal = tables.normals[normalIndex];
  vertex.position = tables.positions[positionIndex];
  vertex.firstOfPosition = u16(v);
  vertex.nextFirst = kNoMeshVertex;
  bool shared = false;
  for (i32 j = 0; j < v; ++j) {
    if (corners[j].position == positionIndex) {
      vertex.firstOfPosition = u16(j);
      vertex.nextFirst = 0;
      shared = true;
      break;
    }
  }
  // Chains the first vertices of distinct positions. For positions 5, 5, 7, vertex 1 points back
  // to 0, and vertex 2 becomes the nextFirst of vertex 0, since 1 is no first.
  if (!shared) {
    for (i32 k = v - 1; k >= 0; --k) {
      if (vertices[k].firstOfPosition == k) {
        vertices[k].nextFirst = u16(v);
        break;
      }
    }
  }
  for (i32 j = 0; j < v; ++j) {
    if (corners[j].normal == normalIndex) {
      vertex.sameNormal = u16(j);
      break;
    }
  }
  corners.Add({positionIndex, texcoordIndex, normalIndex, v});
  return v;
}

i32 FindOrAddNegatedNormal(CMeshTable<CMeshVec3>& normals, i32 normalIndex) {
  if (!InTable(normalIndex, normals.GetSize())) return -1;
  const CMeshVec3 m = normals[normalIndex];
  // A zero normal counts as its own negation, so nothing is appended for it.
  for (i32 i = 0; i < normals.GetSize(); ++i) {
    const CMeshVec3& n = normals[i];
    if (std::fabs(n.x + m.x) < 0.001f && std::fabs(n.y + m.y) < 0.001f &&
        std::fabs(n.z + m.z) < 0.001f)
      return i;
  }
  return normals.Add({-m.x, -m.y, -m.z});
}
