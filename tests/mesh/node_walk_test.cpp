// The transform walk over the fixtures' node lists: the stack comes back as it was, rotors
// alternate, viewer-faced nodes keep only their scale, translation keys replace the position,
// frames past the keys take the last, and a stack too shallow or a list that closes too much
// stays in bounds.
#include "mesh/node_walk.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/random.h"
#include "mesh/camera.h"
#include "mesh/drawing_state.h"
#include "support/mesh_files.h"
#include "mesh_text_parse.h"

namespace {

struct Rows {
  float r[4][3];
};

void ExpectRows(const CMatrix& m, const Rows& expected, const char* what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[r][c], expected.r[r][c], 1e-5f) << what << " row " << r << " col " << c;
}

CMatrix Marked(float seed) {
  CMatrix m = CMatrix::Identity();
  m.m[3][0] = seed, m.m[3][1] = -seed, m.m[3][2] = 2 * seed;
  return m;
}

class NodeWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildMathTables();
    CurrentWorldMatrix = CMatrix::Identity();
    ClearMatrixStack();
    ObjectDirection = ObjectPitch = ObjectBarrelAngle = ObjectRotorAngle = 0;
  }
  void TearDown() override {
    ClearMatrixStack();
    CurrentWorldMatrix = CMatrix::Identity();
    ObjectDirection = ObjectPitch = ObjectBarrelAngle = ObjectRotorAngle = 0;
  }

  // The world matrix after each node, in list order.
  static std::vector<CMatrix> Walk(CMeshObject& mesh, const CNodeView& view = kLogicNodeView) {
    std::vector<CMatrix> matrices;
    WalkNodeTransforms(mesh, view, [&](const CMeshNode&) {
      matrices.push_back(CurrentWorldMatrix);
      return true;
    });
    return matrices;
  }
};

TEST_F(NodeWalkTest, TheTankWalkLeavesTheStackAsItFoundIt) {
  ParsedMeshText tank(fixture::TankMeshText());
  ASSERT_TRUE(tank.ok) << tank.message.Text();
  PushWorldMatrix();
  CurrentWorldMatrix = Marked(3.0f);
  PushWorldMatrix();
  CurrentWorldMatrix = Marked(5.0f);
  std::vector<i32> levels;
  WalkNodeTransforms(tank.mesh, kLogicNodeView, [&](const CMeshNode&) {
    levels.push_back(MatrixStack.Levels());
    return true;
  });
  EXPECT_EQ(levels, (std::vector<i32>{2, 3, 4, 3}));  // root, A, C inside A, B
  EXPECT_EQ(MatrixStack.Levels(), 2);
  EXPECT_EQ(std::memcmp(&CurrentWorldMatrix, &MatrixStack.entries[2], sizeof(CMatrix)), 0);
  const CMatrix expected = Marked(5.0f);
  EXPECT_EQ(std::memcmp(&CurrentWorldMatrix, &expected, sizeof(CMatrix)), 0);
}

TEST_F(NodeWalkTest, RotorsTurnByTheAngleThenItsNegationInTurn) {
  ParsedMeshText gunship(fixture::GunshipMeshText());
  ASSERT_TRUE(gunship.ok) << gunship.message.Text();
  ObjectRotorAngle = 32;
  std::vector<u32> after;
  WalkNodeTransforms(gunship.mesh, kLogicNodeView, [&](const CMeshNode&) {
    after.push_back(ObjectRotorAngle);
    return true;
  });
  // Hull, the three rotors, then the banner, whose facing skips the rotor.
  EXPECT_EQ(after, (std::vector<u32>{32, 224, 32, 224, 224, 224}));
  const std::vector<CMatrix> m = Walk(gunship.mesh);
  const float h = 0.70710677f;
  // Angle 224 was left by the first walk; r = 224 gives (s, -c) = (-h, -h), then 32 gives (h, -h).
  ExpectRows(m[1], {{{-h, -h, 0}, {h, -h, 0}, {0, 0, 1}, {0, 0, 0}}}, "first rotor");
  ExpectRows(m[2], {{{h, -h, 0}, {h, h, 0}, {0, 0, 1}, {0, 0, 0}}}, "second rotor");
  ExpectRows(m[3], {{{-h, -h, 0}, {h, -h, 0}, {0, 0, 1}, {0, 0, 0}}}, "third rotor");
}

