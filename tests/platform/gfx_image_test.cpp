// DDS cube maps: faces and level chains read pixel for pixel, the DXT block decoders, the
// refusals of damaged files at every cut, the cube made on the null device, and on llvmpipe a
// cube sampled texel for texel through a pixel shader on each of its six faces, the same shader
// sampling a 2-D texture on that stage afterwards.
#include "platform/gfx_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx_null.h"
#include "platform/shader_asm.h"
#include "data_writers/dds_writer.h"
#include "support/gl_device_fixture.h"

namespace {

using namespace platform::gfx;
using testing_support::DdsCubeLayout;
using testing_support::DdsFacePixels;
using testing_support::DdsKind;
using testing_support::GlFixture;
using testing_support::WriteDdsCube;

// Packs a texel's origin into its colour: red holds face * 16 + level, green y and blue x. Face 3,
// level 1, x 2, y 1 gives 0x80310102. Any swap of faces, levels or axes therefore changes the
// value. Alpha 0x80 tells a kept alpha from a forced 0xFF.
u32 Coded(u32 face, u32 level, u32 x, u32 y) { return 0x80000000 | face << 20 | level << 16 | y << 8 | x; }

// Fills the six faces with Coded values for the full chain asked for. The callback captures the
// face by value and gets level, x and y from the pixel helper.
DdsCubeLayout CodedCube(u32 edge, u32 levels, DdsKind kind = DdsKind::kArgb) {
  DdsCubeLayout layout;
  layout.edge = edge;
  layout.levels = levels;
  layout.kind = kind;
  for (u32 face = 0; face < 6; ++face) {
    layout.faces[face] = DdsFacePixels(edge, levels, [face](u32 level, u32 x, u32 y) { return Coded(face, level, x, y); });
  }
  return layout;
}

TEST(DdsCube, FacesAndLevelsArriveInDeviceOrderPixelForPixel) {
  for (DdsKind kind : {DdsKind::kArgb, DdsKind::kXrgb}) {
    const std::vector<u8> file = WriteDdsCube(CodedCube(8, 4, kind));
    DdsCube cube;
    ASSERT_EQ(ReadDdsCube(file.data(), file.size(), &cube), DdsResult::kOk);
    EXPECT_EQ(cube.edge, 8u);
    ASSERT_EQ(cube.levels, 4u);
    EXPECT_EQ(cube.format, kind == DdsKind::kArgb ? u32(kFormatA8R8G8B8) : u32(kFormatX8R8G8B8));
    for (u32 face = 0; face < 6; ++face) {
      for (u32 level = 0; level < 4; ++level) {
        // The edge halves at each level: 8, 4, 2, 1.
        const u32 side = 8 >> level;
        ASSERT_EQ(cube.faces[face][level].size(), side * side);
        for (u32 y = 0; y < side; ++y) {
          for (u32 x = 0; x < side; ++x) {
            // The file without alpha must read as opaque, while the one with alpha keeps the 0x80
            // that Coded put there.
            const u32 alpha = kind == DdsKind::kXrgb ? 0xFF000000 : 0x80000000;
            EXPECT_EQ(cube.faces[face][level][y * side + x], (Coded(face, level, x, y) & 0xFFFFFF) | alpha);
          }
        }
      }
    }
  }
}

std::vector<u8> Block(std::initializer_list<u8> bytes) { return std::vector<u8>(bytes); }

TEST(DdsCube, DxtBlocksDecodeToTheirPalettes) {
  // The ends are 5-6-5 values, low byte first: 00 F8 is 0xF800, red, and 1F 00 is blue. Each index
  // byte covers one row, lowest bits first, so 0xE4 picks entries 0, 1, 2, 3 from left to right.
  // Entry 2 is two thirds red and one third blue, 0xAA0055.
  const std::vector<u8> redBlue4 = Block({0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4});  // red > blue: 4 colours
  const std::vector<u8> blueRed3 = Block({0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4});  // blue < red: 3 and clear
  // Four-bit alphas, low half first: 0x10 gives 0 then 1, and each is multiplied by 0x11, so pixel
  // 5 gets 0x55. The colour half has its ends in the order that means three colours in DXT1; in
  // DXT3 it must still decode as four.
  std::vector<u8> dxt3 = Block({0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE});
  dxt3.insert(dxt3.end(), blueRed3.begin(), blueRed3.end());
  // Alpha indices 0..7 twice; alpha ends 255 and 0, then 0 and 255.
  const std::vector<u8> alphaIndices = {0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA};
  // The order of the ends picks the alpha table. With 255 first there are six steps between them,
  // so entry 2 is 6 * 255 / 7 = 218, 0xDA. With 0 first there are four, so entry 2 is 255 / 5 =
  // 51, 0x33, and entries 6 and 7 are fixed at 0 and 255.
  std::vector<u8> dxt5Down = {255, 0}, dxt5Up = {0, 255};
  for (std::vector<u8>* block : {&dxt5Down, &dxt5Up}) {
    block->insert(block->end(), alphaIndices.begin(), alphaIndices.end());
    block->insert(block->end(), redBlue4.begin(), redBlue4.end());
  }
  const struct {
    DdsKind kind;
    std::vector<u8> block;
    std::vector<u32> expected;  // the first four pixels, then pixels 4..7 when given
  } cases[] = {
      {DdsKind::kDxt1, redBlue4, {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA}},
      {DdsKind::kDxt1, blueRed3, {0xFF0000FF, 0xFFFF0000, 0xFF7F007F, 0x00000000}},
      {DdsKind::kDxt3, dxt3, {0x000000FF, 0x11FF0000, 0x225500AA, 0x33AA0055, 0x440000FF, 0x55FF0000}},
      {DdsKind::kDxt5, dxt5Down, {0xFFFF0000, 0x000000FF, 0xDAAA0055, 0xB65500AA, 0x91FF0000, 0x6D0000FF, 0x48AA0055,
                                  0x245500AA}},
      {DdsKind::kDxt5, dxt5Up, {0x00FF0000, 0xFF0000FF, 0x33AA0055, 0x665500AA, 0x99FF0000, 0xCC0000FF, 0x00AA0055,
                                0xFF5500AA}},
  };
  for (const auto& c : cases) {
    DdsCubeLayout layout;
    layout.kind = c.kind;
    for (auto& face : layout.faces) face = c.block;
    const std::vector<u8> file = WriteDdsCube(layout);
    DdsCube cube;
    ASSERT_EQ(ReadDdsCube(file.data(), file.size(), &cube), DdsResult::kOk) << int(c.kind);
    EXPECT_EQ(cube.format, u32(kFormatA8R8G8B8));
    // The last face is checked because its offset depends on the sizes of the five before it.
    const std::vector<u32>& pixels = cube.faces[5][0];
    ASSERT_EQ(pixels.size(), 16u);
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(pixels[i], c.expected[i]) << int(c.kind) << " pixel " << i;
  }

  // Levels below a block keep the block's top-left corner.
  DdsCubeLayout small;
  small.kind = DdsKind::kDxt1;
  small.levels = 3;
  for (auto& face : small.faces) {
    // Each level takes a whole block even when it is only 2x2 or 1x1, so the three levels hold
    // three blocks.
    for (int level = 0; level < 3; ++level) face.insert(face.end(), redBlue4.begin(), redBlue4.end());
  }
  const std::vector<u8> file = WriteDdsCube(small);
  DdsCube cube;
  ASSERT_EQ(ReadDdsCube(file.data(), file.size(), &cube), DdsResult::kOk);
  // The 2x2 level takes the first two pixels of the block's first two rows. Both rows start with
  // entries 0 and 1, hence red, blue, red, blue.
  EXPECT_EQ(cube.faces[0][1], (std::vector<u32>{0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF}));
  EXPECT_EQ(cube.faces[0][2], (std::vector<u32>{0xFFFF0000}));
}

TEST(DdsCube, DamagedFilesAreRefusedWithTheirReasonAndEveryCutFails) {
  // Starts from a valid cube and changes one thing, so each refusal has a single cause. The pixel
  // data stays that of a 4-texel cube with two levels.
  auto with = [](auto change) {
    DdsCubeLayout layout = CodedCube(4, 2);
    change(layout);
    return WriteDdsCube(layout);
  };
  std::vector<u8> badMagic = WriteDdsCube(CodedCube(4, 2));
  badMagic[3] = 'X';
  std::vector<u8> badHeaderSize = WriteDdsCube(CodedCube(4, 2));
  badHeaderSize[4] = 120;
  // The oversized edges expect kBadHeader and not kTooShort although their pixel data is far too
  // small, so the header has to be judged before the length of the data.
  const struct {
    std::vector<u8> file;
    DdsResult expected;
  } cases[] = {
      {badMagic, DdsResult::kBadMagic},
      {badHeaderSize, DdsResult::kBadHeader},
      {with([](DdsCubeLayout& s) { s.height = 8; }), DdsResult::kBadHeader},
      {with([](DdsCubeLayout& s) { s.levels = 4; }), DdsResult::kBadHeader},  // a 4-texel edge has 3 levels
      {with([](DdsCubeLayout& s) { s.edge = 8192; }), DdsResult::kBadHeader},
      {with([](DdsCubeLayout& s) { s.cube = false; }), DdsResult::kNotCube},
      {with([](DdsCubeLayout& s) { s.faceBits = 0xF400; }), DdsResult::kNotCube},  // no +Y
      {with([](DdsCubeLayout& s) { s.kind = DdsKind::kUnknownFourCc; }), DdsResult::kBadFormat},
      {with([](DdsCubeLayout& s) { s.edge = 0x40000000; s.levels = 1; }), DdsResult::kBadHeader},
      {std::vector<u8>(), DdsResult::kTooShort},
  };
  for (const auto& c : cases) {
    DdsCube cube;
    EXPECT_EQ(ReadDdsCube(c.file.data(), c.file.size(), &cube), c.expected) << DdsResultName(c.expected);
    // A refused file leaves the cube empty, so a caller that looks at it anyway finds no levels.
    EXPECT_EQ(cube.levels, 0u);
  }

  const std::vector<u8> whole = WriteDdsCube(CodedCube(4, 3, DdsKind::kArgb));
  // Every length from zero to one byte short of the whole file must fail, and without leaving a
  // partly filled face behind.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    DdsCube cube;
    ASSERT_NE(ReadDdsCube(whole.data(), cut, &cube), DdsResult::kOk) << cut;
    EXPECT_TRUE(cube.faces[0].empty()) << cut;
  }
}

