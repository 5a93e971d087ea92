// Render-target textures, the current target and copies between surfaces: their refusals and
// bytes on the null back end, and on llvmpipe a target drawn in one pass, sampled in the
// next, copied and read back exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx_pattern/test_pattern.h"
#include "platform/gfx_null.h"
#include "support/gl_device_fixture.h"

namespace {

using namespace platform::gfx;
using gfx_pattern::DrawQuad;
using testing_support::GlFixture;

// A null system with a 16 x 8 device and an automatic depth surface. The back buffer is not
// created lockable, so tests read it through a copy. The log keeps the entries from creation, so a
// test that counts calls clears it first.
struct NullTargetDevice {
  NullTargetDevice() {
    NullGfxFixture fixture = DefaultNullFixture();
    fixture.log = &log;
    system = CreateNullGfxSystem(fixture);
    GfxPresentParameters parameters;
    parameters.backBufferWidth = 16;
    parameters.backBufferHeight = 8;
    parameters.backBufferFormat = kFormatX8R8G8B8;
    parameters.enableAutoDepthStencil = true;
    parameters.autoDepthStencilFormat = kFormatD24S8;
    // Copied before creation, so that a later Reset starts from the values asked for here,
    // whatever CreateDevice does to its argument.
    kept = parameters;
    system->CreateDevice(0, kDeviceHal, 0, kCreateHardwareVertexProcessing, &parameters, &device);
  }
  ~NullTargetDevice() {
    if (device != nullptr) device->Release();
    system->Release();
  }
  GfxCallLog log;
  GfxPresentParameters kept;
  IGfxSystem* system = nullptr;
  IGfxDevice* device = nullptr;
};

// Each pixel of a w x h surface holds its own coordinates, x in the low byte.
void FillCoordinates(IGfxSurface* surface, u32 width, u32 height) {
  GfxLockedRect locked;
  // A failed assertion leaves only this helper; the calling test goes on.
  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), kGfxOk);
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      // Pixel (3, 2) becomes 0xFF000203. Alpha is full, so no written pixel can be mistaken for an
      // untouched zero.
      const u32 pixel = 0xFF000000 | (y << 8) | x;
      // Rows are one pitch apart, which need not equal width * 4.
      std::memcpy(static_cast<u8*>(locked.bits) + y * locked.pitch + x * 4, &pixel, 4);
    }
  }
  surface->UnlockRect();
}

// Returns the pixels row by row with any pitch padding dropped, so pixel (x, y) is at y * width +
// x. A failed query or lock gives an empty vector, which callers catch by checking the size or the
// whole content.
std::vector<u32> Read(IGfxSurface* surface) {
  GfxSurfaceDesc desc;
  GfxLockedRect locked;
  std::vector<u32> pixels;
  if (surface->GetDesc(&desc) != kGfxOk || surface->LockRect(&locked, nullptr, kLockReadOnly) != kGfxOk) return pixels;
  for (u32 y = 0; y < desc.height; ++y) {
    for (u32 x = 0; x < desc.width; ++x) {
      u32 pixel = 0;
      std::memcpy(&pixel, static_cast<const u8*>(locked.bits) + y * locked.pitch + x * 4, 4);
      pixels.push_back(pixel);
    }
  }
  surface->UnlockRect();
  return pixels;
}

