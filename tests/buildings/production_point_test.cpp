// Production points: who takes them by reaching them, what the owners hear and the stream form.
#include <gtest/gtest.h>

#include "buildings/passives/passive_queries.h"
#include "buildings/passives/production_point.h"
#include "gamedata/parameter_database.h"
#include "mission_fixture.h"
#include "objects/mini_map_marks.h"
#include "players/global_player.h"
#include "players/player.h"
#include "support/scoped_service.h"
#include "support/mission_form_writer.h"

namespace {

using namespace testing_support;

ParRecord PointRecord(const char* name, u32 passiveFlags) {
  return MissionPassiveRecord(name, kClassProductionPoint, passiveFlags);
}

// Notes the points it gains and loses.
class PointOwner : public FakeOwner {
 public:
  explicit PointOwner(u32 number) : FakeOwner(number) {}
  void AddProductionPoint(i32 x, i32 y, i32, i32 talk) override {
    calls.push_back("gains " + std::to_string(x) + "," + std::to_string(y) + Talk(talk));
  }
  void RemoveProductionPoint(i32 x, i32 y, i32, i32 talk) override {
    calls.push_back("loses " + std::to_string(x) + "," + std::to_string(y) + Talk(talk));
  }

 private:
  // A non-zero talk argument adds " aloud" to the note, so a test can tell an announced change of
  // owner from a silent one. The layer is not noted.
  static std::string Talk(i32 talk) { return talk ? " aloud" : ""; }
};

class ProductionPointTest : public MissionTest {
 protected:
  // Slots 3, 4 and kPointIgnoredPlayer get owners that write down what they hear. The records must
  // be loaded before a test makes its first point, because points are made by record name.
  ProductionPointTest() : green(3), grey(kPointIgnoredPlayer) {
    fakeOwners.owners[3] = &green;
    fakeOwners.owners[4] = &yellow;
    fakeOwners.owners[kPointIgnoredPlayer] = &grey;
    // The race's two looks are the last two records of the first group.
    ParRecord race = DataRecord("Race", 39);
    // These values are ids chosen before the file is loaded, so they depend on the order of the
    // group below. The two name checks at the end of the constructor fail if a record is inserted
    // ahead of the looks.
    race.fields[kValueRaceProductionPoint] = Num(kProductionLook);
    race.fields[kValueRaceAssemblyPoint] = Num(kAssemblyLook);
    ParFile file;
    // A record's place in this list is its id: Point 0, Fixed 1, Tank 2, Drawn 3, ProductionLook
    // 4, AssemblyLook 5.
    file.groups.push_back(ParGroup{0, 0, {PointRecord("Point", 0),
                                          PointRecord("Fixed", kPointNotCapturable),
                                          VictimRecord("Tank", 100, 1),
                                          PointRecord("Drawn", kPointDrawnAsOwned),
                                          PointRecord("ProductionLook", kPointDrawnAsOwned),
                                          PointRecord("AssemblyLook", kPointDrawnAsOwned)}});
    file.groups.push_back(ParGroup{0, 10, {race}});
    AddFile(++fileNumber, file);
    EXPECT_EQ(Load({fileNumber}), 1);
    EXPECT_EQ(GetRecordIdByName("ProductionLook"), kProductionLook);
    EXPECT_EQ(GetRecordIdByName("AssemblyLook"), kAssemblyLook);
  }
  static constexpr i32 kProductionLook = 4;
  static constexpr i32 kAssemblyLook = 5;
  // Makes a point, gives it to the slot (-1 for nobody) and then puts it on the map. Neither step
  // leaves a note with a PointOwner, so the notes a test reads come from what it does afterwards.
  CProductionPoint* Point(const char* record, i32 x, i32 y, i32 slot) {
    auto* point = Make<CProductionPoint>(record);
    point->SetOwner(slot);
    point->PlaceAtCell(x, y, 0, 0, 1);
    return Keep(point);
  }