TEST(DdsCube, TheNullDeviceGetsAManagedCubeWithEveryFaceFilled) {
  NullGfxFixture fixture = DefaultNullFixture();
  IGfxSystem* system = CreateNullGfxSystem(fixture);
  GfxPresentParameters parameters;
  parameters.backBufferFormat = kFormatX8R8G8B8;
  IGfxDevice* device = nullptr;
  ASSERT_EQ(system->CreateDevice(0, kDeviceHal, 0, 0, &parameters, &device), kGfxOk);
  const std::vector<u8> file = WriteDdsCube(CodedCube(4, 2));
  IGfxCubeTexture* cube = nullptr;
  ASSERT_EQ(CreateCubeTextureFromDds(device, file.data(), file.size(), &cube), DdsResult::kOk);
  EXPECT_EQ(cube->GetType(), u32(kResourceCubeTexture));
  ASSERT_EQ(cube->GetLevelCount(), 2u);
  for (u32 face = 0; face < 6; ++face) {
    GfxLockedRect locked;
    ASSERT_EQ(cube->LockRect(face, 1, &locked, nullptr, kLockReadOnly), kGfxOk);
    u32 pixel = 0;
    // Level 1 of a 4-texel edge is 2x2, so one pitch down and four bytes across is its last texel,
    // 1,1. Reading it shows that the smaller level was filled to its end.
    std::memcpy(&pixel, static_cast<const u8*>(locked.bits) + locked.pitch + 4, 4);
    EXPECT_EQ(pixel, Coded(face, 1, 1, 1));
    cube->UnlockRect(face, 1);
  }
  EXPECT_EQ(device->SetTexture(3, cube), kGfxOk);
  EXPECT_EQ(device->SetTexture(3, nullptr), kGfxOk);
  cube->Release();

  std::vector<u8> cut = file;
  cut.resize(cut.size() - 1);
  // One byte short is enough to be refused. The pointer still holds the released cube before the
  // call, so the null check proves that a failure clears it.
  EXPECT_EQ(CreateCubeTextureFromDds(device, cut.data(), cut.size(), &cube), DdsResult::kTooShort);
  EXPECT_EQ(cube, nullptr);
  device->Release();
  system->Release();
}

