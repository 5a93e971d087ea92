// The OpenGL back end on llvmpipe, read back through the back-buffer lock: clears, exact quad
// coverage, texels, blending, fog, depth, alpha test, culling, the back-buffer formats, and the
// test pattern against its golden offscreen (EGL) and in a window under Xvfb (SDL2 and GLX).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfx_pattern/test_pattern.h"
#include "support/golden_image.h"
#include "platform/gfx_device.h"
#include "platform/window.h"
#include "support/gl_device_fixture.h"
#include "platform/shader_asm.h"
#include "support/shader_token_writer.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace {

using namespace platform::gfx;
using gfx_pattern::DrawQuad;
using gfx_pattern::ScreenVertex;
using testing_support::GlFixture;
using testing_support::InCi;

// Drawn in opaque white so the vertex colour adds no tint of its own. Stage 0 is emptied again
// even when the draw fails, so a later plain DrawQuad in the same scene does not pick up this
// texture.
bool DrawTexturedQuad(GlFixture& gl, IGfxTexture* texture, float x0, float y0, float x1, float y1) {
  gl.device->SetTexture(0, texture);
  const bool drawn = DrawQuad(gl.device, x0, y0, x1, y1, 0.5f, 0xFFFFFFFF);
  gl.device->SetTexture(0, nullptr);
  return drawn;
}

// Comparisons drop the alpha byte because what a lock returns there depends on the back-buffer
// format: an X8R8G8B8 buffer reads it as 0xFF whatever was cleared into it.
u32 Rgb(u32 pixel) { return pixel & 0xFFFFFF; }

// Every one of the 48 pixels is compared, so a quad one pixel too wide, too narrow or shifted
// fails just as a wrong colour does.
TEST(GfxGl, ClearAndQuadsCoverExactlyTheirPixelsAndTexels) {
  GlFixture gl(8, 6);
  REQUIRE_GL(gl);
  ASSERT_EQ(gl.device->BeginScene(), kGfxOk);
  ASSERT_EQ(gl.device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF102030, 1.0f, 0), kGfxOk);
  gl.SpriteStates();
  // The right and bottom edges are exclusive: 2,1 to 6,4 covers columns 2 to 5 and rows 1 to 3,
  // twelve pixels in all.
  EXPECT_TRUE(DrawQuad(gl.device, 2, 1, 6, 4, 0.5f, 0xFFFF0000));
  // A 2x2 texture on a 2x2 quad: each pixel centre is a texel centre.
  const u32 texels[4] = {0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};
  IGfxTexture* texture = gl.Texture2x2(texels);
  ASSERT_NE(texture, nullptr);
  EXPECT_TRUE(DrawTexturedQuad(gl, texture, 6, 4, 8, 6));
  ASSERT_EQ(gl.device->EndScene(), kGfxOk);

  const std::vector<u32> pixels = gl.Pixels();
  ASSERT_EQ(pixels.size(), 48u);
  for (u32 y = 0; y < 6; ++y) {
    for (u32 x = 0; x < 8; ++x) {
      u32 expected = 0x102030;
      if (x >= 2 && x < 6 && y >= 1 && y < 4) expected = 0xFF0000;
      // The texels are row-major from the top left, so pixel 7,4 takes index 0 * 2 + 1 = 1, blue,
      // and pixel 6,5 takes index 2, yellow. A flipped texture would swap the two rows.
      if (x >= 6 && y >= 4) expected = Rgb(texels[(y - 4) * 2 + (x - 6)]);
      EXPECT_EQ(Rgb(pixels[y * 8 + x]), expected) << x << "," << y;
    }
  }
  texture->Release();
}

