// The record entry and the research item: stream forms, deep copies and value choice.
#include <gtest/gtest.h>

#include "core/memory_stream.h"
#include "gamedata/record_entry.h"
#include "gamedata/research_item.h"
#include "gamedata/session_state.h"
#include "data_writers/le_bytes.h"
#include "support/scoped_service.h"
#include "support/stream_buffers.h"

namespace {

using namespace testing_support;

// Checks records and research items by saving them to bytes, loading them from hand-built bytes
// and comparing copies. SaveBytes and LoadBytes run an object through a memory stream, and the
// tests put the exact byte layout beside the accessors. They also fix how names and resolved
// indices live apart: either can be present without the other, and a copy has to carry what its
// source holds. The last tests cover the choice between tagged and untagged values through a
// session service.
template <class T>
std::vector<u8> SaveBytes(T& object) {
  OwnedBuffer buffer;
  {
    // The stream works on the buffer's own data and size, so it is closed and gone before the
    // bytes are taken.
    CMemoryStream stream(&buffer.data, &buffer.size, kModeWrite);
    object.Save(stream);
    stream.Close();
  }
  return buffer.Bytes();
}

template <class T>
void LoadBytes(T& object, const std::vector<u8>& bytes, u32* state = nullptr) {
  OwnedBuffer buffer(bytes);
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  // Load is expected to return true even when the stream fails, as the oversized counts below do.
  // A caller that cares about failure passes state.
  EXPECT_TRUE(object.Load(stream));
  if (state) *state = stream.GetState();
}

TEST(RecordEntryTest, AnEmptyRecordIsThreeZeros) {
  CRecordEntry entry;
  // The three words are the name length, the research name count and the field count.
  EXPECT_EQ(SaveBytes(entry), U32Bytes({0, 0, 0}));
  LoadBytes(entry, U32Bytes({0, 0, 0}));
  EXPECT_EQ(entry.GetName(), nullptr);
  EXPECT_EQ(entry.GetFieldCount(), 0);
}

TEST(RecordEntryTest, RoundTripKeepsTheValueLayoutAndStringsBesideIt) {
  // U32Bytes writes whole words, so a short name drags padding along. "Ab" sits at bytes 4 and 5
  // and bytes 6 and 7 are cut; after that "Q" is at 14 and its padding at 15 to 17 goes too.
  std::vector<u8> bytes = U32Bytes({2, 'A' | 'b' << 8, 1, 1, 'Q', 3});
  bytes.erase(bytes.begin() + 6, bytes.begin() + 8);  // name "Ab"
  bytes.erase(bytes.begin() + 15, bytes.begin() + 18);  // research name "Q"
  // Kind 0 is a number and 1 a string. The kind bytes of the whole record come before its first
  // value.
  for (u8 kind : {0, 1, 1}) bytes.push_back(kind);
  PutU32(bytes, 0xCAFEF00D);
  PutU32(bytes, 3);
  for (char c : {'x', 'y', 'z'}) bytes.push_back(u8(c));
  PutU32(bytes, 0);  // an empty string

  CRecordEntry entry;
  u32 state = 99;
  LoadBytes(entry, bytes, &state);
  EXPECT_EQ(state, kStreamGood);
  EXPECT_STREQ(entry.GetName(), "Ab");
  ASSERT_EQ(entry.GetResearchCount(), 1);
  EXPECT_STREQ(entry.GetResearchName(0), "Q");
  EXPECT_EQ(entry.GetResearchIndex(0), -1);
  ASSERT_EQ(entry.GetFieldCount(), 3);
  EXPECT_EQ(entry.GetValueAt(0), 0xCAFEF00Du);
  // GetValueAt and GetStringAt take byte offsets at four bytes a field, so offset 4 is field 1.
  EXPECT_STREQ(entry.GetStringAt(4), "xyz");
  EXPECT_NE(entry.GetValue(1), 0u);
  // An empty string is held as null with value 0, yet it must save as a zero length again for the
  // bytes to match.
  EXPECT_EQ(entry.GetString(2), nullptr);
  EXPECT_EQ(entry.GetValue(2), 0u);
  EXPECT_EQ(entry.GetString(0), nullptr);  // a number field has no text
  EXPECT_EQ(SaveBytes(entry), bytes);
}

TEST(RecordEntryTest, ACopyIsDeepAndKeepsResolvedIndices) {
  CRecordEntry source;
  source.SetName("Src");
  const u8 kinds[] = {0, 1};
  source.SetFields(2, kinds);
  source.SetValue(0, 42);
  source.SetString(1, "Named");
  CRecordEntry copy;
  copy.Assign(source);
  source.SetString(1, "Changed");
  EXPECT_STREQ(copy.GetString(1), "Named");
  EXPECT_EQ(copy.GetValue(0), 42u);
  EXPECT_STREQ(copy.GetName(), "Src");

  CRecordEntry loaded;
  // An unnamed record with research names "A" and "B" and no fields. The two erasures cut the
  // three padding bytes after each letter, the second counting from positions already shifted by
  // the first.
  std::vector<u8> bytes = U32Bytes({0, 2, 1, 'A', 1, 'B', 0});
  bytes.erase(bytes.begin() + 13, bytes.begin() + 16);
  bytes.erase(bytes.begin() + 18, bytes.begin() + 21);
  LoadBytes(loaded, bytes);
  ASSERT_EQ(loaded.GetResearchCount(), 2);
  loaded.SetResearchIndex(0, 7);
  loaded.SetResearchIndex(1, -1);
  // With the names released only the indices are left, so the copy below cannot rely on names to
  // know what to carry.
  loaded.ReleaseResearchNames();
  CRecordEntry carried;
  carried.Assign(loaded);
  EXPECT_EQ(carried.GetResearchIndex(0), 7);
  EXPECT_EQ(carried.GetResearchIndex(1), -1);
  EXPECT_EQ(carried.GetResearchName(0), nullptr);
}

// A name count of 0 or less is an empty list; a large positive one fails the stream.
struct ListCountCase {
  u32 count;
  u32 state;
};
// Read as signed, 0xFFFFFFFF is -1 and 0x80000000 the lowest value, so both mean an empty list.
// 0x7FFFFFFF is the largest positive count and no stream here can hold it.
constexpr ListCountCase kListCounts[] = {
    {0, kStreamGood}, {0xFFFFFFFF, kStreamGood}, {0x80000000, kStreamGood}, {0x7FFFFFFF, kStreamFailed}};

TEST(RecordEntryTest, ANegativeResearchCountReadsNoNames) {
  for (const ListCountCase& c : kListCounts) {
    CRecordEntry entry;
    u32 state = 99;
    std::vector<u8> bytes = U32Bytes({0, c.count, 1});
    bytes.push_back(0);  // one number field follows the names
    PutU32(bytes, 0x55);
    LoadBytes(entry, bytes, &state);
    EXPECT_EQ(state, c.state) << std::hex << c.count;
    EXPECT_EQ(entry.GetResearchCount(), 0) << std::hex << c.count;
    EXPECT_EQ(entry.GetResearchName(0), nullptr);
    // After an empty list the field is still read from the right place. After a failed count no
    // field is read, and asking for field 0 gives 0.
    EXPECT_EQ(entry.GetValue(0), c.state == kStreamGood ? 0x55u : 0u) << std::hex << c.count;
  }
}

TEST(ResearchItemTest, ANegativePrerequisiteCountReadsNoNames) {
  for (const ListCountCase& c : kListCounts) {
    CResearchItem item;
    u32 state = 99;
    // Five numbers, two empty strings, 6, an empty string, 7 and then the count under test. The 7
    // comes before the count, so it survives even when the count fails the stream.
    LoadBytes(item, U32Bytes({1, 2, 3, 4, 5, 0, 0, 6, 0, 7, c.count}), &state);
    EXPECT_EQ(state, c.state) << std::hex << c.count;
    EXPECT_EQ(item.prerequisiteCount, 0) << std::hex << c.count;
    EXPECT_EQ(item.prerequisiteNames, nullptr);
    EXPECT_EQ(item.prerequisiteIndices, nullptr);
    EXPECT_EQ(item.auxValue2, 7u);
  }
}

TEST(ResearchItemTest, RoundTripAndEmptyStringsAreNull) {
  CResearchItem item;
  item.race = 2;
  item.valueATagged = 10;
  item.valueAUntagged = 11;
  item.valueBTagged = 20;
  item.valueBUntagged = 21;
  item.name = new char[4]{'A', 'r', 'm', 0};
  item.auxValue1 = 5;
  item.auxValue2 = 6;
  const char* names[] = {"One", "", "Three"};
  // The empty middle name keeps its place: it counts as one of three and loads back as null.
  item.SetPrerequisites(3, names);
  std::vector<u8> bytes = SaveBytes(item);

  CResearchItem loaded;
  LoadBytes(loaded, bytes);
  EXPECT_EQ(loaded.race, 2u);
  EXPECT_STREQ(loaded.name, "Arm");
  EXPECT_EQ(loaded.videoName, nullptr);
  EXPECT_EQ(loaded.auxText, nullptr);
  EXPECT_EQ(loaded.auxValue2, 6u);
  ASSERT_EQ(loaded.prerequisiteCount, 3);
  EXPECT_STREQ(loaded.GetPrerequisiteName(2), "Three");
  EXPECT_EQ(loaded.GetPrerequisiteName(1), nullptr);
  for (i32 i = 0; i < 3; ++i) EXPECT_EQ(loaded.GetPrerequisiteIndex(i), -1);
  EXPECT_EQ(SaveBytes(loaded), bytes);
}

struct CTaggedSession : ISessionState {
  bool IsResearchCampaign() override { return tagged; }
  bool tagged = false;
};

TEST(ResearchItemTest, TheCampaignTagChoosesTheValues) {
  CTaggedSession session;
  bool& tagged = session.tagged;
  CResearchItem item;
  item.valueATagged = 1;
  item.valueAUntagged = 2;
  item.valueBTagged = 3;
  item.valueBUntagged = 4;
  // No session is served yet, and the untagged value is the default.
  EXPECT_EQ(item.GetValueA(), 2u);
  ScopedService<ISessionState> served(sessionState, session);
  tagged = true;
  EXPECT_EQ(item.GetValueA(), 1u);
  EXPECT_EQ(item.GetValueB(), 3u);
  tagged = false;
  EXPECT_EQ(item.GetValueB(), 4u);
}

TEST(ResearchItemTest, CopiesCarryIndicesOnlyWhenTheSourceHasThem) {
  CResearchItem unresolved;
  const char* names[] = {"A", "B"};
  unresolved.SetPrerequisites(2, names);
  unresolved.ReleasePrerequisiteNames();
  // Leaves an item with a count of 2 but neither names nor indices. The pointer is nulled after
  // the delete so that the item does not keep a freed array.
  delete[] unresolved.prerequisiteIndices;
  unresolved.prerequisiteIndices = nullptr;
  CResearchItem copy;
  copy.Assign(unresolved);
  EXPECT_EQ(copy.prerequisiteIndices, nullptr);
  EXPECT_EQ(copy.prerequisiteCount, 2);

  CResearchItem resolved;
  resolved.SetPrerequisites(2, names);
  resolved.SetPrerequisiteIndex(0, 4);
  // The target is used a second time, so Assign must replace the null index array of the earlier
  // copy.
  copy.Assign(resolved);
  EXPECT_EQ(copy.GetPrerequisiteIndex(0), 4);
  EXPECT_STREQ(copy.GetPrerequisiteName(1), "B");
}

}  // namespace
