// Objects of a mesh text given by patch faces: built into node parts at the level the mesh was
// asked for, in rigid and skinned meshes, and the files that must not load.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mesh/mesh_geometry.h"
#include "mesh/node_batch.h"
#include "mesh/object_block.h"
#include "mesh/patch_objects.h"
#include "mesh/patch_tables.h"
#include "mesh/render_vertices.h"
#include "mesh/shader_skin_batch.h"
#include "platform/diagnostics.h"
#include "platform/threads.h"
#include "render/render_device.h"
#include "support/patch_mesh_files.h"
#include "mesh_text_parse.h"

namespace patch_objects_test {

using fixture::PatchMeshText;
using fixture::PatchObjectLists;
using fixture::Bone;
using fixture::Helmet;
using fixture::PatchRowMeshText;

std::vector<std::string>& Problems() {
  static std::vector<std::string> problems;
  return problems;
}

class PatchObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Problems().clear();
    platform::SetProblemReporter([](const char* line) { Problems().push_back(line); });
  }
  void TearDown() override {
    platform::SetProblemReporter(nullptr);
    deviceCaps = CDeviceCapabilities();
  }
};

TEST_F(PatchObjectsTest, OneFilePatchedAtEveryLevelIsBuiltIntoTheNodeWithItsMaterial) {
  const struct {
    i32 level;
    i32 triangles;
  } cases[] = {{-1, 2}, {0, 2}, {2, 18}, {3, 32}, {16, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    ParsedMeshText parsed(PatchRowMeshText(1), "Meshes\\Test.aod", c.level);
    ASSERT_TRUE(parsed.ok) << parsed.message.Text();
    const CMeshNode& root = parsed.mesh.rootNode;
    EXPECT_EQ(root.triangles.GetSize(), c.triangles);
    EXPECT_EQ(root.texture, parsed.Material(1));
    EXPECT_EQ(root.next, nullptr);
    EXPECT_TRUE(root.patchFaces.IsEmpty());
    EXPECT_TRUE(root.patchPositions.IsEmpty());
    // Built like faces: every triangle drawn, the upward ones marked, a tangent frame each.
    for (const CMeshTriangle& t : root.triangles) EXPECT_NE(t.flags & kTriangleEmitted, 0);
    EXPECT_EQ(u32(root.GetSize()), root.vertexCount);
    for (u32 v = 0; v < root.vertexCount; ++v) EXPECT_FLOAT_EQ(root[i32(v)].thirdAxis.z * root[i32(v)].thirdAxis.z +
                                                               root[i32(v)].thirdAxis.x * root[i32(v)].thirdAxis.x +
                                                               root[i32(v)].thirdAxis.y * root[i32(v)].thirdAxis.y,
                                                               1.0f);
  }
  EXPECT_EQ(PatchSubdivisionLevel, -1);
}

TEST_F(PatchObjectsTest, AnObjectWithFacesAndPatchFacesIsBuiltFromItsPatchesOnly) {
  PatchObjectLists lists;
  lists.AddQuad(0, 0, 1, 0, 0);
  lists.AddQuad(1, 0, 1, 0, 1);
  std::string body = lists.Text() + "NormalList 1\n{\nNormal 0,0,1\n}\nFaceList 1\n{\nFace 0,1,2,0,0,0,0\n}\n";
  body += "Object Child\n{\n}\n";
  ParsedMeshText parsed(PatchMeshText(body), "Meshes\\Test.aod", 0);
  ASSERT_TRUE(parsed.ok) << parsed.message.Text();
  // Material 0 in the object's node, material 1 in a part after its child.
  const CMeshNode* child = parsed.Node(1);
  const CMeshNode* part = parsed.Node(2);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(parsed.mesh.rootNode.triangles.GetSize(), 2);
  EXPECT_EQ(parsed.mesh.rootNode.texture, parsed.Material(0));
  EXPECT_STREQ(child->name.Text(), "Child");
  EXPECT_EQ(part->triangles.GetSize(), 2);
  EXPECT_EQ(part->texture, parsed.Material(1));
  // The two squares share their edge: 6 positions, all facing up in file coordinates' mirror.
  EXPECT_EQ(parsed.mesh.rootNode.vertexCount + part->vertexCount, 8u);
}

TEST_F(PatchObjectsTest, ASkinnedPatchRootGivesItsBonesWeightsOfTheTessellatedPositions) {
  deviceCaps.hardwareTransformAndLight = 1;
  deviceCaps.vertexShaderVersion = platform::gfx::VertexShaderVersion(1, 1);
  const PatchObjectLists helmet = Helmet();
  const int points = int(helmet.vertices.size());
  // The head weighs every control point fully, the neck the base corners by half.
  const std::string body = helmet.Text() + Bone("Head", 0, points - 1, 1.0f) + Bone("Neck", 0, 3, 0.5f);
  ParsedMeshText parsed(PatchMeshText(body, "Body"), "Meshes\\Test.aod", 3);
  ASSERT_TRUE(parsed.ok) << parsed.message.Text();
  CMeshObject& mesh = parsed.mesh;
  ASSERT_TRUE(mesh.IsSkinned());
  const CMeshNode& root = mesh.rootNode;
  EXPECT_EQ(root.triangles.GetSize(), 4 * 4 * 4);
  EXPECT_EQ(mesh.faces.GetSize(), 4 * 4 * 4);
  EXPECT_TRUE(root.patchFaces.IsEmpty());
  const CMeshNode* head = parsed.Node(1);
  const CMeshNode* neck = parsed.Node(2);
  ASSERT_NE(neck, nullptr);
  // Welded rows: the four patches share their edges to the apex. The apex, four base corners,
  // three points inside each of the eight edges and three inside each patch.
  const i32 positions = 1 + 4 + 8 * 3 + 4 * 3;
  ASSERT_EQ(head->weightIndices.GetSize(), positions);
  for (i32 k = 0; k < head->weightIndices.GetSize(); ++k) {
    EXPECT_EQ(head->weightIndices[k], u32(k));
    EXPECT_GT(head->weights[k], 0.0f);
  }
  // The neck shares the corners and the points near them.
  ASSERT_GT(neck->weightIndices.GetSize(), 4);
  ASSERT_LT(neck->weightIndices.GetSize(), positions);
  for (i32 k = 0; k < neck->weightIndices.GetSize(); ++k) {
    EXPECT_GT(neck->weights[k], 0.0f);
    const u32 p = neck->weightIndices[k];
    EXPECT_LT(p, u32(positions));
    // Two bones stay as blended; the neck's half fades out of the corners.
    EXPECT_LE(neck->weights[k], 0.5f) << p;
    EXPECT_FLOAT_EQ(head->weights[i32(p)], 1.0f) << p;
  }
  // The batch of skinned meshes draws it.
  BuildNodeBatch(mesh, 1);
  EXPECT_NE(dynamic_cast<CShaderSkinBatch*>(mesh.nodeBatch.Get()), nullptr);
}

TEST_F(PatchObjectsTest, OnlyTheFirstPatchObjectOfASkinnedMeshIsBuilt) {
  const PatchObjectLists helmet = Helmet();
  PatchObjectLists visor;
  visor.AddQuad(0, 0, 1, 0.2f);
  const std::string body = helmet.Text() + Bone("Head", 0, 4, 1.0f) + "Object Visor\n{\n" + visor.Text() + "}\n";
  ParsedMeshText parsed(PatchMeshText(body, "Body"), "Meshes\\Test.aod", 1);
  ASSERT_TRUE(parsed.ok) << parsed.message.Text();
  EXPECT_EQ(parsed.mesh.rootNode.triangles.GetSize(), 4 * 4);
  const CMeshNode* visorNode = parsed.Node(2);
  ASSERT_NE(visorNode, nullptr);
  EXPECT_EQ(visorNode->triangles.GetSize(), 0);
  EXPECT_TRUE(visorNode->patchFaces.IsEmpty());
  ASSERT_EQ(Problems().size(), 1u);
  EXPECT_NE(Problems()[0].find("Visor"), std::string::npos) << Problems()[0];
}

TEST_F(PatchObjectsTest, PatchFacesOutsideTheTablesOrBeyondTheBudgetsFailTheMesh) {
  std::string outside = PatchRowMeshText(1);
  outside.replace(outside.find("QuadFace 0,"), 11, "QuadFace 12,");
  std::string negative = PatchRowMeshText(1);
  negative.replace(negative.find("QuadFace 0,1,2,3,0,"), 19, "QuadFace 0,1,2,3,-1,");
  std::string tooMany = PatchRowMeshText(1);
  tooMany.replace(tooMany.find("PatchFaceList 1"), 15, "PatchFaceList 200000");
  const struct {
    std::string text;
    i32 level;
    const char* why;
  } cases[] = {{outside, 0, "outside"},
               {negative, 2, "outside"},
               {tooMany, 0, "more patch faces"},
               {PatchRowMeshText(15001), 0, "30000 triangles"},
               {PatchRowMeshText(2), 0, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why ? c.why : "fine");
    ParsedMeshText parsed(c.text, "Meshes\\Test.aod", c.level);
    EXPECT_EQ(parsed.ok, c.why == nullptr);
    if (c.why) {
      EXPECT_NE(std::string(parsed.message.Text()).find(c.why), std::string::npos) << parsed.message.Text();
    }
  }
}

TEST_F(PatchObjectsTest, ControlPointsThatAreNoNumbersFailTheObject) {
  MeshTestTextures textures;
  CMeshObject mesh;
  mesh.SetMaterialCount(1);
  CMeshParse parse(mesh);
  CObjectTables tables;
  for (int k = 0; k < 12; ++k) {
    tables.positions.Add({float(k), 0, 0});
    tables.texcoords.Add({0, float(k)});
  }
  CPatchFace face;
  face.cornerCount = 4;
  for (int k = 0; k < 4; ++k) face.cornerPositions[k] = face.cornerTexcoords[k] = k;
  for (int k = 0; k < 8; ++k) face.handlePositions[k] = face.handleTexcoords[k] = 4 + k;
  tables.patchFaces.Add(face);
  tables.positions[7].y = NAN;
  const char* why = BuildPatchObject(parse, mesh.rootNode, tables);
  ASSERT_NE(why, nullptr);
  EXPECT_NE(std::string(why).find("finite"), std::string::npos);
  EXPECT_EQ(mesh.rootNode.triangles.GetSize(), 0);
  tables.positions[7].y = 0;
  tables.texcoords[2].x = INFINITY;
  EXPECT_NE(BuildPatchObject(parse, mesh.rootNode, tables), nullptr);
  tables.texcoords[2].x = 0;
  EXPECT_EQ(BuildPatchObject(parse, mesh.rootNode, tables), nullptr);
  EXPECT_EQ(mesh.rootNode.triangles.GetSize(), 2);
}

// One thread's loads: twenty meshes at its level, each under the frame semaphore.
struct CLoads {
  platform::Semaphore* frame = nullptr;
  i32 level = 0;
  i32 triangles[20] = {};
  bool ok[20] = {};
};

u32 LoadTwenty(void* argument) {
  CLoads& loads = *static_cast<CLoads*>(argument);
  for (int k = 0; k < 20; ++k) {
    loads.frame->Wait(platform::kInfinite);
    {  // the mesh lets go of its textures before the semaphore is released
      CMeshObject mesh;
      CNarrowString message;
      const std::string text = PatchRowMeshText(1 + k % 3);
      loads.ok[k] = ParseMeshTextMemory(mesh, text.data(), u32(text.size()), "Meshes\\Test.aod", loads.level, message);
      loads.triangles[k] = mesh.rootNode.triangles.GetSize();
    }
    loads.frame->Release();
  }
  return 0;
}

// Meshes load on the main thread and the logic thread, one at a time under the frame semaphore;
// the shared tables serve them in turn.
TEST_F(PatchObjectsTest, MeshesLoadOnTwoThreadsInTurnUnderTheFrameSemaphore) {
  MeshTestTextures textures;
  platform::Semaphore frame(1, 1);
  CLoads main{&frame, 1}, logic{&frame, 2};
  platform::Thread thread;
  ASSERT_TRUE(thread.Start(LoadTwenty, &logic));
  LoadTwenty(&main);
  thread.Join();
  for (int k = 0; k < 20; ++k) {
    EXPECT_TRUE(main.ok[k] && logic.ok[k]);
    EXPECT_EQ(main.triangles[k], (1 + k % 3) * 2 * 2 * 2);   // level 1: two segments
    EXPECT_EQ(logic.triangles[k], (1 + k % 3) * 2 * 3 * 3);  // level 2: three
  }
}

}  // namespace patch_objects_test