// Clip space has y up while the pixels read back have row 0 at the top. The quad covers one
// quarter only, so an image that comes out upside down lights a different quarter and is caught.
TEST(GfxGl, TransformedVerticesKeepTheTopUp) {
  GlFixture gl(8, 8);
  REQUIRE_GL(gl);
  ASSERT_EQ(gl.device->BeginScene(), kGfxOk);
  gl.device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  // SpriteStates is not used here, so the two states that matter are set by hand: culling off, to
  // make the winding irrelevant, and lighting off, so that the vertex colour itself reaches the
  // pixels.
  gl.device->SetRenderState(kRsCullMode, kCullNone);
  gl.device->SetRenderState(kRsLighting, 0);
  // The layout has to match the vertex format set below: three floats, then a 32-bit colour, 16
  // bytes in all, with sizeof as the stride.
  struct Vertex {
    float x, y, z;
    u32 diffuse;
  };
  // Clip-space y up: the top-left quarter of the screen.
  const Vertex corners[6] = {{-1, 0, 0.5f, 0xFF00FF00}, {0, 0, 0.5f, 0xFF00FF00}, {-1, 1, 0.5f, 0xFF00FF00},
                             {0, 0, 0.5f, 0xFF00FF00},  {0, 1, 0.5f, 0xFF00FF00}, {-1, 1, 0.5f, 0xFF00FF00}};
  // No matrix is set, so the corners serve directly as clip coordinates. On the 8x8 target x from
  // -1 to 0 becomes columns 0 to 3, and y from 1 down to 0 becomes rows 0 to 3.
  gl.device->SetVertexShader(kFvfXyz | kFvfDiffuse);
  EXPECT_EQ(gl.device->DrawPrimitiveUP(kPrimitiveTriangleList, 2, corners, sizeof(Vertex)), kGfxOk);
  gl.device->EndScene();
  const std::vector<u32> pixels = gl.Pixels();
  ASSERT_EQ(pixels.size(), 64u);
  // Two pixels inside the quarter and one each below and to the right of it. With the image upside
  // down, row 5 column 1 would be green and row 1 column 1 black.
  EXPECT_EQ(Rgb(pixels[1 * 8 + 1]), 0x00FF00u);
  EXPECT_EQ(Rgb(pixels[3 * 8 + 3]), 0x00FF00u);
  EXPECT_EQ(Rgb(pixels[5 * 8 + 1]), 0u);
  EXPECT_EQ(Rgb(pixels[1 * 8 + 5]), 0u);
}

