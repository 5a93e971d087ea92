// The setup screen's maps: which missions are listed and in what order, and a map's level
// information read once while the screen stays open.
#include "frontend_screens/setup_maps.h"

#include <gtest/gtest.h>

#include <string>

#include "setup_fixture.h"

namespace setup_maps_test {

using setup_test::FileIdOf;
using setup_test::TMission;
using setup_test::TMissions;

std::u16string Entry(const CWideStringArray& entries, i32 i) { return entries[i].Text(); }

TEST(SetupMaps, OnlyMissionsForTwoOrMoreAreListedSortedWithTheMarkersFirst) {
  setup_test::SetupFiles files;
  files.PutMission("Zulu", 1, {{0, 3}, ""});
  files.PutMission("Editor\\Alpha", 2, {{1, 2}, ""});
  files.PutMission("Download\\Bravo", 3, {{0, 1, 2}, "Bravo"});
  files.PutMission("Wow!", 4, {{0, 1}, ""});          // a "!" in the name
  files.PutMission("Lonely", 5, {{0}, ""});           // one start
  files.PutMission("Late", 6, {{0, 8, 9}, ""});       // starts beyond the eighth entry
  files.Put("Levels\\Unread.mis", 7);                  // level information unreadable
  files.PutMission("Mike", 8, {{0, 7}, "translateMike"});

  CWideStringArray entries;
  CFileIdArray ids;
  ASSERT_TRUE(BuildSetupMapList(TMissions::Read, entries, ids));
  ASSERT_EQ(entries.GetSize(), 4);
  ASSERT_EQ(ids.GetSize(), 4);
  EXPECT_EQ(Entry(entries, 0), u"<0xFF0000FF>*<*> Bravo");
  EXPECT_EQ(Entry(entries, 1), u"<0xFF00FF00>*<*> Alpha");
  EXPECT_EQ(Entry(entries, 2), u"translateMike");  // a key without text shows as itself
  EXPECT_EQ(Entry(entries, 3), u"Zulu");
  EXPECT_EQ(ids[0], FileIdOf(3));
  EXPECT_EQ(ids[1], FileIdOf(2));
  EXPECT_EQ(ids[2], FileIdOf(8));
  EXPECT_EQ(ids[3], FileIdOf(1));
}

TEST(SetupMaps, WithoutAMissionOfTheGameTheListFails) {
  setup_test::SetupFiles files;
  files.PutMission("Editor\\Alpha", 2, {{1, 2}, ""});
  CWideStringArray entries;
  CFileIdArray ids;
  EXPECT_FALSE(BuildSetupMapList(TMissions::Read, entries, ids));
  // Missions, but none for two: an empty list that does not fail.
  files.PutMission("Lonely", 5, {{0}, ""});
  EXPECT_TRUE(BuildSetupMapList(TMissions::Read, entries, ids));
  EXPECT_EQ(entries.GetSize(), 1);
}

TEST(SetupMaps, TheCacheReadsAMapOnceAndPeekingLeavesItOut) {
  TMissions missions;
  TMissions::Table()[1] = TMission{{0, 1}, "One"};
  TMissions::Table()[2] = TMission{{2, 5}, "Two"};
  CLevelInfoCache cache(TMissions::Read);
  EXPECT_EQ(cache.GetBucketCount(), 17u);
  cache.Reset();
  EXPECT_EQ(cache.GetBucketCount(), 113u);

  CLevelListEntry info;
  ASSERT_TRUE(cache.Load(FileIdOf(1), info));
  ASSERT_TRUE(cache.Load(FileIdOf(1), info));
  EXPECT_TRUE(info.record.name == "One");
  EXPECT_EQ(TMissions::Reads()[1], 1);
  EXPECT_EQ(cache.GetCount(), 1);

  ASSERT_TRUE(cache.Peek(FileIdOf(1), info));
  EXPECT_FALSE(cache.Peek(FileIdOf(2), info));
  EXPECT_EQ(TMissions::Reads()[2], 0);
  EXPECT_FALSE(cache.Load(FileIdOf(9), info));  // unreadable: nothing cached
  EXPECT_EQ(cache.GetCount(), 1);

  ASSERT_TRUE(cache.Load(FileIdOf(2), info));
  EXPECT_EQ(SetupStartEntry(info.record, 0), 2);
  EXPECT_EQ(SetupStartEntry(info.record, 1), 5);
  EXPECT_EQ(SetupStartEntry(info.record, 2), -1);
  cache.Reset();
  EXPECT_EQ(cache.GetCount(), 0);
}

}  // namespace setup_maps_test
