// The room's lists: the host's orders (game types by file name as the code units say, maps by
// their whole display with the markup, letters folded), the first of two equal ids, the cap on
// the lists' growth and the size classes of a map's width.
#include "net_setup/room_choice_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CRoomChoiceEntry Entry(u32 id, const char16_t* display, const char16_t* fileName = u"") {
  return CRoomChoiceEntry{CInt4{{id, 0, 0, 0}}, display, fileName, 0};
}

std::vector<u32> Ids(const CRoomChoiceList& list) {
  std::vector<u32> ids;
  for (const CRoomChoiceEntry& e : list) ids.push_back(e.guid.values[0]);
  return ids;
}

TEST(RoomChoiceLists, MapsSortByTheirWholeDisplayDownloadedBeforeEditorBeforePlain) {
  CRoomChoiceList maps{Entry(1, u"beta"),
                       Entry(2, u"<0xFF00FF00>*<*> Edited"),
                       Entry(3, u"Alpha"),
                       Entry(4, u"<0xFF0000FF>*<*> Fetched"),
                       Entry(5, u"ALPHA")};
  SortMapChoices(maps);
  // "Alpha" and "ALPHA" fold equal: the earlier stays first.
  EXPECT_EQ(Ids(maps), (std::vector<u32>{4, 2, 3, 5, 1}));
}

TEST(RoomChoiceLists, GameTypesSortByFileNameWithCaseCounting) {
  CRoomChoiceList types{Entry(1, u"z", u"skirmish.ubx"), Entry(2, u"y", u"Skirmish.ubx"),
                        Entry(3, u"x", u"Download\\Arena.ubx"), Entry(4, u"w", u"Arena.ubx")};
  SortGameTypeChoices(types);
  EXPECT_EQ(Ids(types), (std::vector<u32>{4, 3, 2, 1}));
}

TEST(RoomChoiceLists, TwoFilesOfOneIdAreBothListedAndTheFirstIsFound) {
  CRoomChoiceList maps;
  ASSERT_TRUE(AddRoomChoice(maps, Entry(7, u"First")));
  ASSERT_TRUE(AddRoomChoice(maps, Entry(7, u"Second")));
  EXPECT_EQ(maps.size(), 2u);
  EXPECT_EQ(FindRoomChoice(maps, CInt4{{7, 0, 0, 0}}), 0);
  EXPECT_EQ(FindRoomChoice(maps, CInt4{{8, 0, 0, 0}}), -1);
}

TEST(RoomChoiceLists, ListsStopGrowingAtTheirCap) {
  CRoomChoiceList maps;
  for (u32 i = 0; i < kRoomChoiceListCap; ++i) ASSERT_TRUE(AddRoomChoice(maps, Entry(i, u"m")));
  EXPECT_FALSE(AddRoomChoice(maps, Entry(0xFFFF, u"one more")));
  EXPECT_EQ(maps.size(), size_t(kRoomChoiceListCap));
}

TEST(RoomChoiceLists, AMapsWidthGivesItsSizeClass) {
  struct Case {
    u32 width;
    std::string key;
  };
  for (const Case& c : {Case{96, "translateEditorNewSmall"}, Case{97, "translateEditorNewMedium"},
                        Case{160, "translateEditorNewMedium"}, Case{161, "translateEditorNewLarge"},
                        Case{192, "translateEditorNewLarge"}, Case{193, "translateEditorNewExtraLarge"}})
    EXPECT_EQ(MapSizeClassKey(c.width), c.key) << c.width;
}

}  // namespace
