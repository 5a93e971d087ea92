// String arrays: splitting, null-body slots, reference handling and the stream form.
#include "core/string_arrays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "data_writers/le_bytes.h"
#include "support/stream_buffers.h"

using testing_support::OwnedBuffer;
using testing_support::PutU32;

namespace {

// Null-body slots come out as "" here, so a test that cares about the difference has to ask
// HasNullBody itself.
std::vector<std::string> Parts(const CNarrowStringArray& array) {
  std::vector<std::string> out;
  for (const CNarrowString& s : array) out.emplace_back(s.Text(), size_t(s.Length()));
  return out;
}

TEST(StringArrays, SplittingKeepsEmptyRuns) {
  struct Case {
    const char* text;
    std::vector<std::string> parts;
  };
  // Non-empty text with n delimiters gives n + 1 parts, so "," gives two empty ones. Empty and
  // null text give none, not one empty part.
  const Case cases[] = {
      {"a,,b", {"a", "", "b"}}, {"a,", {"a", ""}}, {",", {"", ""}},
      {"abc", {"abc"}},         {"", {}},          {nullptr, {}},
  };
  for (const Case& c : cases) {
    CNarrowStringArray array(c.text, ',');
    EXPECT_EQ(Parts(array), c.parts) << (c.text ? c.text : "(null)");
    CNarrowStringArray again;
    // AppendSplit returns the number of parts it added; the same table checks it against the
    // constructor.
    EXPECT_EQ(again.AppendSplit(0, c.text, ','), i32(c.parts.size()));
  }
}

TEST(StringArrays, AppendSplitInsertsAtTheIndexAndFillsGapsWithNullBodies) {
  CNarrowStringArray array("a,d", ',');
  // Inserting at 1 moves "d" from slot 1 to slot 3.
  EXPECT_EQ(array.AppendSplit(1, "b,c", ','), 2);
  EXPECT_EQ(Parts(array), (std::vector<std::string>{"a", "b", "c", "d"}));

  CNarrowStringArray gap("a", ',');
  // The array holds one string, so index 3 leaves slots 1 and 2 to be filled, and the size becomes
  // 3 + 2 = 5. The fillers count in the size but not in the returned 2.
  EXPECT_EQ(gap.AppendSplit(3, "x,y", ','), 2);
  ASSERT_EQ(gap.GetSize(), 5);
  EXPECT_TRUE(gap[1].HasNullBody());
  EXPECT_TRUE(gap[2].HasNullBody());
  EXPECT_EQ(Parts(gap), (std::vector<std::string>{"a", "", "", "x", "y"}));
}

TEST(StringArrays, WideArraysSplitTheirText) {
  CWideStringArray array(CWideString(u"\u4E00;;z"), u';');
  ASSERT_EQ(array.GetSize(), 3);
  EXPECT_TRUE(array[0] == u"\u4E00");
  EXPECT_EQ(array[1].Length(), 0);
  EXPECT_TRUE(array[2] == u"z");
}

TEST(StringArrays, ElementsHoldReferencesAndReleaseThem) {
  CNarrowString shared("shared");
  {
    CNarrowStringArray array;
    // Seven slots plus the local variable make eight references to one body.
    for (int i = 0; i < 7; ++i) array.Add(shared);
    EXPECT_EQ(shared.RefCount(), 8u);  // growth moved the slots without touching counts
    array.RemoveAt(0);
    EXPECT_EQ(shared.RefCount(), 7u);
    // Shrinking from six slots to two must release four references: 7 - 4 = 3.
    array.SetSize(2);
    EXPECT_EQ(shared.RefCount(), 3u);
    array.InsertAt(1, shared);
    EXPECT_EQ(shared.RefCount(), 4u);
  }
  // The block above ends the array's life, and its three remaining references go with it.
  EXPECT_EQ(shared.RefCount(), 1u);
}

TEST(StringArrays, RoundTripThroughTheStream) {
  CNarrowStringArray array("one,,three", ',');
  // The size is unchanged; the call is here to set the growth step to 5, which is saved with the
  // array and checked again after loading.
  array.SetSize(array.GetSize(), 5);
  OwnedBuffer buffer;
  {
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    EXPECT_TRUE(array.Save(out));
  }
  // The form is the element count, the growth step, then for each string its length and its bytes
  // without a terminator. Here that is 8 + 7 + 4 + 9 = 28 bytes.
  std::vector<u8> expected;
  PutU32(expected, 3);
  PutU32(expected, 5);
  for (const char* part : {"one", "", "three"}) {
    PutU32(expected, u32(std::string(part).size()));
    for (const char* p = part; *p; ++p) expected.push_back(u8(*p));
  }
  EXPECT_EQ(buffer.Bytes(), expected);

  // Starts with other contents to show that Load replaces the elements instead of adding to them.
  CNarrowStringArray loaded("old,values", ',');
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  EXPECT_TRUE(loaded.Load(in));
  EXPECT_TRUE(in.IsGood());
  EXPECT_EQ(Parts(loaded), (std::vector<std::string>{"one", "", "three"}));
  EXPECT_EQ(loaded.GetGrowBy(), 5);
}

TEST(StringArrays, HostileCountsLeaveTheArrayEmpty) {
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    size_t expectedSize;
  };
  // Claims 0xFFFFFFFF elements while only one short string follows, so the count has to be refused
  // before any element is added.
  std::vector<u8> hugeArray;
  PutU32(hugeArray, 0xFFFFFFFF);
  PutU32(hugeArray, 0);
  PutU32(hugeArray, 1);
  hugeArray.push_back('a');
  // The element count 2 is plausible and the first string is good; the failure comes only at the
  // second string's length. The array then keeps both slots, which is why this case expects size
  // 2.
  std::vector<u8> hugeString;
  PutU32(hugeString, 2);
  PutU32(hugeString, 0);
  PutU32(hugeString, 1);
  hugeString.push_back('a');
  PutU32(hugeString, 0xFFFFFFFF);
  hugeString.push_back('b');
  const Case cases[] = {
      {"array count all bits set", hugeArray, 0},
      {"second string count all bits set", hugeString, 2},
  };
  for (const Case& c : cases) {
    OwnedBuffer buffer(c.bytes);
    CNarrowStringArray array;
    CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
    array.Load(in);
    EXPECT_EQ(in.GetState(), kStreamFailed) << c.name;
    // Stops the test on a wrong size, since the element checks below index up to 1.
    ASSERT_EQ(size_t(array.GetSize()), c.expectedSize) << c.name;
    if (c.expectedSize == 2) {
      EXPECT_TRUE(array[0] == "a");
      EXPECT_EQ(array[1].Length(), 0);  // the failed one, appended as read: empty
    }
  }
}

}  // namespace