// Where a direction through the centre of texel (i, j) of a face of edge n points.
void FaceDirection(u32 face, u32 i, u32 j, u32 n, float out[3]) {
  // Maps texel centres to the range -1 to 1: with n = 4 the four centres are -0.75, -0.25, 0.25
  // and 0.75.
  const float u = 2.0f * (float(i) + 0.5f) / float(n) - 1.0f, v = 2.0f * (float(j) + 0.5f) / float(n) - 1.0f;
  // Rows are in face order +X, -X, +Y, -Y, +Z, -Z. The face's own axis is 1 or -1 and the others
  // stay within that, so the lookup picks this face and the length does not matter. Texel 0,0 of
  // +X with n = 4 points to 1, 0.75, 0.75.
  const float directions[6][3] = {{1, -v, -u}, {-1, -v, u}, {u, 1, v}, {u, -1, -v}, {u, -v, 1}, {-u, -v, -1}};
  std::memcpy(out, directions[face], sizeof directions[face]);
}

// The check is an EXPECT because ASSERT cannot be used in a function that returns a value. On an
// error the test goes on with whatever tokens were made.
std::vector<u32> Assembled(const char* text) {
  std::vector<u32> tokens;
  const ShaderAsmResult result = AssembleShader(text, {}, ShaderStage::kAny, tokens);
  EXPECT_TRUE(result.Ok()) << result.error;
  return tokens;
}

