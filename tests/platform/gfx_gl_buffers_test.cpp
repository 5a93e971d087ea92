// The GL back end's vertex and index buffers on llvmpipe: what each kind of lock shows and
// keeps, that buffers made static but written again draw what was written last, and that
// devices taking turns on one thread each reach their own context.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "gfx_pattern/test_pattern.h"
#include "platform/gfx_device.h"
#include "support/gl_device_fixture.h"

namespace {

using namespace platform::gfx;
using gfx_pattern::ScreenVertex;
using testing_support::GlFixture;

// The tests write buffers through Lock and Unlock and judge the result by reading it back or by
// drawing. The first keeps a plain byte vector in step with one buffer and compares the two after
// each write. The second binds a vertex and an index buffer once, then rewrites both before each
// draw and checks a row of pixels. The third uses clears alone, interleaved between fixtures that
// are created and destroyed along the way.
constexpr u32 kBufferBytes = 64;

// Offset 0 with size 0 locks the whole buffer. A failed lock returns an empty vector, which cannot
// equal the 64 bytes callers expect, so the failure shows up in their comparison. The buffer must
// be unlocked on entry.
std::vector<u8> ReadBack(IGfxVertexBuffer* buffer) {
  std::vector<u8> bytes(kBufferBytes);
  u8* data = nullptr;
  if (buffer->Lock(0, 0, &data, kLockReadOnly) != kGfxOk || data == nullptr) return {};
  std::memcpy(bytes.data(), data, kBufferBytes);
  buffer->Unlock();
  return bytes;
}

TEST(GfxGlBuffers, EachLockShowsTheBytesAsTheyAreAndKeepsThoseOutsideIt) {
  GlFixture gl(4, 4);
  REQUIRE_GL(gl);
  IGfxVertexBuffer* buffer = nullptr;
  ASSERT_EQ(gl.device->CreateVertexBuffer(kBufferBytes, kUsageWriteOnly, 0, kPoolManaged, &buffer), kGfxOk);
  // A new buffer must read as zeros, which is also the state the expected bytes start from.
  EXPECT_EQ(ReadBack(buffer), std::vector<u8>(kBufferBytes, 0));

  struct Step {
    u32 offset, size, flags;
    u8 fill;
  };
  // The second write turns the static buffer dynamic; a partial discard drops only its range.
  const Step steps[] = {
      {0, 0, 0, 0x11},           {16, 16, 0, 0x22}, {48, 16, kLockNoOverwrite, 0x33},
      {0, 0, kLockDiscard, 0x44}, {0, 16, kLockDiscard, 0x55}, {32, 0, 0, 0x66},
  };
  std::vector<u8> expected(kBufferBytes, 0);
  for (const Step& step : steps) {
    // Size 0 means from the offset to the end: the last step, {32, 0}, covers 64 - 32 = 32 bytes.
    const u32 length = step.size != 0 ? step.size : kBufferBytes - step.offset;
    u8* data = nullptr;
    ASSERT_EQ(buffer->Lock(step.offset, step.size, &data, step.flags), kGfxOk) << int(step.fill);
    ASSERT_NE(data, nullptr);
    // Only plain locks are checked for the old contents; with discard or no-overwrite the test
    // expects nothing of the bytes shown before the write.
    if ((step.flags & (kLockDiscard | kLockNoOverwrite)) == 0) {
      EXPECT_EQ(std::vector<u8>(data, data + length),
                std::vector<u8>(expected.begin() + step.offset, expected.begin() + step.offset + length))
          << int(step.fill);
    }
    u8* other = nullptr;
    // A second lock while one is open must be refused without disturbing the first, whose pointer
    // is written to next.
    EXPECT_EQ(buffer->Lock(0, 0, &other, 0), kGfxInvalidCall);
    std::memset(data, step.fill, length);
    std::memset(expected.data() + step.offset, step.fill, length);
    ASSERT_EQ(buffer->Unlock(), kGfxOk);
    // Comparing all 64 bytes also covers those outside the locked range. After the partial
    // discard, for example, bytes 0 to 15 are 0x55 and the other 48 are still 0x44.
    EXPECT_EQ(ReadBack(buffer), expected) << int(step.fill);
  }
  EXPECT_EQ(buffer->Unlock(), kGfxInvalidCall);
  u8* none = nullptr;
  // Locking exactly at the end with size 0 spans no bytes, yet succeeds with a non-null pointer;
  // asking for one byte there is refused.
  EXPECT_EQ(buffer->Lock(kBufferBytes, 0, &none, 0), kGfxOk);
  EXPECT_NE(none, nullptr);
  EXPECT_EQ(buffer->Unlock(), kGfxOk);
  EXPECT_EQ(buffer->Lock(kBufferBytes, 1, &none, 0), kGfxInvalidCall);
  buffer->Release();
}

// Corners 0 (x0, 0), 1 (x1, 0), 2 (x0, 2), 3 (x1, 2) of a quad of the colour.
void WriteQuad(IGfxVertexBuffer* buffer, float x0, float x1, u32 colour) {
  ScreenVertex corners[4];
  for (u32 c = 0; c < 4; ++c) {
    corners[c].x = (c & 1) != 0 ? x1 : x0;
    corners[c].y = (c & 2) != 0 ? 2.0f : 0.0f;
    corners[c].z = 0.5f;
    corners[c].diffuse = colour;
  }
  u8* data = nullptr;
  // A failed assert leaves only this helper, so the calling test carries on to its draw.
  ASSERT_EQ(buffer->Lock(0, 0, &data, 0), kGfxOk);
  std::memcpy(data, corners, sizeof corners);
  ASSERT_EQ(buffer->Unlock(), kGfxOk);
}

void WriteIndices(IGfxIndexBuffer* buffer, const u16* order) {
  u8* data = nullptr;
  ASSERT_EQ(buffer->Lock(0, 0, &data, 0), kGfxOk);
  // Six 16-bit indices make 12 bytes, the size the index buffer is created with.
  std::memcpy(data, order, 6 * sizeof(u16));
  ASSERT_EQ(buffer->Unlock(), kGfxOk);
}

// Draws two triangles from whatever stream and indices are already bound. The black clear makes
// uncovered pixels 0, and the result is cut to the first four pixels with alpha masked off, so it
// compares directly with a frame's row.
std::vector<u32> DrawnRow(GlFixture& gl) {
  EXPECT_EQ(gl.device->BeginScene(), kGfxOk);
  gl.device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  gl.SpriteStates();
  // Set after SpriteStates so that this choice is the one in force for the draw; the expected rows
  // hold the plain vertex colour.
  gl.device->SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
  EXPECT_EQ(gl.device->DrawIndexedPrimitive(kPrimitiveTriangleList, 0, 4, 0, 2), kGfxOk);
  EXPECT_EQ(gl.device->EndScene(), kGfxOk);
  std::vector<u32> row = gl.Pixels();
  row.resize(4);
  for (u32& pixel : row) pixel &= 0xFFFFFF;
  return row;
}

TEST(GfxGlBuffers, StaticBuffersWrittenFrameAfterFrameDrawWhatWasWrittenLast) {
  GlFixture gl(4, 2);
  REQUIRE_GL(gl);
  IGfxVertexBuffer* vertices = nullptr;
  IGfxIndexBuffer* indices = nullptr;
  ASSERT_EQ(gl.device->CreateVertexBuffer(4 * sizeof(ScreenVertex), kUsageWriteOnly, 0, kPoolManaged, &vertices), kGfxOk);
  ASSERT_EQ(gl.device->CreateIndexBuffer(12, kUsageWriteOnly, kFormatIndex16, kPoolManaged, &indices), kGfxOk);
  // Bound once, before anything is written: later writes have to reach the draw without the
  // buffers being bound again.
  gl.device->SetStreamSource(0, vertices, sizeof(ScreenVertex));
  gl.device->SetIndices(indices, 0);
  // Each frame rewrites both buffers: the vertices move and recolour, the triangles turn round.
  struct Frame {
    float x0, x1;
    u32 colour;
    u16 order[6];
    std::vector<u32> row;
  };
  // The quad moves so that stale vertices would show: in the second frame it spans x 2 to 4,
  // giving green in pixels 2 and 3, where old data would leave red in 0 and 1.
  const Frame frames[] = {
      {0, 2, 0xFFFF0000, {0, 1, 2, 2, 1, 3}, {0xFF0000, 0xFF0000, 0, 0}},
      {2, 4, 0xFF00FF00, {2, 1, 0, 3, 1, 2}, {0, 0, 0x00FF00, 0x00FF00}},
      {1, 3, 0xFF0000FF, {0, 1, 2, 2, 1, 3}, {0, 0x0000FF, 0x0000FF, 0}},
  };
  for (const Frame& frame : frames) {
    WriteQuad(vertices, frame.x0, frame.x1, frame.colour);
    WriteIndices(indices, frame.order);
    EXPECT_EQ(DrawnRow(gl), frame.row) << frame.x0;
  }
  // Both buffers are unbound before the test gives up its references.
  gl.device->SetStreamSource(0, nullptr, 0);
  gl.device->SetIndices(nullptr, 0);
  indices->Release();
  vertices->Release();
}

// An empty read-back becomes 0, which matches none of the colours the test expects.
u32 ClearedPixel(GlFixture& gl, u32 colour) {
  gl.device->Clear(0, nullptr, kClearTarget, colour, 1.0f, 0);
  const std::vector<u32> pixels = gl.Pixels();
  return pixels.empty() ? 0 : pixels[0] & 0xFFFFFF;
}

TEST(GfxGlBuffers, DevicesTakingTurnsEachDrawInTheirOwnContext) {
  GlFixture first(2, 2);
  REQUIRE_GL(first);
  // Held by pointer so that it can be destroyed while the first device is still in use.
  auto second = std::make_unique<GlFixture>(2, 2);
  REQUIRE_GL(*second);
  EXPECT_EQ(ClearedPixel(first, 0xFFFF0000), 0xFF0000u);
  EXPECT_EQ(ClearedPixel(*second, 0xFF00FF00), 0x00FF00u);
  // Read without another clear: if the second device's context were still the one in use, this
  // would give its green.
  EXPECT_EQ(first.Pixels()[0] & 0xFFFFFF, 0xFF0000u);
  second.reset();  // its teardown may leave no context current
  EXPECT_EQ(ClearedPixel(first, 0xFF0000FF), 0x0000FFu);
  auto third = std::make_unique<GlFixture>(2, 2);  // making it makes it current
  REQUIRE_GL(*third);
  EXPECT_EQ(ClearedPixel(first, 0xFFFFFF00), 0xFFFF00u);
  EXPECT_EQ(ClearedPixel(*third, 0xFF00FFFF), 0x00FFFFu);
}

}  // namespace
