// CMemoryStream: growth of the caller's buffer, the caller's size, fixed buffers, explicit
// positions and reading bounds.
#include "core/memory_stream.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/stream_buffers.h"

namespace {

using testing_support::OwnedBuffer;
using testing_support::Pattern;
using testing_support::ReadRest;

TEST(MemoryStream, EmptyBufferGrowsInStepsOf2048) {
  OwnedBuffer memory;
  CMemoryStream stream(&memory.data, &memory.size, kModeWrite, -1, 0);
  const std::vector<u8> data = Pattern(5000);
  struct Step {
    u32 written;
    u32 capacity;
  } steps[] = {{100, 0}, {600, 2048}, {2100, 2048}, {2600, 4096}, {5000, 6144}};
  u32 done = 0;
  for (const Step& s : steps) {
    stream.Write(data.data() + done, s.written - done);
    done = s.written;
    // Bytes still in the stream's 512-byte buffer have not reached the device yet.
    EXPECT_EQ(stream.GetCapacity(), s.capacity) << s.written;
    EXPECT_EQ(memory.size, s.written / 512 * 512) << s.written;
  }
  ASSERT_TRUE(stream.Close());
  EXPECT_EQ(memory.Bytes(), data);
}

TEST(MemoryStream, SmallStepGrowsAsFarAsABlockNeeds) {
  OwnedBuffer memory;
  const std::vector<u8> data = Pattern(1500);
  CMemoryStream stream(&memory.data, &memory.size, kModeWrite, -1, 16);
  stream.Write(data.data(), u32(data.size()));
  ASSERT_TRUE(stream.Close());
  EXPECT_EQ(memory.Bytes(), data);
}

// Growth over many steps: the capacity stays a whole number of steps, never falls short of
// what was written, grows by at least half of itself, and the bytes all arrive.
TEST(MemoryStream, GrowthOverManyStepsIsGeometric) {
  const u32 steps[] = {0, 16, 100, 4096};
  for (u32 step : steps) {
    OwnedBuffer memory;
    CMemoryStream stream(&memory.data, &memory.size, kModeWrite, -1, step);
    const u32 unit = step == 0 ? kMemoryStreamStep : step;
    const std::vector<u8> data = Pattern(3 << 20);
    u32 growths = 0;
    u32 capacity = 0;
    for (u32 done = 0; done < data.size(); done += 1000) {
      stream.Write(data.data() + done, std::min<u32>(1000, u32(data.size()) - done));
      if (stream.GetCapacity() == capacity) continue;
      EXPECT_EQ(stream.GetCapacity() % unit, 0u) << step;
      EXPECT_GE(stream.GetCapacity(), memory.size) << step;
      EXPECT_GE(u64(stream.GetCapacity()), u64(capacity) * 3 / 2) << step;
      capacity = stream.GetCapacity();
      ++growths;
    }
    ASSERT_TRUE(stream.Close());
    EXPECT_EQ(memory.Bytes(), data) << step;
    EXPECT_LT(growths, 40u) << step;
  }
}

TEST(MemoryStream, FixedBufferRefusesTheBlockThatWouldPassItsCapacity) {
  // A write past a fixed buffer's capacity returns 4; nothing of that block lands.
  u8 storage[700] = {};
  u8* pointer = storage;
  u32 size = 0;
  const std::vector<u8> data = Pattern(1000);
  CMemoryStream stream(&pointer, &size, kModeWrite, 700, 0);
  stream.Write(data.data(), 1000);
  EXPECT_FALSE(stream.Close());
  EXPECT_EQ(stream.GetState(), 0u);  // closed
  EXPECT_EQ(pointer, storage);
  EXPECT_EQ(size, 512u);  // the first 512-byte block fitted, the second (488 bytes) did not
  EXPECT_TRUE(std::equal(storage, storage + 512, data.begin()));
  EXPECT_TRUE(std::all_of(storage + 512, storage + 700, [](u8 b) { return b == 0; }));
}

TEST(MemoryStream, AFixedBufferBlockReportsError4AndNoCount) {
  u8 storage[10] = {};
  u8* pointer = storage;
  u32 size = 4;
  CMemoryStream stream(&pointer, &size, kModeWrite, 10, 0);
  const u8 block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  u32 count = 8;
  EXPECT_EQ(stream.WriteBlock(block, &count, -1), u32(kStreamError));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(size, 4u);
  EXPECT_TRUE(std::all_of(storage, storage + 10, [](u8 b) { return b == 0; }));
  count = 6;
  EXPECT_EQ(stream.WriteBlock(block, &count, -1), u32(kStreamGood));
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(storage[4], 1);
  EXPECT_EQ(storage[9], 6);
}

TEST(MemoryStream, AppendsAtTheCallersSize) {
  OwnedBuffer memory(std::string("head"));
  {
    CMemoryStream stream(&memory.data, &memory.size, kModeWrite, -1, 8);
    stream.Write("-tail", 5);
    ASSERT_TRUE(stream.Close());
  }
  EXPECT_EQ(memory.Text(), "head-tail");
}

TEST(MemoryStream, SeekableWriteStartsAtZero) {
  OwnedBuffer memory(std::string("0123456789"));
  {
    CMemoryStream stream(&memory.data, &memory.size, kModeWrite | kModeSeekable);
    stream.Write("ab", 2);
    ASSERT_TRUE(stream.Close());
  }
  EXPECT_EQ(memory.Text(), "ab23456789");
}

// Blocks written past the size leave gaps: within the caller's capacity they keep the caller's
// bytes, in grown memory they read as zeros, also after the buffer grows again.
TEST(MemoryStream, GapsInGrownMemoryAreZeros) {
  struct Case {
    const char* name;
    std::string start;  // the caller's bytes; the first four count as written
    std::string expected;
  } cases[] = {
      {"empty buffer", "", std::string(20, '\0') + "ab" + std::string(18, '\0') + "cd"},
      {"spare capacity", "headxxxx",
       "headxxxx" + std::string(12, '\0') + "ab" + std::string(18, '\0') + "cd"},
  };
  for (const Case& c : cases) {
    OwnedBuffer memory(c.start);
    const i32 capacity = i32(c.start.size());
    if (!c.start.empty()) memory.size = 4;
    CMemoryStream stream(&memory.data, &memory.size, kModeWrite | kModeSeekable, capacity, 16);
    u32 count = 2;
    EXPECT_EQ(stream.WriteBlock("ab", &count, 20), u32(kStreamGood)) << c.name;
    count = 2;
    EXPECT_EQ(stream.WriteBlock("cd", &count, 40), u32(kStreamGood)) << c.name;
    EXPECT_EQ(memory.Text(), c.expected) << c.name;
  }
}

TEST(MemoryStream, ReadingCoversTheCapacityClippedToTheSize) {
  OwnedBuffer memory(std::string("abcdef"));
  struct Case {
    i32 capacity;
    std::string expected;
  } cases[] = {{-1, "abcdef"}, {3, "abc"}, {100, "abcdef"}, {0, ""}};
  for (const Case& c : cases) {
    CMemoryStream stream(&memory.data, &memory.size, kModeRead, c.capacity);
    const std::vector<u8> got = ReadRest(stream);
    EXPECT_EQ(std::string(got.begin(), got.end()), c.expected);
    EXPECT_EQ(stream.GetState(), kStreamEnd);
  }
}

TEST(MemoryStream, MissingAddressesFail) {
  u8* pointer = nullptr;
  u32 size = 5;
  CMemoryStream stream;
  EXPECT_FALSE(stream.Open(&pointer, nullptr, kModeWrite));
  EXPECT_EQ(stream.GetState(), kStreamError);
  stream.Close();
  // A missing buffer reads as empty whatever size it claimed.
  EXPECT_TRUE(stream.Open(&pointer, &size, kModeRead));
  EXPECT_EQ(size, 0u);
  u8 byte;
  stream.ReadU8(byte);
  EXPECT_EQ(stream.GetState(), kStreamEnd);
}

}  // namespace