TEST(DdsCube, GlSamplesEachFaceTexelForTexelOnAnyStage) {
  constexpr u32 kEdge = 4;
  // Six faces side by side, one pixel per texel: 24 by 4.
  GlFixture gl(6 * kEdge, kEdge);
  REQUIRE_GL(gl);
  const std::vector<u8> file = WriteDdsCube(CodedCube(kEdge, 1));
  IGfxCubeTexture* cube = nullptr;
  ASSERT_EQ(CreateCubeTextureFromDds(gl.device, file.data(), file.size(), &cube), DdsResult::kOk);

  // The direction travels from input register 7 through texture coordinate 2 to the pixel shader,
  // whose tex t2 samples stage 2. The register, the coordinate and the stage have to agree across
  // the shaders, the declaration and SetTexture.
  const std::vector<u32> vertex = Assembled("vs.1.1\nmov oPos, v0\nmov oT2, v7\n");
  const std::vector<u32> pixel = Assembled("ps.1.1\ntex t2\nmov r0, t2\n");
  const u32 declaration[] = {DeclStream(0), DeclRegister(0, kDeclFloat4), DeclRegister(7, kDeclFloat3), kDeclEnd};
  u32 vs = 0, ps = 0;
  ASSERT_EQ(gl.device->CreateVertexShader(declaration, vertex.data(), &vs, 0), kGfxOk);
  ASSERT_EQ(gl.device->CreatePixelShader(pixel.data(), &ps), kGfxOk);

  // One pixel-sized quad per texel, its four corners carrying the texel's direction.
  struct Vertex {
    float position[4];
    float direction[3];
  };
  std::vector<Vertex> vertices;
  const float width = 6.0f * kEdge, height = kEdge;
  for (u32 face = 0; face < 6; ++face) {
    for (u32 j = 0; j < kEdge; ++j) {
      for (u32 i = 0; i < kEdge; ++i) {
        float direction[3];
        // All the corners of a quad share this one direction, so interpolation cannot move the
        // lookup away from the texel centre and the colours can be compared exactly.
        FaceDirection(face, i, j, kEdge, direction);
        // Pixel columns become clip coordinates 2 / 24 apart, so face 1, texel 0 is column 4 and
        // starts at 8 / 24 - 1, about -0.667. Rows run down from y = 1, so texel row 0 lands on
        // the top pixel row.
        const float x0 = 2.0f * float(face * kEdge + i) / width - 1.0f, x1 = x0 + 2.0f / width;
        const float y0 = 1.0f - 2.0f * float(j) / height, y1 = y0 - 2.0f / height;
        for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}}) {
          vertices.push_back({{x, y, 0.5f, 1.0f}, {direction[0], direction[1], direction[2]}});
        }
      }
    }
  }
  ASSERT_EQ(gl.device->BeginScene(), kGfxOk);
  ASSERT_EQ(gl.device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0), kGfxOk);
  gl.device->SetRenderState(kRsCullMode, kCullNone);
  gl.device->SetRenderState(kRsZEnable, kZFalse);
  gl.device->SetVertexShader(vs);
  gl.device->SetPixelShader(ps);
  gl.device->SetTexture(2, cube);
  ASSERT_EQ(gl.device->DrawPrimitiveUP(kPrimitiveTriangleList, u32(vertices.size() / 3), vertices.data(), sizeof(Vertex)),
            kGfxOk);
  gl.device->SetTexture(2, nullptr);
  ASSERT_EQ(gl.device->EndScene(), kGfxOk);

  const std::vector<u32> pixels = gl.Pixels();
  ASSERT_EQ(pixels.size(), 6u * kEdge * kEdge);
  for (u32 face = 0; face < 6; ++face) {
    for (u32 j = 0; j < kEdge; ++j) {
      for (u32 i = 0; i < kEdge; ++i) {
        // A face starts at column face * 4 of each 24-pixel row. Alpha is masked off, as the back
        // buffer need not keep it.
        EXPECT_EQ(pixels[j * 6 * kEdge + face * kEdge + i] & 0xFFFFFF, Coded(face, 0, i, j) & 0xFFFFFF)
            << "face " << face << " texel " << i << "," << j;
      }
    }
  }

  // The same shaders with a 2-D texture on the stage sample it as 2-D again.
  IGfxTexture* flat = nullptr;
  // With a single texel every coordinate samples the same green, so the cube directions still in
  // the vertices do not matter.
  ASSERT_EQ(gl.device->CreateTexture(1, 1, 1, 0, kFormatA8R8G8B8, kPoolManaged, &flat), kGfxOk);
  GfxLockedRect locked;
  ASSERT_EQ(flat->LockRect(0, &locked, nullptr, 0), kGfxOk);
  const u32 green = 0xFF00C000;
  std::memcpy(locked.bits, &green, 4);
  flat->UnlockRect(0);
  ASSERT_EQ(gl.device->BeginScene(), kGfxOk);
  // The shaders and states of the first draw are still set; only the kind of texture on stage 2
  // has changed. No clear is needed, since the quads cover every pixel.
  gl.device->SetTexture(2, flat);
  ASSERT_EQ(gl.device->DrawPrimitiveUP(kPrimitiveTriangleList, u32(vertices.size() / 3), vertices.data(), sizeof(Vertex)),
            kGfxOk);
  gl.device->SetTexture(2, nullptr);
  ASSERT_EQ(gl.device->EndScene(), kGfxOk);
  for (u32 pixelValue : gl.Pixels()) EXPECT_EQ(pixelValue & 0xFFFFFF, green & 0xFFFFFF);
  flat->Release();

  // Fixed-function processing is put back first, so that neither shader is still in use when it is
  // deleted.
  gl.device->SetVertexShader(kFvfScreenVertex);
  gl.device->SetPixelShader(0);
  gl.device->DeletePixelShader(ps);
  gl.device->DeleteVertexShader(vs);
  cube->Release();
}

}  // namespace
