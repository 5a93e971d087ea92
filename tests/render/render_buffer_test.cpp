// Render buffers on the null device: when uploads create, keep or grow the device buffers,
// what a failed create leaves, the discarding refresh of changed vertices, the references
// they hold, and the welding search against a plain linear one.
#include "render/render_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/null_render_device.h"

namespace {

using namespace platform::gfx;
using testing_support::NullRenderDevice;

// Builds a 40-byte record of ten words. The position goes in by memcpy, so its exact bits survive,
// including the sign of -0.0f. The other nine words hold fill + 1 to fill + 9, so two records with
// different fills differ in all nine of them.
CRenderBuffer40::Record Rigid(float x, u32 fill = 0) {
  CRenderBuffer40::Record record;
  std::memcpy(&record.words[0], &x, 4);
  for (u32 i = 1; i < 10; ++i) record.words[i] = fill + i;
  return record;
}

// Both arrays are emptied first, so the counts are totals and not additions to an earlier fill. A
// step of 16 per vertex keeps the words of neighbours apart: vertex 0 holds 1 to 9, vertex 1 holds
// 17 to 25.
void Fill(CRenderBuffer40& buffer, u32 vertexCount, u32 indexCount) {
  buffer.vertices.SetSize(0);
  buffer.indices.SetSize(0);
  for (u32 i = 0; i < vertexCount; ++i) buffer.vertices.Add(Rigid(float(i), i * 16));
  // Indices wrap at the vertex count and so name existing vertices. With no vertices the divisor
  // becomes 1, which avoids a division by zero and makes every index 0.
  for (u32 i = 0; i < indexCount; ++i) buffer.indices.Add(u16(i % (vertexCount == 0 ? 1 : vertexCount)));
}

void UploadManaged(CRenderBuffer40& buffer) { buffer.Upload(kUsageWriteOnly, kPoolManaged, kUsageWriteOnly, kPoolManaged, 0, 0); }

// Copies the contents out while the lock is held, because the pointer from Lock may not be used
// after Unlock.
std::vector<u8> DeviceBytes(IGfxVertexBuffer* buffer, u32 length) {
  u8* data = nullptr;
  EXPECT_EQ(buffer->Lock(0, 0, &data, kLockReadOnly), kGfxOk);
  std::vector<u8> bytes(data, data + length);
  buffer->Unlock();
  return bytes;
}

TEST(RenderBuffer, AnUploadWithAnEmptyArrayMakesNoDeviceCall) {
  NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  const struct {
    u32 vertices, indices;
  } cases[] = {{3, 0}, {0, 3}, {0, 0}};
  for (const auto& c : cases) {
    CRenderBuffer40 buffer;
    Fill(buffer, c.vertices, c.indices);
    // Cleared after the device's creation, so that only calls made by the upload itself can fill
    // the log.
    device.log.clear();
    UploadManaged(buffer);
    EXPECT_TRUE(device.Names().empty()) << c.vertices << " " << c.indices;
    EXPECT_EQ(buffer.vertexBuffer, nullptr);
    EXPECT_EQ(buffer.indexBuffer, nullptr);
    EXPECT_FALSE(buffer.CanDraw());
  }
}

// The capacities act as a high-water mark for each buffer separately: a smaller array reuses the
// buffer, while one element too many replaces that buffer alone, at exactly the new size.
TEST(RenderBuffer, UploadsKeepBuffersThatHoldTheArraysAndRecreateOnlyWhatWasOutgrown) {
  NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  CRenderBuffer40 buffer;
  Fill(buffer, 600, 900);
  device.log.clear();
  UploadManaged(buffer);
  EXPECT_EQ(device.Names(), (std::vector<std::string>{"CreateVertexBuffer", "CreateIndexBuffer", "Lock", "Unlock",
                                                      "Lock", "Unlock"}));
  EXPECT_EQ(buffer.vertexCapacity, 600u);
  EXPECT_EQ(buffer.indexCapacity, 900u);
  ASSERT_TRUE(buffer.CanDraw());
  EXPECT_EQ(DeviceBytes(buffer.vertexBuffer, 600 * 40),
            std::vector<u8>(reinterpret_cast<const u8*>(buffer.vertices.begin()),
                            reinterpret_cast<const u8*>(buffer.vertices.end())));

  struct Step {
    u32 vertices, indices;
    bool newVertexBuffer, newIndexBuffer;
    u32 vertexCapacity, indexCapacity;
  };
  // Each step starts from the buffers the previous one left. 300 vertices fit in 600, so nothing
  // is made; 601 do not, so only the vertex buffer is replaced; 901 indices then replace only the
  // index buffer. The last step shows that 10 and 12 elements do not shrink the capacities of 601
  // and 901.
  const Step steps[] = {
      {300, 450, false, false, 600, 900},
      {601, 450, true, false, 601, 900},
      {601, 901, false, true, 601, 901},
      {10, 12, false, false, 601, 901},
  };
  for (const Step& step : steps) {
    // Only a kept buffer is compared by address. For a replaced one the test goes by the create
    // count and the capacity, since a new object may land at the address of the released one.
    IGfxVertexBuffer* vertexBefore = buffer.vertexBuffer;
    IGfxIndexBuffer* indexBefore = buffer.indexBuffer;
    Fill(buffer, step.vertices, step.indices);
    device.log.clear();
    UploadManaged(buffer);
    EXPECT_EQ(device.Calls("CreateVertexBuffer").size(), step.newVertexBuffer ? 1u : 0u) << step.vertices;
    device.log.clear();
    if (!step.newVertexBuffer) {
      EXPECT_EQ(buffer.vertexBuffer, vertexBefore);
    }
    if (!step.newIndexBuffer) {
      EXPECT_EQ(buffer.indexBuffer, indexBefore);
    }
    EXPECT_EQ(buffer.vertexCapacity, step.vertexCapacity);
    EXPECT_EQ(buffer.indexCapacity, step.indexCapacity);
    EXPECT_EQ(buffer.lastResult, kGfxOk);
  }
  Fill(buffer, 5, 6);
  device.log.clear();
  UploadManaged(buffer);
  EXPECT_TRUE(device.Calls("CreateIndexBuffer").empty());
}

TEST(RenderBuffer, AFailedCreateLeavesNullBuffersThatCopyAndDrawNothing) {
  NullRenderDevice device;
  // The 100 vertices need 100 * 40 = 4000 bytes and exceed the budget, while the 30 indices need
  // 30 * 2 = 60 bytes. The failed vertex create must therefore stop neither the index create nor
  // the index copy.
  device.fixture.memoryBudget = 1000;  // enough for the indices, not for the vertices
  ASSERT_EQ(device.Create(), 1u);
  CRenderBuffer40 buffer;
  Fill(buffer, 100, 30);
  device.log.clear();
  UploadManaged(buffer);
  EXPECT_EQ(buffer.vertexBuffer, nullptr);
  EXPECT_EQ(buffer.vertexCapacity, 0u);
  ASSERT_NE(buffer.indexBuffer, nullptr);
  EXPECT_FALSE(buffer.CanDraw());
  EXPECT_EQ(device.Names(), (std::vector<std::string>{"CreateVertexBuffer", "CreateIndexBuffer", "Lock", "Unlock"}));

  // Three operations run against the missing vertex buffer, yet the log gains a single Lock and
  // Unlock pair, which is Refill's index copy. The list checked below starts afresh because Names
  // empties the log when it is read.
  buffer.Refill(0, 0);
  buffer.changed = 1;
  buffer.UploadChangedVertices();
  EXPECT_NE(buffer.Lock(0, 0, 0), kGfxOk);
  EXPECT_EQ(buffer.lockedVertices, nullptr);
  EXPECT_EQ(device.Names(), (std::vector<std::string>{"Lock", "Unlock"}));  // only the indices are copied

  // With the device gone, an upload of filled arrays has to report an error in lastResult and
  // leave the buffer undrawable.
  RenderReleaseDevice(0);
  CRenderBuffer40 withoutDevice;
  Fill(withoutDevice, 3, 3);
  UploadManaged(withoutDevice);
  EXPECT_FALSE(withoutDevice.CanDraw());
  EXPECT_NE(withoutDevice.lastResult, kGfxOk);
}

// Refill copies into existing buffers and does not grow them. Five vertices no longer fit the
// capacity of four, so their copy is skipped and the one Lock and Unlock pair belongs to the six
// indices.
TEST(RenderBuffer, ARefillLeavesABufferTooSmallForItsArrayAlone) {
  NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  CRenderBuffer40 buffer;
  Fill(buffer, 4, 6);
  UploadManaged(buffer);
  buffer.vertices.Add(Rigid(9.0f));
  device.log.clear();
  buffer.Refill(0, 0);
  EXPECT_EQ(buffer.lastResult, kGfxOk);  // the indices still fit and are copied last
  EXPECT_EQ(device.Names(), (std::vector<std::string>{"Lock", "Unlock"}));
}

TEST(RenderBuffer, ChangedVerticesAreCopiedOnceWithADiscardingLock) {
  NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  CRenderBuffer40 buffer;
  Fill(buffer, 3, 3);
  UploadManaged(buffer);
  // Writing to a record does not mark the buffer as changed. Until the caller sets the flag,
  // UploadChangedVertices does nothing and the device keeps the old vertex.
  buffer.vertices[1] = Rigid(42.0f, 7);
  device.log.clear();
  buffer.UploadChangedVertices();
  EXPECT_TRUE(device.Names().empty());

  // The first call copies and resets the flag, so the second finds nothing to do: two log entries,
  // one Lock and one Unlock, cover both calls.
  buffer.changed = 1;
  buffer.UploadChangedVertices();
  buffer.UploadChangedVertices();
  ASSERT_EQ(device.log.size(), 2u);
  EXPECT_STREQ(device.log[0].name, "Lock");
  EXPECT_EQ(device.log[0].args[3], u32(kLockDiscard));
  EXPECT_EQ(buffer.changed, 0u);
  const std::vector<u8> bytes = DeviceBytes(buffer.vertexBuffer, 3 * 40);
  // Record 1 starts at byte 40 of the device's copy.
  EXPECT_EQ(std::memcmp(bytes.data() + 40, buffer.vertices[1].words, 40), 0);
}

TEST(RenderBuffer, ReferencesBalanceAfterDestructionAndEarlyRelease) {
  NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  // Counted after the device exists, so the later differences come from the two buffers alone.
  const u32 live = GfxLiveObjectCount();
  CRenderBuffer52* buffer = new CRenderBuffer52;
  buffer->vertices.SetSize(4);
  buffer->indices.SetSize(6);
  buffer->Upload(0, kPoolManaged, 0, kPoolManaged, 0, 0);
  EXPECT_EQ(GfxLiveObjectCount(), live + 2);
  buffer->vertexBuffer->AddRef();
  ReleaseComPointer(buffer->vertexBuffer);
  EXPECT_EQ(GfxLiveObjectCount(), live + 2);
  // Nulling the pointer along with the release matters because the render buffer gives up its
  // remaining references when it is destroyed; a stale pointer would be released a second time.
  ReleaseAndClear(buffer->indexBuffer);
  EXPECT_EQ(buffer->indexBuffer, nullptr);
  EXPECT_EQ(GfxLiveObjectCount(), live + 1);
  // A new render buffer starts with one reference, so the count goes to 2, 1 and 0. The last
  // Release also gives up the vertex buffer, and the pointer must not be used after it.
  buffer->AddRef();
  EXPECT_EQ(buffer->Release(), 1u);
  EXPECT_EQ(buffer->Release(), 0u);
  EXPECT_EQ(GfxLiveObjectCount(), live);
}

// Field offsets are position 0, diffuse 12, specular 16, normal 20, u 32, bones 36 and tangent 40,
// which makes 52 bytes without padding.
struct Bump {
  float position[3];
  u32 diffuse, specular;
  float normal[3], u;
  u16 bones[2];
  float tangent[3];
};
static_assert(sizeof(Bump) == 52);

// The bone argument lands in the second half of the bones word, at byte 38, so a test can change
// 16 bits and leave the other half alone.
CRenderBuffer52::Record BumpRecord(float x, float u = 0.5f, u16 bone = 1) {
  return CRenderBuffer52::Record::From(Bump{{x, 1.0f, 2.0f}, 0xFFFFFFFF, 0xFF000000, {0, 0, 1}, u, {0, bone}, {1, 0, 0}});
}

TEST(RenderBuffer, FindVertexAnswersTheFirstEqualRecordWithFloatsComparedAsFloats) {
  CRenderBuffer52 buffer;
  EXPECT_EQ(buffer.FindVertex(BumpRecord(1.0f)), -1);
  buffer.vertices.Add(BumpRecord(1.0f));
  buffer.vertices.Add(BumpRecord(0.0f));
  buffer.vertices.Add(BumpRecord(1.0f));
  buffer.vertices.Add(BumpRecord(std::nanf("")));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 1.0f is stored at 0 and 2 and the lower index wins. -0.0f equals the stored 0.0f at 1, while a
  // NaN does not match even the NaN stored at 3.
  const struct {
    CRenderBuffer52::Record query;
    i32 found;
  } cases[] = {
      {BumpRecord(1.0f), 0},
      {BumpRecord(-0.0f), 1},
      {BumpRecord(0.0f), 1},
      {BumpRecord(nan), -1},
      {BumpRecord(1.0f, 0.5f, 2), -1},  // the 16-bit word at 38
      {BumpRecord(1.0f, -0.5f), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(buffer.FindVertex(c.query), c.found) << c.query.As<Bump>().position[0];

  // The value is missing from the four records, so it is appended at index 4. The second call
  // finds it there and adds nothing.
  EXPECT_EQ(buffer.AddUniqueVertex(BumpRecord(3.0f)), 4);
  EXPECT_EQ(buffer.AddUniqueVertex(BumpRecord(3.0f)), 4);
  // The record for 0.0f was at index 1 and is now cut off, so a search index built earlier must
  // not answer with it.
  buffer.vertices.SetSize(1);
  EXPECT_EQ(buffer.FindVertex(BumpRecord(0.0f)), -1);
  buffer.vertices[0] = BumpRecord(5.0f);
  EXPECT_EQ(buffer.FindVertex(BumpRecord(5.0f)), 0);  // a rewritten last record starts the index over
}

TEST(RenderBuffer, FindVertexComparesTheKeysFieldsOnly) {
  // Without a key -0.0f and 0.0f differ in their sign bit, so the search passes record 0 and
  // answers 1.
  CRenderBuffer40 exact;  // no key: every bit counts
  exact.vertices.Add(Rigid(0.0f, 1));
  exact.vertices.Add(Rigid(-0.0f, 1));
  EXPECT_EQ(exact.FindVertex(Rigid(-0.0f, 1)), 1);
  EXPECT_EQ(exact.FindVertex(Rigid(0.0f, 2)), -1);

  // Positions and texture coordinates as floats, the normal ignored; the second key has a
  // float off the word grid, which the index must still honour.
  const CVertexField aligned[] = {{0, 4, 1}, {4, 4, 1}, {8, 4, 1}, {24, 4, 0}, {28, 4, 0}, {32, 4, 1}, {36, 4, 1}};
  // Entries give offset, size and whether to compare as float. The float at byte 30 spans bytes 30
  // to 33, and so parts of words 7 and 8.
  const CVertexField offGrid[] = {{0, 4, 1}, {26, 2, 0}, {30, 4, 1}};
  const CVertexKey keys[] = {{aligned, 7}, {offGrid, 3}};
  for (const CVertexKey& key : keys) {
    CRenderBuffer40 buffer;
    buffer.vertexKey = &key;
    CRenderBuffer40::Record first = Rigid(2.0f, 10);
    CRenderBuffer40::Record otherNormal = first;
    // Word 4 covers bytes 16 to 19, which neither key lists, so the altered record must still
    // match.
    otherNormal.words[4] = 0x3F800000;
    buffer.vertices.Add(first);
    EXPECT_EQ(buffer.FindVertex(otherNormal), 0) << key.count;
    CRenderBuffer40::Record negativeZero = Rigid(-0.0f, 10);
    buffer.vertices.Add(Rigid(0.0f, 10));
    EXPECT_EQ(buffer.FindVertex(negativeZero), 1) << key.count;
    negativeZero.words[0] = 0x7FC00000;
    EXPECT_EQ(buffer.FindVertex(negativeZero), -1) << key.count;
  }
}

// At most 6 * 3 * 2 * 4 * 2 = 288 different records can be drawn, so 3000 steps bring many
// repeats, mixed with signed zeros and NaNs.
TEST(RenderBuffer, FindVertexAgreesWithTheLinearSearchWhileABufferIsWelded) {
  std::mt19937 random(61);
  std::uniform_int_distribution<int> pick(0, 5);
  const float values[] = {0.0f, -0.0f, 1.0f, 0.25f, -2.0f, std::numeric_limits<float>::quiet_NaN()};
  CRenderBuffer52 buffer;
  for (int step = 0; step < 3000; ++step) {
    Bump vertex{{values[pick(random)], values[pick(random) % 3], 1.0f}, 0xFFFFFFFF, 0xFF000000,
                {0, 0, values[pick(random) % 2]}, values[pick(random) % 4], {0, u16(pick(random) % 2)}, {1, 0, 0}};
    const CRenderBuffer52::Record record = CRenderBuffer52::Record::From(vertex);
    i32 linear = -1;
    // Stops at the first match, so linear holds the lowest matching index, or -1.
    for (i32 i = 0; i < buffer.vertices.GetSize() && linear < 0; ++i) {
      if (VertexRecordsMatch(&kRecord52Key, reinterpret_cast<const u8*>(buffer.vertices[i].words),
                             reinterpret_cast<const u8*>(record.words), 52))
        linear = i;
    }
    // The search comes before the Add; otherwise a record without a NaN would always find at least
    // itself.
    ASSERT_EQ(buffer.FindVertex(record), linear) << step;
    buffer.vertices.Add(record);  // duplicates too, so that a first match must be chosen
  }
}

}  // namespace
