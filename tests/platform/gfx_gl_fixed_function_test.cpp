// The GL device's fixed-function vertex processing on llvmpipe, read back: directional lights
// by Lambert's law, the ambient state, specular highlights, the colour-vertex rules, vertex
// blending over world matrices and camera-space texture coordinates through a texture matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx_device.h"
#include "support/gl_device_fixture.h"

namespace {

using namespace platform::gfx;
using testing_support::GlFixture;

constexpr float kPi = 3.14159265358979f;
constexpr u32 kSide = 16;

GfxMatrix Translation(float x, float y, float z) {
  GfxMatrix m;
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

// A device cleared black, depth off, culling off: identity transforms put clip space on screen.
struct FixedScene {
  explicit FixedScene(GlFixture& gl) : device(gl.device) {
    device->BeginScene();
    device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->SetRenderState(kRsCullMode, kCullNone);
    device->SetRenderState(kRsZEnable, kZFalse);
    GfxMaterial white;
    white.diffuse = white.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetMaterial(&white);
  }
  void DirectionalLight(u32 index, GfxVector direction, GfxColorValue diffuse, GfxColorValue specular = {}) {
    GfxLight light;
    light.type = kLightDirectional;
    light.direction = direction;
    light.diffuse = diffuse;
    light.specular = specular;
    device->SetLight(index, &light);
    device->LightEnable(index, true);
  }
  // Two triangles over the clip-space square (x0, y0)..(x1, y1) at depth 0.5; each vertex is
  // the position followed by the extra words.
  bool Quad(u32 fvf, float x0, float y0, float x1, float y1, const std::vector<u32>& extra) {
    const u32 stride = 12 + u32(extra.size()) * 4;
    std::vector<u8> bytes;
    const float corners[6][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const auto& corner : corners) {
      const float position[3] = {corner[0], corner[1], 0.5f};
      const size_t at = bytes.size();
      bytes.resize(at + stride);
      std::memcpy(&bytes[at], position, 12);
      std::memcpy(&bytes[at + 12], extra.data(), extra.size() * 4);
    }
    device->SetVertexShader(fvf);
    return device->DrawPrimitiveUP(kPrimitiveTriangleList, 2, bytes.data(), stride) == kGfxOk;
  }
  std::vector<u32> Finish(GlFixture& gl) {
    device->EndScene();
    return gl.Pixels();
  }
  IGfxDevice* device;
};

u32 Bits(float value) {
  u32 bits = 0;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// The normal towards the camera, which looks along +z.
const std::vector<u32> kFacing = {Bits(0.0f), Bits(0.0f), Bits(-1.0f)};

i32 Channel(u32 pixel, u32 shift) { return i32((pixel >> shift) & 0xFF); }

TEST(GfxGlFixedFunction, DirectionalLightFollowsLambert) {
  for (float degrees : {0.0f, 30.0f, 60.0f, 85.0f, 120.0f}) {
    GlFixture gl(kSide, kSide);
    REQUIRE_GL(gl);
    FixedScene scene(gl);
    const float angle = degrees * kPi / 180.0f;
    // Travelling into the quad at the angle from its normal.
    scene.DirectionalLight(0, {std::sin(angle), 0.0f, std::cos(angle)}, {1.0f, 1.0f, 1.0f, 0.0f});
    ASSERT_TRUE(scene.Quad(kFvfXyz | kFvfNormal, -1, -1, 1, 1, kFacing));
    const std::vector<u32> pixels = scene.Finish(gl);
    const float expected = 255.0f * std::max(0.0f, std::cos(angle));
    for (u32 shift : {0u, 8u, 16u}) EXPECT_NEAR(Channel(pixels[8 * kSide + 8], shift), expected, 1.0f) << degrees;
  }
}

TEST(GfxGlFixedFunction, AmbientStateAloneLightsByTheAmbientMaterial) {
  GlFixture gl(kSide, kSide);
  REQUIRE_GL(gl);
  FixedScene scene(gl);
  GfxMaterial material;
  material.ambient = {1.0f, 0.5f, 1.0f, 1.0f};
  material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  scene.device->SetMaterial(&material);
  scene.device->SetRenderState(kRsAmbient, 0xFF406080);
  ASSERT_TRUE(scene.Quad(kFvfXyz | kFvfNormal, -1, -1, 1, 1, kFacing));
  const u32 pixel = scene.Finish(gl)[3 * kSide + 5];
  EXPECT_NEAR(Channel(pixel, 16), 0x40, 1);
  EXPECT_NEAR(Channel(pixel, 8), 0x30, 1);
  EXPECT_NEAR(Channel(pixel, 0), 0x80, 1);
}

TEST(GfxGlFixedFunction, SpecularHighlightFollowsTheHalfVectorToThePower) {
  for (float degrees : {0.0f, 20.0f, 40.0f}) {
    GlFixture gl(kSide, kSide);
    REQUIRE_GL(gl);
    FixedScene scene(gl);
    GfxMaterial shiny;
    shiny.specular = {1.0f, 1.0f, 1.0f, 1.0f};
    shiny.power = 64.0f;
    scene.device->SetMaterial(&shiny);
    scene.device->SetRenderState(kRsSpecularEnable, 1);
    scene.device->SetRenderState(kRsLocalViewer, 0);
    const float angle = degrees * kPi / 180.0f;
    scene.DirectionalLight(0, {std::sin(angle), 0.0f, std::cos(angle)}, {}, {1.0f, 1.0f, 1.0f, 0.0f});
    ASSERT_TRUE(scene.Quad(kFvfXyz | kFvfNormal, -1, -1, 1, 1, kFacing));
    const u32 pixel = scene.Finish(gl)[8 * kSide + 8];
    // With the viewer along the axis, N.H is the cosine of half the angle.
    EXPECT_NEAR(Channel(pixel, 8), 255.0f * std::pow(std::cos(angle / 2), 64.0f), 1.5f) << degrees;
  }
}

TEST(GfxGlFixedFunction, ColourVertexPicksTheMaterialSource) {
  struct Case {
    u32 colourVertex, diffuseSource, ambientSource;
    u32 expected;
  } cases[] = {
      {1, 1, 0, 0x0000FF},  // the vertex's blue as the diffuse material
      {0, 1, 0, 0xFFFFFF},  // colour vertex off: the material's white
      {1, 0, 0, 0xFFFFFF},  // the source is the material
      {1, 2, 0, 0x00FF00},  // the vertex's second colour
      {1, 2, 1, 0x00FFFF},  // green diffuse and blue ambient
  };
  for (const Case& c : cases) {
    GlFixture gl(kSide, kSide);
    REQUIRE_GL(gl);
    FixedScene scene(gl);
    scene.device->SetRenderState(kRsColorVertex, c.colourVertex);
    scene.device->SetRenderState(kRsDiffuseMaterialSource, c.diffuseSource);
    scene.device->SetRenderState(kRsAmbientMaterialSource, c.ambientSource);
    scene.device->SetRenderState(kRsAmbient, 0xFFFFFFFF);
    GfxMaterial material;
    material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    scene.device->SetMaterial(&material);
    scene.DirectionalLight(0, {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f});
    std::vector<u32> extra = kFacing;
    extra.push_back(0xFF0000FF);
    extra.push_back(0xFF00FF00);
    ASSERT_TRUE(scene.Quad(kFvfXyz | kFvfNormal | kFvfDiffuse | kFvfSpecular, -1, -1, 1, 1, extra));
    EXPECT_EQ(scene.Finish(gl)[5 * kSide + 5] & 0xFFFFFF, c.expected)
        << c.colourVertex << " " << c.diffuseSource << " " << c.ambientSource;
  }
}

TEST(GfxGlFixedFunction, BlendedVerticesLandWhereTheWeightsPutThem) {
  struct Case {
    u32 fvf, blend;
    std::vector<float> weights;
    u32 firstColumn;  // of the two the square covers
  } cases[] = {
      // x shifts of -0.5 and +0.5 at (0.25, 0.75): +0.25, the square over columns 9 and 10.
      {0x1D6, kVertexBlend1Weight, {0.25f}, 9},
      {0x1D6, kVertexBlend1Weight, {1.0f}, 3},
      {0x1D6, kVertexBlend1Weight, {0.0f}, 11},
      {0x1D6, kVertexBlendDisable, {0.25f}, 3},  // world matrix 0 alone
      // Shifts -0.5, +0.5, 0, +0.75 at 0.5, 0, 0 and the last 0.5: +0.125.
      {0x1DA, kVertexBlend3Weights, {0.5f, 0.0f, 0.0f}, 8},
  };
  for (const Case& c : cases) {
    GlFixture gl(kSide, kSide);
    REQUIRE_GL(gl);
    FixedScene scene(gl);
    scene.device->SetRenderState(kRsLighting, 0);
    scene.device->SetRenderState(kRsVertexBlend, c.blend);
    const float shifts[4] = {-0.5f, 0.5f, 0.0f, 0.75f};
    for (u32 i = 0; i < 4; ++i) {
      GfxMatrix shift = Translation(shifts[i], 0.0f, 0.0f);
      scene.device->SetTransform(WorldMatrix(i), &shift);
    }
    std::vector<u32> extra;
    for (float w : c.weights) extra.push_back(Bits(w));
    extra.insert(extra.end(), kFacing.begin(), kFacing.end());
    extra.insert(extra.end(), {0xFFFFFFFF, 0xFF000000, 0, 0});
    // The square 0.25 wide about the origin: two columns of 16.
    ASSERT_TRUE(scene.Quad(c.fvf, -0.125f, -0.125f, 0.125f, 0.125f, extra));
    const std::vector<u32> pixels = scene.Finish(gl);
    for (u32 x = 0; x < kSide; ++x) {
      const bool inside = x == c.firstColumn || x == c.firstColumn + 1;
      EXPECT_EQ(pixels[8 * kSide + x] & 0xFFFFFF, inside ? 0xFFFFFFu : 0u) << std::hex << c.fvf << " column " << x;
    }
  }
}

// A skin draws its bone sets one after another with the same program, world matrix 0 often
// the same bone: a blend matrix or a texture matrix set between two draws must move the second.
TEST(GfxGlFixedFunction, BlendAndTextureMatricesSetBetweenDrawsReachTheNextDraw) {
  constexpr u32 kFirst = 0xFFFF0000, kSecond = 0xFF00FF00;
  for (const bool textureMatrix : {false, true}) {
    SCOPED_TRACE(textureMatrix ? "texture matrix" : "world matrix 1");
    GlFixture gl(kSide, kSide);
    REQUIRE_GL(gl);
    FixedScene scene(gl);
    IGfxDevice* device = scene.device;
    device->SetRenderState(kRsLighting, 0);
    device->SetRenderState(kRsVertexBlend, kVertexBlend1Weight);
    const u32 texels[4] = {kFirst, kSecond, kFirst, kSecond};
    IGfxTexture* halves = gl.Texture2x2(texels);
    ASSERT_NE(halves, nullptr);
    if (textureMatrix) {
      // Every vertex at u 0.25 (the left texel); the texture matrix then shifts it by +0.5.
      device->SetTexture(0, halves);
      device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
      device->SetTextureStageState(0, kTssTextureTransformFlags, kTtffCount2);
    } else {
      device->SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
    }
    auto draw = [&](float shift, u32 colour) {
      GfxMatrix last = Translation(textureMatrix ? 0.0f : shift, 0.0f, 0.0f);
      device->SetTransform(WorldMatrix(1), &last);
      GfxMatrix coordinates = Translation(0.0f, 0.0f, 0.0f);
      coordinates.m[2][0] = textureMatrix && shift > 0.0f ? 0.5f : 0.0f;  // the row a 2D coordinate's 1 meets
      device->SetTransform(kTransformTexture0, &coordinates);
      // Weight 0: the vertex follows world matrix 1 alone.
      std::vector<u32> extra = {Bits(0.0f)};
      extra.insert(extra.end(), kFacing.begin(), kFacing.end());
      extra.insert(extra.end(), {colour, 0xFF000000, Bits(0.25f), Bits(0.25f)});
      return scene.Quad(0x1D6, -0.125f + (textureMatrix ? shift : 0.0f), -0.125f, 0.125f + (textureMatrix ? shift : 0.0f),
                        0.125f, extra);
    };
    ASSERT_TRUE(draw(-0.5f, kFirst));
    ASSERT_TRUE(draw(0.5f, kSecond));
    device->SetTexture(0, nullptr);
    const std::vector<u32> pixels = scene.Finish(gl);
    halves->Release();
    // The squares over columns 3 and 4, then 11 and 12.
    for (u32 x = 0; x < kSide; ++x) {
      const u32 expected = x == 3 || x == 4 ? kFirst : x == 11 || x == 12 ? kSecond : 0xFF000000;
      EXPECT_EQ(pixels[8 * kSide + x] & 0xFFFFFF, expected & 0xFFFFFF) << "column " << x;
    }
  }
}

TEST(GfxGlFixedFunction, CameraSpacePositionThroughTheTextureMatrixMapsWorldCoordinates) {
  constexpr u32 kScreen = 8;
  GlFixture gl(kScreen, kScreen);
  REQUIRE_GL(gl);
  FixedScene scene(gl);
  IGfxDevice* device = scene.device;
  device->SetRenderState(kRsLighting, 0);
  // World 0..256 on both axes fills the screen: view moves its centre to the origin.
  const GfxMatrix view = Translation(-128.0f, -128.0f, 0.0f);
  GfxMatrix projection;
  projection.m[0][0] = projection.m[1][1] = 1.0f / 128.0f;
  device->SetTransform(kTransformView, &view);
  device->SetTransform(kTransformProjection, &projection);
  // inverse(view) x S, S scaling x and y by 1/256 into the first two coordinates.
  GfxMatrix texture;
  texture.m[0][0] = texture.m[1][1] = 1.0f / 256.0f;
  texture.m[2][2] = texture.m[3][3] = 0.0f;
  texture.m[3][0] = texture.m[3][1] = 128.0f / 256.0f;
  device->SetTransform(kTransformTexture0, &texture);
  device->SetTextureStageState(0, kTssTexCoordIndex, kTciCameraSpacePosition);
  device->SetTextureStageState(0, kTssTextureTransformFlags, kTtffCount2);
  device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
  const u32 texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  IGfxTexture* map = gl.Texture2x2(texels);
  ASSERT_NE(map, nullptr);
  device->SetTexture(0, map);
  ASSERT_TRUE(scene.Quad(kFvfXyz, 0, 0, 256, 256, {}));
  device->SetTexture(0, nullptr);
  const std::vector<u32> pixels = scene.Finish(gl);
  for (u32 y = 0; y < kScreen; ++y) {
    for (u32 x = 0; x < kScreen; ++x) {
      const float worldX = (x + 0.5f) * 32.0f, worldY = 256.0f - (y + 0.5f) * 32.0f;
      const u32 texel = texels[(worldY >= 128.0f ? 2 : 0) + (worldX >= 128.0f ? 1 : 0)];
      EXPECT_EQ(pixels[y * kScreen + x] & 0xFFFFFF, texel & 0xFFFFFF) << x << "," << y;
    }
  }
  map->Release();
}

}  // namespace
