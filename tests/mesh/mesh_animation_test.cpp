/*
 * Checks how sparse animation key lines in a mesh text become one key per frame on the root node.
 * Each test wraps its key lines in an animation block for channel 1, parses the whole text and
 * compares the filled-in frames with the expected curve. Translations, scales and rotations each
 * have their own rule for the frames between two keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mesh_text_parse.h"

namespace {

std::string Animated(int version, const std::string& keys, int frames = 5) {
  return MeshText(version, 0, "Animation 1," + std::to_string(frames) + "\n{\n" + keys + "}\n");
}

}  // namespace

// The first number is the frame, so x goes from 0 to 8 over four frames, 2 a frame; at version 133
// it stays 0 until the key at frame 4. The sign of y is flipped on reading, 5 becoming -5.
TEST(MeshAnimation, TranslationsMoveLinearlyOrAreHeldByVersion) {
  struct Case {
    int version;
    float x[5];
  };
  const Case cases[] = {{0, {0, 2, 4, 6, 8}}, {132, {0, 2, 4, 6, 8}}, {133, {0, 0, 0, 0, 8}}};
  for (const Case& c : cases) {
    ParsedMeshText mesh(Animated(c.version, "Translation 0,0,5,0\nTranslation 4,8,5,0\n"));
    ASSERT_TRUE(mesh.ok) << mesh.message.Text();
    const CMeshNode& root = mesh.mesh.rootNode;
    ASSERT_EQ(root.translationKeys.GetSize(), 5) << c.version;
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(root.translationKeys[i].x, c.x[i]) << c.version;
    EXPECT_FLOAT_EQ(root.translationKeys[4].y, -5);
    EXPECT_EQ(root.animationChannel, 1);
    EXPECT_EQ(mesh.mesh.frameCounts[1], 5);
  }
}

// Halfway between 1 and 4 is their geometric mean 2, not 2.5. The list ends at the last key's
// frame, giving 3 entries although the animation has 5 frames.
TEST(MeshAnimation, ScalesChangeGeometrically) {
  ParsedMeshText mesh(Animated(0, "TcbScale 0,1,1,2\nTcbscale 2,4,1,2\nTexture ignored\n"));
  ASSERT_TRUE(mesh.ok) << mesh.message.Text();
  const CMeshNode& root = mesh.mesh.rootNode;
  ASSERT_EQ(root.scaleKeys.GetSize(), 3);
  const float x[] = {1, 2, 4};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(root.scaleKeys[i].x, x[i]);
    EXPECT_FLOAT_EQ(root.scaleKeys[i].z, 2);
  }
}

// The second key at frame 4 spans no frames and must not alter the turn: frame 1 stands at 1.2 / 4
// = 0.3 radians and frame 4 at 1.2, not 3.
TEST(MeshAnimation, RotationsTurnAtAConstantRateBetweenKeys) {
  const float theta = 1.2f;
  ParsedMeshText mesh(Animated(0, "TcbRotation 0,0,0,1,0\nTcbRotation 4,0,0,1,1.2\n"
                                  "TcbRotation 4,0,0,1,3\n"));
  ASSERT_TRUE(mesh.ok) << mesh.message.Text();
  const CMeshNode& root = mesh.mesh.rootNode;
  ASSERT_EQ(root.rotationKeys.GetSize(), 5);
  for (int i = 0; i < 5; ++i) {
    const auto& m = root.rotationKeys[i].m;
    // A turn about z by i quarters of theta, whatever its sense.
    EXPECT_NEAR(m[0][0], std::cos(theta * float(i) / 4), 1e-5) << i;
    EXPECT_NEAR(std::fabs(m[0][1]), std::fabs(std::sin(theta * float(i) / 4)), 1e-5) << i;
    EXPECT_NEAR(m[0][1], -m[1][0], 1e-5) << i;
    EXPECT_NEAR(m[2][2], 1, 1e-5) << i;
    EXPECT_EQ(m[3][0], 0);
    EXPECT_EQ(m[3][3], 1);
  }
}

// The second line gives only its frame, so x stays 3 from the line before.
TEST(MeshAnimation, MissingNumbersKeepThePreviousLineOfTheirKind) {
  ParsedMeshText mesh(Animated(0, "Translation 0,3,0,0\nTranslation 2\n"));
  ASSERT_TRUE(mesh.ok) << mesh.message.Text();
  const CMeshNode& root = mesh.mesh.rootNode;
  ASSERT_EQ(root.translationKeys.GetSize(), 3);
  EXPECT_FLOAT_EQ(root.translationKeys[2].x, 3);
}
