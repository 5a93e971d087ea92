// The rigid batch built from nodes made in code on the null device: parts and their ranges in
// the plain and bump buffers, the vertex sources, rebuilding smaller, the buffer usage, and the
// transforms Animate takes from the node walk.
#include "mesh/rigid_mesh_batch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/node_batch.h"
#include "mesh/node_walk.h"
#include "render/batch_vertices.h"
#include "support/mesh_files.h"
#include "support/null_render_device.h"
#include "mesh_text_parse.h"

namespace {

using testing_support::NullRenderDevice;

// The offsets keep the attributes apart, so a value read back tells its vertex and its source: 110
// can only be the normal x of seed 100. By default a vertex keeps its own normal but takes its
// position from vertex 0.
CMeshVertex Vertex(float seed, u16 sameNormal = kNoMeshVertex, u16 firstOfPosition = 0) {
  CMeshVertex vertex;
  vertex.position = {seed, seed + 1, seed + 2};
  vertex.normal = {seed + 10, seed + 11, seed + 12};
  vertex.tangent = {seed + 20, seed + 21, seed + 22};
  vertex.texcoord = {seed + 30, seed + 31, 0};
  vertex.sameNormal = sameNormal;
  vertex.firstOfPosition = firstOfPosition;
  return vertex;
}

// Gives the node count vertices whose own position source is themselves, and triangles of
// corners (0, 1, 2) with the given flags.
void Fill(CMeshNode& node, u16 count, std::vector<u16> triangleFlags, CTexture* texture) {
  for (u16 i = 0; i < count; ++i) node.Add(Vertex(float(i), kNoMeshVertex, i));
  // The count is set separately from the Add calls, here and in the test that fills its node by
  // hand.
  node.vertexCount = count;
  for (u16 flags : triangleFlags) {
    CMeshTriangle triangle;
    triangle.corner[0] = 0, triangle.corner[1] = 1, triangle.corner[2] = 2;
    triangle.flags = flags;
    node.triangles.Add(triangle);
  }
  // A reference is added for the node before it gets the texture, so the caller's own stays valid;
  // deleting the node gives one back.
  texture->AddRef();
  node.SetTexture(texture);
}

// The device is created before the textures, and the fixture keeps its own reference to each
// texture until TearDown, however many nodes and parts share it.
class RigidMeshBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(device.Create(), 1u);
    plain = CTexture::Create(1, 1, 1, 0, "plain", -1);
    bumped = CTexture::Create(1, 1, 1, 0, "bumped", -1);
    // The mask is the one thing set differently on the two textures, and it sends a node to the
    // bump buffer.
    bumped->maskD = 0x10000;
    // Drops the calls made during setup, so that a test which reads the log sees only its own.
    device.log.clear();
  }
  void TearDown() override {
    plain->Release();
    bumped->Release();
  }
  NullRenderDevice device;
  CTexture* plain = nullptr;
  CTexture* bumped = nullptr;
};

