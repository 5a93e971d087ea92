// The saved-unit buffer natives on real units of the natives' world: saving, restoring at a
// place, moving and sorting records, the slot's record limit, and the transport table.
#include <gtest/gtest.h>

#include <vector>

#include "player_natives_fixture.h"
#include "players/player_object_queries.h"

namespace {

using namespace natives_testing;

// Places up to `left` units, each one cell further east of the point.
class TFewPlaces final : public IPlayerObjectQueries {
 public:
  bool FindFreeUnitPlace(const CLevelMaps&, CGeneric&, i32, i32 x, i32 y, i32& outX,
                         i32& outY) override {
    if (left <= 0) return false;
    --left;
    // The old value of placed is used, so with x = 10 the first unit gets cell 11 and the second
    // 12, whatever may stand there.
    outX = x + 1 + placed++, outY = y;
    return true;
  }
  i32 left = 0;
  i32 placed = 0;
};

class PlayerBufferNativesTest : public PlayerNativesTest {
 protected:
  // Units of the local player on a row of cells, with hit points 10, 20, ...
  void Row(i32 count, const char* record = "Tank") {
    for (i32 i = 0; i < count; ++i) {
      // The step of two leaves a free cell between neighbours: Row(3) fills x = 2, 4 and 6, and
      // the area save below counts on that spacing.
      CUnit* unit = Place(record, &PlayerOf(kLocal), 2 + 2 * i, 20);
      unit->SetHitPoints(u16(10 * (i + 1)));
    }
  }
  std::vector<u32> HitPointsIn(i32 buffer) {
    std::vector<u32> points;
    if (CSavedUnitBuffer* found = slots[kLocal]->savedUnitBuffers.Find(buffer))
      for (const CSavedUnitEntry& entry : found->units) points.push_back(entry.unit.hitPoints);
    return points;
  }
  u32 Local() { return Handle(kLocal); }
};

TEST_F(PlayerBufferNativesTest, SavesReplaceOrAppendAndOnlyUnitsOnTheMapAreSaved) {
  Row(3);
  EXPECT_EQ(Call(1344, {Local(), 1, 0, 0}), 3u);
  // With 0 as the third word the buffer is emptied before saving, so a repeated save stays at 3
  // records; with 1 the later save adds 3 more and answers 6.
  EXPECT_EQ(Call(1344, {Local(), 1, 0, 0}), 3u);
  EXPECT_EQ(Call(1340, {Local(), 1}), 3u);
  EXPECT_EQ(Call(1344, {Local(), 1, 1, 0}), 6u);
  EXPECT_EQ(Call(1339, {Local(), 1, Text("Tank")}), 6u);
  EXPECT_EQ(Call(1339, {Local(), 1, Text("Copter")}), 0u);
  EXPECT_EQ(Call(1343, {Local(), 2, 0, 5, 20, 0, 1, Text("Tank")}), 2u);  // cells 4 and 6

  CUnit* carried = Make("Tank", &PlayerOf(kLocal));
  carried->flags &= ~kFlagActive;  // inside a transport
  EXPECT_EQ(Call(1342, {Local(), 2, 1, HandleOf(carried)}), 0u);
  EXPECT_EQ(Call(1340, {Local(), 2}), 2u);
  // 1342 answers with the position of the new record, not the new count: after two records it
  // gives 2. A refused unit gives 0, which is also the position of a first record, so the count
  // from 1340 has to tell the two apart.
  EXPECT_EQ(Call(1342, {Local(), 2, 1, HandleOf(made.front())}), 2u);
  EXPECT_TRUE(Lines().empty());

  Call(1336, {Local(), 2});
  EXPECT_EQ(slots[kLocal]->savedUnitBuffers.Find(2), nullptr);
  EXPECT_EQ(Call(1340, {Local(), 77}), 0u);
}

TEST_F(PlayerBufferNativesTest, RestoresPlaceTheChosenRecordsAndWhatFitsAndKeepTheRecords) {
  Row(10);
  ASSERT_EQ(Call(1344, {Local(), 1, 0, 0}), 10u);
  // Restored units join the end of the player's list, so the entries from this size on are the
  // ones the native made.
  const i32 before = PlayerOf(kLocal).units->GetSize();
  // The last two words are the first record and the number of records: 2 and 3 pick indexes 2, 3
  // and 4, which hold 30, 40 and 50 hit points.
  EXPECT_EQ(Call(1337, {Local(), 1, 10, 10, 0, 0, 2, 3}), 3u);
  std::vector<u32> restored;
  for (i32 i = before; i < PlayerOf(kLocal).units->GetSize(); ++i)
    restored.push_back(AsGenericOrNull((*PlayerOf(kLocal).units)[i].Get())->GetHitPoints());
  EXPECT_EQ(restored, (std::vector<u32>{30, 40, 50}));
  EXPECT_EQ(Call(1340, {Local(), 1}), 10u);
  EXPECT_EQ(Call(1337, {Local(), 1, 10, 10, 0, 0, 2, 0}), 0u);

  TFewPlaces few;
  few.left = 4;
  testing_support::ScopedService<IPlayerObjectQueries> places{playerObjectQueries, few};
  EXPECT_EQ(Call(1338, {Local(), 1, 10, 4, 0}), 4u);
  EXPECT_EQ(few.placed, 4);
}

TEST_F(PlayerBufferNativesTest, CopiesMoveTheFirstMatchesAndAppendsDoubleFromASnapshot) {
  Row(8);
  Call(1344, {Local(), 1, 0, 0});
  EXPECT_EQ(Call(1334, {Local(), 2, 1, 0, 0, 0, 5}), 5u);
  EXPECT_EQ(HitPointsIn(2), (std::vector<u32>{10, 20, 30, 40, 50}));
  EXPECT_EQ(HitPointsIn(1), (std::vector<u32>{60, 70, 80}));
  EXPECT_EQ(Call(1334, {Local(), 2, 9, 0, 0, 0, 5}), 5u) << "no source: the target's count";
  EXPECT_EQ(Call(1334, {Local(), 1, 1, 1, 0, 0, 0xFFFFFFFF}), 3u) << "into itself nothing moves";
  // The records to append are fixed before the first is added, so 3 become 6; reading the growing
  // array would go on meeting its own additions.
  EXPECT_EQ(Call(1335, {Local(), 1, 1}), 6u);
  EXPECT_EQ(HitPointsIn(1), (std::vector<u32>{60, 70, 80, 60, 70, 80}));
  EXPECT_EQ(Call(1335, {Local(), 3, 2}), 5u);
  EXPECT_EQ(Call(1335, {Local(), 4, 9}), 0u);
  EXPECT_EQ(slots[kLocal]->savedUnitBuffers.Find(4), nullptr);
}

TEST_F(PlayerBufferNativesTest, SortsByHitPointsDescendingOrLevelWithTheFirstOfEqualsFirst) {
  Row(4);
  struct Case {
    u32 flags;
    std::vector<u32> hitPoints;
    std::vector<u32> mines;  // tell the two records of 10 hit points apart
  };
  // The expected orders fit a sort that picks the first best of the remaining records and swaps it
  // forward, which is not stable. With levels 2, 0, 2, 1 the first record is swapped to the second
  // place, then to the last, and ends behind the record of 30 hit points and equal level. A stable
  // sort would give 20, 10, 10, 30.
  for (const Case& c : {Case{0, {10, 10, 20, 30}, {0, 1, 0, 0}}, Case{8, {30, 20, 10, 10}, {0, 0, 0, 1}},
                        Case{4, {20, 10, 30, 10}, {0, 1, 0, 0}}}) {
    Call(1344, {Local(), 1, 0, 0});
    CSavedUnitArray& units = slots[kLocal]->savedUnitBuffers.Find(1)->units;
    const u32 levels[] = {2, 0, 2, 1};
    for (i32 i = 0; i < 4; ++i) units[i].unit.experienceLevel = levels[i];
    units[3].unit.hitPoints = 10;
    units[3].unit.mineCount = 1;
    Call(1333, {Local(), 1, c.flags});
    EXPECT_EQ(HitPointsIn(1), c.hitPoints) << c.flags;
    std::vector<u32> mines;
    for (const CSavedUnitEntry& entry : units) mines.push_back(entry.unit.mineCount);
    EXPECT_EQ(mines, c.mines) << c.flags;
  }
}

TEST_F(PlayerBufferNativesTest, TheTransportTableKeepsToLoadedWorlds) {
  // The one-world form touches pairs of loaded worlds: 0 to 0 is closed, while 0 to 1 keeps its 1.
  Call(1208, {Local(), 0, 0});
  EXPECT_EQ(Call(1207, {Local(), 0, 0}), 0u);
  EXPECT_EQ(slots[kLocal]->transportPermissions[0][1], 1) << "world 1 is not loaded";
  Call(1210, {Local(), 0, 0, 1});
  EXPECT_EQ(Call(1207, {Local(), 0, 0}), 1u);
  // The two-way form writes both directions at once and does not ask whether the worlds are
  // loaded.
  Call(1209, {Local(), 1, 2, 0});
  EXPECT_EQ(slots[kLocal]->transportPermissions[1][2], 0);
  EXPECT_EQ(slots[kLocal]->transportPermissions[2][1], 0);
  EXPECT_EQ(Call(1207, {Local(), 1, 2}), 0u) << "neither world is loaded";
  EXPECT_EQ(Call(1207, {Local(), 0, 5}), 0u);
  Call(1210, {Local(), 0, 5, 0});
  EXPECT_TRUE(Lines().empty());
}

TEST_F(PlayerBufferNativesTest, BadArgumentsPrintTheirNativesLines) {
  Row(1);
  const u32 tank = HandleOf(made.back());
  struct Case {
    i32 native;
    std::vector<u32> words;
    std::string line;
  };
  // The printed name is not always the native's own: 1340 and 1339 print SaveUnit for a null
  // player. Some word lists stop after the player, as for 1343, so a native must settle the player
  // before it reads further words.
  const Case cases[] = {
      {1344, {0, 1, 0, 0}, Line("SaveUnits", 0, "()")},
      {1344, {Local(), 1, 0, Text("Nothing")}, Line("SaveUnits - bad unit ID", Local(), "('Nothing')")},
      {1343, {0}, Line("SaveUnitsFromArea", 0, "()")},
      {1343, {Local(), 1, 0, 0, 0, 0, 9, Text("Nothing")},
       Line("SaveUnitsFromArea - bad unit ID", Local(), "('Nothing')")},
      {1342, {Local(), 1, 0, 0}, Line("SaveUnit", Local(), "()")},
      {1341, {Local(), 1, 0, tank}, Line("SaveHuman", Local(), "()")},
      {1342, {0, 1, 0, tank}, Line("SaveUnit", 0, "()")},
      {1340, {0, 1}, Line("SaveUnit", 0, "()")},
      {1339, {0, 1, 0}, Line("SaveUnit", 0, "()")},
      {1339, {Local(), 1, Text("Nothing")}, Line("GetSavedUnitsCount - bad unit ID", Local(), "('Nothing')")},
      {1338, {0, 1}, Line("RestoreUnitsAt", 0, "()")},
      {1337, {Local(), 1, 0, 0, 0, Text("Nothing"), 0, 1},
       Line("RestoreUnitsAt - bad unit ID", Local(), "('Nothing')")},
      {1336, {0, 1}, Line("ResetSavedUnits", 0, "()")},
      {1335, {0, 1, 2}, Line("AppendSavedUnitsBuffer", 0, "()")},
      {1334, {0, 1, 2}, Line("MoveSavedUnitsBuffer", 0, "()")},
      {1334, {Local(), 1, 2, 0, Text("Nothing"), 0, 1},
       Line("CopySavedUnitsBuffer - bad unit ID", Local(), "('Nothing')")},
      {1333, {0, 1, 0}, Line("SortSavedUnitsBuffer", 0, "()")},
      {1210, {0, 0, 0, 0}, Line("SetAllowTransportFromWorldToWorld", 0, "()")},
      {1209, {0, 0, 0, 0}, Line("SetAllowTransportBetweenWorlds", 0, "()")},
      {1208, {0, 0, 0}, Line("SetAllowTransportFromToWorld", 0, "()")},
      {1207, {0, 0, 0}, Line("IsAllowedTransportFromWorldToWorld", 0, "()")},
  };
  for (const Case& c : cases) {
    Lines().clear();
    EXPECT_EQ(Call(c.native, c.words), 0u) << c.native;
    EXPECT_EQ(Lines(), std::vector<std::string>{c.line}) << c.native;
  }
  // A refused call must not leave an empty buffer behind, not even one it would have created.
  EXPECT_EQ(slots[kLocal]->savedUnitBuffers.GetSize(), 0);
}

TEST_F(PlayerBufferNativesTest, ASlotsBuffersStopAtTheirRecordLimit) {
  Row(2);
  CSavedUnitArray& units = slots[kLocal]->savedUnitBuffers.FindOrAdd(1).units;
  // The limit counts the slot's buffers together: 65536 blank records in buffer 1 leave no room
  // for buffer 2.
  for (i32 i = 0; i < 65536; ++i) units.AddNew();
  EXPECT_EQ(Call(1344, {Local(), 2, 1, 0}), 0u);
  EXPECT_EQ(Call(1342, {Local(), 2, 1, HandleOf(made.front())}), 0u);
  EXPECT_EQ(slots[kLocal]->savedUnitBuffers.Find(2), nullptr);
  // With 0 as the third word the old records go before the room is checked. The 0 answered here is
  // the new record's position, and the count of 1 below shows that it was saved.
  EXPECT_EQ(Call(1342, {Local(), 1, 0, HandleOf(made.front())}), 0u) << "an emptied buffer frees its room";
  EXPECT_EQ(Call(1340, {Local(), 1}), 1u);
  EXPECT_EQ(Call(1335, {Local(), 1, 1}), 2u);
}

}  // namespace
