// The session's record arrays: stream form round trips, loads that replace the content,
// shared names, and hostile or cut-short input.
#include "app/session_records.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/memory_stream.h"
#include "data_writers/le_bytes.h"
#include "support/stream_buffers.h"

using testing_support::OwnedBuffer;
using testing_support::PutU32;
using testing_support::U32Bytes;

namespace {

// Each field gets its own offset from the seed, so a field read from the wrong place shows up as a
// wrong number. Seed 10 gives counters 10 to 23, humansKilled[15] 30, humansKilledSum 110, money
// 210 and a first emblem value of 310.
CPlayerRecord MakeRecord(u32 seed, const char16_t* name) {
  CPlayerRecord record;
  for (u32 i = 0; i < 14; ++i) record.counters[i] = seed + i;
  record.humansKilled[15] = seed * 3;
  record.humansKilledSum = seed + 100;
  record.name = name;
  record.money = seed + 200;
  record.emblemFileId.values[0] = seed + 300;
  return record;
}

// Looks only at fields MakeRecord fills, and of the counters only the first and the last. A field
// added to MakeRecord goes unchecked in the round trip until it is compared here too.
bool SameRecord(const CPlayerRecord& a, const CPlayerRecord& b) {
  return a.counters[0] == b.counters[0] && a.counters[13] == b.counters[13] &&
         a.humansKilled[15] == b.humansKilled[15] && a.humansKilledSum == b.humansKilledSum &&
         a.name == b.name && a.money == b.money && a.emblemFileId == b.emblemFileId;
}

// The stream writes through the pointers to the buffer's data and size, so the bytes are looked at
// only after Close.
template <class Array>
void SaveTo(Array& array, OwnedBuffer& memory, u32 mode = kModeWrite) {
  CMemoryStream stream(&memory.data, &memory.size, mode);
  array.Save(stream);
  stream.Close();
}

TEST(SessionRecords, EmptyMissionResultsSaveAsEightBytes) {
  CPlayerRecordArray results;
  // Size zero with a grow-by of 3: both numbers reach the stream as 32-bit words, count first,
  // even when no element follows.
  results.SetSize(0, 3);
  OwnedBuffer memory;
  SaveTo(results, memory);
  EXPECT_EQ(memory.Bytes(), U32Bytes({0, 3}));
}

TEST(SessionRecords, PlayerRecordsRoundTripAndReplaceTheFormerContent) {
  CPlayerRecordArray saved;
  saved.SetSize(0, 7);
  saved.Add(MakeRecord(10, u"Anna"));
  saved.Add(MakeRecord(20, u""));
  OwnedBuffer memory;
  SaveTo(saved, memory);
  // The 8 is the count and the grow-by. The 2 * 4 is "Anna", four characters of two bytes each;
  // the empty name adds nothing to its record's minimum.
  EXPECT_EQ(memory.size, 8u + 2 * kPlayerRecordMinStreamBytes + 2 * 4);

  CPlayerRecordArray loaded;
  // Three old records against two saved ones: a load that appended would end at five, and one that
  // only overwrote would leave three.
  for (u32 i = 0; i < 3; ++i) loaded.Add(MakeRecord(90 + i, u"old"));
  CMemoryStream stream(&memory.data, &memory.size, kModeRead);
  EXPECT_TRUE(loaded.Load(stream));
  EXPECT_TRUE(stream.IsGood());
  ASSERT_EQ(loaded.GetSize(), 2);
  // The grow-by comes from the stream as well, replacing the one the array had.
  EXPECT_EQ(loaded.GetGrowBy(), 7);
  EXPECT_TRUE(SameRecord(loaded[0], saved[0]));
  EXPECT_TRUE(SameRecord(loaded[1], saved[1]));
}

TEST(SessionRecords, CopiedRecordsShareTheirName) {
  CPlayerRecordArray results;
  CPlayerRecord record = MakeRecord(1, u"Shared");
  results.Add(record);
  EXPECT_TRUE(results[0].name.SharesBodyWith(record.name));
  // One reference is the local record's and one the array's copy; RemoveAll has to give the latter
  // back.
  EXPECT_EQ(record.name.RefCount(), 2u);
  results.RemoveAll();
  EXPECT_EQ(record.name.RefCount(), 1u);
}

TEST(SessionRecords, AGrowByOfAllBitsKeepsTheCurrentOne) {
  // One element, and a grow-by word that reads as -1 when signed. The load takes the element but
  // leaves the 5 set below in place.
  std::vector<u8> bytes = U32Bytes({1, 0xFFFFFFFF});
  for (u8 b = 0; b < 16; ++b) bytes.push_back(b);
  OwnedBuffer memory(bytes);
  CFileIdArray ids;
  ids.SetSize(0, 5);
  CMemoryStream stream(&memory.data, &memory.size, kModeRead);
  ids.Load(stream);
  ASSERT_EQ(ids.GetSize(), 1);
  EXPECT_EQ(ids.GetGrowBy(), 5);
  EXPECT_EQ(ids[0].bytes[0], 0);
  EXPECT_EQ(ids[0].bytes[15], 15);
}

TEST(SessionRecords, FileIdsAndRectanglesRoundTrip) {
  CFileIdArray ids;
  CFileId id;
  for (u8 i = 0; i < 16; ++i) id.bytes[i] = u8(0xA0 + i);
  ids.Add(id);
  CWorldRectArray rects;
  rects.Add(CInt4{{0, 0, 96, 96}});
  rects.Add(CInt4{{0, 96, 64, 176}});

  OwnedBuffer idMemory;
  SaveTo(ids, idMemory);
  // The ids array never had a grow-by set, so its second word is 0; the id's 16 bytes follow in
  // their own order.
  std::vector<u8> idBytes = U32Bytes({1, 0});
  for (u8 i = 0; i < 16; ++i) idBytes.push_back(u8(0xA0 + i));
  EXPECT_EQ(idMemory.Bytes(), idBytes);

  OwnedBuffer rectMemory;
  SaveTo(rects, rectMemory);
  CWorldRectArray loaded;
  CMemoryStream stream(&rectMemory.data, &rectMemory.size, kModeRead);
  loaded.Load(stream);
  ASSERT_EQ(loaded.GetSize(), 2);
  EXPECT_EQ(loaded[1], rects[1]);
}

TEST(SessionRecords, HostileCountsLeaveEmptyArraysAndStateTwo) {
  struct Case {
    u32 count;
    u32 bytesAfterHeader;
  };
  // A rectangle takes 16 bytes. The first count times 16 does not fit in 32 bits, the second is -1
  // when signed, the third is one byte short of two rectangles (31 of 32), and the last claims 256
  // MB with 64 bytes present.
  const Case cases[] = {{0x7FFFFFFF, 16}, {0xFFFFFFFF, 0}, {2, 16 + 15}, {1u << 24, 64}};
  for (const Case& c : cases) {
    std::vector<u8> bytes = U32Bytes({c.count, 0});
    bytes.resize(bytes.size() + c.bytesAfterHeader, 0x11);
    OwnedBuffer memory(bytes);
    CWorldRectArray rects;
    // An element to begin with, so that the size of 0 below shows the refused load emptied the
    // array.
    rects.Add(CInt4{});
    CMemoryStream stream(&memory.data, &memory.size, kModeRead);
    rects.Load(stream);
    EXPECT_EQ(stream.GetState(), kStreamFailed) << c.count;
    EXPECT_EQ(rects.GetSize(), 0) << c.count;

    // A fresh copy of the same bytes, so the record load does not depend on what the first stream
    // did to its buffer.
    OwnedBuffer again(bytes);
    CPlayerRecordArray results;
    CMemoryStream recordStream(&again.data, &again.size, kModeRead);
    results.Load(recordStream);
    EXPECT_EQ(recordStream.GetState(), kStreamFailed) << c.count;
    EXPECT_EQ(results.GetSize(), 0) << c.count;
  }
}

TEST(SessionRecords, ACutShortElementIsKeptAsReadWithStateTwo) {
  // A compressed stream cannot tell its length in advance, so the count passes the header
  // check and the data runs out inside the second rectangle.
  std::vector<u8> plain = U32Bytes({3, 0, 1, 2, 3, 4, 5, 6});
  OwnedBuffer memory;
  {
    // The writer closes before the reader opens on the same buffer, and the reader must name the
    // same deflate mode.
    CMemoryStream writer(&memory.data, &memory.size, kModeWrite | kModeDeflate6);
    writer.Write(plain.data(), u32(plain.size()));
    writer.Close();
  }
  CWorldRectArray rects;
  CMemoryStream stream(&memory.data, &memory.size, kModeRead | kModeDeflate6);
  // Load returns true although the data ran out, so a caller learns of the cut only from the
  // stream's state.
  EXPECT_TRUE(rects.Load(stream));
  EXPECT_EQ(stream.GetState(), kStreamFailed);
  // Six words follow the header: four fill the first rectangle and two begin the second. The third
  // of the count is never added.
  ASSERT_EQ(rects.GetSize(), 2);
  EXPECT_EQ(rects[0], (CInt4{{1, 2, 3, 4}}));
  EXPECT_EQ(rects[1].values[0], 5u);
  EXPECT_EQ(rects[1].values[1], 6u);
}

TEST(SessionRecords, ACutShortPlayerRecordStopsTheLoad) {
  std::vector<u8> plain = U32Bytes({2, 0});
  // 90 words, 360 bytes, stand in for two records' data.
  for (u32 i = 0; i < 90; ++i) PutU32(plain, i);
  OwnedBuffer memory;
  {
    CMemoryStream writer(&memory.data, &memory.size, kModeWrite | kModeDeflate6);
    writer.Write(plain.data(), u32(plain.size()));
    writer.Close();
  }
  CPlayerRecordArray results;
  CMemoryStream stream(&memory.data, &memory.size, kModeRead | kModeDeflate6);
  results.Load(stream);
  EXPECT_EQ(stream.GetState(), kStreamFailed);
  // The count said 2, yet one record remains: the array's size follows how far the load got, not
  // the header.
  EXPECT_EQ(results.GetSize(), 1);
}

}  // namespace
