// The transparency queue: bucketing by texture and frame code with the triangle limit, the
// texture references, drawing and clearing on the null device, and the switch.
#include "render/transparency_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/debug_text.h"
#include "render/render_state.h"
#include "render/shader_effects.h"
#include "render/texture_cache.h"
#include "support/debug_text_reading.h"
#include "support/null_render_device.h"
#include "support/texture_files.h"

namespace {

using namespace platform::gfx;
using testing_support::NullRenderDevice;

// A triangle whose first vertex carries its number, so order shows in the buckets.
void AddNumbered(CTransparencyQueue& queue, u32 number, CTexture* texture, u32 frameCode) {
  RigidVertex vertices[3];
  // Only x of the first vertex matters to the tests; FirstXs reads it back.
  vertices[0].x = float(number);
  queue.AddTriangle(vertices, texture, frameCode);
}

// Each triangle adds three vertices, so every third one, starting at 0, carries a triangle's
// number. The result lists the bucket's triangles in the order they were added.
std::vector<float> FirstXs(const CRenderBuffer40& bucket) {
  std::vector<float> xs;
  for (i32 i = 0; i < bucket.vertices.GetSize(); i += 3) xs.push_back(bucket.vertices[i].As<RigidVertex>().x);
  return xs;
}

class TransparencyQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    first = CTexture::Create(1, 1, 1, 0, "first", -1);
    second = CTexture::Create(1, 1, 1, 0, "second", -1);
  }
  void TearDown() override {
    queue.Clear();
    // The switch is a global that a test may have turned off, so later tests get it back as 1.
    TransparencySwitch = 1;
    first->Release();
    second->Release();
  }

  CTransparencyQueue queue;
  CTexture* first = nullptr;
  CTexture* second = nullptr;
};

TEST_F(TransparencyQueueTest, BucketsSplitAtTheLimitAndByTextureAndFrameCodeInOrderOfFirstUse) {
  struct Add {
    int texture;  // 0 first, 1 second, 2 none
    u32 frameCode;
    u32 count;
  };
  // In the last case 1000 triangles fill bucket 0 and the second texture opens bucket 1. The next
  // triangle of the first texture matches bucket 0 but finds it full, so it opens bucket 2.
  const struct {
    const char* name;
    std::vector<Add> adds;
    std::vector<u32> bucketTriangles;
    std::vector<u32> bucketFrameCodes;
  } cases[] = {
      {"1001 of one kind", {{0, 0, 1001}}, {1000, 1}, {0, 0}},
      {"two frame codes", {{0, 0, 2}, {0, 1, 1}, {0, 0, 1}}, {3, 1}, {0, 1}},
      {"two textures", {{1, 5, 1}, {0, 5, 1}, {1, 5, 1}}, {2, 1}, {5, 5}},
      {"no texture", {{2, 0, 2}, {0, 0, 1}}, {2, 1}, {0, 0}},
      {"full then other then more", {{0, 0, 1000}, {1, 0, 1}, {0, 0, 1}}, {1000, 1, 1}, {0, 0, 0}},
  };
  // The order has to match the numbers in Add::texture; a null texture is a kind of its own.
  CTexture* textures[] = {first, second, nullptr};
  for (const auto& c : cases) {
    // 20 buckets made in advance, each taking at most 1000 triangles.
    queue.Init(20, 1000);
    for (const Add& add : c.adds) {
      for (u32 i = 0; i < add.count; ++i) AddNumbered(queue, i, textures[add.texture], add.frameCode);
    }
    ASSERT_EQ(queue.UsedBuckets(), c.bucketTriangles.size()) << c.name;
    for (u32 b = 0; b < queue.UsedBuckets(); ++b) {
      EXPECT_EQ(u32(queue.Bucket(b)->indices.GetSize()), 3 * c.bucketTriangles[b]) << c.name << b;
      EXPECT_EQ(queue.BucketFrameCode(b), c.bucketFrameCodes[b]) << c.name << b;
    }
    queue.Clear();
  }
  queue.Init(20, 1000);
  // Even numbers go to the first texture and odd ones to the second, so each bucket has to keep
  // its own order although the additions alternate.
  for (u32 i = 0; i < 4; ++i) AddNumbered(queue, i, i % 2 ? second : first, 0);
  EXPECT_EQ(FirstXs(*queue.Bucket(0)), (std::vector<float>{0, 2}));
  EXPECT_EQ(FirstXs(*queue.Bucket(1)), (std::vector<float>{1, 3}));
  EXPECT_EQ(queue.BucketTexture(1), second);
  const CRenderBuffer40& bucket = *queue.Bucket(0);
  // Indices count up from 0 within the bucket. At 1000 triangles the highest is 2999, well within
  // 16 bits.
  for (i32 i = 0; i < bucket.indices.GetSize(); ++i) EXPECT_EQ(bucket.indices[i], u16(i));
}

