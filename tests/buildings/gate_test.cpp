// Gates: whom the approach scan sees, when the automatic and held modes open and close, and
// what the cell maps and the footprint test make of the gate cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "building_fixture.h"
#include "gamedata/cell_distance.h"
#include "objects/cell_occupancy.h"

namespace {

using namespace testing_support;

constexpr i32 kGateX = 20, kGateY = 20;
constexpr u16 kGateHeight = 300;
// Frame 0 is the open gate and frame 3, kGateFrames - 1, the closed one.
constexpr u16 kGateFrames = 4;
// The gate cells, east of the anchor.
constexpr i32 kCellX = kGateX + 1, kCellY0 = kGateY, kCellY1 = kGateY + 1;

class TWalker : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassUnit; }
};

// Field 96 carries the movement class from bit 3 up, so 2u << 3 is class 2, and bit 12 is a
// separate mark. The resize makes sure the index exists.
ParRecord WalkerRecord(const std::string& name, u32 word96) {
  ParRecord record = VehicleRecord(name, kClassUnit);
  record.fields.resize(110, Num(0));
  SetNameField(record, 4, "Small");
  record.fields[96] = Num(word96);
  return record;
}

// The gate's mesh gives it two cells, and walkers are set around it to approach. ScanGateApproach
// only answers who is near, UpdateGateNow acts on the situation at once, and WorkGate does so over
// several ticks, passing through the closing and opening states.
class GateTest : public BuildingTest {
 protected:
  GateTest() {
    // cellMaps outlives a single test, so squad counts left in it could keep a later gate open.
    std::memset(cellMaps.squadPresence, 0, sizeof cellMaps.squadPresence);
    level.rect = {0, 0, kMapSize, kMapSize};
    TBuildingMesh& mesh = meshes.Add("GateMesh");
    mesh.height = kGateHeight;
    mesh.trackFrames[1] = kGateFrames;
    // Mesh points are in 1/256 cell from the anchor: 256 along x gives kCellX, and the second
    // point, 256 along y as well, gives kCellY1.
    mesh.points[kFirstGateMeshPoint] = {256, 0, 0};
    mesh.points[kFirstGateMeshPoint + 2] = {256, 256, 0};
    LoadBuildings({BuildingRecord("Gate", kBuildingGate, "GateMesh"), WalkerRecord("Walker", 0), WalkerRecord("Wader", 1u << 3),
                                    WalkerRecord("Boat", 2u << 3), WalkerRecord("Marked", 1u << 12)});
  }
  ~GateTest() override {
    for (TWalker* walker : walkers) {
      walker->Remove(0, nullptr);
      walker->Release();
    }
  }
  CBuilding* Gate() {
    CBuilding* gate = Placed("Gate", &player, kGateX, kGateY);
    gate->gateMode = kGateAutomatic;
    return gate;
  }
  // A unit seen by everybody at the cell centre, moved by dx in 1/256 cell.
  TWalker* Walker(const char* record, CObjectOwner* owner, i32 x, i32 y, i32 dx = 0, i32 layer = 0) {
    auto* walker = new TWalker;
    EXPECT_TRUE(walker->InitFromRecord(GetRecordIdByName(record)));
    if (owner) walker->SetPlayer(owner);
    walker->visibleMask = 0xFFFF;
    walker->PlaceAtCell(x, y, layer, 0, 1);
    walker->position.x = u16(walker->position.x + dx);
    walkers.push_back(walker);
    return walker;
  }
  static u32 KindAt(i32 x, i32 y) { return GetOccupancyKind(x, y, 0); }

  // meshes is declared before meshService, which refers to it, so it is built first and destroyed
  // last.
  TBuildingMeshes meshes{objectServices};
  ScopedService<IMeshSource> meshService{meshSource, meshes};
  std::vector<TWalker*> walkers;
};

