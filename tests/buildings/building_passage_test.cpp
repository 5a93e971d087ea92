// Entrances and exits nearest a unit, the passage that guides a loaded outgoing unit to the
// exit and on to the order point, the end of a passage without an order, and the exit cell
// cleared of squads.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "building_fixture.h"
#include "objects/cell_occupancy.h"
#include "objects/order.h"

namespace {

using namespace testing_support;

// A unit passing out of a building, keeping what it is told.
class TPassenger : public COwnedObject {
 public:
  // Stores a copy of the order, so a test can read its fields after the call that handed over the
  // pointer has returned.
  i32 BeginOrder(COrder* order) override {
    orders.push_back(*order);
    return 1;
  }
  // Only the latest notification is kept; a second one would overwrite the first.
  void NotifyFromObject(CGeneric* from, i32 code) override {
    notifiedBy = from;
    notification = code;
  }
  std::vector<COrder> orders;
  CGeneric* notifiedBy = nullptr;
  i32 notification = 0;
};

// Index into a mesh's points. The loaded passage test puts a point three cells south of the
// building there.
constexpr i32 kPassageExitSlot = 57;

class BuildingPassageTest : public BuildingTest {
 protected:
  // The entrance cache and the cell maps are shared by all tests in the program, so entrances and
  // occupancy left by an earlier test are wiped before a building is placed.
  BuildingPassageTest() {
    CBuildingEntranceCache::Clear();
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
    level.rect = {0, 0, kMapSize, kMapSize};
    LoadBuildings({BuildingRecord("Hall", kBuildingOrdinary, "Hall"),
                   BuildingRecord("Gate", kBuildingGate, "Hall"),
                   VehicleRecord("Squad", kClassHumanSquad)});
  }
  // The destructor body runs before the members and the base fixture are destroyed, so the units
  // go while the meshes still exist. Release gives up the reference that came with new in
  // Passenger().
  ~BuildingPassageTest() override {
    CBuildingEntranceCache::Clear();
    for (TPassenger* unit : passengers) unit->Release();
  }
  // Makes a unit at the centre of cell (x, y) by writing its position directly, without placing it
  // on the map. Positions count 256 to a cell, so x = 21 gives 21 * 256 + 128 = 5504. The fixture
  // owns the unit; tests must not release it.
  TPassenger* Passenger(i32 x, i32 y) {
    auto* unit = new TPassenger;
    unit->flags |= kFlagInitialized;
    unit->position = {u16(x * 256 + 128), u16(y * 256 + 128), 0};
    passengers.push_back(unit);
    return unit;
  }
  // A position offset from the centre of cell (20, 20), where these tests expect the hall, so
  // At(0, -300) is the mesh point {0, -300, 0} in map units.
  static CMapPos At(i32 dx, i32 dy) { return {u16(20 * 256 + 128 + dx), u16(20 * 256 + 128 + dy), 0}; }