// Each effect draws into its own columns of one 16x2 strip within a single scene, and its state is
// switched off before the next one starts. A state left on would leak into the columns drawn after
// it.
TEST(GfxGl, BlendFogDepthAndAlphaTestReachThePixels) {
  GlFixture gl(16, 2);
  REQUIRE_GL(gl);
  ASSERT_EQ(gl.device->BeginScene(), kGfxOk);
  // The depth clear to 1.0 matters as well as the colour: the depth columns further on rely on it
  // to let the far quad through where nothing nearer was drawn.
  gl.device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  gl.SpriteStates();
  // Columns 0-1: half of white over black.
  gl.device->SetRenderState(kRsAlphaBlendEnable, 1);
  gl.device->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  gl.device->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  // Alpha 0x80 is 128 of 255, so white over black gives 255 * 128 / 255 = 128, or 0x80 in each
  // channel.
  DrawQuad(gl.device, 0, 0, 2, 2, 0.5f, 0x80FFFFFF);
  gl.device->SetRenderState(kRsAlphaBlendEnable, 0);
  // Columns 2-3 fully fogged, 4-5 not fogged.
  gl.device->SetRenderState(kRsFogEnable, 1);
  gl.device->SetRenderState(kRsFogColor, 0x0000FF00);
  // The last argument is the specular colour, whose alpha is the vertex fog factor: 0x00 gives the
  // pure fog colour, green, and 0xFF in the next quad leaves the red untouched.
  DrawQuad(gl.device, 2, 0, 4, 2, 0.5f, 0xFFFF0000, 0x00000000);
  DrawQuad(gl.device, 4, 0, 6, 2, 0.5f, 0xFFFF0000, 0xFF000000);
  gl.device->SetRenderState(kRsFogEnable, 0);
  // Columns 6-9: a near quad first, then a far one over 6-9 that shows only at 8-9.
  gl.device->SetRenderState(kRsZEnable, kZTrue);
  gl.device->SetRenderState(kRsZFunc, kCmpLessEqual);
  DrawQuad(gl.device, 6, 0, 8, 2, 0.25f, 0xFF0000FF);
  // At columns 6-7 depth 0.75 is not less than or equal to the stored 0.25, so blue stays. At
  // columns 8-9 it is tested against the cleared 1.0 and yellow is drawn.
  DrawQuad(gl.device, 6, 0, 10, 2, 0.75f, 0xFFFFFF00);
  gl.device->SetRenderState(kRsZEnable, kZFalse);
  // Columns 10-13: alpha test greater than 0x80 passes 0xC0, drops 0x40.
  gl.device->SetRenderState(kRsAlphaTestEnable, 1);
  gl.device->SetRenderState(kRsAlphaFunc, kCmpGreater);
  gl.device->SetRenderState(kRsAlphaRef, 0x80);
  DrawQuad(gl.device, 10, 0, 12, 2, 0.5f, 0xC0FF00FF);
  DrawQuad(gl.device, 12, 0, 14, 2, 0.5f, 0x40FF00FF);
  gl.device->SetRenderState(kRsAlphaTestEnable, 0);
  // Columns 14-15: specular adds to the diffuse colour.
  gl.device->SetRenderState(kRsSpecularEnable, 1);
  // Diffuse 0x800000 plus specular 0x0000FF gives 0x8000FF. The two share no channel, so nothing
  // saturates and either part missing is visible.
  DrawQuad(gl.device, 14, 0, 16, 2, 0.5f, 0xFF800000, 0xFF0000FF);
  gl.device->EndScene();

  const std::vector<u32> pixels = gl.Pixels();
  ASSERT_EQ(pixels.size(), 32u);
  // One entry for each pair of columns, from left to right. The seventh, for columns 12-13, is the
  // black background, since the alpha test dropped that quad.
  const u32 expected[8] = {0x808080, 0x00FF00, 0xFF0000, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x000000, 0x8000FF};
  for (u32 column = 0; column < 16; ++column) {
    // Adding 16 skips the first row, so the second row of the strip is the one compared.
    const u32 pixel = Rgb(pixels[16 + column]);
    const u32 want = expected[column / 2];
    for (int shift : {0, 8, 16}) {
      // Blending and fog may round either way, so a channel may be off by one. The channels are
      // compared apart because a difference of one in red would be 0x10000 in the packed value.
      EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF), 1)
          << "column " << column << " pixel " << std::hex << pixel;
    }
  }
}

// A mode names the winding it removes, not the one it keeps, so kCullClockwise must leave only the
// counter-clockwise triangle.
TEST(GfxGl, EachCullModeDropsItsWindingOnTheScreen) {
  struct Case {
    u32 cull;
    bool clockwiseDrawn, counterClockwiseDrawn;
  };
  const Case cases[] = {{kCullNone, true, true}, {kCullClockwise, false, true}, {kCullCounterClockwise, true, false}};
  GlFixture gl(8, 4);
  REQUIRE_GL(gl);
  // All cases share one device, and each starts with a clear so that a triangle left by the
  // previous mode cannot count as drawn.
  for (const Case& c : cases) {
    ASSERT_EQ(gl.device->BeginScene(), kGfxOk);
    gl.device->Clear(0, nullptr, kClearTarget, 0xFF000000, 1.0f, 0);
    gl.SpriteStates();
    // Set after SpriteStates, so the case's mode is the one in force whatever that helper chose.
    gl.device->SetRenderState(kRsCullMode, c.cull);
    // Left half: top-left, top-right, bottom-left is clockwise on the y-down screen.
    const ScreenVertex clockwise[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFF}, {4, 0, 0.5f, 1, 0xFFFFFFFF}, {0, 4, 0.5f, 1, 0xFFFFFFFF}};
    // The right half goes top-left, bottom-left, top-right, which is counter-clockwise when y
    // points down.
    const ScreenVertex counter[3] = {{4, 0, 0.5f, 1, 0xFFFFFFFF}, {4, 4, 0.5f, 1, 0xFFFFFFFF}, {8, 0, 0.5f, 1, 0xFFFFFFFF}};
    gl.device->DrawPrimitiveUP(kPrimitiveTriangleList, 1, clockwise, sizeof(ScreenVertex));
    gl.device->DrawPrimitiveUP(kPrimitiveTriangleList, 1, counter, sizeof(ScreenVertex));
    gl.device->EndScene();
    const std::vector<u32> pixels = gl.Pixels();
    ASSERT_EQ(pixels.size(), 32u);
    // Row 1, columns 1 and 5 lie inside the two triangles: the centre 1.5,1.5 sums to 3, short of
    // the slanted edge where x + y = 4, and column 5 is the same spot in the right half.
    EXPECT_EQ(Rgb(pixels[8 + 1]) != 0, c.clockwiseDrawn) << "cull " << c.cull;
    EXPECT_EQ(Rgb(pixels[8 + 5]) != 0, c.counterClockwiseDrawn) << "cull " << c.cull;
  }
}

