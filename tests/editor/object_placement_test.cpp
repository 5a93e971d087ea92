// Placing the palette's objects: the object line of a click, the slot it makes, deleting
// what a click picks, and scattering a subgroup over the cursor's rectangle.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "buildings/passives/passive.h"
#include "core/random.h"
#include "editor/editor_object_walk.h"
#include "editor_objects_fixture.h"
#include "objects/object_creation.h"

namespace editor_test {
namespace {

class ObjectPlacementTest : public EditorObjectsTest {
 protected:
  // Entry e of group g of the North race chosen on the objects page.
  void Choose(i32 race, i32 group, i32 entry) {
    editor->paletteRace = race;
    editor->paletteGroup = group;
    editor->paletteEntry = entry;
  }
  // The objects standing on the cell, by record name.
  static std::map<std::string, i32> NamesAt(i32 x, i32 y, i32 layer = 0) {
    std::map<std::string, i32> names;
    ForEachObjectInBlocks(CCellRect{x, y, x + 1, y + 1}, [&](CGeneric& object) {
      if (CEditorInterface::StandsOnCell(object, x, y, layer) && object.GetRecordEntry())
        ++names[object.GetRecordEntry()->GetName()];
      return false;
    });
    return names;
  }
  static i32 CountIn(const CCellRect& r, const char* name) {
    i32 n = 0;
    for (i32 y = r.y0; y < r.y1; ++y)
      for (i32 x = r.x0; x < r.x1; ++x) n += NamesAt(x, y)[name];
    return n;
  }
  static CObjectRef<CGeneric> Passive(const char* name, i32 x, i32 y) {
    CObjectRef<CGeneric> held;
    CGeneric* object = CreateObjectFromRecord(GetRecordIdByName(name), nullptr, 1);
    if (!object) return held;
    object->PlaceAtCell(x, y, 0, 0, 1);
    held.Reset(object);
    object->Release();
    return held;
  }
};

TEST_F(ObjectPlacementTest, AUnitsLineCarriesItsStateAndItsCrewOnlyWithSeats) {
  Choose(0, kUnitsGroup, 1);  // CREWTANK
  editor->objectHitPoints = 100;
  editor->objectMoneyPercent = 0;
  editor->objectCrewPercent = 50;
  const i32 crewed = GetRecordIdByName("CREWTANK");
  EXPECT_EQ(std::string(editor->MakeObjectLine(2, 10, 20, crewed).Text()), "10, 20, 0, 2, 100, 0, 0, 50 CREWTANK");
  Choose(0, kUnitsGroup, 0);
  EXPECT_EQ(std::string(editor->MakeObjectLine(2, 10, 20, GetRecordIdByName("TANK")).Text()),
            "10, 20, 0, 2, 100, 0, 0, -1 TANK");
}

TEST_F(ObjectPlacementTest, TheFirstObjectOfAMissingSlotMakesItWithItsStartPointThere) {
  ASSERT_EQ(globalPlayers[6], nullptr);
  Choose(1, 0, 0);  // DEPOT of the South race
  editor->SelectToolMode(kToolObjects);
  CTerrainX::SetCursorCell(CCursorCell{cx + 3, cy + 3, 0});
  editor->PlacePaletteObject(6, cx + 3, cy + 3, 0);
  ASSERT_NE(globalPlayers[6], nullptr);
  EXPECT_EQ(globalPlayers[6]->race, 3) << "the chosen palette race";
  EXPECT_TRUE(Entry(6).flags & 1);
  EXPECT_EQ(level.x0 + Entry(6).startX, cx + 3);
  EXPECT_EQ(NamesAt(cx + 3, cy + 3)["DEPOT"], 1);
  EXPECT_EQ(NamesAt(cx + 3, cy + 3)["EDSTART"], 1);
}

TEST_F(ObjectPlacementTest, ABuildingInTheTunnelViewMakesNothing) {
  Choose(1, 0, 0);  // DEPOT of the South race
  editor->PlacePaletteObject(7, cx + 3, cy + 3, 1);
  EXPECT_EQ(globalPlayers[7], nullptr);
  EXPECT_TRUE(NamesAt(cx + 3, cy + 3, 1).empty());
}

TEST_F(ObjectPlacementTest, DeletingLeavesStartMarkersAndTakesMarkPointsWithTheirMarker) {
  CGeneric* start = editor->startPointMarkers[0].Get();
  ASSERT_NE(start, nullptr);
  start->AddRef();
  editor->DeleteObject(start);
  EXPECT_EQ(MarkerAt(start->GetCellX(), start->GetCellY()), start);
  editor->PlaceMarkPoint(4, cx + 5, cy + 5, 0);
  CGeneric* mark = MarkerAt(cx + 5, cy + 5);
  ASSERT_NE(mark, nullptr);
  mark->AddRef();
  editor->DeleteObject(mark);
  i32 x = 0, y = 0, layer = 0, value = 0;
  EXPECT_FALSE(worlds[0]->GetMarkPoint(4, x, y, layer, value));
  EXPECT_EQ(MarkerAt(cx + 5, cy + 5), nullptr);
}

TEST_F(ObjectPlacementTest, AClickOfSizeOneFillsEveryCellAndHalfTheCellsAtValueFour) {
  Choose(0, kSceneryGroup, 2);  // the one-line subgroup "Trees"
  editor->SelectToolMode(kToolAreaObjects);
  editor->areaSize = 1;
  const CCellRect small{cx - 4, cy - 4, cx + 4, cy + 4};
  editor->ScatterPaletteObjects(small, 0, 1);
  EXPECT_EQ(CountIn(small, "TREE"), 64);
  editor->areaSize = 2;
  editor->areaValue = 4;
  const CCellRect wide{cx - 20, cy + 6, cx + 20, cy + 31};
  editor->ScatterPaletteObjects(wide, 0, 1);
  const i32 filled = CountIn(wide, "TREE");
  EXPECT_GE(filled, 400);
  EXPECT_LE(filled, 600);
}

// The cells a stroke fills follow the brush's own stream alone: the editor's shared state, which
// the level's tiling and the terrain tools draw from as often as the cells they recompute,
// may stand anywhere before it. Three strokes at three cells in four over equal squares, each
// from the brush's first state and lying alike over the blocks, fill the same cells of their squares.
TEST_F(ObjectPlacementTest, AStrokesCellsDoNotFollowTheEditorsSharedRandomState) {
  Choose(0, kSceneryGroup, 2);  // the one-line subgroup "Trees"
  editor->SelectToolMode(kToolAreaObjects);
  editor->areaSize = 2;
  editor->areaValue = 6;
  std::set<std::pair<i32, i32>> first;
  const u32 sharedStates[] = {1, 0x12345u, 0xBEEF01u};
  for (i32 stroke = 0; stroke < 3; ++stroke) {
    SCOPED_TRACE(stroke);
    randomBank[kRandomEditor] = sharedStates[stroke];
    editor->areaBrushRandom = CEditorInterface::kAreaBrushSeed;
    const CCellRect square{cx - 16 + 12 * stroke, cy - 12, cx - 8 + 12 * stroke, cy - 4};
    editor->ScatterPaletteObjects(square, 0, 1);
    std::set<std::pair<i32, i32>> filled;
    for (i32 y = square.y0; y < square.y1; ++y)
      for (i32 x = square.x0; x < square.x1; ++x)
        if (NamesAt(x, y)["TREE"] > 0) filled.insert({x - square.x0, y - square.y0});
    EXPECT_GT(filled.size(), 32u);
    EXPECT_LT(filled.size(), 64u);
    if (stroke == 0) first = filled;
    else EXPECT_EQ(filled, first);
  }
}

TEST_F(ObjectPlacementTest, ScatteringReplacesTreesAndLeavesTriggersBuildingsAndUnits) {
  Choose(0, kSceneryGroup, 1);  // "Forest": TREE, PINE, BUSH
  editor->SelectToolMode(kToolAreaObjects);
  editor->areaSize = 1;
  CObjectRef<CGeneric> bush = Passive("BUSH", cx, cy + 2);
  CObjectRef<CGeneric> trigger = Passive("TRIGGER", cx + 1, cy + 2);
  ASSERT_EQ(editor->EnsurePlayer(3, 0), 1);
  CObjectRef<CGeneric> unit = PlaceOwnedObject(3, cx + 2, cy + 2);
  ASSERT_TRUE(bush && trigger && unit);
  editor->ScatterPaletteObjects(CCellRect{cx, cy + 2, cx + 3, cy + 3}, 0, 1);
  EXPECT_EQ(NamesAt(cx, cy + 2), (std::map<std::string, i32>{{"TREE", 1}})) << "the bush gave way";
  EXPECT_EQ(NamesAt(cx + 1, cy + 2), (std::map<std::string, i32>{{"TRIGGER", 1}}));
  EXPECT_EQ(NamesAt(cx + 2, cy + 2)["TREE"], 0);
}

TEST_F(ObjectPlacementTest, TheVariantCounterRunsOnAcrossStrokes) {
  Choose(0, kSceneryGroup, 1);
  editor->SelectToolMode(kToolAreaObjects);
  editor->areaSize = 1;
  const char* expected[] = {"TREE", "PINE", "BUSH"};
  for (i32 stroke = 0; stroke < 3; ++stroke) {
    editor->ScatterPaletteObjects(CCellRect{cx + stroke, cy - 6, cx + stroke + 1, cy - 5}, 0, 1);
    EXPECT_EQ(NamesAt(cx + stroke, cy - 6)[expected[stroke]], 1) << stroke;
  }
}

// Mode 9's two corner clicks across a river lay the palette's bridge: one row of pieces at
// width 1, two rows at width 2, each over the river and its banks' heads.
TEST_F(ObjectPlacementTest, TwoCornerClicksLayTheBridgeNarrowAtWidthOneAndWideAtTwo) {
  // A river over cells x0 + 1 .. x0 + 4 of the rows, its bed 200 below the ground, its water
  // 100 below it.
  const i32 x0 = cx - 6, y0 = cy - 12;
  const u16 ground = cellMaps.altitude[CellIndex(x0, y0)];
  for (i32 y = y0 - 2; y <= y0 + 10; ++y)
    for (i32 x = x0 + 1; x <= x0 + 4; ++x) {
      SetKind(x, y, 9);
      cellMaps.altitude[CellIndex(x, y)] = u16(ground - 200);
      cellMaps.heightLayer[CellIndex(x, y)] = u16(ground - 100);
    }
  const auto pieces = [&](i32 y) {
    std::set<i32> xs;
    for (i32 x = x0 - 2; x <= x0 + 8; ++x)
      for (const auto& [name, n] : NamesAt(x, y))
        if (name.rfind("BRIDGE", 0) == 0) xs.insert(x);
    return xs;
  };
  const auto click = [&](i32 x, i32 y) {
    editor->editorCursor.MoveTo(x, y, editor->toolMode);
    CTerrainX::SetCursorCell(CCursorCell{x, y, 0});
    editor->ClickCell(x, y);
  };
  Run(350, 0);
  Run(351, kBridgesGroup);
  Run(kEditorCmdShape, 0);
  ASSERT_EQ(editor->toolMode, kToolBridges);
  click(x0, y0);
  EXPECT_TRUE(pieces(y0).empty()) << "the first corner lays nothing";
  click(x0 + 6, y0);
  const std::set<i32> narrow = pieces(y0);
  for (i32 x = x0 + 1; x <= x0 + 4; ++x) EXPECT_TRUE(narrow.count(x)) << x;
  EXPECT_TRUE(pieces(y0 + 1).empty() && pieces(y0 - 1).empty()) << "one row";

  Run(kEditorCmdRange, 2);
  ASSERT_EQ(editor->bridgeWidth, 2);
  click(x0, y0 + 6);
  click(x0 + 6, y0 + 6);
  const std::set<i32> first = pieces(y0 + 6), second = pieces(y0 + 7);
  for (i32 x = x0 + 1; x <= x0 + 4; ++x) EXPECT_TRUE(first.count(x) && second.count(x)) << x;
}

TEST_F(ObjectPlacementTest, ClearingUnitsLeavesBuildings) {
  ASSERT_EQ(editor->EnsurePlayer(3, 0), 1);
  CObjectRef<CGeneric> unit = PlaceOwnedObject(3, cx + 2, cy + 8);
  CObjectRef<CGeneric> tree = Passive("TREE", cx + 3, cy + 8);
  ASSERT_TRUE(unit && tree);
  editor->DeleteObjectsInRect(CCellRect{cx, cy + 8, cx + 5, cy + 9}, 0, 0x80);
  EXPECT_TRUE(NamesAt(cx + 3, cy + 8).count("TREE")) << "not a unit";
  editor->DeleteObjectsInRect(CCellRect{cx, cy + 8, cx + 5, cy + 9}, 0, kClearPassives);
  EXPECT_TRUE(NamesAt(cx + 3, cy + 8).empty());
}

}  // namespace
}  // namespace editor_test
