// The debug commands that act on the world around the camera and in view: laying mines on the
// square around the camera, and destroying the enemies the local player sees on drawn cells.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/debug_command_handlers.h"
#include "app/debug_commands.h"
#include "app/game_session.h"
#include "effects/mine.h"
#include "gamedata/session_state.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "mesh/camera.h"
#include "objects/map_object_fixture.h"
#include "players/player.h"
#include "terrain/terrain_core.h"
#include "terrain/visibility_map.h"
#include "terrain/visible_cells.h"

namespace {

using namespace testing_support;

class TSlotOwner : public CObjectOwner {
 public:
  // Only the number is set, as the tests tell owners apart by it alone.
  explicit TSlotOwner(u32 number) { iffNumber = number; }
};

// An owned object of the world for the command's walk, counting the damage that reaches it.
class TSeenUnit : public CMapObject {
 public:
  u32 GetClassId() const override { return kClassOwnedObject; }
  CObjectOwner* GetPlayer() override { return owner; }
  i32 TakeDamage(const CMapPos&, const CByte3&, i32, i32 damage, i32 crewDamage, i32, i32,
                 i32) override {
    hits.push_back({damage, crewDamage});
    // The count is read while the command is still inside the call, because a reference it takes
    // for the hit is gone again once it returns.
    refsDuringHit = GetRefCount();
    return 0;
  }
  CObjectOwner* owner = nullptr;
  std::vector<std::pair<i32, i32>> hits;
  u32 refsDuringHit = 0;
};

// The commands take no world, view or player as arguments, so the constructor hangs the fixture's
// own into the globals. The destructor must take them out again, or later tests would meet
// pointers to destroyed members.
class DebugWorldCommandsTest : public MapObjectTest {
 protected:
  DebugWorldCommandsTest() {
    classes.Add<CMine>(kClassMine);
    ParRecord mine = MeshRecord("EDMINE", kClassMine, {"Small"});
    // Growing the list fills the new fields with zeros and keeps those already there, so the hit
    // points are the one value set by hand.
    mine.fields.resize(44, Num(0));
    mine.fields[kValueMaxHitPoints] = Num(10);
    LoadRecords(0, {mine, MeshRecord("Unit", kClassOwnedObject, {"Small"})});
    level.SetRectangle(0, 0, 64, 64);
    worlds[0] = &level;
    CameraTable.RemoveAll();
    view.worldCamera = AddCamera();
    gameViews.views[0] = &view;
    gameViews.current = 0;
    GameSession().gameMode = kGameModeCampaign;
    GameSession().localGameInterface = &gameInterface;
    // The mask 1 << 2 = 4 is the bit of slot 2, the number that sameSlot repeats.
    slot.Init(u16(1u << 2), 2, 0, kPlayerHuman, 0, u"");
    local.Init(&slot);
    gameInterface.player = &local;
    debugCommandsEnabled = 1;
    std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
  }
  ~DebugWorldCommandsTest() override {
    // The placed units go first, while their owners, the level and the view are all still in
    // place.
    for (CMapObject* object : placed) {
      object->Remove(0, nullptr);
      object->Release();
    }
    ClearGrid();
    std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
    VisibilityMap.Clear();
    gameInterface.player = nullptr;
    local.ReleaseLinks();
    GameSession().localGameInterface = nullptr;
    GameSession().gameMode = kGameModeStartup;
    PickedObject.Release();
    ResetDebugState();
    gameViews.views[0] = nullptr;
    CameraTable.RemoveAll();
    worlds[0] = nullptr;
  }
  void AimAt(float x, float y) {
    CameraTable[view.worldCamera].x = x;
    CameraTable[view.worldCamera].y = y;
  }
  static bool Mined(i32 x, i32 y) { return (cellMaps.cellFlags[CellIndex(x, y)] & kCellHasMine) != 0; }
  // Every cell of the rectangle, x0 <= x <= x1 and y0 <= y <= y1, mined or not as asked.
  static bool AllMined(i32 x0, i32 y0, i32 x1, i32 y1, bool mined) {
    // The first cell that differs ends the search, so asking for false proves that no cell of the
    // rectangle is mined, not merely that some are free.
    for (i32 y = y0; y <= y1; ++y)
      for (i32 x = x0; x <= x1; ++x)
        if (Mined(x, y) != mined) return false;
    return true;
  }
  TSeenUnit* Put(CObjectOwner* owner, i32 x, i32 y, u16 visibleTo) {
    auto* unit = Make<TSeenUnit>("Unit");
    unit->owner = owner;
    unit->PlaceAtCell(x, y, 0, 0, 1);
    // The mask is set after placing, so the value asked for is the one that stands when the
    // command runs.
    unit->SetVisibleMask(visibleTo);
    placed.push_back(unit);
    return unit;
  }
  static void DrawCells(i32 x0, i32 y0, i32 x1, i32 y1) {
    for (i32 y = y0; y <= y1; ++y)
      for (i32 x = x0; x <= x1; ++x) VisibilityMap.marks[VisibilityIndex(x, y)] = kCellMarkDrawn;
    // The rectangle's far edges are exclusive while the loops include theirs, hence the added one:
    // cells 10 to 20 give the edges 10 and 21.
    CTerrainX::SetVABRect({x0, y0, x1 + 1, y1 + 1});
  }