// The values are the raw packed pixels, so alpha and unused bits are compared too, unlike in the
// tests that go through Rgb.
TEST(GfxGl, BackBufferFormatsHoldTheClearColourPacked) {
  struct Case {
    u32 format, clear, expected;
  };
  // The X formats read their unused bits as ones. For colour 0xFF8000 in five bits a channel, red
  // is 31 << 10 = 0x7C00 and green 16 << 5 = 0x200, together 0x7E00. A1R5G5B5 with alpha 0 keeps
  // that, while X1R5G5B5 sets the top bit and gives 0xFE00.
  const Case cases[] = {
      {kFormatX8R8G8B8, 0x00336699, 0xFF336699}, {kFormatA8R8G8B8, 0x80336699, 0x80336699},
      {kFormatR5G6B5, 0xFFFF8000, 0xFC00},       {kFormatX1R5G5B5, 0x00FF8000, 0xFE00},
      {kFormatA1R5G5B5, 0x00FF8000, 0x7E00},     {kFormatA4R4G4B4, 0x80FF8000, 0x8F80},
      {kFormatX4R4G4B4, 0x00FF8000, 0xFF80},
  };
  for (const Case& c : cases) {
    // The format is handed over when the fixture is built, so each case makes a device of its own.
    GlFixture gl(4, 2, c.format, false);
    REQUIRE_GL(gl);
    ASSERT_EQ(gl.device->BeginScene(), kGfxOk);
    ASSERT_EQ(gl.device->Clear(0, nullptr, kClearTarget, c.clear, 1.0f, 0), kGfxOk);
    gl.device->EndScene();
    const std::vector<u32> pixels = gl.Pixels();
    ASSERT_EQ(pixels.size(), 8u) << c.format;
    EXPECT_EQ(pixels[0], c.expected) << "format " << c.format << " pixel " << std::hex << pixels[0];
    // Pixel 7 is the last of the second row, so a row step that is wrong for a 16-bit format shows
    // up here even when pixel 0 is right.
    EXPECT_EQ(pixels[7], c.expected) << "format " << c.format;
  }
}

TEST(GfxGl, CapsPromiseTransformShadersBlendsFogAndDotProduct) {
  GlFixture gl(4, 4);
  REQUIRE_GL(gl);
  GfxCaps caps;
  ASSERT_EQ(gl.system->GetDeviceCaps(0, kDeviceHal, &caps), kGfxOk);
  EXPECT_NE(caps.devCaps & kDevCapsHwTransformAndLight, 0u);
  EXPECT_EQ(caps.vertexShaderVersion, VertexShaderVersion(1, 1));
  EXPECT_EQ(caps.pixelShaderVersion, PixelShaderVersion(1, 4));
  EXPECT_NE(caps.destBlendCaps & 0x2, 0u);
  EXPECT_NE(caps.zCmpCaps & 0x80, 0u);
  EXPECT_NE(caps.rasterCaps & kRasterCapsFogVertex, 0u);
  EXPECT_NE(caps.textureOpCaps & kTextureOpCapsDotProduct3, 0u);
  // A T&L card's fixed-function vertex processing.
  EXPECT_EQ(caps.maxActiveLights, 8u);
  EXPECT_EQ(caps.maxVertexBlendMatrices, 4u);
  // No window to set a ramp on offscreen.
  EXPECT_EQ(caps.caps2 & kCaps2FullScreenGamma, 0u);
  // Only the hardware device type is offered; asking for the reference type has to fail with this
  // code.
  EXPECT_EQ(gl.system->GetDeviceCaps(0, kDeviceRef, &caps), kGfxNotAvailable);
}