TEST(GfxTargets, NullTargetsAreRefusedOutsideTheDefaultPoolAndBlockAReset) {
  NullTargetDevice null;
  ASSERT_NE(null.device, nullptr);
  IGfxTexture* texture = nullptr;
  // A level count of 0 is accepted and yields one level, where a plain texture would get a full
  // chain. The refusals come from the managed pool, a second level and a 16-bit format.
  const struct {
    u32 levels, format, pool;
    GfxResult expected;
  } cases[] = {
      {1, kFormatX8R8G8B8, kPoolDefault, kGfxOk},   {0, kFormatA8R8G8B8, kPoolDefault, kGfxOk},
      {1, kFormatX8R8G8B8, kPoolManaged, kGfxInvalidCall}, {2, kFormatX8R8G8B8, kPoolDefault, kGfxInvalidCall},
      {1, kFormatR5G6B5, kPoolDefault, kGfxInvalidCall},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(null.device->CreateTexture(32, 32, c.levels, kUsageRenderTarget, c.format, c.pool, &texture), c.expected)
        << c.levels << " " << c.format << " " << c.pool;
    // A refused case created nothing to reset around or release.
    if (c.expected != kGfxOk) continue;
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    GfxPresentParameters parameters = null.kept;
    // The target is in the default pool, so it blocks the reset until it is released.
    EXPECT_EQ(null.device->Reset(&parameters), kGfxInvalidCall);
    texture->Release();
    EXPECT_EQ(null.device->Reset(&parameters), kGfxOk);
  }
}

TEST(GfxTargets, NullTargetFollowsSetRenderTargetUntilItsTextureGoes) {
  NullTargetDevice null;
  IGfxTexture* target = nullptr;
  IGfxTexture* plain = nullptr;
  // The target is 32 wide and the back buffer 16, so the width alone tells below which of them is
  // current.
  ASSERT_EQ(null.device->CreateTexture(32, 16, 1, kUsageRenderTarget, kFormatX8R8G8B8, kPoolDefault, &target), kGfxOk);
  ASSERT_EQ(null.device->CreateTexture(32, 16, 2, 0, kFormatX8R8G8B8, kPoolManaged, &plain), kGfxOk);
  IGfxSurface *level = nullptr, *plainLevel = nullptr, *depth = nullptr, *current = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &level), kGfxOk);
  // Level 1 of a 32 x 16 texture is 16 x 8, the size of the back buffer, so its size does not
  // explain the refusal below.
  ASSERT_EQ(plain->GetSurfaceLevel(1, &plainLevel), kGfxOk);
  ASSERT_EQ(null.device->GetDepthStencilSurface(&depth), kGfxOk);

  EXPECT_EQ(null.device->SetRenderTarget(plainLevel, depth), kGfxInvalidCall);
  EXPECT_EQ(null.device->SetRenderTarget(depth, nullptr), kGfxInvalidCall);
  // Drops creation and the refusals, leaving the next call as entry 0.
  null.log.clear();
  ASSERT_EQ(null.device->SetRenderTarget(level, nullptr), kGfxOk);
  ASSERT_EQ(null.log.size(), 1u);
  EXPECT_EQ(null.log[0].args[1], 0u);  // no depth
  EXPECT_EQ(null.log[0].args[2], 32u);
  ASSERT_EQ(null.device->GetRenderTarget(&current), kGfxOk);
  GfxSurfaceDesc desc;
  current->GetDesc(&desc);
  EXPECT_EQ(desc.width, 32u);
  EXPECT_EQ(desc.usage, u32(kUsageRenderTarget));
  current->Release();
  EXPECT_EQ(null.device->SetRenderTarget(nullptr, depth), kGfxOk);  // keeps the target
  null.device->GetRenderTarget(&current);
  current->GetDesc(&desc);
  EXPECT_EQ(desc.width, 32u);
  current->Release();

  // The level and its texture are both released before the device falls back to the back buffer.
  level->Release();
  target->Release();  // the target goes: draws go to the back buffer again
  null.device->GetRenderTarget(&current);
  current->GetDesc(&desc);
  EXPECT_EQ(desc.width, 16u);
  current->Release();
  plainLevel->Release();
  plain->Release();
  depth->Release();
}

