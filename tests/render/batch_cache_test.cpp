// The batch cache: its index lists sized from the device's primitive limit, the queued
// triangles and quads as the null device receives them at a flush, and the clear's trim.
#include "render/batch_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/engine_setup.h"
#include "render/render_engine.h"
#include "render/texture_cache.h"
#include "support/null_render_device.h"

namespace {

// Drives the batch cache through a null render device and compares what was queued with the
// vertices, draw calls and render states the device is handed. The first two tests look at the
// index lists alone. The rest share a fixture that opens a frame; they queue primitives by texture
// and mode, flush, and read the draws back. The vertex limit, triangle counters and screen metrics
// are globals, so the fixture resets or restores them around a test, and a test calls
// InitBatchCache before it queues.
TEST(BatchCacheLists, TheVertexLimitIsAMultipleOfTwelveUpTo32760) {
  const struct {
    i32 maxPrimitives;
    u32 limit;
  } cases[] = {{32768, 32760}, {0xFFFFF, 32760}, {65535, 32760}, {1000, 996}, {100, 96}, {11, 0}, {-5, 0}};
  // The limit is the primitive maximum, capped at 32760 and rounded down to a multiple of 12, so
  // it holds whole triangles and whole quads. 1000 becomes 83 * 12 = 996, which needs 996 * 6 / 4
  // = 1494 quad indices; 11 or a negative maximum gives 0 and empty lists.
  for (const auto& c : cases) {
    InitBatchCache(c.maxPrimitives);
    EXPECT_EQ(VertexLimit, c.limit) << c.maxPrimitives;
    EXPECT_EQ(batchIdentityIndices.GetSize(), i32(c.limit));
    EXPECT_EQ(batchQuadIndices.GetSize(), i32(c.limit * 6 / 4));
  }
  ReleaseBatchCache();
}

TEST(BatchCacheLists, IdentityAndQuadEntriesAndTheirRelease) {
  InitBatchCache(24);
  std::vector<u16> identity, quads;
  for (i32 i = 0; i < batchIdentityIndices.GetSize(); ++i) identity.push_back(batchIdentityIndices[i]);
  for (i32 i = 0; i < batchQuadIndices.GetSize(); ++i) quads.push_back(batchQuadIndices[i]);
  std::vector<u16> counting(24);
  for (u16 i = 0; i < 24; ++i) counting[i] = i;
  EXPECT_EQ(identity, counting);
  // The slices below reach 12 entries into the list, so a shorter one must end the test here.
  ASSERT_EQ(quads.size(), 36u);
  // The second quad starts at vertex 4 and splits into triangles 4, 5, 6 and 6, 5, 7, which share
  // the edge 5-6.
  EXPECT_EQ(std::vector<u16>(quads.begin() + 6, quads.begin() + 12), (std::vector<u16>{4, 5, 6, 6, 5, 7}));
  EXPECT_EQ(std::vector<u16>(quads.end() - 6, quads.end()), (std::vector<u16>{20, 21, 22, 22, 21, 23}));
  ReleaseBatchCache();
  EXPECT_EQ(batchIdentityIndices.GetSize(), 0);
  EXPECT_EQ(batchQuadIndices.GetSize(), 0);
}


using testing_support::NullRenderDevice;
using namespace platform::gfx;

class BatchCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device.fixture.drawnVertices = &vertices;
    ASSERT_EQ(device.Create(1024, 768), 1u);
    savedMetrics = screenMetrics;
    // The off-screen test places its triangle relative to this width.
    screenMetrics.widthF = 1024.0f;
    texture = CTexture::Create(8, 8, 1, 0, nullptr, -1);
    const CColor black;
    ASSERT_EQ(RenderBeginFrame(&black, 0), 1u);
    // Tests compare these global counters with absolute numbers, so they must start from zero.
    TrianglesSubmitted = TrianglesDrawn = 0;
    device.Names();
  }
  void TearDown() override {
    RenderEndFrame(0);
    // Released before the count is read: a reference taken for a batch and not given back would
    // leave it above 1.
    ReleaseBatchCache();
    EXPECT_EQ(texture->GetRefCount(), 1u) << "the cache keeps no reference";
    texture->Release();
    screenMetrics = savedMetrics;
  }
  // Copies the collected bytes out as vertex records and empties the buffer, so the next call
  // returns just what was drawn in between.
  std::vector<ScreenVertex> Drawn() {
    std::vector<ScreenVertex> records(vertices.size() / sizeof(ScreenVertex));
    if (!records.empty()) std::memcpy(records.data(), vertices.data(), vertices.size());
    vertices.clear();
    return records;
  }
  // The (vertex count, primitive count) of each indexed draw since the last look.
  std::vector<std::vector<u32>> Draws() {
    std::vector<std::vector<u32>> draws;
    for (const auto& call : device.Calls("DrawIndexedPrimitiveUP")) draws.push_back({call[1], call[2]});
    return draws;
  }
  // Queues the triangle (x, 20), (x + 30, 20), (x, 50). The 7.9 comes back truncated, as 7 in the
  // top byte of the specular colour.
  void Queue(u32 mode = 1, float x = 10.0f, const CColor& colour = CColor{200.0f, 100.0f, 50.0f, 128.0f}) {
    const float p[9] = {x, 20, 0.5f, x + 30, 20, 0.5f, x, 50, 0.5f};
    const float uv[6] = {0, 0, 1, 0, 0, 1};
    RenderQueueTriangle(p, &colour, uv, 7.9f, texture, mode);
  }

  NullRenderDevice device;
  std::vector<u8> vertices;
  CScreenMetrics savedMetrics;
  CTexture* texture = nullptr;
};