TEST(GfxGl, WithoutVertexShadersTheyStillRunUnderSoftwareProcessing) {
  GlFixture gl(4, 4);
  REQUIRE_GL(gl);
  // Set after the device exists. The changed caps below show that the variable is looked up again
  // on a later call and not just once at creation.
  setenv("ORVANTA_GFX_VS", "0", 1);
  GfxCaps caps;
  ASSERT_EQ(gl.device->GetDeviceCaps(&caps), kGfxOk);
  EXPECT_EQ(caps.vertexShaderVersion, 0u);
  EXPECT_EQ(caps.pixelShaderVersion, PixelShaderVersion(1, 4));
  EXPECT_NE(caps.devCaps & kDevCapsHwTransformAndLight, 0u);
  // The smallest useful function: a 1.1 vertex shader that moves input register 0 to the output
  // position. It is valid, so a refusal can come only from the processing mode.
  const std::vector<u32> function =
      testing_support::ShaderTokenWriter().Version(true, 1).Op(kOpMov, {kRegPosition, 0}, {{kRegInput, 0}}).End().Words();
  const u32 declaration[] = {DeclStream(0), DeclRegister(0, kDeclFloat3), kDeclEnd};
  u32 handle = 0;
  // With version 0 reported there are no hardware vertex shaders, so creation is refused until the
  // software processing state is on. The same tokens and declaration then succeed.
  EXPECT_EQ(gl.device->CreateVertexShader(declaration, function.data(), &handle, 0), kGfxInvalidCall);
  gl.device->SetRenderState(kRsSoftwareVertexProcessing, 1);
  EXPECT_EQ(gl.device->CreateVertexShader(declaration, function.data(), &handle, 0), kGfxOk);
  EXPECT_EQ(gl.device->DeleteVertexShader(handle), kGfxOk);
  // Removed before the last query, which shows that the same device reports version 1.1 again, and
  // so that tests run later in this process do not inherit it.
  unsetenv("ORVANTA_GFX_VS");
  ASSERT_EQ(gl.device->GetDeviceCaps(&caps), kGfxOk);
  EXPECT_EQ(caps.vertexShaderVersion, VertexShaderVersion(1, 1));
}

TEST(GfxGl, TextureFormatsLocksAndResetFollowTheInterface) {
  GlFixture gl(4, 4);
  REQUIRE_GL(gl);
  IGfxTexture* texture = nullptr;
  for (u32 format : {kFormatR8G8B8, kFormatR3G3B2, kFormatA8R3G3B2}) {
    EXPECT_EQ(gl.device->CreateTexture(4, 4, 1, 0, format, kPoolManaged, &texture), kGfxInvalidCall) << format;
  }
  // Zero levels asks for the full chain: 4x4, 2x2 and 1x1, hence three. The default pool is chosen
  // for the Reset check further down.
  ASSERT_EQ(gl.device->CreateTexture(4, 4, 0, 0, kFormatR5G6B5, kPoolDefault, &texture), kGfxOk);
  EXPECT_EQ(texture->GetLevelCount(), 3u);
  GfxLockedRect locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), kGfxOk);
  // Four texels of two bytes make a pitch of 8, so index 5 in 16-bit units is row 1, column 1.
  EXPECT_EQ(locked.pitch, 8);
  static_cast<u16*>(locked.bits)[5] = 0xF81F;
  GfxLockedRect again;
  // A level already locked refuses a second lock, and the refusal leaves the first one intact: its
  // unlock still succeeds and the value written through it is kept.
  EXPECT_EQ(texture->LockRect(0, &again, nullptr, 0), kGfxInvalidCall);
  EXPECT_EQ(texture->UnlockRect(0), kGfxOk);
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, kLockReadOnly), kGfxOk);
  EXPECT_EQ(static_cast<u16*>(locked.bits)[5], 0xF81F);
  texture->UnlockRect(0);

  GfxPresentParameters parameters;
  parameters.backBufferWidth = 8;
  parameters.backBufferHeight = 2;
  parameters.backBufferFormat = kFormatR5G6B5;
  parameters.flags = kPresentFlagLockableBackBuffer;
  // Reset is refused while a default-pool texture is alive and succeeds with the same parameters
  // once it is released. A caller must let go of such textures first.
  EXPECT_EQ(gl.device->Reset(&parameters), kGfxInvalidCall);
  texture->Release();
  ASSERT_EQ(gl.device->Reset(&parameters), kGfxOk);
  ASSERT_EQ(gl.device->BeginScene(), kGfxOk);
  gl.device->Clear(0, nullptr, kClearTarget, 0xFFFFFFFF, 1.0f, 0);
  gl.device->EndScene();
  const std::vector<u32> pixels = gl.Pixels();
  ASSERT_EQ(pixels.size(), 16u);
  // White in 5-6-5 is all ones. Sixteen pixels, 8 by 2, also show that the new size took effect
  // and not just the new format.
  EXPECT_EQ(pixels[15], 0xFFFFu);
}