TEST_F(RigidMeshBatchTest, NodesGoToTheBufferOfTheirTextureKindAndPartsAddressThem) {
  // Only triangles with the lowest flag bit set give indices: flags 0 and 2 give none, 1 and 3
  // give three each.
  struct NodeSpec {
    bool bump;
    u16 vertices;
    std::vector<u16> triangleFlags;
  };
  // Offsets count within the part's own buffer. In the mixed case the second node starts the bump
  // buffer at 0, and the third goes on in the plain one at vertex 3 and index 3.
  struct PartSpec {
    u32 baseVertex, startIndex, vertexCount, indexCount;
  };
  const struct {
    const char* name;
    std::vector<NodeSpec> nodes;
    std::vector<PartSpec> parts;
    i32 plainVertices, bumpVertices;
    // Device buffers depend on indices, not vertices: the first case gathers 3 plain vertices but
    // has nothing to draw, so none are made.
    bool plainDevice, bumpDevice;
  } cases[] = {
      {"one node without a drawn face", {{false, 3, {0, 2}}}, {{0, 0, 3, 0}}, 3, 0, false, false},
      {"every texture bumped", {{true, 3, {1}}, {true, 4, {1, 3}}}, {{0, 0, 3, 3}, {3, 3, 4, 6}}, 0, 7, false, true},
      {"mixed",
       {{false, 3, {1}}, {true, 3, {1}}, {false, 5, {1, 0, 1}}},
       {{0, 0, 3, 3}, {0, 0, 3, 3}, {3, 3, 5, 6}},
       8, 3, true, true},
  };
  for (const auto& c : cases) {
    CMeshObject mesh;
    CMeshNode* node = &mesh.rootNode;
    for (std::size_t n = 0; n < c.nodes.size(); ++n) {
      // The root is the first node and the others are chained behind it; the parts come out in
      // this order.
      if (n > 0) node = node->AppendNode();
      Fill(*node, c.nodes[n].vertices, c.nodes[n].triangleFlags, c.nodes[n].bump ? bumped : plain);
    }
    CRigidMeshBatch batch;
    EXPECT_EQ(batch.Build(mesh), 0u);
    // Every node gets a part, even one without a drawn face, so part p can be compared with node
    // p. A wrong count stops the test before the loop indexes past the end.
    ASSERT_EQ(batch.parts.GetSize(), i32(c.parts.size())) << c.name;
    for (std::size_t p = 0; p < c.parts.size(); ++p) {
      const CBatchPart& part = batch.parts[i32(p)];
      EXPECT_EQ(part.baseVertex, c.parts[p].baseVertex) << c.name << p;
      EXPECT_EQ(part.startIndex, c.parts[p].startIndex) << c.name << p;
      EXPECT_EQ(part.vertexCount, c.parts[p].vertexCount) << c.name << p;
      EXPECT_EQ(part.indexCount, c.parts[p].indexCount) << c.name << p;
      EXPECT_EQ(part.texture.Get(), c.nodes[p].bump ? bumped : plain) << c.name << p;
    }
    EXPECT_EQ(batch.plainBuffer->vertices.GetSize(), c.plainVertices) << c.name;
    EXPECT_EQ(batch.bumpBuffer->vertices.GetSize(), c.bumpVertices) << c.name;
    EXPECT_EQ(batch.plainBuffer->vertexBuffer != nullptr, c.plainDevice) << c.name;
    EXPECT_EQ(batch.bumpBuffer->vertexBuffer != nullptr, c.bumpDevice) << c.name;
    EXPECT_EQ(batch.plainBuffer->indexBuffer != nullptr, c.plainDevice) << c.name;
  }
}