TEST_F(BatchCacheTest, TheTriangleThatFillsABatchDrawsItAndTheNextStartsANewOne) {
  InitBatchCache(24);  // 8 triangles
  for (int i = 0; i < 7; ++i) Queue();
  EXPECT_TRUE(Draws().empty());
  // The eighth triangle brings the batch to 24 vertices, the limit, so it is drawn by this call
  // without any flush and its entry becomes free.
  Queue();
  EXPECT_EQ(Draws(), (std::vector<std::vector<u32>>{{24, 8}}));
  EXPECT_EQ(BatchCacheEntryAt(0)->kind, kBatchFree);
  Queue();
  EXPECT_EQ(BatchCacheEntryCount(), 1) << "the retired entry is taken again";
  EXPECT_EQ(BatchCacheEntryAt(0)->count, 3u);
  RenderFlushAllBatches();
  EXPECT_EQ(Draws(), (std::vector<std::vector<u32>>{{3, 1}}));
  EXPECT_EQ(TrianglesSubmitted, 9u);
  EXPECT_EQ(TrianglesDrawn, 9u);
}

TEST_F(BatchCacheTest, ModesGiveTheirColoursAndBlendingAndAFlushLeavesDepthWritesOnCullingOff) {
  const CColor colour{200.0f, 100.0f, 50.0f, 128.0f};
  const float k = 1.0f / 255.0f;
  // Mode 0 scales the colour by alpha and leaves the alpha byte zero: 200 * 128 / 255 = 100.4
  // packs as 0x64, and the whole as 0x00643219. Modes 1 and 5 pack the channels unscaled, alpha
  // 128 as 0x80.
  const u32 premultiplied = u32(200.0f * 128.0f * k) << 16 | u32(100.0f * 128.0f * k) << 8 | u32(50.0f * 128.0f * k);
  const struct {
    u32 mode;
    u32 diffuse;
    bool additive;
  } cases[] = {{0, premultiplied, true}, {1, 0x80C86432, false}, {5, 0x80C86432, false}};
  for (const auto& c : cases) {
    InitBatchCache(1000);
    Queue(c.mode, 10.0f, colour);
    RenderFlushBatch(texture, kBatchTriangles, c.mode);
    const std::vector<ScreenVertex> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 3u) << c.mode;
    for (const ScreenVertex& v : drawn) {
      EXPECT_EQ(v.diffuse, c.diffuse) << c.mode;
      EXPECT_EQ(v.specular, 7u << 24);
      EXPECT_EQ(v.rhw, 1.0f);
    }
    // Submission order 0, 2, 1, positions untouched.
    EXPECT_EQ(drawn[1].x, 10.0f);
    EXPECT_EQ(drawn[1].y, 50.0f);
    EXPECT_EQ(drawn[2].x, 40.0f);
    EXPECT_EQ(drawn[1].v, 1.0f);
    // Fetched once per case and kept, because the log answers with the calls since the last look;
    // the additive case's blend states must not show up in the cases after it.
    std::vector<std::vector<u32>> states = device.Calls("SetRenderState");
    // Answers the value in force after the flush, since a later call overrides an earlier one;
    // 0xDEAD means the state was not set at all.
    auto last = [&](u32 state) {
      u32 value = 0xDEAD;
      for (const auto& call : states)
        if (call[0] == state) value = call[1];
      return value;
    };
    EXPECT_EQ(last(kRsZWriteEnable), 1u);
    EXPECT_EQ(last(kRsCullMode), u32(kCullNone));
    if (c.additive) {
      EXPECT_EQ(last(kRsSrcBlend), u32(kBlendOne));
      EXPECT_EQ(last(kRsDestBlend), u32(kBlendOne));
      EXPECT_EQ(last(kRsAlphaBlendEnable), 0u) << "the blend is switched off again";
    } else {
      EXPECT_EQ(last(kRsSrcBlend), 0xDEADu) << "the texture's own blending stays";
    }
  }
}

