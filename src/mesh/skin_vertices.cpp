// The shared skin list: the root's vertices with their influences and its drawn triangles.
#include "mesh/skin_vertices.h"

#include "mesh/mesh_object.h"
#include "mesh/node_walk.h"
#include "render/position_scratch.h"

CSkinVertexArray SkinVertexList;
CU16Array SkinIndexList;

namespace {

// Offsets follow Blend1Vertex: diffuse and specular, at 28 and 32, carry 0 and the float fields 1.
// A change to the struct needs the same change here.
const CVertexField kBlend1Fields[] = {
    {0, 4, 1},  {4, 4, 1},  {8, 4, 1},  {12, 4, 1}, {16, 4, 1}, {20, 4, 1},
    {24, 4, 1}, {28, 4, 0}, {32, 4, 0}, {36, 4, 1}, {40, 4, 1},
};
const CVertexField kBlend3Fields[] = {
    {0, 4, 1},  {4, 4, 1},  {8, 4, 1},  {12, 4, 1}, {16, 4, 1}, {20, 4, 1}, {24, 4, 1},
    {28, 4, 1}, {32, 4, 1}, {36, 4, 0}, {40, 4, 0}, {44, 4, 1}, {48, 4, 1},
};

// The shorter list decides, so an index below the result is valid in both: 5 indices with 3
// weights count as 3.
i32 WeightCount(const CMeshNode& node) {
  const i32 indices = node.weightIndices.GetSize(), weights = node.weights.GetSize();
  return indices < weights ? indices : weights;
}

// A source index outside the root means the vertex itself, as the rigid batch reads it.
u16 Source(u16 source, i32 self, i32 count) { return i32(source) < count ? source : u16(self); }

// Writes only the vertices on the chain from vertex 0. The scratch is shared and never shrinks
// here, so a slot off the chain keeps old contents, and firstOfPosition must name a vertex on the
// chain.
void GatherPositions(const CMeshNode& root, i32 count) {
  if (PositionScratch.GetSize() < count) PositionScratch.SetSize(count);
  // Each vertex is visited at most once, so a chain that loops ends.
  i32 at = count > 0 ? 0 : -1;
  for (i32 steps = 0; at >= 0 && at < count && steps < count; ++steps) {
    const CMeshVertex& vertex = root[at];
    float* position = PositionScratch[at].position;
    position[0] = vertex.position.x, position[1] = vertex.position.y, position[2] = vertex.position.z;
    at = vertex.nextFirst == kNoMeshVertex ? -1 : i32(vertex.nextFirst);
  }
}

void AppendTriangles(const CMeshNode& root, i32 count) {
  for (const CMeshTriangle& face : root.triangles) {
    bool inside = true;
    for (u16 corner : face.corner) inside = inside && i32(corner) < count;
    // One corner outside the root drops the whole triangle, so the index list stays a multiple of
    // three.
    if (!inside) continue;
    const u16 a = face.corner[0], b = face.corner[1], c = face.corner[2];
    // This flag wins when both are set: such a face adds 3 indices, while a face that is only
    // double-sided adds 6, the second three in reverse winding.
    if (face.flags & kFaceDrawn) {
      for (u16 corner : {a, b, c}) SkinIndexList.Add(corner);
    } else if (face.flags & kMeshFaceDoubleSided) {
      for (u16 corner : {a, b, c, c, b, a}) SkinIndexList.Add(corner);
    }
  }
}

}  // namespace

const CVertexKey kBlend1Key = {kBlend1Fields, sizeof(kBlend1Fields) / sizeof(kBlend1Fields[0])};
const CVertexKey kBlend3Key = {kBlend3Fields, sizeof(kBlend3Fields) / sizeof(kBlend3Fields[0])};

i32 CountWeightedNodes(const CMeshObject& mesh) {
  i32 count = 0;
  for (const CMeshNode* node = &mesh.rootNode; node; node = node->next)
    if (WeightCount(*node) > 0) ++count;
  return count;
}

bool SkinWeightsFit(const CMeshObject& mesh) {
  const u32 count = u32(UsedVertexCount(mesh.rootNode));
  for (const CMeshNode* node = &mesh.rootNode; node; node = node->next) {
    const i32 weights = WeightCount(*node);
    for (i32 j = 0; j < weights; ++j)
      if (node->weightIndices[j] >= count) return false;
  }
  return true;
}

void BuildSkinVertexList(const CMeshObject& mesh) {
  const CMeshNode& root = mesh.rootNode;
  const i32 count = UsedVertexCount(root);
  SkinVertexList.SetSize(0);
  SkinIndexList.SetSize(0);
  AppendTriangles(root, count);
  // Has to precede the vertex loop, which reads the positions from the scratch.
  GatherPositions(root, count);
  for (i32 i = 0; i < count; ++i) {
    const CMeshVertex& vertex = root[i];
    const float* position = PositionScratch[Source(vertex.firstOfPosition, i, count)].position;
    // A vertex without a normal source uses its own normal, and so does one whose source lies
    // outside the root.
    const CMeshVertex& normal = vertex.sameNormal == kNoMeshVertex ? vertex : root[Source(vertex.sameNormal, i, count)];
    SkinVertex record;
    record.x = position[0], record.y = position[1], record.z = position[2];
    record.nx = normal.normal.x, record.ny = normal.normal.y, record.nz = normal.normal.z;
    record.u = vertex.texcoord.x, record.v = vertex.texcoord.y;
    // kNoBone marks a free slot during the build; the last loop replaces each marker left, so
    // neither it nor -1.0 reaches a batch.
    record.weights[0] = record.weights[1] = -1.0f;
    record.bones[0] = record.bones[1] = kNoBone;
    SkinVertexList.Add(record);
  }
  // Only weighted nodes take a number. If the nodes after the root are A with weights, B without
  // and C with, A is bone 0 and C is bone 1, matching the order in ComputeBoneMatrices.
  u16 bone = 0;
  for (const CMeshNode* node = root.next; node; node = node->next) {
    const i32 weights = WeightCount(*node);
    if (weights == 0) continue;
    for (i32 j = 0; j < weights; ++j) {
      const u32 v = node->weightIndices[j];
      if (v >= u32(count)) continue;
      SkinVertex& record = SkinVertexList[i32(v)];
      // Slots fill in node order, whatever the size of the weights. A node that names the same
      // vertex twice can take both slots.
      const i32 slot = record.bones[0] == kNoBone ? 0 : record.bones[1] == kNoBone ? 1 : -1;
      if (slot < 0) continue;  // a third influence is dropped
      record.bones[slot] = bone;
      record.weights[slot] = node->weights[j];
    }
    ++bone;
  }
  // Bone 0 gives an empty slot a valid palette register, and weight 0.0 keeps that bone from
  // moving the vertex.
  for (SkinVertex& record : SkinVertexList)
    for (i32 slot = 0; slot < 2; ++slot)
      if (record.bones[slot] == kNoBone) record.bones[slot] = 0, record.weights[slot] = 0.0f;
}
