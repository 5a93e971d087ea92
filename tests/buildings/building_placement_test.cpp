// Placing buildings: levelling on layer 0, tunnels under layer 1, the top point; and the
// placement test over the cells under and around the footprint.
#include <gtest/gtest.h>

#include <cstring>

#include "building_fixture.h"
#include "core/object_list.h"
#include "gamedata/cell_word.h"
#include "players/vehicle_operations.h"

namespace {

using namespace testing_support;

// Footprint code of the Block mesh. Placed at (20, 20), it marks (21, 21) as building and leaves
// (22, 21) unmarked.
constexpr u32 kTwoByTwoAtOrigin = 0xCC00;

i32 Index(i32 x, i32 y) { return CellIndex(x, y); }

class BuildingPlacementTest : public BuildingTest {
 protected:
  // The map arrays are global, so they are zeroed before each test; an altitude, tile or flag that
  // a test reads back then comes from the test itself or from the placement it made.
  BuildingPlacementTest() {
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    std::memset(cellMaps.surface, 0, sizeof cellMaps.surface);
    std::memset(cellMaps.tile, 0, sizeof cellMaps.tile);
    std::memset(cellMaps.heightLayer, 0, sizeof cellMaps.heightLayer);
    std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
    std::memset(cellMaps.cellValue, 0, sizeof cellMaps.cellValue);
    level.rect = {0, 0, kMapSize, kMapSize};
    TBuildingMesh& block = meshes.Add("Block");
    // Every footprint entry gets the same code, so the shape does not depend on which entry a
    // placement looks up.
    for (u32& code : block.footprints) code = kTwoByTwoAtOrigin;
    for (u16& height : block.heights) height = 10;
    // Two cells share the greatest height, 40 against 10 elsewhere, so the top point tests also
    // show which of two equals is taken.
    block.heights[7] = block.heights[2] = 40;
    meshes.Add("Cell");
    LoadBuildings({BuildingRecord("Block", 0, "Block"), BuildingRecord("Cell", 0, "Cell"),
                   BuildingRecord("Depot", kBuildingSupplyDepot, "Cell")});
  }
  // Declared before the service that hands it out, so the service is withdrawn before the meshes
  // are destroyed.
  TBuildingMeshes meshes{objectServices};
  ScopedService<IMeshSource> meshService{meshSource, meshes};
};

// A footprint of two by two cells has three by three corners, from 20 to 22 inclusive on both
// axes. One raised corner lies on that last row and column and one lies just beyond it, which pins
// down where levelling stops.
TEST_F(BuildingPlacementTest, LayerZeroLevelsTheCornersThroughBothBoundsAndMarksTheFootprint) {
  for (i32 y = 18; y <= 24; ++y)
    for (i32 x = 18; x <= 24; ++x) cellMaps.altitude[Index(x, y)] = 500;
  // (22, 22) is the last corner that belongs to the footprint and must come down to the common
  // level. (23, 23) is outside and must keep its 900.
  cellMaps.altitude[Index(22, 22)] = 900;
  cellMaps.altitude[Index(23, 23)] = 900;
  CBuilding* building = Placed("Block", &red, 20, 20);
  // The level itself is not fixed by this test; the corners only have to agree with the first one.
  const u16 level0 = cellMaps.altitude[Index(20, 20)];
  for (i32 y = 20; y <= 22; ++y)
    for (i32 x = 20; x <= 22; ++x) {
      EXPECT_EQ(cellMaps.altitude[Index(x, y)], level0) << x << " " << y;
      EXPECT_EQ(cellMaps.surface[Index(x, y)] & 7, 3) << x << " " << y;
    }
  EXPECT_EQ(cellMaps.altitude[Index(23, 23)], 900);
  EXPECT_EQ(cellMaps.surface[Index(23, 22)] & 7, 0);
  EXPECT_EQ(building->terrainChanged, 1u);
  // The marker follows cells, not corners: (22, 21) had its corner levelled but is not covered by
  // the building.
  EXPECT_EQ(CellObjectMarker(cellMaps.cellWords[Index(21, 21)], 0), u32(kMarkBuilding));
  EXPECT_EQ(CellObjectMarker(cellMaps.cellWords[Index(22, 21)], 0), 0u);
  // The shift binds tighter than the bitwise or, so this is the centre of column 21: 21 * 256 +
  // 128 = 5504.
  EXPECT_EQ(building->topPoint.x, 21 << 8 | 128) << "the first of two equal heights";
  EXPECT_EQ(building->topPoint.y, 20 << 8 | 128);
}

// A gun aims at the top of its target: for a building that is its highest cell at that cell's
// height, from wherever it is seen and for every side, not the foot of the building that a gun
// raised over its hull cannot dip to from close by.
TEST_F(BuildingPlacementTest, WeaponsAimAtTheHighestCellOfABuilding) {
  CBuilding* building = Placed("Block", &red, 20, 20);
  // Centre of cell (21, 20), raised by that cell's mesh height of 40 above the building's own z.
  const CMapPos top = {21 << 8 | 128, 20 << 8 | 128, u16(building->position.z + 40)};
  // One viewpoint is to the west at ground height and the other to the south-east at height 300.
  // The same answer for both shows that neither direction nor height matters.
  const CMapPos seenFrom[] = {{18 << 8, 20 << 8, 0}, {25 << 8, 24 << 8, 300}};
  for (const CMapPos& from : seenFrom) {
    CMapPos aim;
    building->GetHitPoint(from, &aim);
    EXPECT_EQ(aim, top) << from.x << " " << from.y;
  }
  for (u8 side = 0; side <= 4; ++side) {
    CMapPos point;
    building->GetPositionForSide(side, &point);
    EXPECT_EQ(point, top) << int(side);
  }
  CMapPos upper;
  building->GetPositionInto(&upper);
  EXPECT_EQ(upper, top) << "blasts reach the roof";
}

// A one-cell building on layer 1 carves the three by three cells around it. Two cells of that
// square are prepared as exceptions: one already has a floor and the other has a tile that must
// not be carved.
TEST_F(BuildingPlacementTest, LayerOneCarvesTheTunnelRingInOrderAndNeverRecarves) {
  // (31, 30) already has its layer 1 floor, so its tile 9 and its height of 0x1000 must come
  // through unchanged.
  cellMaps.cellWords[Index(31, 30)] |= kCellLayer1Floor;
  cellMaps.tile[Index(31, 30)] = 9;
  // Tile 65 without a floor also stops carving: the cell keeps its tile and height and, unlike
  // (31, 30), has no floor afterwards.
  cellMaps.tile[Index(29, 31)] = 65;
  for (i32 y = 29; y <= 31; ++y)
    for (i32 x = 29; x <= 31; ++x) cellMaps.heightLayer[Index(x, y)] = 0x1000;
  CBuilding* building = Placed("Cell", &red, 30, 30, 1);
  // Rows run from y = 29 to 31 and columns from x = 29 to 31. The 9 and the 65 are the prepared
  // tiles; the other seven are what carving writes.
  const u8 expected[3][3] = {{0, 1, 0}, {2, 3, 9}, {65, 1, 0}};
  for (i32 r = 0; r < 3; ++r)
    for (i32 c = 0; c < 3; ++c) {
      const i32 i = Index(29 + c, 29 + r);
      EXPECT_EQ(cellMaps.tile[i], expected[r][c]) << c << " " << r;
      // False for the two prepared cells, (31, 30) and (29, 31). The remaining seven drop from
      // 0x1000 to 0xE00.
      const bool carved = !(c == 2 && r == 1) && !(c == 0 && r == 2);
      EXPECT_EQ(cellMaps.heightLayer[i] & kHeightMask, carved ? 0xE00 : 0x1000) << c << " " << r;
      // Afterwards the floor bit is missing only at (29, 31). The cell at (31, 30) passes because
      // it had the bit from the start.
      EXPECT_EQ((cellMaps.cellWords[i] & kCellLayer1Floor) != 0, !(c == 0 && r == 2));
    }
  EXPECT_EQ(building->position.z, 0x2800);
  EXPECT_EQ(cellMaps.altitude[Index(30, 30)], 0) << "layer 1 never levels";
}

// What a building is charged is stored in its limitCharge, and removal gives back that stored
// amount and not the price. A limit switched on between placing and removing therefore cannot go
// below zero.
TEST_F(BuildingPlacementTest, PlacementCountsTheLimitAndRegistersWithThePlayer) {
  ParRecord limited = BuildingRecord("Limited", 0, "Cell");
  limited.fields[kValueBuildingFlags] = Num(kBuildingOnLayer0 | (1u << 9));
  limited.fields[kValuePrice] = Num(300);
  ParRecord second = BuildingRecord("Second", 0, "Cell");
  second.fields[kValueBuildingFlags] = Num(kBuildingOnLayer0 | kBuildingSecondLimit);
  second.fields[kValuePrice] = Num(70);
  LoadBuildings({limited, second});
  player.militaryBuildingsLimit.enabled = 1;
  CBuilding* first = Placed("Limited", &player, 10, 10);
  EXPECT_EQ(player.militaryBuildingsLimit.count, 300) << "bit 9 alone charges the first limit";
  EXPECT_EQ(first->limitCharge, 300u);
  EXPECT_EQ(first->playerLinks & kLinkListed, kLinkListed);
  CBuilding* off = Placed("Second", &player, 14, 10);
  EXPECT_EQ(player.civilBuildingsLimit.count, 0) << "a limit that is off charges nothing";
  EXPECT_EQ(off->limitCharge, 0u);
  // Switched on only after the second building was placed free of charge. Giving back its price
  // now would leave the count at -70.
  player.civilBuildingsLimit.enabled = 1;
  off->Remove(0, nullptr);
  EXPECT_EQ(player.civilBuildingsLimit.count, 0) << "nothing was charged, nothing goes back";
  first->Remove(0, nullptr);
  EXPECT_EQ(player.militaryBuildingsLimit.count, 0);
  // The building is read after its own removal, so Remove must leave the object alive and clear
  // its charge.
  EXPECT_EQ(first->limitCharge, 0u);
}

// Adds nothing to the fixture; it gives the placement checks a suite name of their own.
class BuildingPlacementCheckTest : public BuildingPlacementTest {};

TEST_F(BuildingPlacementCheckTest, TheTestAnswersThreeOrZeroByTheCellsUnderAndAroundIt) {
  struct Case {
    const char* name = "";
    // Writes the case's obstacle into the freshly cleared maps just before the question is asked.
    std::function<void(BuildingPlacementCheckTest&)> prepare;
    i32 layer = 0;
    i32 answer = 0;
  };
  // The explicit reference return is needed: without it the lambda would return a copy of the word
  // and the cases could not write to the map.
  auto word = [](i32 x, i32 y) -> u32& { return cellMaps.cellWords[Index(x, y)]; };
  const Case cases[] = {
      {"plain land", [](BuildingPlacementCheckTest&) {}, 0, kPlaceAllowed},
      {"water under it", [&](BuildingPlacementCheckTest&) { word(41, 40) = WithCellKind(0, 5); }, 0, 0},
      {"kind 7 is land", [&](BuildingPlacementCheckTest&) { word(41, 40) = WithCellKind(0, 7); }, 0,
       kPlaceAllowed},
      {"kind 8 is water", [&](BuildingPlacementCheckTest&) { word(40, 41) = WithCellKind(0, 8); }, 0, 0},
      {"layer 1 needs its floor", [](BuildingPlacementCheckTest&) {}, 1, 0},
      {"layer 1 with floors",
       [&](BuildingPlacementCheckTest&) {
         // All four cells of the footprint get their floor, the condition that the case before it
         // lacks.
         for (i32 y = 40; y <= 41; ++y)
           for (i32 x = 40; x <= 41; ++x) word(x, y) |= kCellLayer1Floor;
       },
       1, kPlaceAllowed},
      {"a railroad cell", [](BuildingPlacementCheckTest&) { cellMaps.cellFlags[Index(40, 40)] = 8; },
       0, 0},
      {"an editor marker", [](BuildingPlacementCheckTest&) { cellMaps.cellValue[Index(41, 41)] = 1; },
       0, 0},
  };
  for (const Case& c : cases) {
    // All three arrays are cleared for each case, since a railroad flag or marker left over would
    // make later cases fail for the wrong reason.
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
    std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
    std::memset(cellMaps.cellValue, 0, sizeof cellMaps.cellValue);
    c.prepare(*this);
    // The building is made but not placed, so it leaves no marker on the map that the next case
    // could run into.
    CBuilding* building = Make("Block", &red);
    EXPECT_EQ(building->CanPlaceAt({40, 40, u16(c.layer)}, 0, 0, 0), c.answer) << c.name;
  }
}

// A dock point one cell away from its depot blocks that cell for other buildings. The depot is
// looked for in the probe's own block and in those sharing an edge with it, not in diagonal ones.
TEST_F(BuildingPlacementCheckTest, ADepotDockCellBlocksFromItsOwnAndEdgeBlocksOnly) {
  // One cell east of the depot: from (47, 48) the dock falls on (48, 48), the probe's cell, and
  // from (46, 48) it falls on (47, 48), which leaves the probe free.
  meshes.Add("Dock").points[kDockMeshPoint] = {256, 0, 0};
  // From (47, 47) this dock also falls on (48, 48). The probe is still allowed, because the depot
  // stands in the diagonal block.
  meshes.Add("DiagonalDock").points[kDockMeshPoint] = {256, 256, 0};
  LoadBuildings({BuildingRecord("Cell", 0, "Cell"), BuildingRecord("Frame", kBuildingFrame, "Cell"),
                 BuildingRecord("Depot", kBuildingSupplyDepot, "Dock"),
                 BuildingRecord("DiagonalDepot", kBuildingSupplyDepot, "DiagonalDock")});
  struct Case {
    const char* depot = "";
    i32 depotX = 0, depotY = 0;
    bool framed = false;
    i32 answer = 0;
  };
  // The probe stands on (48, 48), the first cell of its block.
  const Case cases[] = {
      {"Depot", 47, 48, false, 0},                     // depot in the block to the left
      {"Depot", 47, 48, true, 0},                      // the same depot still in its frame
      {"DiagonalDepot", 47, 47, false, kPlaceAllowed}, // depot in the diagonal block
      {"Depot", 46, 48, false, kPlaceAllowed},         // its dock is another cell
  };
  for (const Case& c : cases) {
    CBuilding* placed = nullptr;
    if (c.framed) {
      placed = Placed("Frame", &red, c.depotX, c.depotY);
      // The depot is only held by the frame and never placed itself, so the test has to look
      // inside the frame to find its dock.
      placed->contained.Reset(Make(c.depot, &red));
    } else {
      placed = Placed(c.depot, &red, c.depotX, c.depotY);
    }
    CBuilding* probe = Make("Cell", &red);
    // The third argument is 1 here, while the other placement tests pass 0.
    EXPECT_EQ(probe->CanPlaceAt({48, 48, 0}, 0, 1, 0), c.answer) << c.depot << " " << c.framed;
    placed->Remove(0, nullptr);
  }
}

TEST_F(BuildingPlacementCheckTest, ShorePointsUnderTheFootprintMustAgreeOnOneAltitude) {
  std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
  // Two water cells along the eastern edge of the footprint's corners make column 22 a shore.
  // Their corners are the three altitudes set on the next line.
  for (i32 y : {20, 21}) cellMaps.cellWords[Index(22, y)] = WithCellKind(1u << 5, 5);
  for (i32 y : {20, 21, 22}) cellMaps.altitude[Index(22, y)] = 100;
  CBuilding* building = Make("Block", &red);
  i32 found = 0;
  i32 height = 0;
  EXPECT_EQ(building->GetShoreAltitude(20, 20, 0, 0, found, height), 1);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(height, 100);
  // A single corner differing by 1 is enough for the answer 0; there is no tolerance.
  cellMaps.altitude[Index(22, 22)] = 101;
  EXPECT_EQ(building->GetShoreAltitude(20, 20, 0, 0, found, height), 0);
  // The corners still disagree at this point, yet layer 1 answers 1, because it does not look at
  // the shore and reports the empty height.
  EXPECT_EQ(building->GetShoreAltitude(20, 20, 1, 0, found, height), 1) << "layer 1 has none";
  EXPECT_EQ(height, kEmptyGroundHeight);
}

// The limit is inclusive: a difference of 48 is still allowed and 49 is refused.
TEST_F(BuildingPlacementCheckTest, ANeighbourBuildingBlocksOnlyAboveFortyEightApart) {
  for (const auto& [difference, answer] : {std::pair{48, kPlaceAllowed}, std::pair{49, 0}}) {
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
    CBuilding* neighbour = Placed("Cell", &blue, 61, 60);
    // Set after placing, since placing gives the building a height of its own. The probe's ground
    // is at 0, so this z is the whole difference.
    neighbour->position.z = u16(difference);
    CBuilding* probe = Make("Cell", &red);
    EXPECT_EQ(probe->CanPlaceAt({60, 60, 0}, 0, 0, 0), answer) << difference;
    neighbour->Remove(0, nullptr);
  }
}

// A transport of the player's that claims only (41, 41) for a kit.
class TClaimingTransport : public COwnedObject {
 public:
  TClaimingTransport() { flags = kFlagInitialized | kFlagActive; }
  u32 GetClassId() const override { return kClassTransport; }
};
struct TClaims : IVehicleOperations {
  // Claims one cell on layer 0, whichever vehicle is asked about.
  bool ReservesCell(CGeneric&, i32 x, i32 y, i32 layer) override {
    return x == 41 && y == 41 && layer == 0;
  }
};

// Both cells tried lie under the footprint at (40, 40). The one at (40, 41) is marked by a
// transport but not claimed, so it passes; (41, 41) is claimed and blocks.
TEST_F(BuildingPlacementCheckTest, ACellATransportMarksPassesAHumanViewUnlessItClaimsIt) {
  TClaims claims;
  ScopedService<IVehicleOperations> claimService{vehicleOperations, claims};
  // A human's part in world 0, building where it stands.
  CGlobalPlayer slot;
  slot.kind = kPlayerHuman;
  slot.playerBit = player.GetPlayerBit();
  slot.worldPlayers[0] = &player;
  // The slot table is global and is about to point at a local object, so the old entry is kept and
  // put back at the end.
  CGlobalPlayer* const savedSlot = globalPlayers[3];
  globalPlayers[3] = &slot;
  player.globalPlayer = &slot;
  player.world = &level;
  player.worldIndex = 0;
  player.kind = kOwnerHuman;
  TClaimingTransport* truck = new TClaimingTransport;
  for (const auto& [x, answer] : {std::pair{40, kPlaceAllowed}, std::pair{41, 0}}) {
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
    cellMaps.cellWords[Index(x, 41)] |= 3u << 12;  // layer 0's occupant kind: a transport
    // Emptying the list first keeps the truck in it exactly once per pass. The truck survives
    // this, as the test still holds its own reference.
    DeleteObjectList(player.units);
    AddToObjectList(player.units, truck);
    CBuilding* building = Make("Block", &player);
    // The last argument asks from the player's view. With 0 the transport's marker blocks in both
    // cases, claimed or not.
    EXPECT_EQ(building->CanPlaceAt({40, 40, 0}, 0, 0, 1), answer) << x;
    EXPECT_EQ(building->CanPlaceAt({40, 40, 0}, 0, 0, 0), 0) << "outside a player's view " << x;
  }
  // The truck leaves the list before its last reference goes, and the player and the slot table
  // let go of slot before it falls out of scope. Skipping either would leave dangling pointers for
  // the fixture's teardown.
  DeleteObjectList(player.units);
  truck->Release();
  slot.worldPlayers[0] = nullptr;
  player.globalPlayer = nullptr;
  globalPlayers[3] = savedSlot;
}

}  // namespace