// The answer 19 stands for a near enemy and 17 for a near friend; FullLook below gives them as
// kGateClosed and kGateOpen. Enemies count up to 0x580 and friends up to 0x500, both limits
// included, so the 0x581 and 0x501 cases fall one unit outside.
TEST_F(GateTest, TheApproachScanLetsAnEnemyWinAndIgnoresWhatItMustNotSee) {
  // Distances are from the gate point (21, 20): dx in whole cells plus the extra dx, dy cells.
  struct Case {
    const char* name;
    std::function<void()> place;
    i32 answer;
  };
  const Case cases[] = {
      {"nobody", [] {}, -1},
      {"an enemy at 0x580 with a friend nearer",
       [this] {
         // Five cells across are 0x500 and one cell up adds half its length, 0x80, which makes
         // exactly 0x580. The friend is nearer, yet the enemy decides the answer.
         Walker("Walker", &blue, kCellX + 5, kCellY0 - 1);
         Walker("Walker", &player, kCellX + 1, kCellY0);
       }, 19},
      {"an enemy at 0x581", [this] { Walker("Walker", &blue, kCellX + 5, kCellY0 - 1, 1); }, -1},
      {"a unit without a player is an enemy", [this] { Walker("Walker", nullptr, kCellX - 3, kCellY0); }, 19},
      {"a friend at 0x500", [this] { Walker("Walker", &player, kCellX + 5, kCellY0); }, 17},
      {"a wading friend at 0x500", [this] { Walker("Wader", &player, kCellX + 5, kCellY0); }, 17},
      {"a friend at 0x501", [this] { Walker("Walker", &player, kCellX + 5, kCellY0, 1); }, -1},
      {"an enemy the player cannot see",
       [this] { Walker("Walker", &blue, kCellX + 1, kCellY0)->visibleMask = blue.GetPlayerBit(); }, -1},
      {"an enemy of movement class 2", [this] { Walker("Boat", &blue, kCellX + 1, kCellY0); }, -1},
      {"an enemy with word 96 bit 12", [this] { Walker("Marked", &blue, kCellX + 1, kCellY0); }, -1},
      {"an enemy on the other layer", [this] { Walker("Walker", &blue, kCellX + 1, kCellY0, 0, 1); }, -1},
  };
  for (const Case& c : cases) {
    CBuilding* gate = Gate();
    c.place();
    EXPECT_EQ(gate->ScanGateApproach(), c.answer) << c.name;
    // Walkers and gate are taken away after each case, so that the next scan meets only its own
    // units and the cells are free for its gate.
    for (TWalker* walker : walkers) {
      walker->Remove(0, nullptr);
      walker->Release();
    }
    walkers.clear();
    gate->Remove(0, nullptr);
  }
}

TEST_F(GateTest, TheCellsOfAGateNotYetPlacedStandAtTheCellOnItsHigherGround) {
  constexpr i32 kAtX = 30, kAtY = 30;
  struct Case {
    const char* name;
    i32 layer;
    u16 standing, terrain, base;
  };
  CBuilding* gate = Make("Gate", &player);
  // On layer 0 the base is the larger of standing height and terrain: 500 and 300 give 500, 200
  // and 700 give 700. On layer 1 neither counts and the base is 0x800.
  for (const Case& c : {Case{"standing above the terrain", 0, 500, 300, 500},
                        Case{"terrain above the standing height", 0, 200, 700, 700},
                        Case{"the other layer", 1, 500, 700, 0x800}}) {
    cellMaps.floor[0][CellIndex(kAtX, kAtY)] = c.standing;
    cellMaps.altitude[CellIndex(kAtX, kAtY)] = c.terrain;
    CMapPos points[kMaxGateCells];
    // The last argument picks the form: 0 gives cell centres in 1/256 cell, so column 31 becomes
    // 31 * 256 + 128 = 8064, while 1 gives plain cell numbers with height 0.
    ASSERT_EQ(gate->GetGateCellsAt(kAtX, kAtY, c.layer, 0, points, 0), 2) << c.name;
    EXPECT_EQ(points[0], (CMapPos{(kAtX + 1) * 256 + 128, kAtY * 256 + 128, c.base})) << c.name;
    EXPECT_EQ(points[1], (CMapPos{(kAtX + 1) * 256 + 128, (kAtY + 1) * 256 + 128, c.base})) << c.name;
  }
  EXPECT_FALSE(gate->IsInBlockGrid()) << "asking places nothing";
  CMapPos cells[kMaxGateCells];
  ASSERT_EQ(gate->GetGateCellsAt(kAtX, kAtY, 0, 0, cells, 1), 2);
  EXPECT_EQ(cells[1], (CMapPos{kAtX + 1, kAtY + 1, 0}));
  CBuilding* placed = Gate();
  CMapPos atPlace[kMaxGateCells], ofPlaced[kMaxGateCells];
  ASSERT_EQ(placed->GetGateCellsAt(kGateX, kGateY, 0, 0, atPlace, 1), placed->GetGateCells(ofPlaced, 1));
  EXPECT_EQ(atPlace[0], ofPlaced[0]) << "the placed gate has the same cells";
}

