// Record and research references in streams: names out, ids back.
#include "gamedata/parameter_streams.h"

#include <gtest/gtest.h>

#include "core/memory_stream.h"
#include "parameter_fixture.h"
#include "data_writers/le_bytes.h"

namespace {

using namespace testing_support;

// Checks that references to records and research items are stored as names and looked up again in
// whatever set is loaded when they are read. Written runs a writer over a memory stream and
// returns its bytes, and NameBytes builds the expected form. Each test loads a file first, because
// both writing and reading resolve against the current database. References that cannot be
// resolved become empty names on the way out and kNoRecord or -1 on the way back.
class ParameterStreamsTest : public ParameterTest {
 protected:
  template <class Write>
  std::vector<u8> Written(Write write) {
    OwnedBuffer buffer;
    {
      CMemoryStream stream(&buffer.data, &buffer.size, kModeWrite);
      write(stream);
      stream.Close();
    }
    return buffer.Bytes();
  }
};

// A name is a 32-bit length and its characters with no terminator, so "Tank" takes 8 bytes and an
// empty name four zero bytes.
std::vector<u8> NameBytes(const std::string& name) {
  std::vector<u8> out;
  PutU32(out, u32(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  return out;
}

TEST_F(ParameterStreamsTest, IdsWriteAsNames) {
  AddFile(1, VltFixture());
  ASSERT_EQ(Load({1}), 1);
  struct Case {
    i32 id;
    std::string name;
  } cases[] = {
      {Id(1, 1), "Robot"},
      {Id(1, 5), "Tank"},  // past the group's end: record 0 of the group
      {Id(2, 1), "Tank"},  // the duplicate writes its name all the same
      {kNoRecord, ""},
      {Id(40, 0), ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Written([&](CStream& s) { WriteRecordId(s, c.id); }), NameBytes(c.name)) << c.id;
}

TEST_F(ParameterStreamsTest, NamesReadBackAsIdsOfTheCurrentSet) {
  AddFile(1, VltFixture());
  ASSERT_EQ(Load({1}), 1);
  CGrowArray<i32> ids;
  for (i32 id : {Id(1, 1), kNoRecord, Id(0, 1)}) ids.Add(id);
  std::vector<u8> bytes = Written([&](CStream& s) { WriteRecordIdArray(s, ids); });

  // Another order of files changes the ids but not the names.
  ParFile reordered = VltFixture();
  // Swapping the groups moves "Robot" from Id(1, 1) to Id(0, 1) and the other record the opposite
  // way, so the two ids come back exchanged.
  std::swap(reordered.groups[0], reordered.groups[1]);
  AddFile(2, reordered);
  ASSERT_EQ(Load({2}), 1);
  OwnedBuffer buffer(bytes);
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  CGrowArray<i32> back;
  ReadRecordIdArray(stream, back);
  ASSERT_EQ(back.GetSize(), 3);
  EXPECT_EQ(back[0], Id(0, 1));
  EXPECT_EQ(back[1], kNoRecord);
  EXPECT_EQ(back[2], Id(1, 1));
}

TEST_F(ParameterStreamsTest, AbsentNamesAndFailedStreamsReadAsNoRecord) {
  AddFile(1, VltFixture());
  ASSERT_EQ(Load({1}), 1);
  struct Case {
    std::vector<u8> bytes;
    i32 id;
    u32 state;
  } cases[] = {
      {NameBytes("Robot"), Id(1, 1), kStreamGood},
      {NameBytes("Gone"), kNoRecord, kStreamGood},
      {NameBytes(""), kNoRecord, kStreamGood},
      {U32Bytes({9, 'R'}), kNoRecord, kStreamFailed},  // longer than the bytes left
      {{1, 0}, kNoRecord, kStreamEnd},
  };
  for (const Case& c : cases) {
    OwnedBuffer buffer(c.bytes);
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    // Starts at a value no case expects, so a read that fails must still store kNoRecord.
    i32 id = 1234;
    ReadRecordId(stream, id);
    EXPECT_EQ(id, c.id);
    // Only good or not good is compared; the table's failed and end states count alike.
    EXPECT_EQ(stream.GetState() != kStreamGood, c.state != kStreamGood);
  }
  // An array count of 0xFFFFFFFF fails the stream, unlike the name counts inside a record, where a
  // negative count is an empty list.
  OwnedBuffer huge(U32Bytes({0xFFFFFFFF, 0}));
  CMemoryStream stream(&huge.data, &huge.size, kModeRead);
  CGrowArray<i32> ids;
  ReadRecordIdArray(stream, ids);
  EXPECT_EQ(ids.GetSize(), 0);
  EXPECT_FALSE(stream.IsGood());
}

TEST_F(ParameterStreamsTest, ResearchReferencesTravelByName) {
  AddFile(1, VltFixture());
  ASSERT_EQ(Load({1}), 1);
  CGrowArray<i32> indices;
  // Index 7 has no item and is written as an empty name just like -1, so it comes back as -1.
  for (i32 index : {1, -1, 7, 0}) indices.Add(index);
  std::vector<u8> bytes = Written([&](CStream& s) { WriteResearchIndexArray(s, indices); });
  std::vector<u8> expected = U32Bytes({4});
  for (const char* name : {"Engines", "", "", "Armour"}) {
    std::vector<u8> one = NameBytes(name);
    expected.insert(expected.end(), one.begin(), one.end());
  }
  EXPECT_EQ(bytes, expected);
  OwnedBuffer buffer(bytes);
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  CGrowArray<i32> back;
  ReadResearchIndexArray(stream, back);
  ASSERT_EQ(back.GetSize(), 4);
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(back[1], -1);
  EXPECT_EQ(back[2], -1);
  EXPECT_EQ(back[3], 0);
}

}  // namespace