TEST_F(TransparencyQueueTest, ManyKindsEachFindTheirOwnBucketAgainAfterAClearing) {
  queue.Init(20, 1000);
  // The second pass repeats the same kinds after a Clear. A lookup that still remembered buckets
  // from the first pass would put triangles in the wrong place or miscount the buckets.
  for (int clearing = 0; clearing < 2; ++clearing) {
    // The first round opens 100 buckets, 80 more than Init made; the second has to find each of
    // them again, which leaves the numbers 0 and 1 in every bucket.
    for (u32 round = 0; round < 2; ++round)
      for (u32 code = 0; code < 100; ++code) AddNumbered(queue, round, code % 2 ? first : second, code);
    ASSERT_EQ(queue.UsedBuckets(), 100u);
    for (u32 b = 0; b < 100; ++b) {
      EXPECT_EQ(queue.BucketFrameCode(b), b);
      EXPECT_EQ(FirstXs(*queue.Bucket(b)), (std::vector<float>{0, 1})) << b;
    }
    queue.Clear();
  }
}

TEST_F(TransparencyQueueTest, BucketsBeyondInitAreMadeAndStayAfterClearing) {
  queue.Init(0, 2);
  EXPECT_EQ(queue.BucketCount(), 0u);
  // With a limit of 2, five triangles split into 2 + 2 + 1 and need three buckets, all made on
  // demand.
  for (u32 i = 0; i < 5; ++i) AddNumbered(queue, i, first, 0);
  EXPECT_EQ(queue.UsedBuckets(), 3u);
  EXPECT_EQ(queue.BucketCount(), 3u);
  // Bucket 2 is asked for again after the Clear, when no bucket is in use: an index is good up to
  // BucketCount, not just UsedBuckets.
  CRenderBuffer40* kept = queue.Bucket(2);
  queue.Clear();
  EXPECT_EQ(queue.UsedBuckets(), 0u);
  EXPECT_EQ(queue.QueuedTriangles(), 0u);
  EXPECT_EQ(queue.Bucket(2), kept);
  EXPECT_TRUE(kept->IsEmpty());
  AddNumbered(queue, 0, second, 0);
  // Three indices are one triangle, so nothing of the earlier content is left in the reused
  // bucket.
  EXPECT_EQ(queue.Bucket(0)->indices.GetSize(), 3);
}

TEST_F(TransparencyQueueTest, EachUsedBucketHoldsOneTextureReferenceUntilCleared) {
  const u32 before = first->GetRefCount();
  queue.Init(20, 1000);
  for (u32 i = 0; i < 1001; ++i) AddNumbered(queue, i, first, 0);
  // 1001 triangles fill one bucket and open another. References follow the buckets, hence two more
  // and not 1001.
  EXPECT_EQ(first->GetRefCount(), before + 2);
  queue.Clear();
  EXPECT_EQ(first->GetRefCount(), before);
  AddNumbered(queue, 0, first, 0);
  // Init on a queue that still holds a triangle has to give back its texture reference, just as
  // Clear does.
  queue.Init(20, 1000);
  EXPECT_EQ(first->GetRefCount(), before);
}

TEST_F(TransparencyQueueTest, WithTheSwitchOffDrawAndClearAreInert) {
  queue.Init(20, 1000);
  AddNumbered(queue, 0, first, 0);
  // Draw prints its count from column 2 of row 24. Emptying the grid first makes a 0 in that cell
  // prove that nothing was printed.
  ClearDebugText();
  TransparencySwitch = 0;
  queue.Draw();
  queue.Clear();
  EXPECT_EQ(DebugTextCell(2, 24), 0);
  EXPECT_EQ(queue.QueuedTriangles(), 1u);
}

// Works on the global queue, not a fixture's own. The inner block ends the device's life, and its
// release has to empty the queue and return the bucket's reference, leaving the one from Create.
TEST(DeviceTransparencyQueue, EachDeviceGivesTwentyFreshBucketsAndTakesThemAtItsRelease) {
  CTexture* texture = CTexture::Create(1, 1, 1, 0, "held", -1);
  {
    NullRenderDevice device;
    ASSERT_EQ(device.Create(), 1u);
    EXPECT_EQ(TransparencyQueue.BucketCount(), 20u);
    EXPECT_EQ(TransparencyQueue.UsedBuckets(), 0u);
    AddNumbered(TransparencyQueue, 0, texture, 0);
    EXPECT_EQ(texture->GetRefCount(), 2u);
  }
  EXPECT_EQ(TransparencyQueue.BucketCount(), 0u);
  EXPECT_EQ(texture->GetRefCount(), 1u);
  texture->Release();
}

