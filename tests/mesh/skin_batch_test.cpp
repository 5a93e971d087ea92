// The skinned batches' building: the shared skin list, the blended batch's bone sections and
// shader buffer, the factory's choice by device and the meshes it refuses.
#include "mesh/skin_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base_objects.h"
#include "mesh/blend_skin_batch.h"
#include "mesh/node_batch.h"
#include "mesh/shader_skin_batch.h"
#include "mesh/skin_vertices.h"
#include "render/render_device.h"
#include "render/transparency_queue.h"
#include "support/skin_meshes.h"
#include "support/mesh_files.h"
#include "support/trace_lines.h"
#include "mesh_text_parse.h"

namespace skin_batch_test {

using fixture::BoneWeights;
using fixture::FillSkinMesh;
using fixture::SkinTriangle;

// HardwareBlend and deviceCaps are globals that the tests below overwrite, and TearDown puts
// default values back so that no test sees another one's capabilities. Trace lines accumulate, so
// a test that counts them clears them before each case.
class SkinBatchTest : public ::testing::Test {
 protected:
  void TearDown() override {
    HardwareBlend = CHardwareBlend();
    deviceCaps = CDeviceCapabilities();
  }
  testing_support::KeptTraceLines trace;
  std::vector<std::string>& traced = testing_support::KeptTraceLines::Lines();
};

std::vector<u16> Indices(const CU16Array& indices) { return {indices.begin(), indices.end()}; }

TEST_F(SkinBatchTest, TheSkinListTakesDrawnFacesOnceDoubleSidedOnesBothWaysAndTwoInfluences) {
  CMeshObject mesh;
  // Each triangle is three vertices and its flags, each bone a list of (vertex, weight) pairs.
  // Vertex 0 gets weights from three nodes and the third node is empty, so one mesh covers both
  // the limit of two influences and the skipping of unweighted nodes.
  FillSkinMesh(mesh, 6,
               {{0, 1, 2, 0x8001}, {1, 2, 3, 0x8000}, {2, 3, 4, 0x0002}, {3, 4, 5, 0x0001}},
               {{{0, 0.5f}, {1, 1.0f}}, {{0, 0.25f}, {2, 1.0f}}, {}, {{0, 0.125f}, {3, 0.75f}}});
  mesh.rootNode[4].firstOfPosition = 1;  // shares vertex 1's position, off the chain
  mesh.rootNode[3].nextFirst = 5;
  mesh.rootNode[0].normal = {1.0f, 0.0f, 0.0f};
  mesh.rootNode[3].sameNormal = 0;
  BuildSkinVertexList(mesh);

  // Face 0 (0x8001) gives its triangle once, face 1 (0x8000) gives 1, 2, 3 and then the reverse 3,
  // 2, 1, face 2 (0x0002) gives nothing and face 3 (0x0001) comes once: four triangles, twelve
  // indices.
  EXPECT_EQ(Indices(SkinIndexList), (std::vector<u16>{0, 1, 2, 1, 2, 3, 3, 2, 1, 3, 4, 5}));
  ASSERT_EQ(SkinVertexList.GetSize(), 6);
  const struct {
    i32 vertex;
    u16 bones[2];
    float weights[2];
  } influences[] = {
      {0, {0, 1}, {0.5f, 0.25f}},  // the third influence, of bone 2, is dropped
      {1, {0, 0}, {1.0f, 0.0f}},
      {2, {1, 0}, {1.0f, 0.0f}},
      {3, {2, 0}, {0.75f, 0.0f}},  // the node without weights numbers no bone
      {5, {0, 0}, {0.0f, 0.0f}},
  };
  for (const auto& c : influences) {
    const SkinVertex& v = SkinVertexList[c.vertex];
    EXPECT_EQ(v.bones[0], c.bones[0]) << c.vertex;
    EXPECT_EQ(v.bones[1], c.bones[1]) << c.vertex;
    EXPECT_EQ(v.weights[0], c.weights[0]) << c.vertex;
    EXPECT_EQ(v.weights[1], c.weights[1]) << c.vertex;
  }
  // Vertex 4 takes the position of the vertex that firstOfPosition names, so x is 1, but keeps its
  // own texture coordinate 0.4.
  const SkinVertex& shared = SkinVertexList[4];
  EXPECT_EQ(shared.x, 1.0f);
  EXPECT_EQ(shared.y, 2.0f);
  EXPECT_EQ(shared.z, 3.0f);
  EXPECT_EQ(shared.u, 0.4f);
  EXPECT_EQ(SkinVertexList[3].nx, 1.0f);
  EXPECT_EQ(SkinVertexList[3].nz, 0.0f);
  EXPECT_EQ(SkinVertexList[3].x, 3.0f);
  EXPECT_EQ(SkinVertexList[0].diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(SkinVertexList[0].specular, 0xFF000000u);
}

// Vertex v < 6 follows bone v alone, vertices 6-8 no bone.
void FillSectionedMesh(CMeshObject& mesh) {
  std::vector<BoneWeights> bones;
  for (u32 b = 0; b < 6; ++b) bones.push_back({{b, 1.0f}});
  // The first triangle needs three bones, the next two name bones 1 and 4 in opposite order, then
  // come the sets {3}, {3, 5} and no bone. Repeated corners, as in {1, 4, 4}, keep a triangle to
  // two bones.
  FillSkinMesh(mesh, 9, {{0, 1, 2}, {1, 4, 4}, {4, 1, 1}, {3, 6, 7}, {3, 5, 6}, {6, 7, 8}}, bones);
}

TEST_F(SkinBatchTest, TwoBlendMatricesSectionTrianglesByTheirExactBonesAndShareEqualRecords) {
  fixture::UseBlendMatrices(2);
  CMeshObject mesh;
  FillSectionedMesh(mesh);
  CBlendSkinBatch batch;
  batch.Build(mesh);
  EXPECT_FALSE(batch.refused);
  EXPECT_EQ(batch.boneMatrices.GetSize(), 6);

  // vertexCount counts only the records a section adds. {1, 4} adds two, {3} adds vertices 3, 6
  // and 7, {3, 5} finds 3 and 6 already stored and adds only 5, and the empty set adds only 8. The
  // start index moves on by three per triangle: 0, 6, 9, 12.
  const struct {
    std::vector<u16> bones;
    u32 triangles, baseVertex, vertexCount, startIndex;
  } sections[] = {{{1, 4}, 2, 0, 2, 0}, {{3}, 1, 2, 3, 6}, {{3, 5}, 1, 5, 1, 9}, {{}, 1, 6, 1, 12}};
  ASSERT_EQ(batch.boneSets.GetSize(), 4);
  for (i32 s = 0; s < 4; ++s) {
    const CSkinSection& section = batch.boneSets[s];
    EXPECT_EQ(std::vector<u16>(section.bones.begin(), section.bones.end()), sections[s].bones) << s;
    EXPECT_EQ(u32(section.triangles.GetSize()), sections[s].triangles) << s;
    EXPECT_EQ(section.part.baseVertex, sections[s].baseVertex) << s;
    EXPECT_EQ(section.part.vertexCount, sections[s].vertexCount) << s;
    EXPECT_EQ(section.part.startIndex, sections[s].startIndex) << s;
    EXPECT_EQ(section.part.indexCount, 3 * sections[s].triangles) << s;
  }
  // Absolute indices: the set {3, 5} reuses vertex 3 and 6 of the set {3}.
  EXPECT_EQ(Indices(batch.blend1Buffer.indices), (std::vector<u16>{0, 1, 1, 1, 0, 0, 2, 3, 4, 2, 5, 3, 3, 4, 6}));
  // The single stored weight belongs to the first bone of the section's set. Vertex 4 follows bone
  // 4, second in {1, 4}, and so stores 0, as does vertex 5 in {3, 5}; vertex 6 has no bone and
  // stores 0 too.
  const struct {
    i32 record;
    float x, weight;
  } records[] = {{0, 1, 1.0f}, {1, 4, 0.0f}, {2, 3, 1.0f}, {3, 6, 0.0f}, {5, 5, 0.0f}, {6, 8, 0.0f}};
  for (const auto& r : records) {
    const Blend1Vertex v = batch.blend1Buffer.vertices[r.record].As<Blend1Vertex>();
    EXPECT_EQ(v.x, r.x) << r.record;
    EXPECT_EQ(v.weight, r.weight) << r.record;
    EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
  }
  EXPECT_TRUE(batch.blend3Buffer.vertices.IsEmpty());

  // The triangle of three bones, its bone fields as palette registers.
  EXPECT_EQ(Indices(batch.shaderBuffer.indices), (std::vector<u16>{0, 1, 2}));
  ASSERT_EQ(batch.shaderBuffer.vertices.GetSize(), 3);
  for (i32 v = 0; v < 3; ++v) {
    const SkinVertex record = batch.shaderBuffer.vertices[v].As<SkinVertex>();
    // Bone b starts at register 4 + 3 * b, so vertices 0, 1 and 2 hold 4, 7 and 10. The unused
    // second influence names bone 0 and therefore reads 4.
    EXPECT_EQ(record.bones[0], 4 + 3 * v) << v;
    EXPECT_EQ(record.bones[1], 4) << v;
    EXPECT_EQ(record.weights[0], 1.0f) << v;
  }
}

// With no blend matrices the only set that fits is the empty one, so just {6, 7, 8} goes into a
// section and the other five triangles, 15 indices, go to the shader buffer. Those use vertices 0
// to 7, hence eight records.
TEST_F(SkinBatchTest, WithoutBlendMatricesOnlyWeightlessTrianglesReachASection) {
  fixture::UseBlendMatrices(0);
  CMeshObject mesh;
  FillSectionedMesh(mesh);
  CBlendSkinBatch batch;
  batch.Build(mesh);
  ASSERT_EQ(batch.boneSets.GetSize(), 1);
  EXPECT_EQ(batch.boneSets[0].bones.GetSize(), 0);
  EXPECT_EQ(batch.boneSets[0].triangles.GetSize(), 1);
  EXPECT_EQ(batch.shaderBuffer.indices.GetSize(), 15);
  // Vertex 1 and 4 come twice in the triangles {1, 4, 4} and {4, 1, 1}: stored once each.
  EXPECT_EQ(batch.shaderBuffer.vertices.GetSize(), 8);
  EXPECT_EQ(batch.blend3Buffer.indices.GetSize(), 3);  // every other count fills the three-weight kind
}

TEST_F(SkinBatchTest, FourBlendMatricesStoreThreeWeightsByTheSectionsBonePositions) {
  fixture::UseBlendMatrices(4);
  CMeshObject mesh;
  FillSkinMesh(mesh, 3, {{0, 1, 2}}, {{{0, 0.5f}}, {{0, 0.5f}, {1, 0.25f}}, {{1, 0.75f}, {2, 1.0f}}});
  CBlendSkinBatch batch;
  batch.Build(mesh);
  ASSERT_EQ(batch.boneSets.GetSize(), 1);
  ASSERT_EQ(batch.blend3Buffer.vertices.GetSize(), 3);
  // A weight is stored by its bone's place in the section's set {0, 1, 2}, not by influence order.
  // Vertex 1 has 0.25 of bone 1 and 0.75 of bone 2, so position 0 stays 0.
  const float weights[3][3] = {{0.5f, 0.5f, 0.0f}, {0.0f, 0.25f, 0.75f}, {0.0f, 0.0f, 1.0f}};
  for (i32 v = 0; v < 3; ++v) {
    const Blend3Vertex record = batch.blend3Buffer.vertices[v].As<Blend3Vertex>();
    for (i32 k = 0; k < 3; ++k) EXPECT_EQ(record.weights[k], weights[v][k]) << v << " " << k;
  }
}

// Versions 1.0 and 1.1 stand on either side of the limit, and the last case has the version but
// lacks hardware transform and light, so each condition fails once by itself.
TEST_F(SkinBatchTest, TheFactoryChoosesTheShaderKindOnlyWithTransformAndLightAndShaders11) {
  const struct {
    u32 transformAndLight, shaderVersion;
    bool shaderKind;
  } cases[] = {{1, platform::gfx::VertexShaderVersion(1, 1), true},
               {1, platform::gfx::VertexShaderVersion(2, 0), true},
               {1, platform::gfx::VertexShaderVersion(1, 0), false},
               {0, platform::gfx::VertexShaderVersion(1, 1), false}};
  for (const auto& c : cases) {
    deviceCaps.hardwareTransformAndLight = c.transformAndLight;
    deviceCaps.vertexShaderVersion = c.shaderVersion;
    CMeshObject mesh;
    FillSectionedMesh(mesh);
    CRefPtr<CMeshBatch> batch;
    batch.Attach(CreateSkinBatch(mesh));
    ASSERT_NE(batch.Get(), nullptr);
    EXPECT_EQ(dynamic_cast<CShaderSkinBatch*>(batch.Get()) != nullptr, c.shaderKind) << c.shaderVersion;
    EXPECT_EQ(dynamic_cast<CBlendSkinBatch*>(batch.Get()) != nullptr, !c.shaderKind) << c.shaderVersion;
  }
}

TEST_F(SkinBatchTest, TheFactoryRefusesSkinsNoBatchCanDrawWithATraceLine) {
  // Each case breaks a freshly filled mesh in one way. Two of them lie just past a limit: index 9
  // in a root of vertices 0 to 8, and 65537 vertices where 16-bit indices reach only 65536.
  const struct {
    const char* why;
    void (*spoil)(CMeshObject&);
  } cases[] = {
      {"its root carries weights",
       [](CMeshObject& m) { m.rootNode.weightIndices.Add(0), m.rootNode.weights.Add(1.0f); }},
      {"a weight names no vertex of the root", [](CMeshObject& m) { m.rootNode.next->weightIndices[0] = 9; }},
      {"more than 65536 vertices in one buffer",
       [](CMeshObject& m) { m.rootNode.SetSize(65537), m.rootNode.vertexCount = 65537; }},
      {"no node carries weights",
       [](CMeshObject& m) {
         for (CMeshNode* n = m.rootNode.next; n; n = n->next) n->weights.RemoveAll();
       }},
  };
  for (const bool shaderKind : {false, true}) {
    deviceCaps.hardwareTransformAndLight = shaderKind ? 1 : 0;
    deviceCaps.vertexShaderVersion = platform::gfx::VertexShaderVersion(1, 1);
    for (const auto& c : cases) {
      traced.clear();
      CMeshObject mesh;
      FillSectionedMesh(mesh);
      c.spoil(mesh);
      EXPECT_EQ(CreateSkinBatch(mesh), nullptr) << c.why;
      ASSERT_EQ(traced.size(), 1u) << c.why;
      EXPECT_NE(traced[0].find(c.why), std::string::npos) << traced[0];
    }
  }
}

// Vertex i (i >= 5) follows bones 1 and 3 half each; with a vertex of bone 0, 2 or 4 in its
// triangle it stands at another place of the section's bone list each time, so every one of
// them is three records of the three-weight buffer.
TEST_F(SkinBatchTest, ABlendBufferPastSixtyFiveThousandRecordsRefusesTheBatch) {
  fixture::UseBlendMatrices(4);
  traced.clear();
  // Each doubled vertex appears with the sets {0, 1, 3}, {1, 2, 3} and {1, 3, 4}, where bones 1
  // and 3 hold positions 1 and 2, 0 and 2, then 0 and 1. That makes 3 * 23400 = 70200 different
  // records from only 23405 mesh vertices, so the root's own vertex count is not what refuses the
  // batch.
  const u32 doubled = 23400;
  BoneWeights bones[5];
  for (u32 b : {0u, 2u, 4u}) bones[b].push_back({b, 1.0f});
  std::vector<SkinTriangle> triangles;
  for (u32 v = 5; v < 5 + doubled; ++v) {
    bones[1].push_back({v, 0.5f});
    bones[3].push_back({v, 0.5f});
    for (u16 other : {0, 2, 4}) triangles.push_back({u16(v), u16(v), other});
  }
  CMeshObject mesh;
  FillSkinMesh(mesh, 5 + doubled, triangles, {bones, bones + 5});
  EXPECT_EQ(CreateSkinBatch(mesh), nullptr);
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find("more than 65536"), std::string::npos) << traced[0];

  // A third fewer stays within the buffer.
  traced.clear();
  CMeshObject smaller;
  // 46800 triangles remain, in whole groups of three: 15600 doubled vertices with 46800 records,
  // plus one each for vertices 0, 2 and 4. The mesh keeps all its vertices and weights.
  triangles.resize(2 * triangles.size() / 3);
  FillSkinMesh(smaller, 5 + doubled, triangles, {bones, bones + 5});
  CRefPtr<CMeshBatch> batch;
  batch.Attach(CreateSkinBatch(smaller));
  EXPECT_NE(batch.Get(), nullptr);
  EXPECT_TRUE(traced.empty());
}

TEST_F(SkinBatchTest, MeshTextsOfBadSkinsLoadWithoutABatch) {
  deviceCaps.hardwareTransformAndLight = 1;
  deviceCaps.vertexShaderVersion = platform::gfx::VertexShaderVersion(1, 1);
  {
    ParsedMeshText soldier(fixture::SoldierMeshText());
    ASSERT_TRUE(soldier.ok) << soldier.message.Text();
    BuildNodeBatch(soldier.mesh, 1);
    EXPECT_NE(soldier.mesh.nodeBatch.Get(), nullptr);
  }
  std::string beyond = fixture::SoldierMeshText();
  beyond.replace(beyond.find("Weight 2,0.5"), 12, "Weight 9,0.5");
  std::string weightedRoot = fixture::SoldierMeshText();
  // Replacing zero characters inserts the list ahead of the first bone object, where it belongs to
  // the root instead of to a bone.
  weightedRoot.replace(weightedRoot.find("Object Bone"), 0, "WeightsList 1\n{\nWeight 1,1\n}\n");
  const std::string spoiled[] = {beyond, weightedRoot};
  for (const std::string& text : spoiled) {
    traced.clear();
    ParsedMeshText parsed(text);
    // A bad skin still parses; it is refused only in BuildNodeBatch, which leaves nodeBatch null
    // and traces one line.
    ASSERT_TRUE(parsed.ok) << parsed.message.Text();
    BuildNodeBatch(parsed.mesh, 1);
    EXPECT_EQ(parsed.mesh.nodeBatch.Get(), nullptr);
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_NE(traced[0].find("refused"), std::string::npos) << traced[0];
  }
}

}  // namespace skin_batch_test
