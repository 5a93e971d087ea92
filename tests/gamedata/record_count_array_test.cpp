// The record-count array saved by its owner: records go out by name and come back as ids; its
// own stream slots write nothing; a count beyond the bytes left loads nothing.
#include "core/record_count_array.h"

#include <gtest/gtest.h>

#include "core/memory_stream.h"
#include "gamedata/parameter_streams.h"
#include "parameter_fixture.h"
#include "support/holder_bytes.h"

namespace {

using namespace testing_support;

// Saves a CRecordCountArray to memory and loads it back, with WriteRecordId and ReadRecordId
// passed in to turn ids into names and names into ids. SetUp loads the parameter file first, since
// those names belong to its records. The tests compare the exact bytes, then feed the loader odd
// or short input and check what the array holds afterwards.
class RecordCountArrayTest : public ParameterTest {
 protected:
  void SetUp() override {
    AddFile(1, VltFixture());
    ASSERT_EQ(Load({1}), 1);
  }
  std::vector<u8> Saved(CRecordCountArray& array, bool throughSlot) {
    OwnedBuffer buffer;
    {
      // The stream writes through pointers to the buffer's data and size, so it is closed and
      // destroyed before the bytes are copied out.
      CMemoryStream stream(&buffer.data, &buffer.size, kModeWrite);
      if (throughSlot)
        array.Save(stream);
      else
        array.SaveItems(stream, WriteRecordId);
      stream.Close();
    }
    return buffer.Bytes();
  }
};

TEST_F(RecordCountArrayTest, ItemsGoOutByNameAndComeBackAsIds) {
  CRecordCountArray items;
  items.SetSize(0, 3);
  items.Add({-1, Id(1, 1), 5});
  items.Add({6, Id(1, 0), 12});
  items.Add({-4, kNoRecord, 1});
  // Values go out as 32-bit two's complement, so -4 becomes 0xFFFFFFFC, and kNoRecord is written
  // as an empty name.
  const std::vector<u8> expected =
      RecordCountArrayBytes(3, {{0xFFFFFFFF, "Robot", 5}, {6, "Tank", 12}, {0xFFFFFFFC, "", 1}});
  std::vector<u8> bytes = Saved(items, false);
  ASSERT_EQ(bytes, expected);
  EXPECT_TRUE(Saved(items, true).empty()) << "the virtual slot writes nothing";

  OwnedBuffer buffer(bytes);
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  CRecordCountArray loaded;
  // This entry must not survive the load: the size afterwards is 3, not 4.
  loaded.Add({1, 1, 1});
  ASSERT_TRUE(loaded.LoadItems(in, ReadRecordId));
  ASSERT_EQ(loaded.GetSize(), 3);
  EXPECT_EQ(loaded.GetGrowBy(), 3);
  EXPECT_EQ(loaded[0].value, -1);
  EXPECT_EQ(loaded[0].recordId, Id(1, 1));
  EXPECT_EQ(loaded[1].recordId, Id(1, 0));
  EXPECT_EQ(loaded[1].count, 12);
  EXPECT_EQ(loaded[2].recordId, kNoRecord);
}

TEST_F(RecordCountArrayTest, BadCountsAndGrowByKeepingLoads) {
  struct Case {
    const char* name = "";
    std::vector<u8> bytes;
    bool good = false;
    i32 size = 0;
    i32 growBy = 0;
  };
  std::vector<u8> truncated = RecordCountArrayBytes(2, {{1, "Tank", 2}, {3, "Robot", 4}});
  // The cut falls in the second entry, so the load fails with the first entry kept (size 1) and
  // the grow-by of 2 already taken over.
  truncated.resize(truncated.size() - 3);
  const Case cases[] = {
      {"a grow-by of -1 keeps the present one", RecordCountArrayBytes(0xFFFFFFFF, {{1, "Tank", 2}}),
       true, 1, 9},
      {"a count beyond the bytes left", U32Bytes({1000, 0}), false, 0, 9},
      {"an entry cut short", truncated, false, 1, 2},
  };
  for (const Case& c : cases) {
    OwnedBuffer buffer(c.bytes);
    CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
    CRecordCountArray loaded;
    // A grow-by of 9 tells a kept value from a loaded one: it stays when the stream says -1 and
    // when the count of 1000 is refused.
    loaded.SetSize(0, 9);
    loaded.Add({7, 7, 7});
    EXPECT_EQ(loaded.LoadItems(in, ReadRecordId), c.good) << c.name;
    EXPECT_EQ(in.GetState() == kStreamGood, c.good) << c.name;
    EXPECT_EQ(loaded.GetSize(), c.size) << c.name;
    EXPECT_EQ(loaded.GetGrowBy(), c.growBy) << c.name;
    if (c.size == 0) {
      // Capacity 0 shows that the refused count also released the entry added above.
      EXPECT_EQ(loaded.GetCapacity(), 0) << c.name << ": nothing allocated";
    }
  }
}

}  // namespace
