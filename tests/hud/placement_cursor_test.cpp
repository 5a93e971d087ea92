// The placement cursor on a level built in code: the marker table and marker writes, the
// click states of every mode, hiding with and without the overlays, rotation, the cell rules,
// what the editor leaves out of a record's placement, and the footprint marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

#include "buildings/building.h"
#include "gamedata/cell_maps.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/parameter_fixture.h"
#include "gamedata/session_state.h"
#include "hud/cursor/cell_marks.h"
#include "hud/cursor/placement_cursor.h"
#include "objects/object_mesh.h"
#include "players/hidden_blocks.h"
#include "players/player.h"
#include "players/player_object_queries.h"
#include "support/scoped_service.h"
#include "terrain/terrain_core.h"
#include "hud/interface_fixture.h"
#include "hud/placement_fixture.h"

namespace {

using testing_support::TObject;

// Checks where the placement cursor may go and what it leaves in the shared cell map. A test arms
// a mode, calls Evaluate to judge a cell and draw its marks, and passes clicks to
// HandleCellAction, which returns 0 while the cursor stays and 1 when it is done. The marks are
// read back from the upper 12 bits of the cell words, six for each of the two layers, with layer 0
// in the lower six. Stub services stand in for layer lines, game mode and overlap queries. The
// maps are global, so the fixture zeroes them before its cursor gets a player.
constexpr u32 kMarkerBits = 0xFFF00000u;

using testing_support::TFootprinted;

// Layer-1 lines that count their calls and accept every start.
struct TLayerLines : ILayerLines {
  // The count tells a test whether the cursor really judged a cell again or reused its last
  // answer.
  bool CanStartLayerLine(i32, i32, i32) override {
    ++starts;
    return true;
  }
  // Returns just the two ends, with z set to 1 for the first and 2 for the last. On the map they
  // come out as markers 25 and 26, so a test can tell which end is which.
  bool TraceLayerLineA(const CMapPos& from, const CMapPos& to, CMapPosArray& cells) override {
    cells.RemoveAll();
    cells.Add(CMapPos{from.x, from.y, 1});
    cells.Add(CMapPos{to.x, to.y, 2});
    return true;
  }
  i32 starts = 0;
};

// The game mode the cursor asks about.
struct TGameMode : ISessionState {
  i32 GameMode() override { return mode; }
  // Read at each call, so a test can change the mode while the service is in place.
  i32 mode = kGameModeSinglePlayer;
};

// Every bought building's footprint overlaps the one asked about; the calls are counted.
struct TOverlappingSites : IPlayerObjectQueries {
  // Ignores its arguments, so a refusal in a test comes from the query having been asked and not
  // from the positions chosen.
  bool FootprintsOverlap(i32, i32, i32, const CFootprint&, i32, i32, i32, const CFootprint&) override {
    ++calls;
    return true;
  }
  i32 calls = 0;
};

// A building whose first mesh gives the 2 x 2 footprint of code 0x50000660 for every facing.
class TSiteBuilding : public CBuilding {
 public:
  TSiteBuilding() {
    SetMesh(0, new testing_support::TFootprintMesh(0x50000660));
    // SetMesh takes a reference of its own, so the one from new is given back here and the
    // building remains the only holder.
    GetMesh(0)->Release();
  }
};

// One building record, "Site", that stands on both layers, loaded while the object lives; its
// ghosts are site buildings whose placement test passes on open flat ground.
class TSiteRecord {
 public:
  // Replaces the whole parameter database for the life of the object. The result of the load is
  // kept in a member because a constructor cannot use ASSERT; a test checks that it is 1 before
  // going on.
  TSiteRecord() {
    ClearParameterDatabase();
    SetParameterFileSource(&source);
    // One field more than the index of the building flags, so that the flags are the last field of
    // the record.
    ParRecord site = ObjectRecord("Site", kClassBuilding, kValueBuildingFlags + 1);
    site.fields[kValueBuildingFlags] = Num(kBuildingOnLayer0 | kBuildingOnLayer1);
    ParFile file;
    file.groups.push_back(ParGroup{0, kClassBuilding, {site}});
    source.files[1] = WriteParFile(file);
    CInt4Array guids;
    guids.Add(testing_support::TestGuid(1));
    loaded = LoadParameterSet(guids);
  }
  ~TSiteRecord() {
    // Unplugs the source while the member still exists, then drops the record. Ghosts made from it
    // point at that record, so they should be let go earlier.
    SetParameterFileSource(nullptr);
    ClearParameterDatabase();
  }
  // The building comes back with its first reference, which belongs to the caller. The tests hand
  // it to the cursor with Attach, which takes it over without adding another.
  CBuilding* Ghost(CPlayer* owner) const {
    auto* building = new TSiteBuilding;
    building->recordId = GetRecordIdByName("Site");
    building->record = GetRecord(building->recordId);
    building->player = owner;
    return building;
  }
  testing_support::MemoryParameterSource source;
  i32 loaded = 0;
};

class PlacementCursorTest : public testing_support::InterfaceTest {
 protected:
  PlacementCursorTest() {
    // The maps are cleared before SetPlayer, because setting the player draws the marks of planned
    // buildings and these would be wiped again.
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
    std::memset(cellMaps.squadPresence, 0, sizeof cellMaps.squadPresence);
    std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
    std::memset(cellMaps.cellValue, 0, sizeof cellMaps.cellValue);
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap);
    cursor.SetPlayer(local);
  }
  // Takes the player away while the base fixture, which provides it, is still whole.
  ~PlacementCursorTest() override { cursor.SetPlayer(nullptr); }

