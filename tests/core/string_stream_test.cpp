// The counted string reader with its caller's cap: accepted strings, refused counts, streams
// that end early, with and without a known bound of the bytes left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/strings.h"
#include "data_writers/le_bytes.h"
#include "support/stream_buffers.h"
#include "support/string_text.h"

using testing_support::OwnedBuffer;
using testing_support::PutU32;

namespace {

using testing_support::Narrow;

// The count is given separately from the bytes so that the two can disagree.
std::vector<u8> CountThen(u32 count, const std::string& bytes) {
  std::vector<u8> out;
  PutU32(out, count);
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

// The inner block destroys the writer before the bytes are taken from the buffer, so the result is
// the finished compressed stream.
std::vector<u8> Deflated(const std::vector<u8>& bytes) {
  OwnedBuffer buffer;
  {
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite | kModeDeflate6);
    out.Write(bytes.data(), u32(bytes.size()));
  }
  return buffer.Bytes();
}

// Two limits apply to a count: the caller's cap and, in plain streams, the bytes left. Plain data
// with 5 announced and 4 present fails at once. Compressed data gives no such bound, so 50
// announced with 4 present passes the cap of 100 and runs into the end instead, leaving
// kStreamEnd. In both cases the text ends up empty.
TEST(CountedString, NarrowCasesAgainstCapAndBytesLeft) {
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    bool compressed;
    u32 cap;
    u32 state;
    std::string text;
  };
  const Case cases[] = {
      {"count at the cap", CountThen(3, "abcZ"), false, 3, kStreamGood, "abc"},
      {"zero bytes are kept", CountThen(3, std::string("a\0bZ", 4)), false, 8, kStreamGood,
       std::string("a\0b", 3)},
      {"empty string under a zero cap", CountThen(0, "Z"), false, 0, kStreamGood, ""},
      {"count one above the cap", CountThen(4, "abcdZ"), false, 3, kStreamFailed, ""},
      {"huge count", CountThen(0xFFFFFFFF, "abc"), false, 0xFFFFFFFF, kStreamFailed, ""},
      {"count above the bytes left", CountThen(5, "abcd"), false, 100, kStreamFailed, ""},
      {"count word cut short", {3, 0}, false, 100, kStreamEnd, ""},
      {"compressed, above the cap", Deflated(CountThen(5, "abcdZ")), true, 4, kStreamFailed, ""},
      {"compressed, body cut short", Deflated(CountThen(50, "abcd")), true, 100, kStreamEnd, ""},
      {"compressed, good", Deflated(CountThen(4, "abcdZ")), true, 4, kStreamGood, "abcd"},
  };
  for (const Case& c : cases) {
    OwnedBuffer buffer(c.bytes);
    // The stream must be opened in the mode that matches the way the case's bytes were made.
    CMemoryStream in(&buffer.data, &buffer.size, c.compressed ? kModeRead | kModeDeflate6 : kModeRead);
    CNarrowString text("previous");
    in.ReadString(text, c.cap);
    EXPECT_EQ(in.GetState(), c.state) << c.name;
    EXPECT_EQ(Narrow(text), c.text) << c.name;
    // The good cases place a 'Z' right after the string, so the next byte shows whether exactly
    // the count and its characters were consumed.
    if (c.state == kStreamGood) {
      u8 next = 0;
      in.ReadU8(next);
      EXPECT_EQ(next, 'Z') << c.name << ": the reader took more or less than its string";
    }
  }
}

TEST(CountedString, WideCapCountsCharactersAndBoundCountsBytes) {
  struct Case {
    u32 count;
    size_t bytesAfter;
    u32 cap;
    u32 state;
    i32 length;
  };
  // The cap counts units and the bound counts bytes. Three units with 6 bytes present still exceed
  // a cap of 2; with a cap of 8 they need 6 bytes and only 5 are left.
  const Case cases[] = {
      {2, 4, 2, kStreamGood, 2},
      {3, 6, 2, kStreamFailed, 0},
      {3, 5, 8, kStreamFailed, 0},
  };
  for (const Case& c : cases) {
    std::vector<u8> bytes;
    PutU32(bytes, c.count);
    // Alternating AC and 20 makes each complete pair the unit U+20AC.
    for (size_t i = 0; i < c.bytesAfter; ++i) bytes.push_back(i % 2 ? 0x20 : 0xAC);
    OwnedBuffer buffer(bytes);
    CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
    CWideString text(u"previous");
    in.ReadString(text, c.cap);
    EXPECT_EQ(in.GetState(), c.state) << c.count << " cap " << c.cap;
    EXPECT_EQ(text.Length(), c.length) << c.count << " cap " << c.cap;
    if (c.length > 0) {
      EXPECT_EQ(text[0], u'\u20AC');
    }
  }
}

TEST(CountedString, AFailedStreamReadsNothingMore) {
  std::vector<u8> bytes = CountThen(9, "abc");
  std::vector<u8> second = CountThen(1, "x");
  bytes.insert(bytes.end(), second.begin(), second.end());
  OwnedBuffer buffer(bytes);
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  CNarrowString text;
  // The count 9 is above the cap of 4, so this read fails the stream and the string behind it is
  // out of reach.
  in.ReadString(text, 4);
  ASSERT_EQ(in.GetState(), kStreamFailed);
  // New text is assigned so that the empty result below must come from the second call, which
  // clears its target even though it reads nothing.
  text = "kept?";
  in.ReadString(text, 100);
  EXPECT_EQ(in.GetState(), kStreamFailed);
  EXPECT_TRUE(text.IsEmpty());
}

}  // namespace