TEST_F(BatchCacheTest, QuadRecordsPutColourAAlongTheSecondVEdge) {
  InitBatchCache(1000);
  const float p[12] = {0, 0, 0.1f, 10, 0, 0.2f, 0, 10, 0.3f, 10, 10, 0.4f};
  const float uv[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  const CColor a{255, 0, 0, 255}, b{0, 0, 255, 255};
  RenderQueueQuad(p, &a, &b, uv, 0.0f, texture, 1);
  RenderFlushAllBatches();
  EXPECT_EQ(Draws(), (std::vector<std::vector<u32>>{{4, 2}}));
  const std::vector<ScreenVertex> d = Drawn();
  ASSERT_EQ(d.size(), 4u);
  // The corners arrive in the order 0, 2, 1, 3, as their z values show. Corners 0 and 2 take
  // colour a and the second v, 1.0; corners 1 and 3 take colour b and the first v, 0.5.
  const struct {
    float z, u, v;
    u32 diffuse;
  } expected[4] = {{0.1f, 0.25f, 1.0f, 0xFFFF0000}, {0.3f, 0.75f, 1.0f, 0xFFFF0000},
                   {0.2f, 0.25f, 0.5f, 0xFF0000FF}, {0.4f, 0.75f, 0.5f, 0xFF0000FF}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d[i].z, expected[i].z) << i;
    EXPECT_EQ(d[i].u, expected[i].u) << i;
    EXPECT_EQ(d[i].v, expected[i].v) << i;
    EXPECT_EQ(d[i].diffuse, expected[i].diffuse) << i;
  }
}

TEST_F(BatchCacheTest, OffScreenPrimitivesAreCountedButNotQueued) {
  InitBatchCache(1000);
  // The leftmost corner lies 200.5 beyond the 1024 wide screen, so not even a cache entry is made.
  Queue(1, 1224.5f);
  EXPECT_EQ(TrianglesSubmitted, 1u);
  EXPECT_EQ(TrianglesDrawn, 0u);
  EXPECT_EQ(BatchCacheEntryCount(), 0);
}

TEST_F(BatchCacheTest, TheClearDiscardsUndrawnBatchesAndTrimsTheNewestLargeArrays) {
  InitBatchCache(32768);
  CTexture* others[2] = {CTexture::Create(8, 8, 1, 0, nullptr, -1), CTexture::Create(8, 8, 1, 0, nullptr, -1)};
  CTexture* keys[3] = {texture, others[0], others[1]};
  for (CTexture* key : keys) {
    // Fills the entries directly: large arrays to give the trim something to free, and a count of
    // 4 so that a quad is pending when the clear comes.
    BatchCacheEntry* entry = GetBatchCacheEntry(key, kBatchQuads, 1);
    entry->vertices.SetSize(20000);
    entry->secondColours.SetSize(20000);
    entry->count = 4;
  }
  RenderClearBatchCache();
  RenderFlushAllBatches();
  EXPECT_TRUE(Draws().empty());
  ASSERT_EQ(BatchCacheEntryCount(), 3);
  // The entries survive the clear; the two oldest keep their arrays for reuse and the third gives
  // its memory back.
  EXPECT_EQ(BatchCacheEntryAt(0)->vertices.GetSize(), 20000);
  EXPECT_EQ(BatchCacheEntryAt(1)->vertices.GetSize(), 20000);
  EXPECT_EQ(BatchCacheEntryAt(2)->vertices.GetSize(), 0);
  EXPECT_EQ(BatchCacheEntryAt(2)->secondColours.GetSize(), 0);
  for (CTexture* other : others) {
    EXPECT_EQ(other->GetRefCount(), 1u);
    other->Release();
  }
}

TEST_F(BatchCacheTest, AResetThatLowersTheLimitDropsWhatNoLongerFitsAndDrawsOnlyWhatItsListsCover) {
  InitBatchCache(1200);
  for (int i = 0; i < 200; ++i) Queue();
  InitBatchCache(300);
  Queue();
  // The 200 triangles queued under the old limit stay, 600 vertices in all. The one queued after
  // the reset is dropped, though TrianglesDrawn has counted it.
  EXPECT_EQ(BatchCacheEntryAt(0)->count, 600u);
  EXPECT_EQ(TrianglesDrawn, 201u);
  RenderFlushAllBatches();
  // The new identity list has 300 entries, so the flush draws 300 / 3 = 100 triangles of the 200
  // held.
  EXPECT_EQ(Draws(), (std::vector<std::vector<u32>>{{300, 100}}));
}

}  // namespace