  static bool NoMarks() {
    // The mask covers both layers' markers and leaves out the 20 terrain bits below them, so water
    // or a surface does not count as a mark.
    for (u32 word : cellMaps.cellWords)
      if (word & kMarkerBits) return false;
    return true;
  }
  // Every marker field is 0 but those of the cells given, which hold their marker.
  static bool MarksOnlyAt(const std::vector<std::tuple<i32, i32, u32>>& kept) {
    // Walks the whole map and not just the surroundings of the cursor, so a mark left behind
    // anywhere is found. Layer 1 has to be empty throughout.
    for (i32 y = 0; y < kMapSize; ++y)
      for (i32 x = 0; x < kMapSize; ++x) {
        u32 want = 0;
        for (auto [kx, ky, marker] : kept)
          if (kx == x && ky == y) want = marker;
        if (ReadCellMarker(x, y, 0) != want || ReadCellMarker(x, y, 1) != 0) return false;
      }
    return true;
  }
  static u32 Marker(i32 x, i32 y, i32 layer = 0) { return ReadCellMarker(x, y, layer); }
  // One entry covers 4 x 4 cells, so hiding a cell hides its neighbours too: (38, 60) falls into
  // entry [15][9], which is x 36 to 39 and y 60 to 63. The bit is or-ed in, which leaves the other
  // players' bits alone.
  void Hidden(i32 x, i32 y) { hiddenBlockMap[0][y / 4][x / 4] |= local->playerBit; }

  // A ghost with the given footprint, held by the test.
  TObject* Ghost(u32 footprint) {
    // The list keeps a reference, so a ghost is still there for the test after the cursor has let
    // go of it. This is why these ghosts go to the cursor with Reset and not with Attach.
    ghosts.emplace_back();
    ghosts.back().Attach(new TFootprinted(local, footprint));
    return ghosts.back().Get();
  }

  // Declared before the cursor, so the cursor is destroyed first and its ghost does not outlive
  // this list.
  std::vector<CObjectRef<TObject>> ghosts;
  CPlacementCursor cursor;
};

