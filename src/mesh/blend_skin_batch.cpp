// The blended skin batch's build: triangles into bone sections or the shader buffer, the
// sections' blend records, and the bone matrices of each frame.
#include "mesh/blend_skin_batch.h"

#include "mesh/mesh_object.h"
#include "mesh/skin_bones.h"
#include "render/hardware_bones.h"

using namespace platform::gfx;

namespace {

// The vertex's weight for that bone, 0.0 when neither slot names it.
float WeightOf(const SkinVertex& vertex, u16 bone) {
  for (i32 slot = 0; slot < 2; ++slot)
    if (vertex.bones[slot] == bone) return vertex.weights[slot];
  return 0.0f;
}

// Puts a vertex's weights in the order of the section's bone list, because the device pairs the
// k-th weight with the k-th world matrix. It takes one weight fewer than matrices and works out
// the last as 1 minus the others: with two matrices, bones 3 and 8 and weights 0.7 and 0.3, only
// 0.7 is stored.
template <class Record>
Record BlendRecord(const SkinVertex& vertex, const CBoneSet& bones) {
  Record record;
  record.x = vertex.x, record.y = vertex.y, record.z = vertex.z;
  record.nx = vertex.nx, record.ny = vertex.ny, record.nz = vertex.nz;
  record.diffuse = vertex.diffuse, record.specular = vertex.specular;
  record.u = vertex.u, record.v = vertex.v;
  // Signed, so that a device with no blend matrices gives -1 and all the weights stay 0.0.
  const i32 stored = i32(HardwareBlend.matrixCount) - 1;
  float* weights = nullptr;
  i32 slots = 0;
  if constexpr (sizeof(Record) == sizeof(Blend1Vertex)) {
    weights = &record.weight, slots = 1;
  } else {
    weights = record.weights, slots = 3;
  }
  for (i32 k = 0; k < slots; ++k)
    weights[k] = k < stored && k < bones.GetSize() ? WeightOf(vertex, bones[k]) : 0.0f;
  return record;
}

}  // namespace

CBlendSkinBatch::CBlendSkinBatch() {
  blend1Buffer.vertexKey = &kBlend1Key;
  blend3Buffer.vertexKey = &kBlend3Key;
}

// The answer is 0 on both ways out; only the refused flag tells that the batch cannot draw.
u32 CBlendSkinBatch::Build(CMeshObject& mesh) {
  const i32 bones = CountWeightedNodes(mesh);
  boneMatrices.SetSize(bones);
  BuildSkinVertexList(mesh);
  for (i32 t = 0; t + 3 <= SkinIndexList.GetSize() && !refused; t += 3) {
    const u16 corners[3] = {SkinIndexList[t], SkinIndexList[t + 1], SkinIndexList[t + 2]};
    if (AssignTriangle(corners) != 0) continue;
    for (u16 corner : corners) {
      // Changed on a copy: SkinVertexList must keep the plain bone numbers, which FillBlendBuffer
      // still looks up through WeightOf.
      SkinVertex record = SkinVertexList[corner];
      for (u16& bone : record.bones) bone = BoneRegister(bone);
      const i32 index = shaderBuffer.AddUniqueVertex(CRenderBuffer52::Record::From(record));
      // Index 65535 is the last that fits; 65536 would wrap to 0 in the cast below, so the batch
      // is refused and Build returns before the uploads.
      if (index >= kMaxSkinRecords) refused = true;
      shaderBuffer.indices.Add(u16(index));
    }
  }
  if (HardwareBlend.matrixCount == 2) {
    FillBlend1Buffer(blend1Buffer);
  } else {
    FillBlend3Buffer(blend3Buffer);
  }
  if (refused) {
    DebugTrace("\nSkinned mesh %s refused: more than %d vertices in one buffer", mesh.name.Text(), kMaxSkinRecords);
    return 0;
  }
  if (bones > kMaxPaletteBones && !shaderBuffer.IsEmpty())
    DebugTrace("\nSkinned mesh %s: %d bones, its shader part is not drawn", mesh.name.Text(), bones);
  // The skinning shader runs in software on these devices, so its buffers are created for that;
  // the blend buffers below go without the flag.
  const u32 software = kUsageWriteOnly | kUsageSoftwareProcessing;
  shaderBuffer.Upload(software, kPoolManaged, software, kPoolManaged, kLockDiscard, kLockDiscard);
  if (HardwareBlend.matrixCount == 2) {
    blend1Buffer.Upload(kUsageWriteOnly, kPoolManaged, kUsageWriteOnly, kPoolManaged, kLockDiscard, kLockDiscard);
  } else {
    blend3Buffer.Upload(kUsageWriteOnly, kPoolManaged, kUsageWriteOnly, kPoolManaged, kLockDiscard, kLockDiscard);
  }
  return 0;
}

