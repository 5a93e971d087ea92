// The statistics tables: the preset tabs, the script's columns, the values a cell shows, and
// the saved form against the bytes its field table gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "frontend/statistics.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_classes.h"
#include "players/player_slots.h"
#include "players/statistics_values.h"
#include "data_writers/le_bytes.h"
#include "support/statistics_bytes.h"
#include "support/stream_buffers.h"

namespace {

using testing_support::BuildStatisticsForm;
using testing_support::OwnedBuffer;
using testing_support::StatisticsColumnFields;
using testing_support::StatisticsFields;
using testing_support::StatisticsTabFields;

// Checks the statistics tables from building tabs and columns, through reading cell values, to
// saving and loading. Cell values come from player records together with a list of players, and
// the column's value id selects what is read. The saved form is compared with bytes built
// separately from field descriptions, so ScriptTables and BuildScriptTables must describe the same
// tables. The fixture fills the global player slots and world 0, which preset tabs with a column
// per player depend on.
std::u16string Text(const CWideString& text) { return std::u16string(text.Text(), size_t(text.Length())); }

std::vector<u8> SavedForm(const CStatistics& tables) {
  OwnedBuffer buffer;
  {
    CMemoryStream stream(&buffer.data, &buffer.size, kModeWrite);
    EXPECT_TRUE(tables.Save(stream));
  }
  return buffer.Bytes();
}

// Loads bytes into tables; the stream's state after the load.
u32 LoadForm(CStatistics& tables, const std::vector<u8>& bytes) {
  OwnedBuffer buffer(bytes);
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  tables.Load(stream);
  return stream.GetState();
}

// Players 0, 2 and 5 with statistics in world 0; player 3 plays there without them.
class StatisticsTablesTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterPlayerClasses();
    level.SetRectangle(0, 0, 16, 16);
    worlds[0] = &level;
    for (i32 n : {0, 2, 3, 5}) {
      auto* slot = new CGlobalPlayer;
      slot->Init(u16(1u << n), n, 0, kPlayerHuman, 0, u"");
      globalPlayers[n] = slot;
    }
    // Leaves player 3 in the game but out of the statistics, so that tabs with player columns must
    // list 0, 2 and 5.
    globalPlayers[3]->GetWorldPlayer(0)->statisticsEnabled = 0;
  }
  void TearDown() override {
    // The loop variable is a reference to the slot, so setting it to null clears the global array
    // and leaves no pointer to a deleted player for the next test.
    for (CGlobalPlayer*& slot : globalPlayers) {
      delete slot;
      slot = nullptr;
    }
    // The level is a member of the fixture and is destroyed with it, so the global pointer to it
    // must go first.
    worlds[0] = nullptr;
    UnregisterPlayerClasses();
  }

  CLevel level;
  CStatistics tables;
};

TEST_F(StatisticsTablesTest, PresetTabsBringTheirColumns) {
  // Kind 7 has no preset, so the tab starts without name and columns, and the script fills it.
  EXPECT_EQ(tables.AddTab("", 7, 0), 0);
  EXPECT_TRUE(tables.tabs[0].name.IsEmpty());
  EXPECT_EQ(tables.tabs[0].columns.GetSize(), 0);
  EXPECT_EQ(tables.AddTab(nullptr, -1, 3), 1) << "negative kinds are script tabs too";
  EXPECT_EQ(tables.tabs[1].limitWidth, 3);

  ASSERT_EQ(tables.AddTab("", 1, 1), 2);
  const CStatisticsTab& money = tables.tabs[2];
  EXPECT_EQ(Text(money.name), u"translateStatisticsTabMoney");
  // The preset's own width setting wins over the 1 passed in, whereas the script tab above kept
  // its 3.
  EXPECT_EQ(money.limitWidth, 0);
  ASSERT_EQ(money.columns.GetSize(), 5);
  EXPECT_EQ(money.columns[0].parent, -1);
  const i32 moneyFlags[] = {0x07, 0x17, 0x17, 0x97, 0x97};
  for (i32 c = 0; c < 5; ++c) {
    EXPECT_EQ(money.columns[c].flags, moneyFlags[c]) << c;
    EXPECT_EQ(money.columns[c].valueId, 6 + c) << c;
    if (c > 0) {
      EXPECT_EQ(money.columns[c].parent, 0) << c;
    }
  }

  ASSERT_EQ(tables.AddTab("translateOwnName", 2, 1), 3);
  const CStatisticsTab& units = tables.tabs[3];
  EXPECT_EQ(Text(units.name), u"translateOwnName") << "a given name stays";
  // Three plain columns, the group column at index 3 and nine level columns from index 4 make 13.
  ASSERT_EQ(units.columns.GetSize(), 13);
  EXPECT_EQ(units.columns[3].kind, kStatisticsGroupColumn);
  EXPECT_EQ(units.columns[3].groupSize, 9);
  EXPECT_EQ(Text(units.columns[3].name), u"translateStatisticsExperience");
  for (i32 level = 0; level < 9; ++level) {
    const CStatisticsColumn& column = units.columns[4 + level];
    EXPECT_EQ(Text(column.name), std::u16string(1, char16_t(u'0' + level)));
    // Levels 0 to 8 map to value ids 13 to 21.
    EXPECT_EQ(column.valueId, 13 + level);
    EXPECT_EQ(column.flags, 0x24);
  }
}