TEST_F(PlacementCursorTest, TheMarkerTableGivesEveryMarkerItsFrameAndWritesTouchOnlyTheirField) {
  static constexpr u32 kFrames[35] = {0,  1,  2,  5,  4,  8,  9,  10, 11, 6,  20, 21, 22, 23, 6,  16, 17, 18,
                                      19, 14, 15, 24, 25, 26, 13, 13, 27, 63, 61, 3,  7,  12, 29, 30, 31};
  // Fills the table with 63 first, so frames left from an earlier setup cannot pass for the ones
  // the call below writes.
  for (u32 m = 0; m < 35; ++m) CTerrainX::SetOverlayFrame(m, 0x3F);
  InitPlacementMarkerTable();
  for (u32 m = 1; m < 35; ++m) EXPECT_EQ(CTerrainX::OverlayFrame(m), kFrames[m]) << "marker " << m;

  cellMaps.cellWords[CellIndex(5, 6)] = 0x000FFFFF;
  WriteCellMarker(5, 6, 1, 9);
  // Marker 9 on layer 1 is 9 << 26 = 0x24000000, and the 20 low bits set before stay as they were.
  EXPECT_EQ(cellMaps.cellWords[CellIndex(5, 6)], 0x240FFFFFu);
  // Writing 63 first sets the six bits of layer 0. The 2 that follows must replace them, giving 2
  // << 20 = 0x00200000; or-ing it in would leave 63.
  WriteCellMarker(5, 6, 0, 63);
  WriteCellMarker(5, 6, 0, 2);
  EXPECT_EQ(cellMaps.cellWords[CellIndex(5, 6)], 0x242FFFFFu) << "the other layer and the terrain bits stay";
  // One step outside the map or the layers on either side. Such a write is dropped and the read
  // gives 0; index arithmetic without a range check would land in another cell's word.
  for (auto [x, y, layer] : {std::tuple{-1, 0, 0}, {256, 0, 0}, {0, 256, 0}, {0, 0, 2}, {0, 0, -1}}) {
    WriteCellMarker(x, y, layer, 9);
    EXPECT_EQ(ReadCellMarker(x, y, layer), 0u);
  }
  // Looks over the entire map to make sure that none of the writes outside the range reached some
  // other cell.
  EXPECT_TRUE(std::all_of(std::begin(cellMaps.cellWords), std::end(cellMaps.cellWords),
                          [](u32 w) { return w == 0 || w == 0x242FFFFFu; }));
}

// One mode that needs two clicks, with the states it passes through. The function is a plain
// pointer, so the table's lambdas cannot capture and are given the cursor as an argument.
struct ClickRow {
  const char* name;
  void (*arm)(CPlacementCursor&);
  u8 first;   // state after arming
  u8 second;  // state after the first click; 0 when the first click completes
};

// In each row the second state is the first plus one. Two tests share the table: one clicks
// through to the end, the other hides the cursor from both states.
const ClickRow kClickRows[] = {
    {"line", [](CPlacementCursor& c) { c.SetModeLine(3, 29); }, 2, 3},
    {"path", [](CPlacementCursor& c) { c.SetModePath(3, 31); }, 2, 3},
    {"area", [](CPlacementCursor& c) { c.SetModeMineArea(3, 35); }, 2, 3},
    {"wide bridge", [](CPlacementCursor& c) { c.SetModeWideBridge(-1, 3); }, 4, 5},
    {"narrow bridge", [](CPlacementCursor& c) { c.SetModeNarrowBridge(-1, 3); }, 6, 7},
    {"layer line A", [](CPlacementCursor& c) { c.SetMode5(2); }, 8, 9},
    {"layer line B", [](CPlacementCursor& c) { c.SetMode6(2); }, 10, 11},
};

// After the first click the first corner is fixed and the second follows the cell last evaluated.
// The cursor object is the same for all rows, so a row also shows that the previous one left it
// ready to be armed again.
TEST_F(PlacementCursorTest, TwoPointModesFixTheFirstPointThenComplete) {
  for (const ClickRow& row : kClickRows) {
    row.arm(cursor);
    EXPECT_EQ(cursor.state, row.first) << row.name;
    EXPECT_FALSE(cursor.IsAwaitingFinalClick()) << row.name;
    EXPECT_EQ(cursor.HandleCellAction(40, 41, 0), 0u) << row.name;
    EXPECT_EQ(cursor.state, row.second) << row.name;
    EXPECT_TRUE(cursor.IsAwaitingFinalClick()) << row.name;
    // Moves the free end from x 40 to 45 before the corners are read; the first point must stay at
    // 40.
    cursor.Evaluate(45, 41, 0, 0, 0, -1);
    CMapPos a{}, b{};
    cursor.GetCorners(a, b);
    EXPECT_EQ(a.x, 40) << row.name;
    EXPECT_EQ(b.x, 45) << row.name;
    EXPECT_EQ(cursor.HandleCellAction(45, 41, 0), 1u) << row.name;
    EXPECT_EQ(cursor.state, 0) << row.name;
    EXPECT_TRUE(NoMarks()) << row.name << ": completing takes the marks off";
  }
  // State 0 answers 1 at once, the same as a finished placement, so a caller need not ask first
  // whether the cursor is showing.
  EXPECT_EQ(cursor.HandleCellAction(1, 1, 0), 1u) << "a hidden cursor has nothing to do";
}

