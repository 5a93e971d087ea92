// The editor's point markers: the mini-map mark, the selection of mark points, a tick that
// does nothing, and the search for a marker on a cell.
#include "aircraft_fixture.h"

#include "objects/mini_map_marks.h"

namespace testing_support {
namespace {

// The masks and ShowsCell let everything through, so no mark is filtered out before it is noted. A
// row holds event, x, y, level and extra; the two arguments after the event are dropped.
class TMiniMap : public IMiniMapMarks {
 public:
  u16 LocalViewerMask() override { return 0xFFFF; }
  u16 PlayerFilterMask() override { return 0xFFFF; }
  bool ShowsCell(i32, i32) override { return true; }
  void UpdateObject(i32 event, u16, i32, i32 x, i32 y, i32 level, i32 extra) override {
    marks.push_back({event, x, y, level, extra});
  }
  std::vector<std::vector<i32>> marks;
};

ParRecord MarkerRecord(const std::string& name, u32 kind) {
  ParRecord record = VehicleRecord(name, kClassPlayerStructure);
  // The record is brought to 87 fields before the kind is written by its index, so that the write
  // falls inside the vector.
  record.fields.resize(87, Num(0));
  record.fields[kMarkerValueKind] = Num(kind);
  return record;
}

class PlayerStructureTest : public AircraftTest {
 protected:
  PlayerStructureTest() {
    LoadFleet({MarkerRecord("Start", kMarkerStartPoint), MarkerRecord("Mark", kMarkerMarkPoint)});
  }
  CPlayerStructure* Marker(const char* record, i32 x, i32 y, i32 level = 0) {
    CPlayerStructure* marker = Fly<CPlayerStructure>(record);
    marker->PlaceAtCell(x, y, level, 0, 1);
    return marker;
  }
  TMiniMap miniMap;
  // Declared after miniMap on purpose: members are destroyed in reverse order, so the service goes
  // before the object it refers to.
  ScopedService<IMiniMapMarks> miniMapService{miniMapMarks, miniMap};
};

TEST_F(PlayerStructureTest, APlacedAndRemovedMarkerLeavesNoMiniMapMark) {
  CPlayerStructure* marker = Marker("Start", 12, 13);
  ASSERT_EQ(miniMap.marks.size(), 1u);
  // Placing and removing report the same event, cell and level. Only the last value tells them
  // apart, 1 for placing and 0 for removing.
  EXPECT_EQ(miniMap.marks[0], (std::vector<i32>{80, 12, 13, 0, 1}));
  const CMapPos at = marker->position;
  EXPECT_EQ(marker->Tick(0), 0);
  EXPECT_EQ(marker->position, at);
  EXPECT_EQ(marker->GetMaxHitPoints(), 0);
  marker->Remove(0, nullptr);
  ASSERT_EQ(miniMap.marks.size(), 2u);
  EXPECT_EQ(miniMap.marks[1], (std::vector<i32>{80, 12, 13, 0, 0}));
}

TEST_F(PlayerStructureTest, AMarkPointStaysSelected) {
  CPlayerStructure* mark = Marker("Mark", 5, 5);
  EXPECT_TRUE(mark->IsSelected());
  // A mark point ignores the request to deselect it, while the start point below follows both
  // requests. The kind in the record makes the difference.
  mark->SetSelected(false, false);
  EXPECT_TRUE(mark->IsSelected());
  CPlayerStructure* start = Marker("Start", 6, 6);
  EXPECT_FALSE(start->IsSelected());
  start->SetSelected(true, false);
  EXPECT_TRUE(start->IsSelected());
  start->SetSelected(false, false);
  EXPECT_FALSE(start->IsSelected());
}

TEST_F(PlayerStructureTest, TheSearchAnswersOnlyTheExactCellAndLevel) {
  CPlayerStructure* marker = Marker("Start", 9, 9);
  CObjectRef<CMapObject> out;
  struct Case {
    i32 x, y, level;
    u32 found;
  };
  // One exact hit is followed by a neighbouring cell, the right cell on the wrong level, and a
  // diagonal neighbour.
  for (const Case& c : {Case{9, 9, 0, 1}, Case{10, 9, 0, 0}, Case{9, 9, 1, 0}, Case{8, 8, 0, 0}}) {
    // The reference holds the marker before each search, so a miss must clear it. Starting from an
    // empty one, a search that left the old value in place would pass unnoticed.
    out.Reset(marker);
    EXPECT_EQ(FindPlayerStructureAt(c.x, c.y, c.level, out), c.found) << c.x << "," << c.y;
    EXPECT_EQ(out.Get(), c.found ? marker : nullptr) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace testing_support