  ScopedClasses classes;
  CGameView view;
  CGameInterface gameInterface;
  CGlobalPlayer slot;
  CPlayer local;
  // The owners outlive the placed units, which ask for their owner when they leave the map.
  TSlotOwner enemy{5};
  // A different object from the local player's slot but with the same number 2, so its unit counts
  // as the player's own.
  TSlotOwner sameSlot{2};
  std::vector<CMapObject*> placed;
};

TEST_F(DebugWorldCommandsTest, MinesCoverTheSquareAroundTheCameraInsideTheWorld) {
  // The fractions are dropped, not rounded: 30.6 and 30.2 give cell 30, 30, and twelve cells to
  // each side give 18 to 42. Rounding x to 31 would leave column 18 free.
  AimAt(30.6f, 30.2f);
  CObjectRef<CMine> first;
  ASSERT_EQ(CreateMine(&local, 31, 30, 0, "EDMINE"), MineLaying::kLaid);
  ASSERT_TRUE(FindMineAt(31, 30, 0, first));
  EXPECT_EQ(LayMines(), 1);
  EXPECT_TRUE(AllMined(18, 18, 42, 42, true));
  EXPECT_FALSE(Mined(17, 30));
  EXPECT_FALSE(Mined(30, 43));
  CObjectRef<CMine> again;
  ASSERT_TRUE(FindMineAt(31, 30, 0, again));
  EXPECT_EQ(again.Get(), first.Get()) << "a mined cell takes no second mine";
  CObjectRef<CMine> laid;
  ASSERT_TRUE(FindMineAt(20, 20, 0, laid));
  EXPECT_EQ(laid->GetLayingPlayer(), &local);

  // At the world's corner the square is cut at its edges.
  std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
  ClearGrid();
  // Around 62, 3 the full square would be 50 to 74 by -9 to 15; the 64 by 64 world leaves 50 to 63
  // by 0 to 15. Column 49 and row 16 lie just outside the two uncut sides.
  AimAt(62.0f, 3.0f);
  EXPECT_EQ(LayMines(), 1);
  EXPECT_TRUE(AllMined(50, 0, 63, 15, true));
  EXPECT_FALSE(Mined(49, 5));
  EXPECT_FALSE(Mined(60, 16));
}

TEST_F(DebugWorldCommandsTest, AWorldWithoutWidthTakesNoMine) {
  // Left and right edge are both 30, and the right one is exclusive, so no column belongs to the
  // world even though the camera stands at x 30.
  level.rect = CCellRect{30, 0, 30, 64};
  AimAt(30.0f, 30.0f);
  EXPECT_EQ(LayMines(), 1);
  EXPECT_TRUE(AllMined(0, 0, 63, 63, false));
  // Nothing was put on the map, so the 1 says that the command ran, not that it hit something.
  EXPECT_EQ(KillVisibleEnemies(), 1);
}

TEST_F(DebugWorldCommandsTest, OnlyTheEnemiesSeenOnDrawnCellsOfTheViewsLayerAreDestroyed) {
  DrawCells(10, 10, 20, 20);
  const u16 seen = local.GetPlayerBit();
  // The target meets every condition, and each unit after it fails in its own way: no visibility
  // bit, the player's own number, a cell outside the drawn rectangle, a cell whose mark is
  // cleared.
  TSeenUnit* target = Put(&enemy, 12, 12, seen);
  TSeenUnit* unseen = Put(&enemy, 14, 12, 0);
  TSeenUnit* own = Put(&sameSlot, 16, 12, seen);
  TSeenUnit* beyond = Put(&enemy, 24, 12, seen);
  TSeenUnit* hiddenCell = Put(&enemy, 18, 18, seen);
  // Cell 18, 18 stays inside the rectangle set by DrawCells, so only the missing mark can spare
  // this unit.
  VisibilityMap.marks[VisibilityIndex(18, 18)] = 0;
  EXPECT_EQ(KillVisibleEnemies(), 1);
  // Comparing the whole list also proves that the target was hit exactly once.
  EXPECT_EQ(target->hits, (std::vector<std::pair<i32, i32>>{{32767, 32767}}));
  for (TSeenUnit* spared : {unseen, own, beyond, hiddenCell}) EXPECT_TRUE(spared->hits.empty());
}

TEST_F(DebugWorldCommandsTest, CursorCommandsDamageThePickedObjectWhileHoldingIt) {
  struct Case {
    // KillCursorObject takes no value, so a lambda that ignores its argument gives it the same
    // signature as the other two.
    i32 (*command)(i32);
    i32 value;
    std::pair<i32, i32> hit;
  };
  const Case cases[] = {
      {[](i32) { return KillCursorObject(); }, 0, {32767, 32767}},
      {DamageCursorObject, 40, {40, 0}},
      {CrewDamageCursorObject, 7, {0, 7}},
  };
  for (const Case& c : cases) {
    // Without this the unit of the previous pass would still be picked, and the check for 0 would
    // fail.
    PickedObject.Release();
    EXPECT_EQ(c.command(c.value), 0) << "nothing picked";
    // A new unit for each pass keeps its list to one hit. It is visible to nobody and no cells are
    // drawn, as the cursor commands need only the pick.
    TSeenUnit* unit = Put(&enemy, 12, 12, 0);
    PickedObject.Reset(unit);
    // Counted after the pick, so that the one extra reference seen during the hit can only be the
    // command's.
    const u32 refs = unit->GetRefCount();
    EXPECT_EQ(c.command(c.value), 1);
    EXPECT_EQ(unit->hits, (std::vector<std::pair<i32, i32>>{c.hit}));
    EXPECT_EQ(unit->refsDuringHit, refs + 1) << "the command holds its own reference";
    EXPECT_EQ(unit->GetRefCount(), refs);
  }
}

}  // namespace