  PointOwner green;
  PointOwner yellow{4};
  PointOwner grey;
};

// The tests call OnObjectEntered themselves after putting a unit in the point's cell. It returns 0
// whether or not the point changes hands, so the result has to be read from the owner slot and the
// notes.
TEST_F(ProductionPointTest, AForeignUnitTakesThePointAndBothOwnersHearOfIt) {
  CProductionPoint* point = Point("Point", 5, 5, 3);
  EXPECT_EQ(point->OnObjectEntered(Put("Tank", &green, 5, 5)), 0);
  EXPECT_TRUE(green.Take().empty()) << "the owner's own unit changes nothing";
  EXPECT_EQ(point->OnObjectEntered(Put("Tank", &yellow, 5, 5)), 0);
  EXPECT_EQ(point->ownerSlot, 4);
  EXPECT_EQ(green.Take(), (std::vector<std::string>{"loses 5,5 aloud"}));
  EXPECT_EQ(yellow.Take(), (std::vector<std::string>{"gains 5,5 aloud"}));
  EXPECT_TRUE(point->IsInBlockGrid());
}

// Each case has one reason to refuse a unit: the taker's slot for the ordinary point, the record's
// flag for the fixed one. CaptureBy skips both refusals.
TEST_F(ProductionPointTest, PlayerFourteenAndUncapturablePointsAreOnlyGivenAway) {
  struct Case {
    const char* record;
    PointOwner* taker;
  };
  const Case cases[] = {{"Point", &grey}, {"Fixed", &yellow}};
  for (const Case& c : cases) {
    CProductionPoint* point = Point(c.record, 6, 6, 3);
    point->OnObjectEntered(Put("Tank", c.taker, 6, 6));
    EXPECT_EQ(point->ownerSlot, 3) << c.record;
    point->CaptureBy(c.taker);
    EXPECT_EQ(point->ownerSlot, c.taker->GetIffNumber()) << c.record;
    // One note without " aloud" shows two things: the refused entry told the old owner nothing,
    // and giving a point away is silent.
    EXPECT_EQ(green.Take(), (std::vector<std::string>{"loses 6,6"})) << c.record;
    c.taker->Take();
  }
}

// Players of slots 3 and 4 in no world; only the first is shown, so only it hears talk.
class PlayerPointTest : public ProductionPointTest {
 protected:
  PlayerPointTest() {
    RegisterBuildingServices();
    greenSlot.Init(u16(1u << 3), 3, 0, kPlayerHuman, 1, u"");
    yellowSlot.Init(u16(1u << 4), 4, 0, kPlayerComputer, 0, u"");
    greenPlayer.Init(&greenSlot);
    yellowPlayer.Init(&yellowSlot);
    greenPlayer.SetInterface(&shown);
    // Replaces the noting owners that the base constructor put in slots 3 and 4, so captures now
    // reach real players with a point list and talk timers.
    fakeOwners.owners[3] = &greenPlayer;
    fakeOwners.owners[4] = &yellowPlayer;
  }
  ~PlayerPointTest() override {
    // This runs while the players and their slots still exist; the members are destroyed after the
    // body ends.
    Disown(&greenPlayer);
    Disown(&yellowPlayer);
    greenPlayer.ReleaseLinks();
    yellowPlayer.ReleaseLinks();
  }
  static std::vector<CMapPos> Points(const CPlayer& player) {
    std::vector<CMapPos> cells;
    for (i32 i = 0; i < player.productionPoints.GetSize(); ++i)
      cells.push_back(player.productionPoints[i]);
    return cells;
  }
  // An event counts as heard once its timer has left the start value. The tests do not reset the
  // timers, so a true answer covers everything since the player was set up.
  static bool Heard(const CPlayer& player, i32 event) {
    return player.talkEvents.eventTimers[event] != kTalkTimerStart;
  }

