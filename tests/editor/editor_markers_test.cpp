// The editor's markers and players: start and production points of the slots, the level's
// numbered points with their markers and list entries, the slots made and removed with them.
#include <gtest/gtest.h>

#include "editor_objects_fixture.h"
#include "gamedata/race_table.h"

namespace editor_test {
namespace {

using EditorMarkersTest = EditorObjectsTest;

// A slot's entry counts its start from the level's corner, while MarkerAt takes map cells, so the
// corner is added back before the marker is looked up. The modified flag must still be 0 here,
// because placing slot 0 at the start is no change made by the user.
TEST_F(EditorMarkersTest, TheFirstTickGivesPlayerZeroTheMiddleWithItsMarkerAndEntry) {
  ASSERT_NE(globalPlayers[0], nullptr);
  EXPECT_TRUE(Entry(0).flags & 1);
  EXPECT_EQ(Entry(0).startX, (level.x1 - level.x0) / 2);
  EXPECT_EQ(Entry(0).startY, (level.y1 - level.y0) / 2);
  ASSERT_TRUE(editor->startPointMarkers[0]);
  CGeneric* marker = MarkerAt(level.x0 + Entry(0).startX, level.y0 + Entry(0).startY);
  EXPECT_EQ(marker, editor->startPointMarkers[0].Get());
  EXPECT_EQ(Keys(kPaletteStartPoints), "0 ");
  EXPECT_EQ(editor->modified, 0);
}

// Each case spoils one cell and then tries to move slot 0 there. A refusal has to leave both the
// entry and the map untouched.
TEST_F(EditorMarkersTest, AStartPointIsRefusedWhereNoOneCouldStand) {
  const struct {
    const char* what;
    void (*spoil)(i32 x, i32 y);
  } kCases[] = {
      {"water", [](i32 x, i32 y) { Flood(x, y); }},
      {"kind 11", [](i32 x, i32 y) { SetKind(x, y, 11); }},
      {"kind 12", [](i32 x, i32 y) { SetKind(x, y, 12); }},
      {"closed edges",
       [](i32 x, i32 y) {
         // Clears bits 4 to 7 of the cell word in the 3 x 3 block, the neighbours included, so
         // that the middle cell is shut in from both sides of its edges.
         for (i32 dy = -1; dy <= 1; ++dy)
           for (i32 dx = -1; dx <= 1; ++dx) cellMaps.cellWords[CellIndex(x + dx, y + dy)] &= ~0xF0u;
       }},
  };
  // x grows by 4 before each case, so the four cells are cx - 6, cx - 2, cx + 2 and cx + 6 on row
  // cy + 5, and no case reuses a cell spoilt by an earlier one.
  i32 x = cx - 10;
  for (const auto& c : kCases) {
    x += 4;
    c.spoil(x, cy + 5);
    const CLevelPlayerEntry before = Entry(0);
    editor->PlaceStartPoint(0, x, cy + 5, 0);
    EXPECT_EQ(Entry(0).startX, before.startX) << c.what;
    EXPECT_EQ(Entry(0).startY, before.startY) << c.what;
    EXPECT_EQ(MarkerAt(x, cy + 5), nullptr) << c.what;
  }
  // The same call on untouched ground shows that the refusals came from the ground. Row cy + 7
  // lies just below the block closed by the last case, which ends at cy + 6.
  editor->PlaceStartPoint(0, cx + 7, cy + 7, 0);
  EXPECT_EQ(Entry(0).startX, cx + 7 - level.x0) << "open ground takes it";
  EXPECT_EQ(MarkerAt(cx + 7, cy + 7), editor->startPointMarkers[0].Get());
  EXPECT_EQ(Keys(kPaletteStartPoints), "0 ") << "the entry moves with it";
}

TEST_F(EditorMarkersTest, TheTunnelViewPlacesNoStartPointButSelectsTheRow) {
  editor->SelectToolMode(kToolStartPoints);
  editor->paletteRace = 0;
  // Cleared after the tool mode is chosen, so the 0 found below can only come from
  // PlaceStartPoint, which selects the row even though it places nothing.
  editor->paletteEntry = -1;
  const CLevelPlayerEntry before = Entry(0);
  editor->PlaceStartPoint(0, cx + 3, cy + 3, 1);
  EXPECT_EQ(Entry(0).startX, before.startX);
  EXPECT_EQ(editor->paletteEntry, 0) << "slot 0's row";
}

// Bit 1 of an entry's flags marks a start point and bit 2 a production point. Slot 2 has no start
// point, so the call must neither set bit 2 nor create the player; slot 0 has one from the first
// tick.
TEST_F(EditorMarkersTest, AProductionPointNeedsTheSlotsStartPoint) {
  editor->PlaceProductionPoint(2, cx + 3, cy, 0);
  EXPECT_FALSE(Entry(2).flags & 2);
  EXPECT_EQ(globalPlayers[2], nullptr);
  editor->PlaceProductionPoint(0, cx + 3, cy, 0);
  EXPECT_TRUE(Entry(0).flags & 2);
  EXPECT_EQ(MarkerAt(cx + 3, cy), editor->productionPointMarkers[0].Get());
  EXPECT_EQ(Keys(kPaletteProductionPoints), "0 ");
}

TEST_F(EditorMarkersTest, ANewMarkPointAdvancesTheNumberAndPlacingItAgainOnlyMovesIt) {
  editor->SelectToolMode(kToolMarkPoints);
  // The number moves on only when the point placed is new and the next number is free: 3 becomes 4
  // here, while 5 stays further down because 6 is already placed.
  editor->currentMarkPoint = 3;
  editor->PlaceMarkPoint(3, cx, cy + 4, 0);
  EXPECT_EQ(editor->currentMarkPoint, 4);
  ASSERT_NE(MarkerAt(cx, cy + 4), nullptr);
  EXPECT_EQ(static_cast<CPlayerStructure*>(MarkerAt(cx, cy + 4))->number, 3);
  editor->PlaceMarkPoint(3, cx + 2, cy + 4, 0);
  EXPECT_EQ(editor->currentMarkPoint, 4) << "an existing point only moves";
  EXPECT_EQ(MarkerAt(cx, cy + 4), nullptr);
  EXPECT_NE(MarkerAt(cx + 2, cy + 4), nullptr);
  EXPECT_EQ(Keys(kPaletteMarkPoints), "3 ");
  // With n + 1 taken the number stays.
  editor->PlaceMarkPoint(6, cx + 4, cy + 4, 0);
  editor->currentMarkPoint = 5;
  editor->PlaceMarkPoint(5, cx + 6, cy + 4, 0);
  EXPECT_EQ(editor->currentMarkPoint, 5);
  // The entries are in order of number, not of placing: 6 was placed before 5.
  EXPECT_EQ(Keys(kPaletteMarkPoints), "3 5 6 ");
  i32 x = 0, y = 0, layer = 0, value = 0;
  ASSERT_TRUE(worlds[0]->GetMarkPoint(3, x, y, layer, value));
  EXPECT_EQ(x, cx + 2);
  editor->RemoveMarkPoint(3);
  EXPECT_FALSE(worlds[0]->GetMarkPoint(3, x, y, layer, value));
  EXPECT_EQ(MarkerAt(cx + 2, cy + 4), nullptr);
  EXPECT_EQ(Keys(kPaletteMarkPoints), "5 6 ");
}

// 127 is the highest number taken and 128 the first refused, which is the range of a signed byte.
TEST_F(EditorMarkersTest, NumbersBeyondTheMarkersByteAreNotPlaced) {
  editor->PlaceMarkPoint(128, cx, cy + 4, 0);
  i32 x = 0, y = 0, layer = 0, value = 0;
  EXPECT_FALSE(worlds[0]->GetMarkPoint(128, x, y, layer, value));
  editor->PlaceLevelProductionPoint(127, cx, cy + 4, 0);
  EXPECT_TRUE(worlds[0]->GetProductionPoint(127, x, y, layer));
  CGeneric* marker = MarkerAt(cx, cy + 4);
  ASSERT_NE(marker, nullptr);
  marker->AddRef();
  editor->RemoveLevelProductionPointByMarker(marker);
  EXPECT_FALSE(worlds[0]->GetProductionPoint(127, x, y, layer)) << "found again through its marker";
  EXPECT_EQ(MarkerAt(cx, cy + 4), nullptr);
}

// The tool mode decides which value command 353 steps. Slots stop at 14, so 13 + 5 gives 14; point
// numbers stop at 127, so 126 + 5 gives 127; both stop at 0 below.
TEST_F(EditorMarkersTest, StepsStayWithinTheSlotsAndTheNumbers) {
  const struct {
    i32 mode, start, delta, expected;
  } kCases[] = {{kToolStartPoints, 14, 1, 14}, {kToolProductionPoints, 13, 5, 14}, {kToolObjects, 0, -1, 0},
                {kToolMarkPoints, 0, -1, 0},   {kToolMarkPoints, 126, 5, 127},   {kToolLevelProductionPoints, 2, 3, 5}};
  for (const auto& c : kCases) {
    editor->SelectToolMode(c.mode);
    i32& value = c.mode == kToolMarkPoints             ? editor->currentMarkPoint
                 : c.mode == kToolLevelProductionPoints ? editor->currentProductionPoint
                                                        : editor->currentPlayer;
    value = c.start;
    // The step travels as an unsigned parameter, so -1 goes out as 0xFFFFFFFF and has to be read
    // back as signed.
    Run(353, u32(c.delta));
    EXPECT_EQ(value, c.expected) << c.mode << " " << c.start << " " << c.delta;
  }
}

TEST_F(EditorMarkersTest, AStartPointOnWaterMovesToTheFirstDryCellOfTheRings) {
  // Water two cells round the point, except one cell of ring 2 and one later in its walk.
  const i32 sx = level.x0 + Entry(0).startX, sy = level.y0 + Entry(0).startY;
  for (i32 dy = -3; dy <= 3; ++dy)
    for (i32 dx = -3; dx <= 3; ++dx) SetKind(sx + dx, sy + dy, 9);
  Flood(sx, sy);
  // The start's own cell gets kind 0 again after the flooding, so it is the water and not the kind
  // that makes it unfit.
  SetKind(sx, sy, 0);
  SetKind(sx + 2, sy + 1, 0);  // the right column, walked before the bottom row
  SetKind(sx - 1, sy + 2, 0);
  EXPECT_EQ(editor->RelocateStartPoint(0), 1);
  EXPECT_EQ(level.x0 + Entry(0).startX, sx + 2);
  EXPECT_EQ(level.y0 + Entry(0).startY, sy + 1);
  EXPECT_EQ(MarkerAt(sx + 2, sy + 1), editor->startPointMarkers[0].Get());
  // A result of 1 means the point is in order, not that it moved: it also comes back for a point
  // already on dry land and for a slot that has none.
  EXPECT_EQ(editor->RelocateStartPoint(0), 1) << "dry land stays";
  EXPECT_EQ(editor->RelocateProductionPoint(0), 1) << "no production point";
}

// Command 354 drops slots that own nothing, and a start marker alone is enough to keep one. Bit p
// of allyMask stands for slot p, so the alliance is checked in both directions.
TEST_F(EditorMarkersTest, ASlotOwningOnlyItsStartMarkerStaysAndEveryPairIsAllied) {
  editor->PlaceStartPoint(0, cx, cy, 0);
  ASSERT_EQ(editor->EnsurePlayer(4, 0), 1);
  editor->PlaceStartPoint(4, cx + 5, cy, 0);
  Run(354, 0);
  ASSERT_NE(globalPlayers[0], nullptr);
  ASSERT_NE(globalPlayers[4], nullptr);
  EXPECT_TRUE(globalPlayers[0]->allyMask & (1u << 4));
  EXPECT_TRUE(globalPlayers[4]->allyMask & 1u);
}

TEST_F(EditorMarkersTest, CommandThreeFiftyFourRemovesASlotWhoseLastObjectWent) {
  // Slot 5 gets no start point, so the object placed next is all that keeps it.
  ASSERT_EQ(editor->EnsurePlayer(5, 0), 1);
  CObjectRef<CGeneric> object = PlaceOwnedObject(5, cx + 3, cy + 3);
  ASSERT_TRUE(object);
  // Cleared after the setup, so that the first run can be seen to change nothing and the second,
  // which removes the slot, to set it.
  editor->modified = 0;
  Run(354, 0);
  EXPECT_NE(globalPlayers[5], nullptr) << "it owns an object";
  EXPECT_EQ(editor->modified, 0);
  object->Remove(0, nullptr);
  object.Release();
  Run(354, 0);
  EXPECT_EQ(globalPlayers[5], nullptr);
  EXPECT_EQ(editor->modified, 1);
}

TEST_F(EditorMarkersTest, WithEverySlotGoneSlotZeroComesBackUnderTheMouse) {
  // The cursor cell has to be set before the command runs, since slot 0 gets its new start point
  // there.
  CTerrainX::SetCursorCell(CCursorCell{cx + 6, cy - 2, 0});
  // The start marker is the only thing slot 0 owns, so without it no slot is left to keep.
  editor->startPointMarkers[0]->Remove(0, nullptr);
  Run(354, 0);
  ASSERT_NE(globalPlayers[0], nullptr);
  EXPECT_EQ(level.x0 + Entry(0).startX, cx + 6);
  EXPECT_EQ(level.y0 + Entry(0).startY, cy - 2);
  EXPECT_EQ(MarkerAt(cx + 6, cy - 2), editor->startPointMarkers[0].Get());
  EXPECT_EQ(editor->player, globalPlayers[0]->GetWorldPlayer(0));
}

// EnsurePlayer returns 1 whenever the slot exists afterwards, whether or not it had to make it.
TEST_F(EditorMarkersTest, EnsuringAnExistingSlotChangesNothing) {
  editor->modified = 0;
  CGlobalPlayer* before = globalPlayers[0];
  EXPECT_EQ(editor->EnsurePlayer(0, 1), 1);
  EXPECT_EQ(globalPlayers[0], before);
  EXPECT_EQ(editor->modified, 0);
}

TEST_F(EditorMarkersTest, ListingMarkPointsPutsAMarkerOnEachPoint) {
  // The points go straight into the level instead of through PlaceMarkPoint, so the markers and
  // entries checked below are the work of ListMarkPoints.
  worlds[0]->SetMarkPoint(2, cx - 4, cy - 4, 0, 0);
  worlds[0]->SetMarkPoint(9, cx - 6, cy - 4, 0, 0);
  editor->ListMarkPoints();
  EXPECT_EQ(Keys(kPaletteMarkPoints), "2 9 ");
  ASSERT_NE(MarkerAt(cx - 4, cy - 4), nullptr);
  EXPECT_EQ(static_cast<CPlayerStructure*>(MarkerAt(cx - 6, cy - 4))->number, 9);
  const CPaletteGroup& marks = editor->palette.GetGroup(0, 4);
  // Stops the test before items[0] is read from a group of another kind.
  ASSERT_EQ(marks.kind, kPaletteMarkPoints);
  const std::string label = marks.items[0].name.ToNarrow().Text();
  EXPECT_EQ(label, "translateEditorMarkPoint: 2 (" + std::to_string(cx - 4) + "," + std::to_string(cy - 4) + ",0)");
}

// The session fixture's parameters hold no race: no slot can be made, and nothing is placed for
// one (the race table's size is no race).
using EditorWithoutRacesTest = EditorOnItsLevelTest;

TEST_F(EditorWithoutRacesTest, ASlotWithoutARaceIsNotMadeAndItsStartPointNotPlaced) {
  // The whole test rests on there being no race; with one loaded, slot 5 could be made.
  ASSERT_EQ(GetRaceCount(), 0u);
  ASSERT_EQ(globalPlayers[5], nullptr);
  editor->modified = 0;
  EXPECT_EQ(editor->EnsurePlayer(5, 0), 0);
  EXPECT_EQ(globalPlayers[5], nullptr);
  // Closed edges would also refuse a start point, so they are worked out first and the missing
  // slot is left as the reason.
  editor->RecomputeCells(level, kRecomputeEdges);
  editor->PlaceStartPoint(5, cx + 2, cy + 2, 0);
  EXPECT_FALSE(worlds[0]->info.players[5].flags & 1);
  EXPECT_EQ(editor->modified, 0);
}

}  // namespace
}  // namespace editor_test
