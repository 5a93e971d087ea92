// The compiled script file layout: exact bytes written, reading back, and refusal of short,
// wrong and hostile files.
#include "script/ubx_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/memory_stream.h"
#include "data_writers/le_bytes.h"
#include "support/stream_buffers.h"

namespace {

using testing_support::OwnedBuffer;
using testing_support::PutU32;

// Adds to the arrays without clearing them, so it expects a fresh image. The items differ from one
// another, so that swapped or shifted fields show up in a comparison.
void FillSample(CScriptImage& image) {
  image.instanceDataSize = 24;
  // Three data bytes put every later block at an odd offset, which proves that the layout has no
  // padding.
  for (u8 b : {0x11, 0x22, 0x33}) image.dataImage.Add(b);
  image.relocations.Add(2);
  image.nativeCallSites.Add({7, 1234});
  image.states.Add(0);
  image.states.Add(5);
  image.functions.Add({0, 0, {0, 0, 0}});
  image.functions.Add({3, 1, {0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC}});
  image.events.Add(0);
  image.events.Add(9);
  for (u8 b = 0; b < 12; ++b) image.codeImage.Add(u8(0x90 + b));
}

// Spells out the bytes of FillSample's image by hand, without the writer under test. The two
// functions must be changed together, and kCounts with them.
std::vector<u8> SampleBytes() {
  std::vector<u8> out;
  for (u32 v : {kScriptFileMagic, kScriptFileVersion, 24u, 3u}) PutU32(out, v);
  out.insert(out.end(), {0x11, 0x22, 0x33});
  // One relocation (2), one call site (7, 1234), two states (0, 5), then the count of the two
  // functions that follow.
  for (u32 v : {1u, 2u, 1u, 7u, 1234u, 2u, 0u, 5u, 2u}) PutU32(out, v);
  // A function takes five words, 20 bytes: its two numbers and the three kept values.
  for (u32 v : {0u, 0u, 0u, 0u, 0u}) PutU32(out, v);
  for (u32 v : {3u, 1u, 0xAAAAAAAAu, 0xBBBBBBBBu, 0xCCCCCCCCu}) PutU32(out, v);
  // Two events (0, 9), then the code count of 12. The whole file comes to 123 bytes.
  for (u32 v : {2u, 0u, 9u, 12u}) PutU32(out, v);
  for (u8 b = 0; b < 12; ++b) out.push_back(u8(0x90 + b));
  return out;
}

// The stream is closed and gone before the buffer is read, so nothing it still holds back can be
// missing from the result.
std::vector<u8> WriteImage(const CScriptImage& image, u32 mode = kModeWrite) {
  OwnedBuffer buffer;
  {
    CMemoryStream stream(&buffer.data, &buffer.size, mode);
    EXPECT_TRUE(image.Write(stream));
    EXPECT_TRUE(stream.Close());
  }
  return buffer.Bytes();
}

bool ReadImage(const std::vector<u8>& bytes, CScriptImage& image, u32 mode = kModeRead) {
  OwnedBuffer buffer(bytes);
  CMemoryStream stream(&buffer.data, &buffer.size, mode);
  return image.ReadFile(stream);
}

// Copies an engine array into a std::vector, which brings element-wise comparison and readable
// failure messages from gtest.
template <class Array>
std::vector<typename Array::Element> Items(const Array& array) {
  return std::vector<typename Array::Element>(array.begin(), array.end());
}

void ExpectSameImage(const CScriptImage& a, const CScriptImage& b) {
  EXPECT_EQ(a.instanceDataSize, b.instanceDataSize);
  EXPECT_EQ(Items(a.dataImage), Items(b.dataImage));
  EXPECT_EQ(Items(a.relocations), Items(b.relocations));
  EXPECT_EQ(Items(a.nativeCallSites), Items(b.nativeCallSites));
  EXPECT_EQ(Items(a.states), Items(b.states));
  EXPECT_EQ(Items(a.functions), Items(b.functions));
  EXPECT_EQ(Items(a.events), Items(b.events));
  EXPECT_EQ(Items(a.codeImage), Items(b.codeImage));
}

TEST(ScriptImage, WritesTheFileLayoutExactly) {
  CScriptImage image;
  FillSample(image);
  EXPECT_EQ(WriteImage(image), SampleBytes());
}

TEST(ScriptImage, ReadsBackWhatItWroteWithTheKeptFunctionValues) {
  CScriptImage read;
  ASSERT_TRUE(ReadImage(SampleBytes(), read));
  CScriptImage expected;
  FillSample(expected);
  ExpectSameImage(read, expected);
  EXPECT_EQ(read.functions[1].values[2], 0xCCCCCCCCu);

  // The copy is compared and also written out again, so a field that CopyFrom missed would show in
  // the bytes.
  CScriptImage copy;
  copy.CopyFrom(read);
  ExpectSameImage(copy, expected);
  EXPECT_EQ(WriteImage(copy), SampleBytes());
}

TEST(ScriptImage, AllCountsZeroIsAnEmptyClass) {
  const std::vector<u8> bytes =
      testing_support::U32Bytes({kScriptFileMagic, kScriptFileVersion, 8, 0, 0, 0, 0, 0, 0, 0});
  CScriptImage image;
  FillSample(image);  // reading replaces whatever was there
  ASSERT_TRUE(ReadImage(bytes, image));
  EXPECT_EQ(image.instanceDataSize, 8u);
  EXPECT_TRUE(image.dataImage.IsEmpty() && image.relocations.IsEmpty() &&
              image.nativeCallSites.IsEmpty() && image.states.IsEmpty() &&
              image.functions.IsEmpty() && image.events.IsEmpty() && image.codeImage.IsEmpty());
  EXPECT_EQ(WriteImage(image), bytes);
}

// The code block is the last one, and with a count of zero the reader must stop right behind that
// count, at byte 40. The next byte read from the stream is then the first of the two extra ones,
// 0xDE.
TEST(ScriptImage, CodeCountZeroEndsTheFile) {
  std::vector<u8> bytes =
      testing_support::U32Bytes({kScriptFileMagic, kScriptFileVersion, 8, 0, 0, 0, 0, 0, 0, 0});
  bytes.insert(bytes.end(), {0xDE, 0xAD});
  OwnedBuffer buffer(bytes);
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  CScriptImage image;
  ASSERT_TRUE(image.ReadFile(stream));
  u8 next = 0;
  stream.ReadU8(next);
  EXPECT_EQ(next, 0xDE);
}

TEST(ScriptImage, RefusesAWrongMagicOrVersion) {
  for (size_t word : {0, 1}) {
    std::vector<u8> bytes = SampleBytes();
    // Word 0 is the magic and word 1 the version. Flipping the lowest bit gives a value that
    // differs by just one.
    bytes[word * 4] ^= 1;
    CScriptImage image;
    EXPECT_FALSE(ReadImage(bytes, image)) << "word " << word;
  }
}

// Tries every length from 0 to 122, so some cuts fall exactly between two blocks. Those must fail
// too, because every count has to be present even when it is zero.
TEST(ScriptImage, RefusesEveryShortFile) {
  const std::vector<u8> bytes = SampleBytes();
  for (size_t length = 0; length < bytes.size(); ++length) {
    CScriptImage image;
    EXPECT_FALSE(ReadImage(std::vector<u8>(bytes.begin(), bytes.begin() + length), image))
        << "cut at " << length;
  }
}

// Where SampleBytes() holds each block's count, and the block's item size.
struct CountPlace {
  size_t at;
  u32 itemBytes;
};
// Each place is the one before plus 4 bytes of count plus the items: 12 + 4 + 3 * 1 = 19, then 19
// + 4 + 1 * 4 = 27, and so on up to 51 + 4 + 2 * 20 = 95.
constexpr CountPlace kCounts[] = {{12, 1}, {19, 4}, {27, 8}, {39, 4}, {51, 20}, {95, 4}, {107, 1}};

TEST(ScriptImage, RefusesCountsPastTheBytesLeft) {
  const std::vector<u8> sample = SampleBytes();
  for (const CountPlace& place : kCounts) {
    // 0x40000000 items of 4 bytes are 2^32 bytes, which is 0 in 32 bits, so a size check done in
    // u32 would let it through. Even 4096 one-byte items are too many, as at most 107 bytes follow
    // a count.
    for (u32 count : {0xFFFFFFFFu, 0x40000000u, 0x01000000u, 4096u}) {
      std::vector<u8> bytes = sample;
      // Overwrites the count in place, low byte first, and leaves the rest of the sample as it
      // was.
      for (int i = 0; i < 4; ++i) bytes[place.at + i] = u8(count >> (8 * i));
      CScriptImage image;
      EXPECT_FALSE(ReadImage(bytes, image)) << "count at " << place.at << " = " << count;
    }
  }
}

TEST(ScriptImage, AStreamOfUnknownLengthCannotMakeACountAllocate) {
  // A compressed stream gives no bound on what is left: the arrays may only grow with the
  // bytes that arrive.
  const std::vector<u8> sample = SampleBytes();
  for (const CountPlace& place : kCounts) {
    const size_t at = place.at;
    std::vector<u8> bytes(sample.begin(), sample.begin() + at);
    // The largest count whose items still fit kMaxScriptBlockBytes, so that limit alone gives no
    // reason to refuse it. Only 40 bytes follow.
    PutU32(bytes, kMaxScriptBlockBytes / place.itemBytes);
    bytes.insert(bytes.end(), 40, 0x5A);
    OwnedBuffer packed;
    {
      CMemoryStream writer(&packed.data, &packed.size, kModeWrite | kModeDeflate6);
      writer.Write(bytes.data(), u32(bytes.size()));
      ASSERT_TRUE(writer.Close());
    }
    CScriptImage image;
    CMemoryStream reader(&packed.data, &packed.size, kModeRead | kModeDeflate6);
    EXPECT_FALSE(image.ReadFile(reader)) << "count at " << at;
    // The reading fails either way, so the capacities are what tells whether memory was taken on
    // the word of the count. The bound leaves room for an ordinary growth step.
    for (i32 capacity : {image.dataImage.GetCapacity(), image.relocations.GetCapacity(),
                         image.nativeCallSites.GetCapacity(), image.states.GetCapacity(),
                         image.functions.GetCapacity(), image.events.GetCapacity(),
                         image.codeImage.GetCapacity()}) {
      EXPECT_LE(capacity, 4096) << "count at " << at;
    }
  }
}

TEST(ScriptImage, ACompressedStreamReadsLikeAPlainOne) {
  CScriptImage image;
  FillSample(image);
  OwnedBuffer packed;
  {
    CMemoryStream writer(&packed.data, &packed.size, kModeWrite | kModeDeflate6);
    ASSERT_TRUE(image.Write(writer));
    ASSERT_TRUE(writer.Close());
  }
  CScriptImage read;
  CMemoryStream reader(&packed.data, &packed.size, kModeRead | kModeDeflate6);
  ASSERT_TRUE(read.ReadFile(reader));
  ExpectSameImage(read, image);
}

// The relocations take 80000 bytes and the code 70000. The relocation values never repeat, so a
// piece read twice, dropped or put in the wrong place would be noticed.
TEST(ScriptImage, ReadsABlockLargerThanOneReadingStep) {
  CScriptImage image;
  image.instanceDataSize = 8;
  for (u32 i = 0; i < 20000; ++i) image.relocations.Add(i * 3);
  for (u32 i = 0; i < 70000; ++i) image.codeImage.Add(u8(i * 7));
  CScriptImage read;
  ASSERT_TRUE(ReadImage(WriteImage(image), read));
  ExpectSameImage(read, image);
}

}  // namespace