TEST_F(StatisticsTablesTest, PlayerColumnsFollowTheListedPlayersWhateverTheRowOrder) {
  ASSERT_EQ(tables.AddTab(nullptr, 5, 0), 0);
  const CStatisticsTab& tab = tables.tabs[0];
  EXPECT_EQ(Text(tab.name), u"translateStatisticsTabBuildings");
  EXPECT_EQ(tab.limitWidth, 1);
  ASSERT_EQ(tab.columns.GetSize(), 4);
  const i32 players[] = {0, 2, 5};
  for (i32 k = 0; k < 3; ++k) {
    EXPECT_EQ(tab.columns[k].player, players[k]);
    // The id counts positions in the player list, not player numbers: player 5 is third in the
    // list and gets 24, not 27.
    EXPECT_EQ(tab.columns[k].valueId, 22 + k);
    EXPECT_EQ(tab.columns[k].flags, 0x2c);
  }
  EXPECT_EQ(tab.columns[3].valueId, 38);
  EXPECT_EQ(tab.columns[3].flags, 0x47);

  // The rows shown in another order than the session listed them.
  CPlayerRecord rows[3];
  const i32 shownPlayers[] = {5, 0, 2};
  for (i32 r = 0; r < 3; ++r) {
    rows[r].playerNumber = u32(shownPlayers[r]);
    // Each value encodes its row and the player it refers to, so a mix-up shows in the number: row
    // 1 holds 102 for player 2 and 105 for player 5.
    for (i32 p = 0; p < 16; ++p) rows[r].buildingsDestroyed[p] = u32(100 * r + p);
    rows[r].buildingsDestroyedSum = u32(1000 + r);
  }
  const i32 listed[] = {0, 2, 5};
  // The third argument is the session's player order, which differs from the order of the rows.
  // Column 1 has value id 23, position 1 in that list, so it reads player 2's entry in whichever
  // row is asked for.
  const CStatisticsRows view{rows, 3, listed, 3};
  for (i32 r = 0; r < 3; ++r) {
    EXPECT_EQ(GetStatisticsCellValue(view, r, 1, tab), 100 * r + 2) << "player 2's column";
    EXPECT_EQ(GetStatisticsCellValue(view, r, 2, tab), 100 * r + 5);
    EXPECT_EQ(GetStatisticsCellValue(view, r, 3, tab), 1000 + r);
  }
  EXPECT_EQ(GetStatisticsCellValue(view, 0, 4, tab), 0) << "a column past the tab";
  EXPECT_EQ(GetStatisticsCellValue(view, 3, 0, tab), 0) << "a row past the records";
}