TEST(GfxTargets, NullCopyRectsMovesExactlyTheRectanglesOrNothing) {
  NullTargetDevice null;
  IGfxTexture* texture = nullptr;
  ASSERT_EQ(null.device->CreateTexture(8, 8, 1, 0, kFormatX8R8G8B8, kPoolManaged, &texture), kGfxOk);
  IGfxSurface *source = nullptr, *back = nullptr;
  texture->GetSurfaceLevel(0, &source);
  null.device->GetBackBuffer(0, 0, &back);
  FillCoordinates(source, 8, 8);

  // The first rectangle is 3 x 2 pixels and lands on x 10 to 12, y 0 to 1; the second is 2 x 2 and
  // lands on x 0 to 1, y 5 to 6.
  const GfxRect rects[] = {{1, 2, 4, 4}, {6, 6, 8, 8}};
  const GfxPoint points[] = {{10, 0}, {0, 5}};
  ASSERT_EQ(null.device->CopyRects(source, rects, 2, back, points), kGfxOk);
  // The first rectangle is valid and the second reaches x = 9 on a source 8 wide. The whole call
  // is refused, and the check below finds pixel (0, 0) still zero, so the valid one was not copied
  // either.
  const GfxRect outside[] = {{0, 0, 2, 2}, {0, 0, 9, 1}};
  EXPECT_EQ(null.device->CopyRects(source, outside, 2, back, nullptr), kGfxInvalidCall);
  // Three pixels placed at x = 15 would end at 18, past the width of 16.
  const GfxPoint pastTheEdge[] = {{15, 0}};
  EXPECT_EQ(null.device->CopyRects(source, rects, 1, back, pastTheEdge), kGfxInvalidCall);

  // The back buffer is not lockable here: read it through a copy into a texture.
  IGfxTexture* wide = nullptr;
  ASSERT_EQ(null.device->CreateTexture(16, 8, 1, 0, kFormatX8R8G8B8, kPoolManaged, &wide), kGfxOk);
  IGfxSurface* wideLevel = nullptr;
  wide->GetSurfaceLevel(0, &wideLevel);
  // No rectangles and a count of 0 copy the whole surface; both are 16 x 8.
  ASSERT_EQ(null.device->CopyRects(back, nullptr, 0, wideLevel, nullptr), kGfxOk);
  const std::vector<u32> pixels = Read(wideLevel);
  ASSERT_EQ(pixels.size(), 128u);
  for (u32 y = 0; y < 8; ++y) {
    for (u32 x = 0; x < 16; ++x) {
      u32 expected = 0;
      // Adds back the offset between target and source: (10, 0) came from (1, 2) and holds
      // 0xFF000201.
      if (x >= 10 && x < 13 && y < 2) expected = 0xFF000000 | ((y + 2) << 8) | (x - 10 + 1);
      // Here (0, 5) came from (6, 6) and holds 0xFF000606.
      if (x < 2 && y >= 5 && y < 7) expected = 0xFF000000 | ((y - 5 + 6) << 8) | (x + 6);
      EXPECT_EQ(pixels[y * 16 + x], expected) << x << "," << y;
    }
  }
  for (IGfxUnknown* object : std::initializer_list<IGfxUnknown*>{wideLevel, wide, back, source, texture}) object->Release();
}

