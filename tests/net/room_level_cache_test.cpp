// The room's level cache: a map's information is read once for the same reader, a failed read
// is not kept, another reader reads again, and what was forgotten is read again.
#include "net_setup/room_level_cache.h"

#include <gtest/gtest.h>

namespace {

int readsOfCountedMap = 0;

i32 CountedMap(const u8 missionId[16], CLevelListEntry& entry, u32) {
  ++readsOfCountedMap;
  if (missionId[0] == 0xEE) return 0;
  entry.record.width = u16(missionId[0]);
  return 1;
}

i32 OtherMap(const u8[16], CLevelListEntry& entry, u32) {
  entry.record.width = 7;
  return 1;
}

CInt4 CachedMapId(u32 first) {
  CInt4 id;
  id.values[0] = first;
  return id;
}

TEST(RoomLevelCache, ReadsEachMapOnceForItsReaderAndKeepsNoFailure) {
  ForgetRoomLevels();
  readsOfCountedMap = 0;
  CLevelListEntry entry;
  ASSERT_TRUE(ReadCachedRoomLevel(CachedMapId(96), &CountedMap, entry));
  ASSERT_TRUE(ReadCachedRoomLevel(CachedMapId(96), &CountedMap, entry));
  EXPECT_EQ(entry.record.width, 96);
  EXPECT_EQ(readsOfCountedMap, 1);
  ASSERT_TRUE(ReadCachedRoomLevel(CachedMapId(96), &OtherMap, entry));
  EXPECT_EQ(entry.record.width, 7) << "another reader reads for itself";
  EXPECT_FALSE(ReadCachedRoomLevel(CachedMapId(0xEE), &CountedMap, entry));
  EXPECT_FALSE(ReadCachedRoomLevel(CachedMapId(0xEE), &CountedMap, entry));
  EXPECT_EQ(readsOfCountedMap, 3) << "a failure is asked again";
  ForgetRoomLevels();
  ASSERT_TRUE(ReadCachedRoomLevel(CachedMapId(96), &CountedMap, entry));
  EXPECT_EQ(readsOfCountedMap, 4);
  ForgetRoomLevels();
}

}  // namespace