// HandleCellAction does not finish on a refused cell: state and mark stay, and the player can move
// on to another cell and click again.
TEST_F(PlacementCursorTest, ASingleClickAfterARefusalKeepsTheCursorAndItsMarks) {
  cursor.SetModeObjectType(3, 5, 294);
  EXPECT_EQ(cursor.state, 1);
  cellMaps.cellWords[CellIndex(50, 50)] = 9;  // water: refused
  EXPECT_FALSE(cursor.Evaluate(50, 50, 0, 0, 0, -1));
  EXPECT_EQ(Marker(50, 50), 1u) << "the invalid marker of the plain rules";
  EXPECT_EQ(cursor.HandleCellAction(50, 50, 0), 0u);
  EXPECT_EQ(cursor.state, 1);
  EXPECT_EQ(Marker(50, 50), 1u);
  // Moving on has to take the mark off (50, 50) before the new one is drawn, or refused cells
  // would pile up behind the cursor.
  EXPECT_TRUE(cursor.Evaluate(51, 50, 0, 0, 0, -1));
  EXPECT_EQ(Marker(50, 50), 0u) << "the old cell is cleared";
  EXPECT_EQ(Marker(51, 50), 5u);
  EXPECT_EQ(cursor.HandleCellAction(51, 50, 0), 1u);
  EXPECT_EQ(cursor.state, 0);
  EXPECT_TRUE(NoMarks());
}

TEST_F(PlacementCursorTest, SingleClickModesCompleteOnAnAcceptedCellAndKeepTheirMarksAfterARefusal) {
  TSiteRecord site;
  ASSERT_EQ(site.loaded, 1);
  TGameMode editor;
  editor.mode = kGameModeEditor;  // no production point here: outside the editor no site passes
  testing_support::ScopedService<ISessionState> mode(sessionState, editor);
  cellMaps.cellWords[CellIndex(50, 50)] = 9;  // water refuses mode 0
  struct Row {
    const char* name;
    std::function<void()> arm;
    u16 refusedAt;  // the refused cell's x and y
    u32 refusedMarker;
    u32 acceptedMarker;
  };
  // Both modes are refused for a different reason: the object type by water at (50, 50), the
  // record by the hidden block around (45, 45). The second pair of numbers is the marker for
  // refused and accepted, 1 and 5 for a type, 6 and 9 for a record's footprint.
  const Row rows[] = {
      {"object type", [&] { cursor.SetModeObjectType(3, 5, 294); }, 50, 1, 5},
      {"object record",
       [&] {
         cursor.SetModeObjectRecord(-1, 3);
         // Arming with record -1 brings no ghost, so one is put in by hand after the mode is set.
         // Attach takes over the reference that site.Ghost returns.
         cursor.ghost.Attach(site.Ghost(local));
         Hidden(44, 44);  // masks the block of (44..47, 44..47)
       },
       45, 6, 9},
  };
  for (const Row& row : rows) {
    const u16 refusedAt = row.refusedAt;
    row.arm();
    EXPECT_EQ(cursor.state, 1) << row.name;
    EXPECT_TRUE(cursor.IsAwaitingFinalClick()) << row.name;
    EXPECT_FALSE(cursor.Evaluate(refusedAt, refusedAt, 0, 0, 0, -1)) << row.name;
    EXPECT_EQ(cursor.HandleCellAction(refusedAt, refusedAt, 0), 0u) << row.name;
    EXPECT_EQ(cursor.state, 1) << row.name << ": the cursor stays";
    EXPECT_EQ(Marker(refusedAt, refusedAt), row.refusedMarker) << row.name << ": and so does its mark";
    EXPECT_TRUE(cursor.Evaluate(60, 60, 0, 0, 0, -1)) << row.name;
    EXPECT_EQ(Marker(refusedAt, refusedAt), 0u) << row.name;
    EXPECT_EQ(Marker(60, 60), row.acceptedMarker) << row.name;
    EXPECT_EQ(cursor.HandleCellAction(60, 60, 0), 1u) << row.name;
    EXPECT_EQ(cursor.state, 0) << row.name;
    EXPECT_FALSE(cursor.ghost) << row.name << ": the placed record's ghost goes";
    EXPECT_TRUE(NoMarks()) << row.name;
  }
  EXPECT_EQ(cursor.result, kPlaceAllowed) << "mode 8 keeps the placement test's answer";
}