  // The slots are declared before the players that were given pointers to them, so they are
  // destroyed after them.
  CGlobalPlayer greenSlot;
  CGlobalPlayer yellowSlot;
  CPlayer greenPlayer;
  CPlayer yellowPlayer;
  CPlayerInterface shown;
};

TEST_F(PlayerPointTest, TheFirstPointGainedIsTheActivePointAndLooksIt) {
  CProductionPoint* first = Point("Point", 5, 5, -1);
  CProductionPoint* second = Point("Point", 9, 5, -1);
  first->OnObjectEntered(Put("Tank", &greenPlayer, 5, 5));
  second->OnObjectEntered(Put("Tank", &greenPlayer, 9, 5));
  EXPECT_EQ(Points(greenPlayer), (std::vector<CMapPos>{{5, 5, 0}, {9, 5, 0}}));
  EXPECT_TRUE(Heard(greenPlayer, 17));
  // The active point is an index into productionPoints, so it has to be kept right whenever an
  // entry is removed.
  EXPECT_EQ(greenPlayer.activeProductionPoint, 0);
  i32 x = 0, y = 0, layer = 0;
  ASSERT_TRUE(greenPlayer.GetActiveProductionPoint(x, y, layer));
  // Both coordinates are checked as one number: cell 5,5 gives 5 * 100 + 5 = 505.
  EXPECT_EQ(x * 100 + y, 505);
  EXPECT_EQ(first->recordId, kAssemblyLook);
  EXPECT_EQ(second->recordId, kProductionLook);

  // Taking index 0 from green moves the point at 9,5 from index 1 to 0. The active point changes
  // although the index stays the same, so the look of the second point has to be switched too.
  first->OnObjectEntered(Put("Tank", &yellowPlayer, 5, 5));
  EXPECT_EQ(first->ownerSlot, 4);
  EXPECT_TRUE(Heard(greenPlayer, 18));
  EXPECT_EQ(Points(greenPlayer), (std::vector<CMapPos>{{9, 5, 0}}));
  ASSERT_TRUE(greenPlayer.GetActiveProductionPoint(x, y, layer));
  EXPECT_EQ(x * 100 + y, 905) << "the point left moves up";
  EXPECT_EQ(second->recordId, kAssemblyLook) << "and looks it";
  EXPECT_EQ(Points(yellowPlayer), (std::vector<CMapPos>{{5, 5, 0}}));
  EXPECT_EQ(first->recordId, kAssemblyLook) << "the new owner's active point";
  EXPECT_FALSE(Heard(yellowPlayer, 17)) << "no one shows the computer player";

  // With the last point gone the list is empty, and the index must become -1 instead of staying 0.
  greenPlayer.RemoveProductionPoint(9, 5, 0, 0);
  EXPECT_FALSE(greenPlayer.GetActiveProductionPoint(x, y, layer));
  EXPECT_EQ(greenPlayer.activeProductionPoint, -1);
}

TEST_F(PlayerPointTest, LosingTheActivePointChoosesTheNearestOnTheSameLayerFirst) {
  struct Case {
    i32 removed;
    i32 active;  // index left active
  };
  // Points 0 (10,10,0), 1 (12,10,1), 2 (20,10,0), 3 (11,10,0); point 0 is active.
  for (const Case c : {Case{0, 2}, Case{1, 0}, Case{2, 0}}) {
    // The list and the index are reset together, so that the first point added becomes active
    // again in each case.
    greenPlayer.productionPoints.RemoveAll();
    greenPlayer.activeProductionPoint = -1;
    greenPlayer.AddProductionPoint(10, 10, 0, 0);
    greenPlayer.AddProductionPoint(12, 10, 1, 0);
    greenPlayer.AddProductionPoint(20, 10, 0, 0);
    greenPlayer.AddProductionPoint(11, 10, 0, 0);
    greenPlayer.AddProductionPoint(11, 10, 0, 0);
    ASSERT_EQ(greenPlayer.productionPoints.GetSize(), 4) << "a listed cell is not added again";
    const CMapPos removed = greenPlayer.productionPoints[c.removed];
    greenPlayer.RemoveProductionPoint(removed.x, removed.y, removed.z, 0);
    // The index refers to the shortened list. With (10,10,0) removed, (11,10,0) is one cell away
    // and (20,10,0) ten, so the former wins and has moved from index 3 to 2. Removing a later
    // point leaves index 0 active.
    EXPECT_EQ(greenPlayer.activeProductionPoint, c.active) << c.removed;
  }
}

// Records the points' mini-map marks and shows everything to the viewer of slot 3 and its ally 5.
class TMiniMap : public IMiniMapMarks {
 public:
  u16 LocalViewerMask() override { return u16(1u << 3 | 1u << 5); }
  u16 LocalViewerBit() override { return u16(1u << 3); }
  bool ShowsCell(i32, i32) override { return true; }
  void UpdateObject(i32 event, u16 playerBit, i32 colour, i32 x, i32 y, i32, i32 on) override {
    // Other events are dropped. A mark is event, player bit, colour, x, y and on; the layer is
    // left out.
    if (event == kMiniMapPointEvent) marks.push_back({event, playerBit, colour, x, y, on});
  }
  std::vector<std::vector<i32>> marks;
};

TEST_F(ProductionPointTest, AnOwnedPointIsDrawnInItsOwnersColourForItsAllies) {
  TMiniMap view;
  // The view is declared first, so it is still alive when the service scope ends.
  ScopedService<IMiniMapMarks> viewed(miniMapMarks, view);
  green.sideColour = 11;
  struct Case {
    i32 slot;
    u16 visibleTo;
    std::vector<std::vector<i32>> marks;
  };
  // An owned point carries its owner's bit and side colour, an unowned one bit 0 and colour 16. In
  // the last case the mask 1 << 4 = 16 shares no bit with the viewers' 8 + 32 = 40, so nothing is
  // drawn.
  const Case cases[] = {
      {3, u16(1u << 3), {{kMiniMapPointEvent, 1 << 3, 11, 4, 4, 1}}},
      {-1, 0xFFFF, {{kMiniMapPointEvent, 0, 16, 4, 4, 1}}},
      {4, 0xFFFF, {}},        // a foreign owner
      {3, u16(1u << 4), {}},  // not seen by the viewer
  };
  for (const Case& c : cases) {
    view.marks.clear();
    auto* point = Make<CProductionPoint>("Drawn");
    // Owner and mask are set before placing, and the marks are compared before the removal. A mark
    // sent by the removal is dropped by the next clear.
    point->SetOwner(c.slot);
    point->SetVisibleMask(c.visibleTo);
    point->PlaceAtCell(4, 4, 0, 0, 1);
    Keep(point);
    EXPECT_EQ(view.marks, c.marks) << c.slot << " " << c.visibleTo;
    point->Remove(1, nullptr);
  }
}

TEST_F(ProductionPointTest, TheStreamFormAddsTheOwnerSlotToTheTrigger) {
  CProductionPoint* point = Point("Point", 7, 7, 3);
  ProductionPointForm form;
  // The other members keep their defaults, which must match a point that has just been placed.
  form.ownerSlot = 3;
  EXPECT_EQ(BytesAfterMapObject(*point), BuildProductionPointData(form));
}

}  // namespace