// Each level's texels as a lock shows them, read-only.
std::vector<std::vector<u32>> LevelTexels(IGfxTexture* texture) {
  std::vector<std::vector<u32>> levels;
  for (u32 level = 0; level < texture->GetLevelCount(); ++level) {
    GfxSurfaceDesc desc;
    GfxLockedRect locked;
    std::vector<u32> texels;
    // A level that cannot be described or locked adds an empty list instead of being skipped, so
    // later levels keep their index and the comparison fails at the right place.
    if (texture->GetLevelDesc(level, &desc) == kGfxOk && texture->LockRect(level, &locked, nullptr, kLockReadOnly) == kGfxOk) {
      for (u32 y = 0; y < desc.height; ++y) {
        // Rows are found through the pitch in bytes, which need not equal width * 4.
        const u32* row = reinterpret_cast<const u32*>(static_cast<const u8*>(locked.bits) + y * locked.pitch);
        texels.insert(texels.end(), row, row + desc.width);
      }
      texture->UnlockRect(level);
    }
    levels.push_back(texels);
  }
  return levels;
}

// Gives each texel its own value, first + y * width + x, so a misplaced row or column is visible.
// It returns void because the ASSERT macros leave the function with a plain return; a failure here
// ends the helper, not the calling test.
void FillLevel(IGfxTexture* texture, u32 level, u32 first) {
  GfxSurfaceDesc desc;
  GfxLockedRect locked;
  ASSERT_EQ(texture->GetLevelDesc(level, &desc), kGfxOk);
  ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), kGfxOk);
  for (u32 y = 0; y < desc.height; ++y) {
    u32* row = reinterpret_cast<u32*>(static_cast<u8*>(locked.bits) + y * locked.pitch);
    for (u32 x = 0; x < desc.width; ++x) row[x] = first + y * desc.width + x;
  }
  ASSERT_EQ(texture->UnlockRect(level), kGfxOk);
}