TEST_F(PlacementCursorTest, HideFromEveryStateLeavesOnlyTheOverlaysAndWithThemOffNoMark) {
  TLayerLines lines;
  testing_support::ScopedService<ILayerLines> served(layerLines, lines);
  testing_support::TRecordObjects records;
  testing_support::ScopedService<IRecordObjects> made(recordObjects, records);
  // The planned building has to be in the list before the player is set again, since that call
  // draws the overlays. From then on its five marks are the background the cursor must not damage.
  CPurchaseOrder& planned = local->deliveries.AddNew();
  planned.siteFlag = 1;
  planned.recordId = 0x30001;
  planned.site = CMapPos{20, 20, 0};
  cursor.SetPlayer(local);
  // A planned building the test's objects cannot place shows its footprint with marker 6 and
  // its front cell with 11.
  const std::vector<std::tuple<i32, i32, u32>> overlay = {
      {20, 20, 6}, {21, 20, 6}, {20, 21, 6}, {21, 21, 6}, {20, 19, 11}};
  ASSERT_TRUE(MarksOnlyAt(overlay));
  for (u32 overlays : {1u, 0u}) {
    // The call only toggles, so it is made just when the present setting differs from the one
    // wanted.
    if (cursor.overlaysOn != overlays) cursor.ToggleOverlays();
    const auto left = overlays ? overlay : std::vector<std::tuple<i32, i32, u32>>{};
    for (const ClickRow& row : kClickRows) {
      // The first round hides the cursor before a click and the second after one, which covers
      // both states of a two-point mode.
      for (i32 clicks = 0; clicks < 2; ++clicks) {
        row.arm(cursor);
        cursor.Evaluate(40, 40, 0, 0, 1, -1);
        if (clicks) cursor.HandleCellAction(40, 40, 0);
        // Moves away in both directions, so lines and areas have several cells drawn for Hide to
        // remove.
        cursor.Evaluate(44, 47, 0, 0, 1, -1);
        cursor.Hide();
        EXPECT_EQ(cursor.state, 0) << row.name;
        EXPECT_TRUE(MarksOnlyAt(left)) << row.name << " after " << clicks << " clicks, overlays " << overlays;
      }
    }
    cursor.SetModeObjectType(3, 5, 289);
    cursor.Evaluate(40, 40, 0, 0, 1, -1);
    ASSERT_EQ(Marker(40, 40), 5u);
    cursor.Hide();
    EXPECT_TRUE(MarksOnlyAt(left)) << "object type, overlays " << overlays;
    cursor.SetModeObjectRecord(-1, 3);
    cursor.ghost.Reset(Ghost(0x50000660));
    cursor.Evaluate(40, 40, 0, 0, 1, -1);
    // (41, 41) is the far corner of the 2 x 2 footprint, so the whole of it was drawn. Marker 6
    // says that the site was refused; it still has to be removed.
    ASSERT_EQ(Marker(41, 41), 6u);
    cursor.Hide();
    EXPECT_FALSE(cursor.ghost) << "hiding a record placement lets the ghost go";
    EXPECT_TRUE(MarksOnlyAt(left)) << "object record, overlays " << overlays;
  }
}