TEST_F(NodeWalkTest, AViewerFacedNodeAppliesOnlyItsPositionFacingAndScale) {
  ParsedMeshText gunship(fixture::GunshipMeshText());
  ASSERT_TRUE(gunship.ok) << gunship.message.Text();
  const CMeshNode* banner = gunship.Node(4);
  ASSERT_NE(banner, nullptr);
  ASSERT_EQ(banner->flags & (kNodeViewerFaced | kNodeRotor), kNodeViewerFaced | kNodeRotor);
  ASSERT_EQ(banner->rotationKeys.GetSize(), 2);
  // Facing a camera at direction 64, pitch 0 from an object at direction 0: a = 0, b = -pi/2.
  struct Case {
    u16 frame;
    float sx, sy, sz;
  } cases[] = {{0, 2, 3, 4}, {1, 5, 6, 7}, {9, 5, 6, 7}};
  for (const Case& c : cases) {
    gunship.mesh.currentFrames[0] = c.frame;
    ObjectRotorAngle = 32;
    u32 bannerFrame = 0;
    std::vector<CMatrix> m;
    WalkNodeTransforms(gunship.mesh, CNodeView{64, 0}, [&](const CMeshNode& node) {
      m.push_back(CurrentWorldMatrix);
      if (&node == banner) bannerFrame = CurrentAnimationFrame;
      return true;
    });
    ExpectRows(m[4], {{{0, 0, c.sx}, {c.sy, 0, 0}, {0, c.sz, 0}, {0, 1, 2}}}, "banner");
    EXPECT_EQ(bannerFrame, c.frame) << "the node's own frame, past its keys or not";
  }
  // The local camera turns it; a logic walk never sees the camera.
  CurrentCamera.yawByte = 64;
  EXPECT_EQ(CameraNodeView().cameraDirection, 64);
  CurrentCamera.yawByte = 0;
}

TEST_F(NodeWalkTest, TranslationKeysReplaceThePositionAndTheBarrelTurnsAboutY) {
  ParsedMeshText gunship(fixture::GunshipMeshText());
  ASSERT_TRUE(gunship.ok) << gunship.message.Text();
  const CMeshNode* turret = gunship.Node(5);
  ASSERT_NE(turret, nullptr);
  ASSERT_EQ(turret->translationKeys.GetSize(), 3);
  ASSERT_EQ(turret->animationChannel, 1);
  struct Case {
    u16 frame;
    u32 barrel;
    Rows rows;
  } cases[] = {
      {0, 0, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}}},
      {1, 0, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}}},  // held until the next key
      {2, 0, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, 3, 3}}}},
      {200, 0, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, 3, 3}}}},
      {0, 64, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {1, 1, 1}}}},
  };
  for (const Case& c : cases) {
    gunship.mesh.currentFrames[1] = c.frame;
    ObjectBarrelAngle = c.barrel;
    ExpectRows(Walk(gunship.mesh)[5], c.rows, "turret");
  }
}

TEST_F(NodeWalkTest, PushesPastTheStackKeepTheParentAndPopsStopAtZero) {
  CMeshObject deep;
  CMeshNode* node = &deep.rootNode;
  for (int i = 0; i < 30; ++i) {
    node = node->AppendNode();
    node->flags = kNodeOpensLevel;
    node->position = {1, 0, 0};
  }
  deep.closingLevelCount = 31;
  CurrentWorldMatrix = Marked(0.5f);
  const std::vector<CMatrix> m = Walk(deep);
  ASSERT_EQ(m.size(), 31u);
  for (int i = 1; i <= 30; ++i)
    EXPECT_FLOAT_EQ(m[size_t(i)].m[3][0], 0.5f + float(i < kMatrixStackSize ? i : kMatrixStackSize)) << i;
  EXPECT_EQ(MatrixStack.Levels(), 0);
  EXPECT_FLOAT_EQ(CurrentWorldMatrix.m[3][0], 0.5f);

  CMeshObject overclosed;
  overclosed.rootNode.AppendNode()->flags = 200;
  overclosed.closingLevelCount = 50;
  Walk(overclosed);
  EXPECT_EQ(MatrixStack.Levels(), 0);
  EXPECT_FLOAT_EQ(CurrentWorldMatrix.m[3][0], 0.5f);
}

TEST_F(NodeWalkTest, TheRootTranslationMovesTheTranslationRowOnly) {
  ParsedMeshText gunship(fixture::GunshipMeshText());
  ASSERT_TRUE(gunship.ok) << gunship.message.Text();
  EXPECT_EQ(AddMeshRootTranslation(gunship.mesh), nullptr);  // the hull has no keys
  const CMeshNode& turret = *gunship.Node(5);
  CurrentWorldMatrix = AxesFromAngles(0, 0, 0);
  const CMeshVec3* key = AddRootTranslation(turret, 7);
  ASSERT_EQ(key, &turret.translationKeys[2]);
  ExpectRows(CurrentWorldMatrix, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {3, 3, 3}}}, "root translation");
}

}  // namespace