TEST(GfxGl, TextureLevelsShowWhatWasWrittenAndNothingElse) {
  GlFixture gl(4, 4);
  REQUIRE_GL(gl);
  IGfxTexture* texture = nullptr;
  ASSERT_EQ(gl.device->CreateTexture(4, 4, 3, 0, kFormatA8R8G8B8, kPoolManaged, &texture), kGfxOk);
  const std::vector<std::vector<u32>> zeros = {std::vector<u32>(16, 0), std::vector<u32>(4, 0), std::vector<u32>(1, 0)};
  EXPECT_EQ(LevelTexels(texture), zeros);
  FillLevel(texture, 0, 0x100);
  // Level 1 is left unwritten on purpose. It lies between two written levels and must still read
  // as zeros.
  FillLevel(texture, 2, 0x300);
  std::vector<std::vector<u32>> expected = zeros;
  for (u32 i = 0; i < 16; ++i) expected[0][i] = 0x100 + i;
  expected[2][0] = 0x300;
  EXPECT_EQ(LevelTexels(texture), expected);

  // A lock of one texel keeps the rest of the written level.
  GfxLockedRect locked;
  // Right and bottom are exclusive, so this is the single texel at column 2, row 1. Its index is 1
  // * 4 + 2 = 6, hence the 0x106 read back below.
  const GfxRect one{2, 1, 3, 2};
  ASSERT_EQ(texture->LockRect(0, &locked, &one, 0), kGfxOk);
  // The returned pointer addresses the first texel of the locked rectangle, not of the level.
  EXPECT_EQ(*static_cast<u32*>(locked.bits), 0x106u);
  *static_cast<u32*>(locked.bits) = 0xABCD;
  ASSERT_EQ(texture->UnlockRect(0), kGfxOk);
  expected[0][6] = 0xABCD;
  EXPECT_EQ(LevelTexels(texture), expected);

  // The texels reach the draws too: level 0 on a 4x4 quad, point sampled.
  ASSERT_EQ(gl.device->BeginScene(), kGfxOk);
  gl.SpriteStates();
  // Without mip filtering only level 0 is sampled, so the zeros of level 1 cannot mix in.
  gl.device->SetTextureStageState(0, kTssMipFilter, kFilterNone);
  EXPECT_TRUE(DrawTexturedQuad(gl, texture, 0, 0, 4, 4));
  ASSERT_EQ(gl.device->EndScene(), kGfxOk);
  const std::vector<u32> pixels = gl.Pixels();
  ASSERT_EQ(pixels.size(), 16u);
  for (u32 i = 0; i < 16; ++i) EXPECT_EQ(Rgb(pixels[i]), Rgb(expected[0][i])) << i;
  texture->Release();

  // A new texture of the same size shows none of the released one's texels.
  ASSERT_EQ(gl.device->CreateTexture(4, 4, 3, 0, kFormatA8R8G8B8, kPoolManaged, &texture), kGfxOk);
  EXPECT_EQ(LevelTexels(texture), zeros);
  // A lock for writing that writes nothing, on a level never written. Neither the locked texel nor
  // the fifteen around it may turn into anything but zero.
  ASSERT_EQ(texture->LockRect(0, &locked, &one, 0), kGfxOk);
  EXPECT_EQ(*static_cast<u32*>(locked.bits), 0u);
  texture->UnlockRect(0);
  EXPECT_EQ(LevelTexels(texture), zeros);
  texture->Release();
}

// The fixture is not used here because the lost state needs a real window that can be minimised
// and a device created full screen.
TEST(GfxGl, AMinimisedFullScreenWindowIsLostThenNeedsAReset) {
  // Set before the system is created, so that GL comes up on the software renderer.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  IGfxSystem* system = CreateGlGfxSystem();
  // A missing GL is a failure in CI, where it is expected to be present, and only a skip
  // elsewhere.
  if (system == nullptr) {
    if (InCi()) FAIL() << "no GL system in CI: " << GlUnavailableReason();
    GTEST_SKIP() << "no GL system (" << GlUnavailableReason() << ")";
  }
  platform::WindowCreateInfo info;
  info.title = "Full screen";
  info.width = 64, info.height = 32;
  const platform::WindowHandle window = platform::CreateWindow(info);
  ASSERT_NE(window, 0u);
  platform::ShowWindow(window, platform::kShowNormal);
  GfxPresentParameters parameters;
  parameters.backBufferWidth = 64;
  parameters.backBufferHeight = 32;
  parameters.backBufferFormat = kFormatR5G6B5;
  parameters.deviceWindow = window;
  parameters.windowed = false;
  IGfxDevice* device = nullptr;
  ASSERT_EQ(system->CreateDevice(0, kDeviceHal, window, kCreateHardwareVertexProcessing, &parameters, &device), kGfxOk);
  EXPECT_EQ(device->TestCooperativeLevel(), kGfxOk);
  platform::ShowWindow(window, platform::kShowMinimized);
  // The states come in a fixed order. While minimised the device is lost and even Reset reports
  // that; after the restore it asks for a Reset; only a successful Reset makes it usable again.
  EXPECT_EQ(device->TestCooperativeLevel(), kGfxDeviceLost);
  EXPECT_EQ(device->Reset(&parameters), kGfxDeviceLost);
  platform::ShowWindow(window, platform::kShowRestore);
  EXPECT_EQ(device->TestCooperativeLevel(), kGfxDeviceNotReset);
  EXPECT_EQ(device->Reset(&parameters), kGfxOk);
  EXPECT_EQ(device->TestCooperativeLevel(), kGfxOk);
  // The device goes first, then the system that made it, and last the window both were using.
  device->Release();
  system->Release();
  platform::DestroyWindow(window);
}