// Facing runs from 0 to 3 and wraps both ways. Turning needs record mode and a ghost at the same
// time; with either missing the call returns 0.
TEST_F(PlacementCursorTest, RotationTurnsOnlyARecordBeingPlacedAndGetPositionLetsTheGhostGo) {
  EXPECT_EQ(cursor.RotateObject(), 0u) << "nothing is being placed";
  cursor.SetModeObjectRecord(-1, 3);
  EXPECT_EQ(cursor.RotateObject(), 0u) << "no ghost";
  cursor.ghost.Reset(Ghost(0x50000660));
  for (i32 turn = 1; turn <= 4; ++turn) {
    EXPECT_EQ(cursor.RotateObject(), 1u);
    // The fourth turn comes back to 0, as 4 % 4 is 0.
    EXPECT_EQ(cursor.facing, turn % 4);
  }
  EXPECT_EQ(cursor.RotateObjectBack(), 1u);
  EXPECT_EQ(cursor.facing, 3) << "back from 0";
  i32 record = 0, facing = -1;
  CMapPos cell{};
  // Reading the position also ends the cursor's hold on the ghost, so it is a final step and not a
  // mere query.
  cursor.GetPosition(record, cell, facing);
  EXPECT_EQ(facing, 3);
  EXPECT_FALSE(cursor.ghost);

  cursor.SetModeLine(3, 29);
  cursor.ghost.Reset(Ghost(0x8000));
  cursor.GetPosition(record, cell, facing);
  // The cursor was last turned to 3, so the 0 shows that a line mode does not pass on the old
  // facing.
  EXPECT_EQ(facing, 0) << "only record placement has a facing";
  EXPECT_FALSE(cursor.ghost);
}

TEST_F(PlacementCursorTest, TheFootprintMarksItsCellsAndFrontAndUnmarkingRestoresTheWords) {
  // A word with terrain bits only, at the corner of the footprint. Unmarking must bring it back
  // exactly and not set it to 0.
  cellMaps.cellWords[CellIndex(40, 40)] = 0x00080007;
  // A copy of the whole map, compared word for word after unmarking.
  const std::vector<u32> before(std::begin(cellMaps.cellWords), std::end(cellMaps.cellWords));
  TObject* ghost = Ghost(0x50000660);
  const CCellRect rect = local->world->rect;
  MarkObjectFootprint(rect, ghost, CMapPos{40, 40, 0}, 0, 1, true);
  for (i32 y = 39; y <= 42; ++y)
    for (i32 x = 39; x <= 42; ++x) {
      const bool inside = x >= 40 && x <= 41 && y >= 40 && y <= 41;
      // Result 1 gives marker 7 on the four cells and 11 on the front cell, which for facing 0
      // lies above the left column at (40, 39). The cells around have to stay at 0.
      const u32 want = inside ? 7 : (x == 40 && y == 39) ? 11 : 0;
      EXPECT_EQ(Marker(x, y), want) << x << ", " << y;
    }
  MarkObjectFootprint(rect, ghost, CMapPos{40, 40, 0}, 0, 1, false);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), std::begin(cellMaps.cellWords)));
  // Facing 2 turns the front to the row below; result 3 has its own marker.
  MarkObjectFootprint(rect, ghost, CMapPos{40, 40, 0}, 2, 3, true);
  EXPECT_EQ(Marker(40, 40), 9u);
  // Half a turn moves the front from above the left column to below the right one: from (40, 39)
  // to (41, 42).
  EXPECT_EQ(Marker(41, 42), 13u);
}

// The answer for a line comes from its last cell and the layer mask. Refused cells along the way
// only change their marker.
TEST_F(PlacementCursorTest, ALineIsJudgedByItsEndAndShowsItsRefusedCells) {
  for (i32 x = 30; x <= 40; ++x) cellMaps.cellWords[CellIndex(x, 50)] = 8;  // water refuses a wall
  cursor.SetModePath(3, 31);
  EXPECT_TRUE(cursor.Evaluate(30, 50, 0, 0, 0, -1));
  cursor.HandleCellAction(30, 50, 0);
  EXPECT_TRUE(cursor.Evaluate(40, 50, 0, 0, 0, -1)) << "the end is not masked";
  for (i32 x = 30; x <= 40; ++x) EXPECT_EQ(Marker(x, 50), 21u) << x;
  // The mask has one bit for each layer: 3 admits layers 0 and 1, while the 1 used below admits
  // layer 0 alone.
  EXPECT_TRUE(cursor.Evaluate(40, 50, 1, 0, 0, -1)) << "layer 1 is admitted by mask 3";

  cursor.Hide();
  cursor.SetModeLine(1, 30);
  // The first point is fixed here without an Evaluate for that cell.
  cursor.HandleCellAction(30, 60, 0);
  EXPECT_TRUE(cursor.Evaluate(36, 60, 0, 0, 0, -1));
  // A cell halfway along the line, to show that the cells between the ends are drawn with the
  // accepted marker.
  EXPECT_EQ(Marker(33, 60), 16u);
  EXPECT_FALSE(cursor.Evaluate(37, 60, 1, 0, 0, -1)) << "mask 1 refuses layer 1";
  EXPECT_EQ(cursor.result, 0);
  EXPECT_TRUE(NoMarks()) << "the previous cells are taken off";

  // Hides the block with x 36 to 39, so the new end at 38 falls into it although the line passed
  // over 36 before without a refusal.
  Hidden(38, 60);
  EXPECT_FALSE(cursor.Evaluate(38, 60, 0, 0, 0, -1)) << "a masked end refuses the line";
  EXPECT_EQ(Marker(38, 60), 17u) << "a masked cell shows the invalid marker";
}

