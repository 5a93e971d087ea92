/*
 * Turns the tables gathered from one object block into node vertices and triangles.
 * BuildObjectTriangles picks the route: patch faces go to the patch builder, a skinned root
 * becomes one node with a face list kept on the mesh, and rigid faces are split into a node per
 * material used. The last two routes sort the faces by material, make vertices through a corner
 * map and compute tangent frames once a node is complete. Failure comes back as a reason text,
 * success as null.
 */
#include "mesh/object_triangles.h"

#include <algorithm>
#include <cmath>

#include "mesh/mesh_object.h"
#include "mesh/object_block.h"
#include "mesh/patch_objects.h"
#include "mesh/render_vertices.h"
#include "render/texture_cache.h"

namespace {

CMeshVec3 Sub(const CMeshVec3& a, const CMeshVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
CMeshVec3 Cross(const CMeshVec3& a, const CMeshVec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const CMeshVec3& a, const CMeshVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const CMeshVec3& a) { return std::sqrt(Dot(a, a)); }
CMeshVec3 Scale(const CMeshVec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
void AddTo(CMeshVec3& a, const CMeshVec3& b) {
  a.x += b.x;
  a.y += b.y;
  a.z += b.z;
}

// Combines the emitted mark, the facing test and the low 16 bits of the face's own flags. It reads
// positions from the part, so the triangle's corners must already be vertices there.
u16 TriangleFlags(const CMeshNode& part, const CMeshTriangle& triangle, i32 faceFlags) {
  const CMeshVec3& p0 = part[triangle.corner[0]].position;
  const CMeshVec3& p1 = part[triangle.corner[1]].position;
  const CMeshVec3& p2 = part[triangle.corner[2]].position;
  u16 flags = kTriangleEmitted;
  // The edge order sets the sign: (0,0,0), (1,0,0), (0,1,0) gives z = -1, and swapping the last
  // two corners gives +1.
  const CMeshVec3 n = Cross(Sub(p2, p1), Sub(p1, p0));
  const float length = Length(n);
  // Above 0.5 means the normal lies within 60 degrees of +z. The length test comes first, so a
  // triangle without area is not divided by zero and is not marked.
  if (length > 0 && n.z / length > 0.5f) flags |= kTriangleFacesUp;
  return u16(flags | u16(faceFlags & 0xFFFF));
}

// One face's triangle, and its reversed twin when the face is double-sided.
bool AddFaceTriangles(CMeshNode& part, CMeshCornerMap& corners, CObjectTables& tables,
                      const CMeshFace& face) {
  CMeshTriangle triangle;
  for (i32 c = 0; c < 3; ++c) {
    const i32 v = GetOrAddMeshVertex(part, corners, tables, face.position[c],
                                     face.texcoord[c], face.normal[c]);
    // A negative index is a refusal. It must be caught before the cast to u16, which would turn it
    // into a valid-looking corner.
    if (v < 0) return false;
    triangle.corner[c] = u16(v);
  }
  triangle.flags = TriangleFlags(part, triangle, face.flags);
  part.triangles.Add(triangle);
  if ((face.flags & kMeshFaceDoubleSided) == 0) return true;
  // The twin needs opposite normals for its lighting, so its corners are looked up with negated
  // normal indices. This may add entries to the block's normal table.
  i32 negated[3] = {};
  for (i32 c = 0; c < 3; ++c) {
    negated[c] = FindOrAddNegatedNormal(tables.normals, face.normal[c]);
    if (negated[c] < 0) return false;
  }
  // Corners a, b, c are stored as a, c, b, which reverses the winding, while the vertices are
  // still requested in the order a, b, c.
  static constexpr i32 kReversedSlot[3] = {0, 2, 1};
  CMeshTriangle twin;
  for (i32 c = 0; c < 3; ++c) {
    const i32 v = GetOrAddMeshVertex(part, corners, tables, face.position[c],
                                     face.texcoord[c], negated[c]);
    if (v < 0) return false;
    twin.corner[kReversedSlot[c]] = u16(v);
  }
  twin.flags = TriangleFlags(part, twin, face.flags);
  part.triangles.Add(twin);
  return true;
}

void SortFacesByMaterial(CMeshTable<CMeshFace>& faces) {
  // Brings each material's faces together in one run, as BuildMaterialParts needs. The stable sort
  // keeps faces of equal material in their earlier order.
  std::stable_sort(faces.begin(), faces.end(),
                   [](const CMeshFace& a, const CMeshFace& b) { return a.material < b.material; });
}

void CopyCorners(const CMeshCornerMap& from, CMeshCornerMap& to) {
  to.RemoveAll();
  for (const CMeshCorner& corner : from) to.Add(corner);
}

// The part takes one reference of its material's texture.
void SetPartTexture(CMeshNode& part, const CTextureRefArray& materials, i32 material) {
  // A material number outside the list gives the part no texture instead of reading past the
  // array.
  CTexture* texture = material >= 0 && material < materials.GetSize() ? materials[material] : nullptr;
  if (texture) texture->AddRef();
  part.SetTexture(texture);
}

}  // namespace

bool BuildMaterialParts(CMeshParse& parse, CMeshNode& node, CObjectTables& tables) {
  CMeshObject& mesh = parse.mesh;
  SortFacesByMaterial(tables.faces);
  CMeshCornerMap corners;
  CMeshNode* part = nullptr;
  for (i32 m = 0; m < mesh.materials.GetSize(); ++m) {
    corners.RemoveAll();
    const CMeshFace* first = std::find_if(tables.faces.begin(), tables.faces.end(),
                                          [m](const CMeshFace& f) { return f.material == m; });
    // A material without faces makes no node. Faces whose number is outside the material list are
    // matched by no pass and go into no part.
    if (first == tables.faces.end()) continue;
    // The first material in use fills the block's own node, so a block with one material adds no
    // nodes.
    if (!part) {
      part = &node;
    } else {
      part = parse.Append();
      // The part closes the levels left by the block's children and opens none, so it is drawn
      // with the block's own matrix. After one direct child without children, the second part gets
      // a count of 1 and the third gets 0.
      part->flags = mesh.closingLevelCount;
      mesh.closingLevelCount = 0;
    }
    SetPartTexture(*part, mesh.materials, m);
    // The faces are sorted, so the run ends at the first face of another material.
    for (const CMeshFace* face = first; face != tables.faces.end() && face->material == m; ++face)
      if (!AddFaceTriangles(*part, corners, tables, *face)) return false;
    // Set once all faces are in, because the vertex array grows while triangles are added.
    part->vertexCount = u32(part->GetSize());
    ComputeTangentFrames(*part);
  }
  if (part == &mesh.rootNode) CopyCorners(corners, RootCornerMap);
  return true;
}

bool BuildSkinnedFaces(CMeshObject& mesh, CMeshNode& node, CObjectTables& tables) {
  SortFacesByMaterial(tables.faces);
  mesh.faces.RemoveAll();
  for (const CMeshFace& face : tables.faces) mesh.faces.Add(face);
  // A skinned root stays one node whatever materials its faces name, and that node takes the
  // texture of material 0.
  SetPartTexture(node, mesh.materials, 0);
  CMeshCornerMap corners;
  for (i32 k = 0; k < tables.faces.GetSize(); ++k) {
    const CMeshFace& face = tables.faces[k];
    if (!AddFaceTriangles(node, corners, tables, face)) return false;
    if (face.flags & kMeshFaceDoubleSided) {
      // At the source face's sorted index, which the skinned batch counts the same way.
      CMeshFace reversed = face;
      std::swap(reversed.position[0], reversed.position[2]);
      mesh.faces.InsertAt(k, reversed);
    }
  }
  node.vertexCount = u32(node.GetSize());
  ComputeTangentFrames(node);
  if (&node == &mesh.rootNode) CopyCorners(corners, RootCornerMap);
  return true;
}

const char* BuildObjectTriangles(CMeshParse& parse, CMeshNode& node, CObjectTables& tables) {
  static constexpr const char* kFacesRefused = "face index outside its tables or more than 65535 vertices";
  const bool isRoot = &node == &parse.mesh.rootNode;
  if (parse.mesh.IsSkinned() && isRoot && tables.patchFaces.IsEmpty())
    return BuildSkinnedFaces(parse.mesh, node, tables) ? nullptr : kFacesRefused;
  // Patch faces take precedence over plain ones, also on a skinned root, since the test above lets
  // only a root without them through.
  if (!tables.patchFaces.IsEmpty()) return BuildPatchObject(parse, node, tables);
  // An object without faces is no error. In a skinned mesh, nodes other than the root get no
  // triangles from their plain faces.
  if (tables.faces.IsEmpty() || parse.mesh.IsSkinned()) return nullptr;
  return BuildMaterialParts(parse, node, tables) ? nullptr : kFacesRefused;
}

void ComputeTangentFrames(CMeshNode& node) {
  // Cleared first because the loop below only adds to these sums.
  for (CMeshVertex& vertex : node) vertex.tangent = vertex.binormal = CMeshVec3{};
  for (const CMeshTriangle& triangle : node.triangles) {
    CMeshVertex* v[3] = {&node[triangle.corner[0]], &node[triangle.corner[1]],
                         &node[triangle.corner[2]]};
    const CMeshVec3 e1 = Sub(v[1]->position, v[0]->position);
    const CMeshVec3 e2 = Sub(v[2]->position, v[0]->position);
    const float du1 = v[1]->texcoord.x - v[0]->texcoord.x;
    const float dv1 = v[1]->texcoord.y - v[0]->texcoord.y;
    const float du2 = v[2]->texcoord.x - v[0]->texcoord.x;
    const float dv2 = v[2]->texcoord.y - v[0]->texcoord.y;
    const float det = du1 * dv2 - du2 * dv1;
    // A near-zero determinant means the texture coordinates span no area, so the directions cannot
    // be solved. Such a triangle adds nothing to its vertices.
    if (std::fabs(det) <= 1e-7f) continue;
    // Solves the two edges for the directions in which u and v grow. With edges (1,0,0) and
    // (0,1,0) and texture steps (1,0) and (0,1), the determinant is 1, the tangent (1,0,0) and the
    // binormal (0,1,0).
    const CMeshVec3 tangent = Scale(Sub(Scale(e1, dv2), Scale(e2, dv1)), 1.0f / det);
    const CMeshVec3 binormal = Scale(Sub(Scale(e2, du1), Scale(e1, du2)), 1.0f / det);
    for (CMeshVertex* vertex : v) {
      // Vertices shared by several triangles collect the sum of their directions, which is brought
      // to unit length afterwards.
      AddTo(vertex->tangent, tangent);
      AddTo(vertex->binormal, binormal);
    }
  }
  for (CMeshVertex& vertex : node) {
    const float tangentLength = Length(vertex.tangent);
    const float binormalLength = Length(vertex.binormal);
    CMeshVec3 third{};
    float thirdLength = 0;
    // Short sums are not normalised, as that would divide by almost nothing; thirdLength then
    // stays 0 and the default axes below are used.
    if (tangentLength > 1e-7f && binormalLength > 1e-7f) {
      vertex.tangent = Scale(vertex.tangent, 1.0f / tangentLength);
      vertex.binormal = Scale(vertex.binormal, 1.0f / binormalLength);
      third = Cross(vertex.tangent, vertex.binormal);
      thirdLength = Length(third);
    }
    // Also catches a tangent and binormal that are parallel, whose cross product has almost no
    // length.
    if (thirdLength <= 1e-7f) {
      vertex.tangent = {1, 0, 0};
      vertex.binormal = {0, 1, 0};
      vertex.thirdAxis = {0, 0, 1};
      continue;
    }
    vertex.thirdAxis = Scale(third, 1.0f / thirdLength);
    // Negated only after the cross product, so the third axis comes from the unflipped binormal:
    // (1,0,0) and (0,1,0) give (0,0,1), and (0,-1,0) is stored.
    vertex.binormal = Scale(vertex.binormal, -1.0f);
    // Keeps the third axis on the normal's side: with normal (0,0,-1), an axis of (0,0,1) is
    // turned round.
    if (Dot(vertex.thirdAxis, vertex.normal) < 0) vertex.thirdAxis = Scale(vertex.thirdAxis, -1.0f);
  }
}
