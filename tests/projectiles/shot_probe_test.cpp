// The shot point probe: the world's edge, the floor with its tolerance, what stands on the
// cell below the floor, fliers, wall pieces on cell edges and the near results of mode 1.
#include "projectiles/shot_probe.h"

#include <gtest/gtest.h>

#include "gamedata/cell_word.h"
#include "projectile_fixture.h"

namespace {

using namespace testing_support;

// A crate that reports the passive class, so one object can play the bridge or the wall piece
// while still using the plain crate record.
class TPassivePiece : public TCrate {
 public:
  u32 GetClassId() const override { return kClassPassive; }
};

// A crate that reports itself as an aircraft, for the probe's check of fliers.
class TProbedFlier : public TCrate {
 public:
  i32 IsAircraft() override { return 1; }
};

constexpr u32 kBridgeFlag = 1;
constexpr u32 kEdgeFlag = 1u << 19;

class ShotProbeTest : public ProjectileTest {
 protected:
  ShotProbeTest() {
    LoadRecords(0x201, {CrateRecord()});
    // Answers by identity: only the object a test has stored in bridge or wall has the matching
    // flag. The flags are compared whole, so a query for several bits at once gets false. A test
    // must set the pointer before it probes.
    objectServices.hasPassiveFlags = [this](CGeneric& object, u32 flags) {
      return (flags == kBridgeFlag && &object == bridge) || (flags == kEdgeFlag && &object == wall);
    };
    objectServices.unitHasLanded = [](CGeneric&) { return false; };
  }
  // Probes with a step of 64 and no shooter. The slot dies on return, so the pointer handed out
  // through hit stays good only because the test still holds its own reference to the object.
  i32 Probe(CMapPos point, i32 tolerance, i32 mode, CGeneric** hit = nullptr) {
    CObjectRef<CGeneric> slot;
    const i32 result = TraceShotPath(point, slot, nullptr, 64, tolerance, mode);
    if (hit) *hit = slot.Get();
    return result;
  }
  CGeneric* bridge = nullptr;
  CGeneric* wall = nullptr;
};

TEST_F(ShotProbeTest, WorldEdgeAndFloorTolerance) {
  const i32 cell = CellIndex(10, 10);
  cellMaps.floor[0][cell] = 1000;
  // 50 below the floor of 1000: inside a tolerance of 64, outside one of 40.
  const CMapPos below{10 * 256 + 128, 10 * 256 + 128, 950};
  struct Case {
    const char* what;
    CMapPos point;
    i32 tolerance;
    i32 mode;
    bool occupied;
    // The world is 64 cells wide, so x = 63 * 256 + 255 = 16383 is the last coordinate inside and
    // 16384 the first outside. Over the floor of 1000, mode 1 reports a near floor up to 95 above
    // it, and at 96 the point is free.
    i32 want;
  } cases[] = {
      {"last column", {63 * 256 + 255, 0x1080, 3000}, 0, 0, false, kProbeFree},
      {"next column", {64 * 256, 0x1080, 3000}, 0, 0, false, kProbeOutside},
      {"level 2", {0x1080, 0x1080, 2 << 13}, 0, 0, false, kProbeOutside},
      {"within tolerance, mode 1", below, 64, 1, false, kProbeNearFloor},
      {"within tolerance, mode 0", below, 64, 0, false, kProbeFree},
      {"beyond tolerance", below, 40, 1, false, kProbeHit},
      {"occupied cell", below, 64, 1, true, kProbeHit},
      {"95 above, mode 1", {below.x, below.y, 1095}, 0, 1, false, kProbeNearFloor},
      {"96 above, mode 1", {below.x, below.y, 1096}, 0, 1, false, kProbeFree},
  };
  for (const Case& c : cases) {
    // Written for every case, so the occupied case does not leak into those after it. An occupied
    // cell cancels the tolerance: the point that was near the floor becomes a hit.
    cellMaps.squadPresence[0][cell] = c.occupied;
    EXPECT_EQ(Probe(c.point, c.tolerance, c.mode), c.want) << c.what;
  }
}

TEST_F(ShotProbeTest, ModeOneReportsSolidNeighboursModeZeroNever) {
  // The marker is on the cell to the east, while the point is at the centre of cell (10, 10).
  // Clearing the word at the end shows that the marker alone caused the near result.
  cellMaps.cellWords[CellIndex(11, 10)] = WithCellObjectMarker(0, 0, 3);
  const CMapPos point{10 * 256 + 128, 10 * 256 + 128, 500};
  EXPECT_EQ(Probe(point, 0, 1), kProbeNearSolid);
  EXPECT_EQ(Probe(point, 0, 0), kProbeFree);
  cellMaps.cellWords[CellIndex(11, 10)] = 0;
  EXPECT_EQ(Probe(point, 0, 1), kProbeFree);
}

TEST_F(ShotProbeTest, BelowABridgeTheUnitIsHitBeforeTheBridgePiece) {
  cellMaps.cellWords[CellIndex(10, 10)] = kCellKindBridge;
  cellMaps.floor[0][CellIndex(10, 10)] = 1000;
  TPassivePiece* piece = Make<TPassivePiece>("Crate");
  piece->PlaceAtCell(10, 10, 0, 0, 1);
  bridge = piece;
  // 100 below the floor with no tolerance, so the probe has to look at what stands in the cell.
  // With the bridge piece alone it reports the piece; once a unit shares the cell it reports the
  // unit.
  const CMapPos point{10 * 256 + 128, 10 * 256 + 128, 900};
  CGeneric* hit = nullptr;
  EXPECT_EQ(Probe(point, 0, 1, &hit), kProbeHit);
  EXPECT_EQ(hit, piece);
  TCrate* unit = PlaceCrate(10, 10);
  EXPECT_EQ(Probe(point, 0, 1, &hit), kProbeHit);
  EXPECT_EQ(hit, unit);
  // The cast gives both entries of the list one type, without which the loop would not compile.
  for (TCrate* crate : {static_cast<TCrate*>(piece), unit}) {
    crate->Remove(0, nullptr);
    crate->Release();
  }
}

TEST_F(ShotProbeTest, AFlierIsHitWithin127OnEveryAxis) {
  TProbedFlier* flier = Make<TProbedFlier>("Crate");
  flier->PlaceAtCell(10, 10, 0, 0, 1);
  // Lifts the flier to 3000 at the centre of its cell; the flier map is then marked by hand for
  // that cell.
  flier->SetPosition(CMapPos{10 * 256 + 128, 10 * 256 + 128, 3000}, CByte3{}, 3);
  cellMaps.flier[CellIndex(10, 10)] = 1;
  struct Case {
    i32 dx, dy, dz;
    // From the centre, 127 to either side stays inside cell (10, 10). The dy of 128 gives y =
    // 2816, which is already in row 11, while the dz of 128 stays in the cell and tests the height
    // limit alone.
    i32 want;
  } cases[] = {{127, 0, 0, kProbeHit}, {0, -127, 127, kProbeHit}, {0, 0, 128, kProbeFree},
               {0, 128, 0, kProbeFree}};
  for (const Case& c : cases) {
    const CMapPos point{u16(flier->position.x + c.dx), u16(flier->position.y + c.dy),
                        u16(flier->position.z + c.dz)};
    CGeneric* hit = nullptr;
    EXPECT_EQ(Probe(point, 0, 0, &hit), c.want) << c.dx << " " << c.dy << " " << c.dz;
    // A miss must leave the slot empty, not just return the free result.
    EXPECT_EQ(hit, c.want == kProbeHit ? flier : nullptr);
  }
  // The point is the flier's own position, a sure hit for anyone else. Passing the flier as the
  // shooter is what makes it free.
  CObjectRef<CGeneric> slot;
  EXPECT_EQ(TraceShotPath(flier->position, slot, flier, 64, 0, 0), kProbeFree)
      << "the shooter is never hit in the air";
  flier->Remove(0, nullptr);
  flier->Release();
}

TEST_F(ShotProbeTest, AWallPieceOnTheCellEdgeIsHitWithinStepPlus19BelowItsTop) {
  // With the piece at z 1000, a mesh height of 200 puts its top at 1200: a point at 1200 hits and
  // one at 1201 passes over.
  MeshHooks().height = [](const FakeMesh&) -> u16 { return 200; };
  TPassivePiece* piece = Make<TPassivePiece>("Crate");
  piece->PlaceAtCell(10, 10, 0, 0, 1);
  wall = piece;
  // Moves the piece from the cell's centre to its west edge, x = 2560. The reach is the step of 64
  // plus 19, so a point 83 to the east hits and one 84 to the east does not.
  piece->SetPosition(CMapPos{10 * 256, 10 * 256 + 128, 1000}, CByte3{}, 3);
  cellMaps.cellFlags[CellIndex(10, 10)] |= 0x10;
  struct Case {
    i32 dx;
    i32 z;
    i32 want;
  } cases[] = {{64 + 19, 1100, kProbeHit}, {64 + 20, 1100, kProbeFree}, {30, 1200, kProbeHit},
               {30, 1201, kProbeFree}};
  for (const Case& c : cases) {
    const CMapPos point{u16(10 * 256 + c.dx), 10 * 256 + 128, u16(c.z)};
    EXPECT_EQ(Probe(point, 0, 0), c.want) << c.dx << " " << c.z;
  }
  piece->Remove(0, nullptr);
  piece->Release();
}

}  // namespace