TEST(GfxGl, TestPatternMatchesItsGoldenOffscreen) {
  GlFixture gl(gfx_pattern::kPatternWidth, gfx_pattern::kPatternHeight);
  REQUIRE_GL(gl);
  ASSERT_TRUE(gfx_pattern::DrawTestPattern(gl.device));
  testing_support::RgbImage image;
  ASSERT_TRUE(gfx_pattern::CaptureRgb(gl.device, &image.rgb, &image.width, &image.height));
  EXPECT_TRUE(testing_support::MatchesGolden(testing_support::SourceTreePath("tests/platform/goldens/test_pattern.png"), image));
}

// Reads a binary PPM, three bytes a pixel, and returns false for a missing file, a bad header or
// too few pixels.
bool ReadPpm(const std::string& path, testing_support::RgbImage* image) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  u32 width = 0, height = 0, top = 0;
  // One newline ends the header and is consumed here; the next byte is already pixel data.
  // Skipping white space in general could swallow pixels whose value looks like a space.
  const bool header = std::fscanf(file, "P6 %u %u %u", &width, &height, &top) == 3 && std::fgetc(file) == '\n';
  image->width = width;
  image->height = height;
  image->rgb.resize(static_cast<size_t>(width) * height * 3);
  const bool read = header && width <= 4096 && height <= 4096 &&
                    std::fread(image->rgb.data(), 1, image->rgb.size(), file) == image->rgb.size();
  std::fclose(file);
  return read;
}

TEST(GfxGl, TestPatternMatchesItsGoldenInAnXvfbWindow) {
  // No variable named system exists in this test, so this is the C library call that runs a shell
  // command.
  if (system("command -v xvfb-run >/dev/null 2>&1") != 0) {
    if (InCi()) FAIL() << "xvfb-run is missing in CI";
    GTEST_SKIP() << "xvfb-run is not installed";
  }
  testing_support::TempFolder folder;
  // The probe runs as a separate process under its own X server, so its picture and its text come
  // back through files in the temporary folder.
  const std::string capture = folder.Host("frame.ppm");
  // The X driver keeps a few blocks of its own until exit; the sanitizer build would count them
  // as the probe's leaks.
  const std::string command = std::string("xvfb-run -a -s '-screen 0 640x480x24' env ORVANTA_VIDEO=sdl ORVANTA_GFX=gl "
                                          "LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 ") +
                              testing_support::BuildTreePath(ORVANTA_GFX_PROBE) + " --frames 2 --capture " + capture + " > " +
                              folder.Host("probe.txt") + " 2>&1";
  const int status = system(command.c_str());
  std::string output;
  // Read before the exit status is checked, so that a failing probe shows its own messages in the
  // test output.
  if (FILE* file = std::fopen(folder.Host("probe.txt").c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, file) != nullptr) output += line;
    std::fclose(file);
  }
  ASSERT_EQ(status, 0) << output;
  // A matching picture alone would not show which back end drew it, so the probe's output must
  // name gl as well.
  EXPECT_NE(output.find("graphics back end: gl"), std::string::npos) << output;
  testing_support::RgbImage image;
  ASSERT_TRUE(ReadPpm(capture, &image)) << output;
  // The golden is the one the offscreen test uses, so the window path and the EGL path are held to
  // the same picture.
  EXPECT_TRUE(testing_support::MatchesGolden(testing_support::SourceTreePath("tests/platform/goldens/test_pattern.png"), image));
}

}  // namespace