// The queue drawn through a transparency effect on the null device.
class TransparencyDrawTest : public TransparencyQueueTest {
 protected:
  // The effect file and the constants' target are set before the device is created, because no
  // later step loads the effect. The log is cleared last, so the calls made during creation do not
  // count.
  void SetUp() override {
    const std::string text =
        "technique Queue { pass P0 { Lighting = False; } }\n";
    files.Put("shaders\\transparencies.sha", fixture::Bytes(text.begin(), text.end()));
    constants.clear();
    device.fixture.vertexConstants = &constants;
    ASSERT_EQ(device.Create(), 1u);
    TransparencyQueueTest::SetUp();
    ClearDebugText();
    device.log.clear();
  }
  // The effects are released here while the device, a member, still exists. The camera matrices
  // are global and go back to their defaults because a test overwrites them.
  void TearDown() override {
    TransparencyQueueTest::TearDown();
    for (CRefPtr<CShaderEffect>& slot : ShaderEffects) slot.Release();
    CurrentShaderEffect.Release();
    CurrentShaderEffectIndex = kNoShaderEffect;
    cameraMatrices = CCameraMatrices();
  }
  std::string PrintedAt(i32 column, i32 row) { return testing_support::DebugTextFrom(column, row); }

  // Members are destroyed in reverse order, so the device goes first, while the constants it was
  // given a pointer to still exist.
  fixture::TextureFiles files;
  std::vector<float> constants;
  NullRenderDevice device;
};

TEST_F(TransparencyDrawTest, AnEmptyQueuePrintsZeroAndDrawsNothing) {
  queue.Init(20, 1000);
  queue.Draw();
  EXPECT_EQ(PrintedAt(2, 24), "Transparencies:>0<  ");
  EXPECT_TRUE(device.Calls("DrawIndexedPrimitive").empty());
}

TEST_F(TransparencyDrawTest, UsedBucketsDrawOnceEachInWorldSpaceAndStayForASecondDraw) {
  // Element [row][column] gets 4 x row + column, so each of the 16 values names its own place.
  for (int i = 0; i < 16; ++i) cameraMatrices.viewProjection.m[i / 4][i % 4] = float(i);
  queue.Init(20, 1000);
  for (u32 i = 0; i < 3; ++i) AddNumbered(queue, i, first, 0);
  AddNumbered(queue, 9, second, 2);
  renderDevice->BeginScene();
  queue.Draw();
  EXPECT_EQ(PrintedAt(2, 24), "Transparencies:>4<  ");
  ASSERT_GE(constants.size(), 16u);
  // The constants arrive transposed: constant 1 is 4, which is element [1][0]. No other matrix is
  // mixed in, so the vertices count as already in world space.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(constants[i], float((i % 4) * 4 + i / 4)) << i;
  // primitive, vertices, start index, triangles; each accepted by the device's checks
  const std::vector<std::vector<u32>> expected = {{kPrimitiveTriangleList, 9, 0, 3, kGfxOk},
                                                  {kPrimitiveTriangleList, 3, 0, 1, kGfxOk}};
  std::vector<std::vector<u32>> draws;
  for (const GfxCall& call : device.log) {
    if (std::string(call.name) == "DrawIndexedPrimitive") {
      draws.push_back({call.args[0], call.args[1], call.args[2], call.args[3], call.result});
    }
  }
  // Without this the first draw's calls would be counted again with the second's.
  device.log.clear();
  EXPECT_EQ(draws, expected);
  queue.Draw();
  EXPECT_EQ(device.Calls("DrawIndexedPrimitive").size(), 2u);
  queue.Clear();
  queue.Draw();
  renderDevice->EndScene();
  EXPECT_TRUE(device.Calls("DrawIndexedPrimitive").empty());
}

TEST_F(TransparencyDrawTest, WithoutATransparencyEffectNothingIsDrawn) {
  ReleaseAllShaderEffects();
  queue.Init(20, 1000);
  AddNumbered(queue, 0, first, 0);
  queue.Draw();
  // The count is printed even though the missing effect keeps the triangle from being drawn.
  EXPECT_EQ(PrintedAt(2, 24), "Transparencies:>1<  ");
  EXPECT_TRUE(device.Calls("DrawIndexedPrimitive").empty());
}

}  // namespace