// The stub's counter stands for the work done. An unchanged cell reuses the last answer, and the
// fifth argument of Evaluate forces a new judgement.
TEST_F(PlacementCursorTest, TheSameCellAgainDoesNoWork) {
  TLayerLines lines;
  testing_support::ScopedService<ILayerLines> served(layerLines, lines);
  cursor.SetMode5(2);
  EXPECT_TRUE(cursor.Evaluate(40, 40, 1, 0, 0, -1));
  EXPECT_TRUE(cursor.Evaluate(40, 40, 1, 0, 0, -1));
  EXPECT_EQ(lines.starts, 1);
  EXPECT_TRUE(cursor.Evaluate(40, 40, 1, 0, 1, -1)) << "force judges again";
  EXPECT_EQ(lines.starts, 2);
  cursor.HandleCellAction(40, 40, 1);
  EXPECT_TRUE(cursor.Evaluate(44, 40, 1, 0, 0, -1));
  EXPECT_EQ(Marker(40, 40, 1), 25u);
  EXPECT_EQ(Marker(44, 40, 1), 26u);
  // Mask 1 has no bit for layer 1. The call then returns false, but the line's own result stays 1,
  // so the return value and the result must not be taken for the same thing.
  cursor.layerMask = 1;
  EXPECT_FALSE(cursor.Evaluate(45, 40, 1, 0, 0, -1)) << "a refused layer answers false";
  EXPECT_EQ(cursor.result, 1) << "and keeps the line's own answer";
}

TEST_F(PlacementCursorTest, TheCellRulesAndTheMargins) {
  const i32 border = local->world->borderWidth;
  const CCellRect rect = local->world->rect;
  CMarkWorld world{rect, border, local->playerBit};
  CMapPosArray cells;
  // Two neighbouring cells at either edge, one outside and one inside. The row, y0 + border + 1,
  // is itself inside, so only x decides.
  for (i32 x : {rect.x0 + border, rect.x0 + border + 1, rect.x1 - border - 2, rect.x1 - border - 1})
    cells.Add(CMapPos{u16(x), u16(rect.y0 + border + 1), 0});
  // The verdict is written into the z of the cells, 0 for refused and 1 for accepted, replacing
  // the value given.
  ValidateLineCells(world, cells, 0, 0, 1);
  EXPECT_EQ(cells[0].z, 0) << "x0 + border is outside";
  EXPECT_EQ(cells[1].z, 1);
  EXPECT_EQ(cells[2].z, 1);
  EXPECT_EQ(cells[3].z, 0) << "x1 - border - 1 is outside";

  cellMaps.cellWords[CellIndex(60, 60)] = 9;  // water
  cellMaps.cellWords[CellIndex(61, 60)] = 5;  // class 5, occupied
  cellMaps.squadPresence[0][CellIndex(61, 60)] = 3;
  cellMaps.cellWords[CellIndex(62, 60)] = 6;  // class 6
  struct {
    i32 x;
    u8 flags;
    bool accepted;
  } rows[] = {{60, 0x07, true},  {61, 0x07, true},  {60, 0x01, false}, {61, 0x01, false}, {62, 0x11, false},
              {62, 0x01, true},  {60, 0x18, false}, {63, 0x18, true},  {63, 0x11, true}};
  for (const auto& row : rows)
    EXPECT_EQ(CellPassesRules(row.x, 60, 0, row.flags), row.accepted) << row.x << " flags " << int(row.flags);
  cellMaps.cellValue[CellIndex(63, 60)] = 1;
  // The same call passed in the table above; the only thing changed is the cell's value byte.
  EXPECT_FALSE(CellPassesRules(63, 60, 0, 0x18)) << "the class byte refuses terrain work";
}