TEST_F(RigidMeshBatchTest, NormalPositionAndTangentComeFromTheirSourceVertices) {
  CMeshObject mesh;
  CMeshNode& node = mesh.rootNode;
  node.Add(Vertex(0));
  node.Add(Vertex(100, kNoMeshVertex, 0));  // own normal, vertex 0's position
  node.Add(Vertex(200, 0, 2));               // vertex 0's normal, own position
  node.Add(Vertex(300, 9, 7));               // sources outside the node: itself
  node.vertexCount = 4;
  // The same vertices are built once for each layout, with a fresh batch each time so that nothing
  // carries over.
  for (CTexture* texture : {plain, bumped}) {
    texture->AddRef();
    node.SetTexture(texture);
    CRigidMeshBatch batch;
    batch.Build(mesh);
    // The tangent follows the position's source, not the normal's: vertex 1 has tangent 20 from
    // vertex 0 beside its own normal 110, and vertex 2 has its own 220 beside normal 10. Texture
    // coordinates are always the vertex's own. Sources 9 and 7 lie beyond the 4 vertices, so
    // vertex 3 keeps everything.
    const struct {
      float position, normal, tangent, uv;
    } expected[] = {{0, 10, 20, 30}, {0, 110, 20, 130}, {200, 10, 220, 230}, {300, 310, 320, 330}};
    for (int i = 0; i < 4; ++i) {
      RigidVertex rigid;
      float tangent = 0;
      if (texture == bumped) {
        const BumpVertex bump = batch.bumpBuffer->vertices[i].As<BumpVertex>();
        rigid = bump.rigid;
        tangent = bump.tx;
        EXPECT_EQ(bump.tz, expected[i].tangent + 2) << i;
      } else {
        rigid = batch.plainBuffer->vertices[i].As<RigidVertex>();
        // The plain layout has no tangent, so the expected value is filled in and the shared check
        // below holds by itself.
        tangent = expected[i].tangent;
      }
      EXPECT_EQ(rigid.x, expected[i].position) << i;
      EXPECT_EQ(rigid.z, expected[i].position + 2) << i;
      EXPECT_EQ(rigid.nx, expected[i].normal) << i;
      EXPECT_EQ(rigid.ny, expected[i].normal + 1) << i;
      EXPECT_EQ(tangent, expected[i].tangent) << i;
      EXPECT_EQ(rigid.u, expected[i].uv) << i;
      EXPECT_EQ(rigid.v, expected[i].uv + 1) << i;
      EXPECT_EQ(rigid.diffuse, 0xFFFFFFFFu);
      EXPECT_EQ(rigid.specular, 0xFF000000u);
    }
  }
}

TEST_F(RigidMeshBatchTest, AShrunkRebuildReleasesTheSurplusPartsTextures) {
  CTexture* third = CTexture::Create(1, 1, 1, 0, "third", -1);
  CMeshObject mesh;
  Fill(mesh.rootNode, 3, {1}, plain);
  Fill(*mesh.rootNode.AppendNode(), 3, {1}, third);
  CRigidMeshBatch batch;
  batch.Build(mesh);
  // Taken while both the node and its part hold the texture; the later checks count down from
  // here, whatever else holds it.
  const u32 held = third->GetRefCount();
  delete mesh.rootNode.next;
  // The link must be cleared by hand, or the next Build would follow it to the deleted node.
  mesh.rootNode.next = nullptr;
  EXPECT_EQ(third->GetRefCount(), held - 1);  // the node's reference went with it
  batch.Build(mesh);
  EXPECT_EQ(batch.parts.GetSize(), 1);
  // The second reference dropped is the surplus part's, let go by the rebuild and not only when
  // the batch is destroyed.
  EXPECT_EQ(third->GetRefCount(), held - 2);
  // The test's own reference goes last, which keeps the texture alive for the counts above.
  third->Release();
}

TEST_F(RigidMeshBatchTest, BuffersAreWriteOnlyAndSoftwareProcessedBelowShaderVersionOneOne) {
  using namespace platform::gfx;
  const struct {
    u32 version;
    u32 usage;
  } cases[] = {{VertexShaderVersion(1, 1), kUsageWriteOnly},
               {VertexShaderVersion(2, 0), kUsageWriteOnly},
               {VertexShaderVersion(1, 0), kUsageWriteOnly | kUsageSoftwareProcessing},
               {0, kUsageWriteOnly | kUsageSoftwareProcessing}};
  CMeshObject mesh;
  Fill(mesh.rootNode, 3, {1}, plain);
  for (const auto& c : cases) {
    // Build reads the version when it makes the buffers, so it is set before each fresh batch.
    deviceCaps.vertexShaderVersion = c.version;
    CRigidMeshBatch batch;
    batch.Build(mesh);
    std::vector<std::string> made;
    for (const platform::gfx::GfxCall& call : device.log) {
      const std::string name = call.name;
      if (name != "CreateVertexBuffer" && name != "CreateIndexBuffer") continue;
      made.push_back(name);
      // Usage and pool are the second and fourth arguments of both creation calls, so one check
      // serves for vertex and index buffers.
      EXPECT_EQ(call.args[1], c.usage) << name << std::hex << c.version;
      EXPECT_EQ(call.args[3], u32(kPoolManaged)) << name;
    }
    // Exactly one pair: the bump buffer has no nodes here and makes no device buffers.
    EXPECT_EQ(made, (std::vector<std::string>{"CreateVertexBuffer", "CreateIndexBuffer"}));
    device.log.clear();
  }
}