  // Must stay above mesh and meshService: members are built in declaration order and both refer to
  // it.
  TBuildingMeshes meshes{objectServices};
  TBuildingMesh& mesh = meshes.Add("Hall");
  ScopedService<IMeshSource> meshService{meshSource, meshes};
  std::vector<TPassenger*> passengers;
};

TEST_F(BuildingPassageTest, AFartherFreeEntranceWinsOverANearerBridgeCell) {
  // Seen from the hall at (20, 20), -300 gives y = 4948, in cell row 19, and 200 gives y = 5448,
  // in row 21. These are the two cells whose occupancy the cases switch.
  mesh.points[kFirstEntranceMeshPoint] = {0, -300, 0};
  mesh.points[kFirstEntranceMeshPoint + 1] = {0, 200, 0};
  struct Case {
    const char* name = "";
    bool northBridge = false;
    bool southBridge = false;
    i32 index = 0;
  };
  // The question is asked from 150 south of the centre, which is 50 from the southern entrance and
  // 450 from the northern one. Index 1 is therefore the nearer, and index 0 wins only when the
  // southern cell alone is occupied.
  const Case cases[] = {
      {"both free: the nearer", false, false, 1},
      {"the nearer on a bridge: the farther free one", false, true, 0},
      {"only bridges: the nearest defined", true, true, 1},
  };
  CBuilding* hall = Placed("Hall", &player);
  for (const Case& c : cases) {
    // Both cells are written on every pass, free ones included, so a bridge from one case cannot
    // leak into the next.
    SetOccupancyKind(20, 19, 0, c.northBridge ? kOccupancyBuilding : kOccupancyFree);
    SetOccupancyKind(20, 21, 0, c.southBridge ? kOccupancyBuilding : kOccupancyFree);
    CMapPos out;
    EXPECT_EQ(hall->FindEntrance(At(0, 150), &out), c.index) << c.name;
    EXPECT_EQ(out, At(0, c.index == 0 ? -300 : 200)) << c.name;
  }
}

TEST_F(BuildingPassageTest, TheExitTakesTheFirstOfEqualDistancesAndUndefinedSlotsCount) {
  // Mesh points 38 to 41 are answered as exits 0 to 3. All four lie 100 from the centre, so the
  // first query is a pure tie and the lowest index wins.
  mesh.points[38] = {100, 0, 0};
  mesh.points[39] = {-100, 0, 0};
  mesh.points[40] = {0, 100, 0};
  mesh.points[41] = {0, -100, 0};
  CBuilding* hall = Placed("Hall", &player);
  CMapPos out;
  EXPECT_EQ(hall->FindExit(At(0, 0), &out), 0);
  EXPECT_EQ(hall->FindExit(At(-90, 0), &out), 1);
  EXPECT_EQ(out, At(-100, 0));
  // A zeroed point is not skipped: it acts as an exit at offset zero. From (0, 10) it is 10 away,
  // while the nearest of the others is about 100 away, so index 2 is returned.
  mesh.points[40] = {};
  EXPECT_EQ(hall->FindExit(At(0, 10), &out), 2) << "an undefined slot is the building's position";
  EXPECT_EQ(out, At(0, 0));
}

TEST_F(BuildingPassageTest, ALoadedPassageStepsTheUnitOutAndSendsItToTheOrderPoint) {
  // Puts the passage's exit 768 south of the hall, in cell (20, 23). The unit starts in (21, 21),
  // so it has to go south-west first and then south.
  mesh.points[kPassageExitSlot] = {0, 3 * 256, 0};
  struct Case {
    const char* name = "";
    u16 doorFrames = 1;
    u32 stateAfter = 0;
  };
  for (const Case& c : {Case{"a door of one frame", 1, 0}, Case{"a door that closes", 4, 5}}) {
    mesh.trackFrames[1] = c.doorFrames;
    CBuilding* hall = Placed("Hall", &player);
    TPassenger* unit = Passenger(21, 21);
    TPassenger* other = Passenger(20, 22);
    hall->outgoingUnit.Reset(unit);
    hall->state = kPassageLeadingOut;
    hall->orderPoint = {30, 31, 0};
    // Only the unit held in outgoingUnit is guided; another one gets -1 even when it stands on the
    // way.
    EXPECT_EQ(hall->GetPassageStep(other), -1) << c.name;
    EXPECT_EQ(hall->GetPassageStep(unit), 7) << c.name << ": south-west";
    unit->position.x = u16(20 * 256 + 10);
    EXPECT_EQ(hall->GetPassageStep(unit), 2) << c.name << ": south";
    // 23 * 256 + 200 is 72 past the centre of the exit cell, so being inside the cell is enough to
    // have arrived.
    unit->position.y = u16(23 * 256 + 200);
    // With bit 11 set the unit has arrived but is held: the answer changes to 0x80000001, no order
    // is sent and the passage stays open. Clearing the bit lets the next call finish it.
    unit->flags |= 1u << 11;
    EXPECT_EQ(hall->GetPassageStep(unit), i32(0x80000001u)) << c.name << ": held on the exit";
    EXPECT_TRUE(unit->orders.empty());
    unit->flags &= ~(1u << 11);
    // Finishing does everything at once: the move order to the order point, notification 2 to the
    // unit, the release of outgoingUnit and the new state. The checks below cover each of these.
    EXPECT_EQ(hall->GuideUnit(unit, 0, 0), i32(0x80000002u)) << c.name;
    ASSERT_EQ(unit->orders.size(), 1u) << c.name;
    EXPECT_EQ(unit->orders[0].commandId, kCommandMove);
    EXPECT_EQ(unit->orders[0].firstPoint[0], 30);
    EXPECT_EQ(unit->orders[0].firstPoint[1], 31);
    EXPECT_EQ(unit->notifiedBy, hall);
    EXPECT_EQ(unit->notification, 2);
    EXPECT_EQ(hall->outgoingUnit.Get(), nullptr);
    EXPECT_EQ(hall->state, c.stateAfter) << c.name;
    // A closing door starts from its last frame, 4 - 1 = 3, whereas a track of one frame has
    // nothing to play and reads 0.
    EXPECT_EQ(hall->TrackFrame(1), c.doorFrames >= 2 ? c.doorFrames - 1 : 0) << c.name;
    EXPECT_EQ(hall->GetPassageStep(unit), -1) << c.name << ": passed";
    // Frees the cell for the hall of the next case.
    hall->Remove(0, nullptr);
  }
}

TEST_F(BuildingPassageTest, AnAcceptedUnitEndsThePassageButNeverAWorkingState) {
  struct Case {
    const char* record = "";
    u32 state = 0;
    u16 doorFrames = 1;
    u32 after = 0;
  };
  // State 3 goes to 0 with a one-frame door and to 5 with a longer one, and an idle hall also goes
  // to 5. A hall already in 5 drops to 0. The gate, frame and strike states must survive, or
  // accepting a unit would break off that work.
  const Case cases[] = {
      {"Hall", 3, 1, 0}, {"Hall", 3, 2, 5}, {"Hall", 0, 2, 5},
      {"Hall", 5, 2, 0}, {"Gate", kGateClosed, 2, kGateClosed},
      {"Hall", kFrameBuilding, 2, kFrameBuilding}, {"Hall", kStrikeReady, 1, kStrikeReady},
  };
  for (const Case& c : cases) {
    mesh.trackFrames[1] = c.doorFrames;
    CBuilding* building = Placed(c.record, &player);
    building->outgoingUnit.Reset(Passenger(20, 22));
    building->state = c.state;
    // A null unit is allowed: the passage still ends and the held unit is let go.
    building->AcceptOutgoingUnit(nullptr);
    EXPECT_EQ(building->state, c.after) << c.record << " in state " << c.state;
    EXPECT_EQ(building->outgoingUnit.Get(), nullptr);
    building->Remove(0, nullptr);
  }
}

TEST_F(BuildingPassageTest, AnAcceptedUnitThatNeverJoinedItsPlayerGivesBackItsTypeCount) {
  CBuilding* hall = Placed("Hall", &player);
  TPassenger* unit = Passenger(20, 22);
  unit->recordId = GetRecordIdByName("Hall");
  // Held by reference, so the expectations below read the player's live entry and not a copy.
  CTypeCountLimit& count = player.typeCountLimits.FindOrInsert(TypeKeyOf(unit->recordId));
  count.count = 2;
  hall->AcceptOutgoingUnit(nullptr);
  EXPECT_EQ(count.count, 2);
  // Bit 23 decides whether the count is given back. With it set the count stays at 2; once it is
  // cleared, accepting the same unit takes the count to 1.
  unit->flags |= 1u << 23;
  hall->AcceptOutgoingUnit(unit);
  EXPECT_EQ(count.count, 2) << "a unit of its player's list keeps its count";
  unit->flags &= ~(1u << 23);
  hall->AcceptOutgoingUnit(unit);
  EXPECT_EQ(count.count, 1);
  hall->Remove(0, nullptr);
}

// The two answers checked are -1 for an exit number out of range and 0 for an empty cell. The
// fixture zeroed the cell words, so no squad can be standing there.
TEST_F(BuildingPassageTest, MakingRoomAtTheExitAnswersByWhatStoodThere) {
  CBuilding* hall = Placed("Hall", &player);
  EXPECT_EQ(hall->MakeRoomAtExit(2), -1) << "a building has exits 0 and 1";
  EXPECT_EQ(hall->MakeRoomAtExit(0), 0) << "nobody on the exit cell";
}

}  // namespace