TEST_F(StatisticsTablesTest, CellValuesByValueId) {
  CPlayerRecord record;
  // Distinct values tell which counter a cell was read from: counter 0 holds 10, counter 6 holds
  // 16.
  for (i32 i = 0; i < kStatisticSingleCounters; ++i) record.counters[i] = u32(10 + i);
  for (i32 i = 0; i < 9; ++i) record.humansByLevel[i] = u32(50 + i);
  record.score = 77;
  record.unitsDestroyedSum = 88;
  record.humansKilledSum = 99;
  record.playerNumber = 3;
  // Counters 7 and 9 are added for value id 7. Their sum of 6,000,000,000 does not fit in 32 bits,
  // so the addition has to be done in 64.
  record.counters[7] = 3'000'000'000u;
  record.counters[9] = 3'000'000'000u;
  record.counters[1] = 30'000'000u;
  const i32 listed[] = {0, 2, 5};
  const CStatisticsRows view{&record, 1, listed, 3};

  struct Case {
    i32 valueId;
    i64 expected;
  } cases[] = {
      {0, 30'000'000},  {1, 24},      {2, 27}, {3, 28},  {4, 77},  {5, 10},  {6, 16},
      {7, 6'000'000'000}, {8, 18 + 20}, {9, 21}, {10, 23}, {11, 31}, {12, 32}, {13, 50},
      {21, 58},         {55, 88},     {72, 99}, {73, 44}, {74, 0},  {-5, 0},
      {25, 0},  // a fourth listed player that does not exist
      {42, 0},  {71, 0},
  };
  ASSERT_EQ(tables.AddTab(nullptr, 9, 1), 0);
  for (const Case& c : cases) {
    const i32 column = tables.AddPlayerColumn(0, -1, c.valueId, 0, -1);
    // The slot equals the record's player number 3, and value id 73 is expected to return this 44.
    tables.SetUserData(0, column, 3, 44);
    EXPECT_EQ(GetStatisticsCellValue(view, 0, column, tables.tabs[0]), c.expected) << c.valueId;
  }
  const i32 group = tables.AddGroupColumn(0, "group", 2);
  // Value id 0 gives 30,000,000 in an ordinary column, so the 0 expected here comes from the
  // column being a group.
  tables.tabs[0].columns[group].valueId = 0;
  EXPECT_EQ(GetStatisticsCellValue(view, 0, group, tables.tabs[0]), 0) << "a group column";
  // The script's single-value reads know no tables and experience levels stop at 8.
  EXPECT_EQ(GetStatisticValue(record, 28, 9), 0u);
  // Level 8 is the last entry filled above, 50 + 8 = 58.
  EXPECT_EQ(GetStatisticValue(record, 28, 8), 58u);
}

TEST_F(StatisticsTablesTest, IndicesOutOfRangeChangeNothingOrTurnSortingOff) {
  ASSERT_EQ(tables.AddTab(nullptr, 0, 0), 0);
  EXPECT_EQ(tables.AddNamedColumn(1, "x", 0, 0, -1), -1);
  EXPECT_EQ(tables.AddPlayerColumn(-1, 0, 0, 0, -1), -1);
  EXPECT_EQ(tables.AddGroupColumn(1, "x", 3), -1);
  // Slots 16 and -1 lie just outside the 16 user data entries, and column 4 just past the tab's
  // last one; only the write to slot 15 may land.
  tables.SetUserData(0, 0, 16, 5);
  tables.SetUserData(0, 0, -1, 5);
  tables.SetUserData(0, 4, 0, 5);
  tables.SetUserData(0, 0, 15, 6);
  for (i32 i = 0; i < 15; ++i) EXPECT_EQ(tables.tabs[0].columns[0].userData[i], 0);
  EXPECT_EQ(tables.tabs[0].columns[0].userData[15], 6);

  tables.SetSortOrder(0, 2, 0);
  EXPECT_EQ((std::vector<i32>{tables.sortTab, tables.sortColumn, tables.sortOrder}), (std::vector<i32>{0, 2, 0}));
  tables.SetSortOrder(0, 4, 0);  // the column count
  // Turning sorting off also puts the order back to 1, although 0 was passed.
  EXPECT_EQ((std::vector<i32>{tables.sortTab, tables.sortColumn, tables.sortOrder}), (std::vector<i32>{-1, -1, 1}));
}

TEST_F(StatisticsTablesTest, TheDefaultsAreFiveTabsSortedByScore) {
  tables.AddDefaultTabs();
  ASSERT_EQ(tables.GetTabCount(), 5);
  const i32 kinds[] = {0, 1, 2, 3, 5};
  for (i32 t = 0; t < 5; ++t) EXPECT_EQ(tables.tabs[t].kind, kinds[t]);
  // Sorting by column 3 is sorting by score, because value id 4 reads the record's score.
  EXPECT_EQ(tables.tabs[0].columns[3].valueId, 4);
  EXPECT_EQ((std::vector<i32>{tables.sortTab, tables.sortColumn, tables.sortOrder}), (std::vector<i32>{0, 3, 1}));
  tables.Reset();
  EXPECT_FALSE(tables.HasTabs());
  EXPECT_EQ(tables.sortTab, -1);
}

// A script-made tab with a group, user data and its work lists, and a preset tab.
StatisticsFields ScriptTables() {
  // Only fields that differ from the defaults are set, so the defaults of the field structures are
  // part of the expected bytes. BuildScriptTables makes the same content through the real calls,
  // and a change to one needs the same change in the other.
  StatisticsFields fields;
  StatisticsTabFields own;
  own.name = u"Own";
  own.kind = 9;
  own.limitWidth = 0;
  StatisticsColumnFields group;
  group.name = u"Group";
  group.kind = 0;
  group.groupSize = 2;
  StatisticsColumnFields value;
  value.player = 4;
  value.valueId = 73;
  value.flags = 0x2c;
  value.parent = 0;
  value.userData[4] = -7;
  value.userData[15] = 1234567;
  value.lists[0] = {1, 2};
  value.lists[2] = {99};
  own.columns = {group, value};
  fields.tabs = {own, StatisticsTabFields{}};
  fields.tabs[1].kind = -1;
  fields.sortTab = 0;
  fields.sortColumn = 1;
  fields.sortOrder = 0;
  return fields;
}

void BuildScriptTables(CStatistics& tables) {
  tables.AddTabText(CWideString(u"Own"), 9, 0);
  tables.AddGroupColumn(0, "Group", 2);
  const i32 column = tables.AddPlayerColumn(0, 4, 73, 0x2c, 0);
  tables.SetUserData(0, column, 4, -7);
  tables.SetUserData(0, column, 15, 1234567);
  CStatisticsColumn& kept = tables.tabs[0].columns[column];
  // finalValues corresponds to lists[0] in ScriptTables and barPercents to lists[2]; the list
  // between them stays empty on both sides.
  kept.finalValues.Add(1);
  kept.finalValues.Add(2);
  kept.barPercents.Add(99);
  tables.AddTabText(CWideString(), -1, 1);
  tables.SetSortOrder(0, 1, 0);
}

TEST_F(StatisticsTablesTest, TheSavedFormMatchesItsFieldTableAndRoundTrips) {
  EXPECT_EQ(SavedForm(tables), BuildStatisticsForm({})) << "empty tables are written too";
  EXPECT_EQ(SavedForm(tables).size(), 20u);

  BuildScriptTables(tables);
  const std::vector<u8> expected = BuildStatisticsForm(ScriptTables());
  EXPECT_EQ(SavedForm(tables), expected);

  CStatistics loaded;
  loaded.AddDefaultTabs();  // replaced by the load
  EXPECT_EQ(LoadForm(loaded, expected), kStreamGood);
  EXPECT_EQ(SavedForm(loaded), expected);
  ASSERT_EQ(loaded.GetTabCount(), 2);
  EXPECT_EQ(loaded.tabs[0].columns[1].userData[15], 1234567);

  CStatistics copy;
  // Gives the copy a tab beforehand, so equal bytes show that Assign replaces old content instead
  // of adding to it.
  copy.AddTab(nullptr, 0, 0);
  copy.Assign(loaded);
  EXPECT_EQ(SavedForm(copy), expected);
}

TEST_F(StatisticsTablesTest, CutFormsAndCountsBeyondTheBytesLeftAreRefused) {
  const std::vector<u8> whole = BuildStatisticsForm(ScriptTables());
  // Tries every third length from 0 up, stopping short of the full size, which would load.
  for (size_t cut = 0; cut < whole.size(); cut += 3) {
    CStatistics loaded;
    EXPECT_NE(LoadForm(loaded, std::vector<u8>(whole.begin(), whole.begin() + long(cut))), kStreamGood) << cut;
  }
  // A tab count whose smallest tabs would need more than the bytes left, and a column count
  // likewise; both at the edge and far beyond it.
  struct Case {
    // Offset 0 holds the tab count. The other offset, 22, is the first tab's column count; its 6
    // is the tab name "Own" at two bytes a character.
    size_t offset;
    u32 count;
  } cases[] = {{0, 0xFFFFFFFFu}, {0, 0x7FFFFFFFu}, {0, u32(whole.size() / kStatisticsTabMinBytes + 1)},
               {8 + 4 + 6 + 4, 0xFFFFFFFFu}, {8 + 4 + 6 + 4, u32(whole.size() / kStatisticsColumnMinBytes + 1)}};
  for (const Case& c : cases) {
    std::vector<u8> bytes = whole;
    // Writes the count with its lowest byte first: 0x7FFFFFFF becomes FF FF FF 7F.
    for (int i = 0; i < 4; ++i) bytes[c.offset + size_t(i)] = u8(c.count >> (8 * i));
    CStatistics loaded;
    // With tabs present before the load, the empty result below shows that a refused load clears
    // the old tables too.
    loaded.AddDefaultTabs();
    EXPECT_EQ(LoadForm(loaded, bytes), kStreamFailed) << c.offset << " " << c.count;
    EXPECT_FALSE(loaded.HasTabs());
  }
}

}  // namespace