TEST_F(PlacementCursorTest, ObjectTypeWithoutItsCommandFlagsRefusesEveryCell) {
  cursor.SetModeObjectType(3, 5, 100);
  // Three different cells on open ground, so the refusal comes from the object type and not from
  // the place.
  for (u16 x : {40, 60, 80}) EXPECT_FALSE(cursor.Evaluate(x, 40, 0, 0, 1, -1));
  cursor.Hide();
  cursor.SetModeObjectType(3, 5, 289);
  EXPECT_TRUE(cursor.Evaluate(40, 40, 0, 0, 1, -1)) << "free land with no surface";
  // Sets bit 12 of the cell's word, a terrain bit below the markers, and leaves everything else at
  // its default.
  cellMaps.cellWords[CellIndex(41, 40)] = 1u << 12;  // a surface with nothing seen on it
  EXPECT_FALSE(cursor.Evaluate(41, 40, 0, 0, 1, -1));
}

TEST_F(PlacementCursorTest, TheEditorSkipsThePlannedOverlapAndTheCellTest) {
  TSiteRecord site;
  ASSERT_EQ(site.loaded, 1);
  TGameMode game;
  testing_support::ScopedService<ISessionState> mode(sessionState, game);
  TOverlappingSites sites;
  testing_support::ScopedService<IPlayerObjectQueries> queries(playerObjectQueries, sites);
  // Each row gives the answer and the number of overlap queries. The count separates the two
  // refusals, which look alike from outside: the first comes after one query, the second without
  // any.
  struct Row {
    const char* name;
    i32 gameMode;
    bool bought;  // a bought building waits for a site that overlaps every other
    u8 result;
    i32 overlapCalls;
  };
  const Row rows[] = {
      {"a planned building overlaps", kGameModeSinglePlayer, true, 0, 1},
      {"no production point reaches the cell", kGameModeSinglePlayer, false, 0, 0},
      {"the editor asks neither", kGameModeEditor, true, kPlaceAllowed, 0},
  };
  for (const Row& row : rows) {
    game.mode = row.gameMode;
    sites.calls = 0;
    // Drops the bought building of the row before, which would otherwise cause a query in the row
    // that expects none.
    local->deliveries.SetSize(0);
    if (row.bought) {
      CPurchaseOrder& bought = local->deliveries.AddNew();
      bought.occupiedMask = 1;
      // The site lies 40 cells away from the one tested, so the overlap can only come from the
      // stub's answer.
      bought.site = CMapPos{80, 80, 0};
    }
    cursor.SetModeObjectRecord(-1, 3);
    cursor.ghost.Attach(site.Ghost(local));
    EXPECT_EQ(cursor.Evaluate(40, 40, 0, 0, 1, 1), row.result != 0) << row.name;
    EXPECT_EQ(cursor.result, row.result) << row.name;
    EXPECT_EQ(sites.calls, row.overlapCalls) << row.name;
    EXPECT_EQ(Marker(40, 40), row.result ? 9u : 6u) << row.name;
    cursor.Hide();
  }
}

TEST_F(PlacementCursorTest, TheSelectionFrameMarksItsRectangleByKind) {
  // The corners are given with the larger one first, so the frame has to sort them. It covers x 10
  // to 12 and y 10 to 14, which is 15 cells, and the last argument, 2, gives marker 3.
  cursor.MarkSelectionFrame(1, CMapPos{12, 14, 0}, CMapPos{10, 10, 0}, 0, 2);
  // Goes one cell beyond the rectangle on every side, so a frame drawn too wide is noticed.
  for (i32 y = 9; y <= 15; ++y)
    for (i32 x = 9; x <= 13; ++x) {
      const bool inside = x >= 10 && x <= 12 && y >= 10 && y <= 14;
      EXPECT_EQ(Marker(x, y), inside ? 3u : 0u) << x << ", " << y;
    }
  // The same call with 0 as its first argument takes the marks off again, given the same corners.
  cursor.MarkSelectionFrame(0, CMapPos{12, 14, 0}, CMapPos{10, 10, 0}, 0, 2);
  EXPECT_TRUE(NoMarks());
}

}  // namespace