TEST_F(GateTest, ClosedCellsBlockTheMapAndTheFootprintTestUntilTheGateIsOpen) {
  CBuilding* gate = Gate();
  gate->UpdateGateNow();
  ASSERT_EQ(gate->state, u32(kGateClosed)) << "nobody near closes it";
  for (i32 y : {kCellY0, kCellY1}) {
    EXPECT_EQ(KindAt(kCellX, y), 3u);
    EXPECT_EQ(cellMaps.floor[0][CellIndex(kCellX, y)], kGateHeight);
  }
  EXPECT_EQ(gate->extraValues[0], kGateFrames - 1);
  // Only state is changed here, not the cell maps, so the answers follow the state alone: a gate
  // in motion still occupies its cells, and kGateOpen frees them.
  for (i32 state : {kGateClosing, kGateClosed, kGateOpening, kGateOpen}) {
    gate->state = u32(state);
    EXPECT_EQ(gate->OccupiesCell(kCellX, kCellY1, 0), state != kGateOpen) << state;
    EXPECT_FALSE(gate->OccupiesCell(kCellX, kCellY1, 1)) << state;
    EXPECT_FALSE(gate->OccupiesCell(kCellX + 1, kCellY1, 0)) << state;
  }
  gate->state = kGateClosed;
  // A friend at 0x200 is well within reach. The immediate update does not run through the frames
  // but goes straight to frame 0 with free cells.
  Walker("Walker", &player, kCellX + 2, kCellY0);
  gate->UpdateGateNow();
  EXPECT_EQ(gate->state, kGateOpen);
  EXPECT_EQ(gate->extraValues[0], 0);
  EXPECT_EQ(KindAt(kCellX, kCellY0), 0u);
  EXPECT_EQ(KindAt(kCellX, kCellY1), 0u);
}

TEST_F(GateTest, AnOpenGateClosesOnlyOverFreeCellsAndHeldModesIgnoreTheImmediateUpdate) {
  struct Case {
    const char* name;
    u8 mode;
    bool squadOnCell;
    i32 afterUpdate;
  };
  // A squad on one of the two cells is enough to keep the whole gate open. The held closed case is
  // the telling one for the held modes: the gate would have to close here if UpdateGateNow obeyed
  // them.
  for (const Case& c : {Case{"automatic, nobody near", kGateAutomatic, false, kGateClosed},
                        Case{"automatic, a squad on a gate cell", kGateAutomatic, true, kGateOpen},
                        Case{"held open", kGateHeldOpen, false, kGateOpen},
                        Case{"held closed", kGateHeldClosed, false, kGateOpen}}) {
    CBuilding* gate = Gate();
    gate->SetGateCellsClosed(0, 0);
    gate->state = kGateOpen;
    gate->gateMode = c.mode;
    cellMaps.squadPresence[0][CellIndex(kCellX, kCellY1)] = c.squadOnCell;
    gate->UpdateGateNow();
    EXPECT_EQ(gate->state, u32(c.afterUpdate)) << c.name;
    cellMaps.squadPresence[0][CellIndex(kCellX, kCellY1)] = 0;
    gate->Remove(0, nullptr);
  }
}

TEST_F(GateTest, AGateHeldClosedWaitsForItsCellsThenRunsItsFramesClosed) {
  CBuilding* gate = Gate();
  gate->SetGateCellsClosed(0, 0);
  gate->state = kGateOpen;
  gate->extraValues[0] = 0;
  gate->gateMode = kGateHeldClosed;
  cellMaps.squadPresence[0][CellIndex(kCellX, kCellY0)] = 1;
  for (i32 tick = 0; tick < 5; ++tick) gate->WorkGate();
  EXPECT_EQ(gate->state, u32(kGateOpen)) << "an occupied cell keeps it open";
  EXPECT_EQ(KindAt(kCellX, kCellY0), 0u);
  cellMaps.squadPresence[0][CellIndex(kCellX, kCellY0)] = 0;
  gate->WorkGate();
  EXPECT_EQ(gate->state, u32(kGateClosing));
  EXPECT_EQ(KindAt(kCellX, kCellY0), 3u) << "closing cells block at once";
  std::vector<u16> frames;
  // Closing advances one frame per tick, and the tick that reaches frame 3 also sets kGateClosed.
  // The size limit ends the loop if the gate never gets there.
  while (gate->state == u32(kGateClosing) && frames.size() < 10) {
    gate->WorkGate();
    frames.push_back(gate->extraValues[0]);
  }
  EXPECT_EQ(frames, (std::vector<u16>{1, 2, 3}));
  EXPECT_EQ(gate->state, u32(kGateClosed));
  gate->gateMode = kGateHeldOpen;
  gate->WorkGate();
  EXPECT_EQ(gate->state, u32(kGateOpening));
  // Three ticks bring the frame from 3 back to 0, but the cells are freed only by a fourth, so
  // they stay blocked for the whole movement.
  for (i32 tick = 0; tick < 3; ++tick) gate->WorkGate();
  EXPECT_EQ(gate->extraValues[0], 0);
  EXPECT_EQ(KindAt(kCellX, kCellY0), 3u) << "still closed until the opening ends";
  gate->WorkGate();
  EXPECT_EQ(gate->state, u32(kGateOpen));
  EXPECT_EQ(KindAt(kCellX, kCellY0), 0u);
}