TEST(GfxTargets, GlTargetIsDrawnSampledCopiedAndReadBackExactly) {
  GlFixture gl(256, 256);
  REQUIRE_GL(gl);
  IGfxTexture* target = nullptr;
  ASSERT_EQ(gl.device->CreateTexture(256, 256, 1, kUsageRenderTarget, kFormatX8R8G8B8, kPoolDefault, &target), kGfxOk);
  IGfxSurface *level = nullptr, *back = nullptr, *depth = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &level), kGfxOk);
  // Taken before the target changes, so this is the back buffer; it and the depth surface are
  // needed to switch back for the second pass.
  ASSERT_EQ(gl.device->GetRenderTarget(&back), kGfxOk);
  ASSERT_EQ(gl.device->GetDepthStencilSurface(&depth), kGfxOk);
  EXPECT_EQ(Read(level), std::vector<u32>(256 * 256, 0xFF000000));  // a new target is black

  // First pass into the target.
  ASSERT_EQ(gl.device->SetRenderTarget(level, nullptr), kGfxOk);
  // One scene spans both passes, with the target switched in the middle.
  ASSERT_EQ(gl.device->BeginScene(), kGfxOk);
  ASSERT_EQ(gl.device->Clear(0, nullptr, kClearTarget, 0xFF0000FF, 1.0f, 0), kGfxOk);
  gl.SpriteStates();
  ASSERT_TRUE(DrawQuad(gl.device, 64, 32, 192, 96, 0.5f, 0xFFFF0000));
  // The green corner has no counterpart at the other corners, so a flipped or mirrored image would
  // fail the comparison.
  ASSERT_TRUE(DrawQuad(gl.device, 0, 0, 16, 8, 0.5f, 0xFF00FF00));
  // The expected picture of the first pass: two rectangles, right and bottom edges excluded, on
  // the blue clear colour.
  auto expectedTarget = [](u32 x, u32 y) -> u32 {
    if (x < 16 && y < 8) return 0xFF00FF00;
    if (x >= 64 && x < 192 && y >= 32 && y < 96) return 0xFFFF0000;
    return 0xFF0000FF;
  };

  // Second pass samples it onto the back buffer, texel for pixel.
  ASSERT_EQ(gl.device->SetRenderTarget(back, depth), kGfxOk);
  // Depth is attached again, so it is cleared too; the first pass had none to clear.
  ASSERT_EQ(gl.device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0), kGfxOk);
  gl.device->SetTexture(0, target);
  ASSERT_TRUE(DrawQuad(gl.device, 0, 0, 256, 256, 0.5f, 0xFFFFFFFF));
  // Ends the target's use as a texture before it is read, copied from and released.
  gl.device->SetTexture(0, nullptr);
  ASSERT_EQ(gl.device->EndScene(), kGfxOk);

  const std::vector<u32> sampled = gl.Pixels();
  const std::vector<u32> drawn = Read(level);
  ASSERT_EQ(sampled.size(), 256u * 256u);
  ASSERT_EQ(drawn.size(), 256u * 256u);
  // Mismatches are counted, so a broken image gives one failure instead of thousands.
  u32 wrong = 0;
  for (u32 y = 0; y < 256; ++y) {
    for (u32 x = 0; x < 256; ++x) {
      // The target must match with its alpha, which reads as 0xFF, while the back buffer is
      // compared by colour alone.
      wrong += (drawn[y * 256 + x] != expectedTarget(x, y)) + ((sampled[y * 256 + x] & 0xFFFFFF) != (expectedTarget(x, y) & 0xFFFFFF));
    }
  }
  EXPECT_EQ(wrong, 0u);

  // A rectangle of the target copied onto the back buffer; the rest stays as sampled.
  const GfxRect rect{56, 28, 72, 40};
  const GfxPoint at{200, 240};
  ASSERT_EQ(gl.device->CopyRects(level, &rect, 1, back, &at), kGfxOk);
  const std::vector<u32> copied = gl.Pixels();
  wrong = 0;
  for (u32 y = 0; y < 256; ++y) {
    for (u32 x = 0; x < 256; ++x) {
      u32 expected = expectedTarget(x, y);
      // Pixel (208, 244) maps back to (64, 32), the first red one.
      if (x >= 200 && x < 216 && y >= 240 && y < 252) expected = expectedTarget(x - 200 + 56, y - 240 + 28);
      wrong += (copied[y * 256 + x] & 0xFFFFFF) != (expected & 0xFFFFFF);
    }
  }
  EXPECT_EQ(wrong, 0u);
  GfxPresentParameters parameters = gl.parameters;
  EXPECT_EQ(gl.device->Reset(&parameters), kGfxInvalidCall);  // the target is in the default pool

  // With the target and the surfaces taken from the device all released, the reset refused above
  // goes through.
  for (IGfxUnknown* object : std::initializer_list<IGfxUnknown*>{depth, back, level, target}) object->Release();
  EXPECT_EQ(gl.device->Reset(&parameters), kGfxOk);
}

}  // namespace