TEST_F(RigidMeshBatchTest, AnimateGivesEachPartTheNodeWalksTransformAndLeavesTheStack) {
  ParsedMeshText tank(fixture::TankMeshText());
  ASSERT_TRUE(tank.ok) << tank.message.Text();
  CRigidMeshBatch batch;
  batch.Build(tank.mesh);
  BuildMathTables();
  ClearMatrixStack();
  CMatrix start = CMatrix::Identity();
  // A start other than the identity shows that the parts' transforms build on the current world
  // matrix.
  start.m[3][0] = 7, start.m[3][2] = -4;
  CurrentWorldMatrix = start;
  // Leaves one level on the stack, which must still be the only one after Animate.
  PushWorldMatrix();
  tank.mesh.SetTrackFrame(0, 1);
  std::vector<CMatrix> walked;
  // The walk is done by hand first, as the reference. The frame comes from track 0 for the root
  // translation and is then replaced by the root node's frame for the walk.
  CurrentAnimationFrame = tank.mesh.GetTrackFrame(0);
  AddMeshRootTranslation(tank.mesh);
  CurrentAnimationFrame = NodeFrame(tank.mesh, tank.mesh.rootNode);
  WalkNodeTransforms(tank.mesh, CameraNodeView(), [&](const CMeshNode&) {
    walked.push_back(CurrentWorldMatrix);
    return true;
  });
  const CMatrix after = CurrentWorldMatrix;
  // The walk has moved the world matrix, so it is set back and Animate starts from the same place.
  CurrentWorldMatrix = start;
  EXPECT_EQ(batch.Animate(tank.mesh, 0), 0u);
  ASSERT_EQ(walked.size(), 4u);
  ASSERT_EQ(batch.parts.GetSize(), 4);
  // The comparison is by bytes, so even a difference in rounding fails.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::memcmp(&batch.parts[i].transform, &walked[i], sizeof(CMatrix)), 0) << i;
  EXPECT_EQ(std::memcmp(&CurrentWorldMatrix, &after, sizeof(CMatrix)), 0);
  EXPECT_EQ(MatrixStack.Levels(), 1);
  // Without this check the test would also pass if all the transforms simply equalled the start.
  bool moved = false;  // the walk gives the nodes transforms of their own
  for (const CMatrix& m : walked) moved = moved || std::memcmp(&m, &start, sizeof(CMatrix)) != 0;
  EXPECT_TRUE(moved);
  // The stack and the world matrix are global, so they are put back for the tests that follow.
  ClearMatrixStack();
  CurrentWorldMatrix = CMatrix::Identity();
}

TEST_F(RigidMeshBatchTest, ARigidMeshGetsItsRigidBatchWhenItsNodesAreLoaded) {
  CMeshObject mesh;
  Fill(mesh.rootNode, 3, {1}, plain);
  BuildNodeBatch(mesh, 0);
  // The cast gives null for any other kind of batch, and the assertion then stops the test before
  // the pointer is used.
  const auto* batch = dynamic_cast<const CRigidMeshBatch*>(mesh.nodeBatch.Get());
  ASSERT_NE(batch, nullptr);
  // The mesh is the sole owner; the raw pointer taken above adds no reference.
  EXPECT_EQ(batch->GetRefCount(), 1u);
  EXPECT_EQ(batch->parts.GetSize(), 1);
}

}  // namespace