TEST_F(GateTest, AnAutomaticGateScansEveryTenTicksAndOpensForAFriend) {
  CBuilding* gate = Gate();
  gate->UpdateGateNow();
  ASSERT_EQ(gate->state, u32(kGateClosed));
  // Three ticks use up the timer without a scan; the fourth scans, starts the opening and sets the
  // timer back to 10.
  gate->timer = 3;
  Walker("Walker", &player, kCellX + 2, kCellY0);
  for (i32 tick = 0; tick < 3; ++tick) gate->WorkGate();
  EXPECT_EQ(gate->state, u32(kGateClosed)) << "the timer has not run out";
  gate->WorkGate();
  EXPECT_EQ(gate->state, u32(kGateOpening));
  EXPECT_EQ(gate->timer, 10);
}

// What the scan must answer, from a look at every walker the test made, wherever the block
// lists hold it: the walkers stay in blocks the gate's scan covers.
i32 FullLook(CBuilding& gate, const std::vector<TWalker*>& walkers, const std::set<i32>& ignored) {
  CMapPos points[kMaxGateCells];
  const i32 count = gate.GetGateCells(points, 0);
  const u16 friends = gate.player->friendMask;
  bool friendNear = false;
  for (TWalker* walker : walkers) {
    if (!walker->IsInitialized() || walker->position.Layer() != gate.GetLevel() ||
        ignored.count(walker->recordId) || !walker->IsVisibleTo(gate.player->GetPlayerBit()))
      continue;
    i32 nearest = 0x7FFFFFFF;
    for (i32 i = 0; i < count; ++i)
      nearest = std::min(nearest, OctagonalDistance(i32(walker->position.x) - points[i].x,
                                                    i32(walker->position.y) - points[i].y));
    // A walker without a player can never be a friend, so it counts as an enemy.
    const bool isFriend = walker->player && (walker->player->GetPlayerBit() & friends);
    if (!isFriend && nearest <= 0x580) return kGateClosed;
    if (isFriend && nearest <= 0x500) friendNear = true;
  }
  return friendNear ? kGateOpen : -1;
}

TEST_F(GateTest, EveryTickTheScanAnswersAsAFullLookAtTheUnitsWould) {
  CBuilding* gate = Gate();
  // Cells 16..27 lie in the blocks the scan covers; the reach ends inside them.
  constexpr i32 kLow = 16 * 256, kSpan = 12 * 256;
  const char* records[] = {"Walker", "Walker", "Walker", "Wader", "Boat", "Marked"};
  CObjectOwner* owners[] = {&player, &blue, nullptr};
  const std::set<i32> ignored{GetRecordIdByName("Boat"), GetRecordIdByName("Marked")};
  // The fixed seed makes every run play the same moves, so a failing tick can be repeated. The
  // shift drops the low bits, which repeat quickly in such a generator.
  u32 seed = 12345;
  auto next = [&seed](u32 range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  for (i32 i = 0; i < 12; ++i)
    Walker(records[i % 6], owners[i % 3], 16 + i32(next(12)), 16 + i32(next(12)));
  std::set<i32> answers;
  for (i32 tick = 0; tick < 400; ++tick) {
    TWalker& walker = *walkers[next(u32(walkers.size()))];
    // Most cases write the fields directly, without a call that could announce the change, so the
    // scan cannot rely on an answer kept from an earlier tick.
    switch (next(8)) {
      case 0: walker.position.x = u16(kLow + i32(next(kSpan))); break;
      case 1: walker.position = {u16(kLow + i32(next(kSpan))), u16(kLow + i32(next(kSpan))), walker.position.z}; break;
      case 2: walker.position.y = u16(std::clamp(i32(walker.position.y) + i32(next(0x200)) - 0x100, kLow, kLow + kSpan - 1)); break;
      case 3: walker.SetPlayer(owners[next(3)]); break;
      case 4: walker.player = owners[next(3)]; break;
      case 5: walker.visibleMask = next(2) ? 0xFFFF : blue.GetPlayerBit(); break;
      case 6: walker.position.z = u16(next(4) == 0 ? 1u << 13 : 0); break;
      default:
        if (walker.IsInitialized() && next(3) == 0) walker.Uninitialize();
        break;
    }
    const i32 expected = FullLook(*gate, walkers, ignored);
    ASSERT_EQ(gate->ScanGateApproach(), expected) << "tick " << tick;
    answers.insert(expected);
    gate->WorkGate();
  }
  // Without this check a run that only ever met one answer would pass as well.
  EXPECT_EQ(answers, (std::set<i32>{-1, kGateOpen, kGateClosed})) << "every answer was asked for";
}

}  // namespace