// Collects the bones of positive weight, at most six from three corners with two slots each.
// Corners on bones 1 and 2, 2 and 3, 1 and 4 give four bones and fit four matrices; a fifth bone
// would send the triangle to the shader buffer.
u32 CBlendSkinBatch::AssignTriangle(const u16 corners[3]) {
  CBoneSet bones;
  for (i32 c = 0; c < 3; ++c) {
    const SkinVertex& vertex = SkinVertexList[corners[c]];
    for (i32 slot = 0; slot < 2; ++slot)
      if (vertex.weights[slot] > 0.0f && !bones.Contains(vertex.bones[slot])) bones.Insert(vertex.bones[slot]);
  }
  if (u32(bones.GetSize()) > HardwareBlend.matrixCount) return 0;
  CSkinSection* section = nullptr;
  for (CSkinSection& candidate : boneSets) {
    if (candidate.bones.GetSize() != bones.GetSize()) continue;
    bool same = true;
    // Comparing place by place is enough, since both lists are sorted.
    for (i32 k = 0; k < bones.GetSize() && same; ++k) same = candidate.bones[k] == bones[k];
    if (same) {
      section = &candidate;
      break;
    }
  }
  if (section == nullptr) {
    boneSets.SetSize(boneSets.GetSize() + 1);
    // Taken after the array has grown, since growing may move the sections.
    section = &boneSets[boneSets.GetSize() - 1];
    for (u16 bone : bones) section->bones.Insert(bone);
  }
  CSectionTriangle triangle;
  for (i32 c = 0; c < 3; ++c) triangle.corners[c] = corners[c];
  section->triangles.Add(triangle);
  return 1;
}

template <class Record, class Buffer>
void CBlendSkinBatch::FillBlendBuffer(Buffer& buffer) {
  for (CSkinSection& section : boneSets) {
    CBatchPart& part = section.part;
    part.startIndex = u32(buffer.indices.GetSize());
    // Equal records are shared between sections, so a section's indices may point below
    // baseVertex. With 10 records stored, a section that adds 4 and reuses record 2 gets base 10
    // and count 4, and drawing it must cover records 0 to 13.
    part.baseVertex = u32(buffer.vertices.GetSize());
    for (const CSectionTriangle& triangle : section.triangles) {
      for (u16 corner : triangle.corners) {
        const Record record = BlendRecord<Record>(SkinVertexList[corner], section.bones);
        const i32 index = buffer.AddUniqueVertex(Buffer::Record::From(record));
        if (index >= kMaxSkinRecords) refused = true;
        buffer.indices.Add(u16(index));
      }
    }
    part.indexCount = u32(buffer.indices.GetSize()) - part.startIndex;
    part.vertexCount = u32(buffer.vertices.GetSize()) - part.baseVertex;
  }
}

void CBlendSkinBatch::FillBlend1Buffer(CRenderBuffer44& buffer) { FillBlendBuffer<Blend1Vertex>(buffer); }
void CBlendSkinBatch::FillBlend3Buffer(CRenderBuffer52& buffer) { FillBlendBuffer<Blend3Vertex>(buffer); }

u32 CBlendSkinBatch::Animate(CMeshObject& mesh, u32) {
  ComputeBoneMatrices(mesh, boneMatrices.begin(), boneMatrices.GetSize());
  return 0;
}
