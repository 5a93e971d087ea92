// Map objects on the block grid: presence counters, attachments of multi-cell objects,
// search from every block they reach, damage against armour and the stream form.
#include "objects/map_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/terrain_queries.h"
#include "gamedata/worlds.h"
#include "map_object_fixture.h"
#include "objects/block_attachments.h"
#include "objects/cell_occupancy.h"
#include "gamedata/class_ids.h"
#include "objects/footprints.h"
#include "objects/hit_sides.h"
#include "support/object_form_writer.h"

namespace {

using namespace testing_support;

// The owner's slot and the block list hold the only references: detaching frees the
// attachment, which must not be touched afterwards (the address sanitizer sees the freed slot).
TEST_F(MapObjectTest, AnAttachmentUninitialisedDirectlyLeavesItsOwnerAndItsBlock) {
  LoadRecords(0x201, {MeshRecord("Bunker", 0x201, {"Big"})});
  TCrate* bunker = Make("Bunker");
  // Clearing the one-cell flag makes the object use its mesh's 2 x 2 footprint, which is what
  // reaches over the block border.
  bunker->mapFlags &= u8(~kMapOneCell);
  bunker->PlaceAtCell(12, 12, 0, 0, 1);  // its own block is (3, 3)
  i32 slot = -1;
  for (i32 n = 0; n < kAttachmentSlots && slot < 0; ++n)
    if (bunker->GetAttachment(n)) slot = n;
  ASSERT_GE(slot, 0);
  CObjectAttachment* attachment = bunker->GetAttachment(slot);
  // A block is 4 cells of 256 units, hence the shift by 10. The block is worked out now because
  // the attachment is freed by the call below.
  const i32 bx = attachment->position.x >> 10, by = attachment->position.y >> 10;
  ASSERT_EQ(ListSize(bx, by), 1);
  // Ending the attachment from its own side has to clear the owner's slot and the block's list
  // entry together; either one left behind would point at a freed object.
  attachment->Uninitialize();
  EXPECT_EQ(bunker->GetAttachment(slot), nullptr);
  EXPECT_EQ(ListSize(bx, by), 0);
  bunker->Remove(0, nullptr);
  bunker->Release();
}

// A block is 4 x 4 cells, so cells 8 to 11 share block 2. The counters change only when the block
// does.
TEST_F(MapObjectTest, AOneCellMoveInsideABlockLeavesTheCountersAlone) {
  LoadRecords(0x201, {MeshRecord("Crate", 0x201, {"Small"})});
  TCrate* crate = Make("Crate");
  crate->PlaceAtCell(9, 9, 0, 0, 1);
  EXPECT_TRUE(crate->IsInBlockGrid());
  EXPECT_EQ(ListSize(2, 2), 1);
  // The crate counts as neutral, number 15, and the mask holds one bit for each number whose
  // counter is not zero: 1 << 15 = 0x8000.
  EXPECT_EQ(cellMaps.blockPlayerCounters[BlockIndex(2, 2)][15], 1);
  EXPECT_EQ(cellMaps.blockPlayerMask[BlockIndex(2, 2)], 0x8000);

  // Cell (10, 11) is still in block (2, 2), as 10 / 4 and 11 / 4 both give 2.
  CMapPos inside{u16(10 << 8 | 128), u16(11 << 8 | 128), 0};
  crate->SetPosition(inside, crate->angles, 3);
  EXPECT_EQ(ListSize(2, 2), 1);
  // Still 1: a move that counted the object again without taking it out first would show 2 here.
  EXPECT_EQ(cellMaps.blockPlayerCounters[BlockIndex(2, 2)][15], 1);

  // Cell 12 is the first of block 3, so only the block column changes.
  CMapPos outside{u16(12 << 8 | 128), u16(11 << 8 | 128), 0};
  crate->SetPosition(outside, crate->angles, 3);
  EXPECT_EQ(ListSize(2, 2), 0);
  EXPECT_EQ(ListSize(3, 2), 1);
  EXPECT_EQ(cellMaps.blockPlayerCounters[BlockIndex(2, 2)][15], 0);
  // The mask bit goes when the last object of that number leaves; a stale bit would report a
  // presence that is gone.
  EXPECT_EQ(cellMaps.blockPlayerMask[BlockIndex(2, 2)], 0);
  EXPECT_EQ(cellMaps.blockPlayerMask[BlockIndex(3, 2)], 0x8000);

  crate->Remove(0, nullptr);
  EXPECT_FALSE(crate->IsInBlockGrid());
  EXPECT_EQ(ListSize(3, 2), 0);
  // Remove gave back the grid's reference, and the creator's is left.
  EXPECT_EQ(crate->GetRefCount(), 1u);
  crate->Release();
}

TEST_F(MapObjectTest, AnObjectAcrossABlockCornerIsFoundFromAllFourBlocks) {
  LoadRecords(0x201, {MeshRecord("Bunker", 0x201, {"Big"})});
  TCrate* bunker = Make("Bunker");
  bunker->mapFlags &= u8(~kMapOneCell);
  bunker->PlaceAtCell(12, 12, 0, 0, 1);  // covers (11..12, 11..12)
  // The search looks at the cell's occupancy kind as well as at the block lists, so the covered
  // cells must be marked before it can find the bunker.
  bunker->MarkCells(kOccupancyBuilding, -1, -1, -1, -1);
  i32 attached = 0;
  for (i32 n = 0; n < kAttachmentSlots; ++n) attached += bunker->GetAttachment(n) != nullptr;
  // The bunker itself stands in the list of its own block (3, 3); the other three blocks it
  // touches each get an attachment.
  EXPECT_EQ(attached, 3);
  for (i32 by : {2, 3})
    for (i32 bx : {2, 3}) EXPECT_EQ(ListSize(bx, by), 1) << bx << "," << by;
  for (i32 y : {11, 12})
    for (i32 x : {11, 12}) {
      CObjectRef<CMapObject> found;
      // Each of the four cells lies in another block, so three of these searches reach the bunker
      // by way of an attachment.
      EXPECT_EQ(FindObjectAtCell(1, x, y, 0, found, nullptr), bunker) << x << "," << y;
      EXPECT_EQ(found.Get(), bunker);
      // The last argument names an object to pass over, and nothing else covers the cell.
      EXPECT_EQ(FindObjectAtCell(1, x, y, 0, found, bunker), nullptr);
      EXPECT_EQ(FindObjectAtCell(3, x, y, 0, found, nullptr), nullptr);
    }
  CObjectRef<CMapObject> none;
  // A marked cell is not enough: block (3, 3) lists the bunker, but its footprint ends at column
  // 12, so the search finds nothing at 13.
  SetOccupancyKind(13, 12, 0, kOccupancyBuilding);
  EXPECT_EQ(FindObjectAtCell(1, 13, 12, 0, none, nullptr), nullptr);
  EXPECT_EQ(FindObjectAtCell(7, 12, 12, 0, none, nullptr), nullptr);

  // One cell east the footprint still reaches block (3, 2): that attachment stays alone.
  CObjectAttachment* north = nullptr;
  for (i32 n = 0; n < kAttachmentSlots; ++n)
    if (CObjectAttachment* a = bunker->GetAttachment(n); a && (a->position.x >> 10) == 3 &&
                                                         (a->position.y >> 10) == 2)
      north = a;
  ASSERT_NE(north, nullptr);
  // The footprint moves to columns 12 to 13 and rows 11 to 12, which touches blocks (3, 2) and (3,
  // 3) only.
  bunker->SetPosition(CMapPos{u16(13 << 8 | 128), u16(12 << 8 | 128), 0}, bunker->angles, 3);
  i32 left = 0;
  for (i32 n = 0; n < kAttachmentSlots; ++n) {
    if (!bunker->GetAttachment(n)) continue;
    ++left;
    // The same pointer shows that an attachment whose block is still needed is kept, not dropped
    // and made anew.
    EXPECT_EQ(bunker->GetAttachment(n), north);
  }
  EXPECT_EQ(left, 1);
  // The two western blocks are no longer touched and must not list anything.
  EXPECT_EQ(ListSize(2, 2) + ListSize(2, 3), 0);
  // Far away inside one block: no attachments.
  bunker->SetPosition(CMapPos{u16(21 << 8 | 128), u16(21 << 8 | 128), 0}, bunker->angles, 3);
  // Cells 20 to 21 on both axes lie inside block (5, 5), so the object's own list entry is enough.
  for (i32 n = 0; n < kAttachmentSlots; ++n) EXPECT_EQ(bunker->GetAttachment(n), nullptr);
  EXPECT_EQ(ListSize(2, 2) + ListSize(3, 2) + ListSize(2, 3) + ListSize(3, 3), 0);
  bunker->Remove(0, nullptr);
  bunker->Release();
}

TEST_F(MapObjectTest, AnAsymmetricFootprintsRectangleFollowsTheDirection) {
  // A 2 x 3 footprint with one code per quadrant: the rectangle at each of the
  // four directions is the cells that the covering rule gives.
  constexpr u32 kCodes[4] = {0xCCC0u | 1u << 30 | 2u << 28, 0xEE00u | 2u << 30 | 1u << 28,
                             0x0666u | 2u << 30 | 3u << 28, 0x0077u | 3u << 30 | 3u << 28};
  // Right and bottom edges are exclusive. In the first code the low 16 bits are four rows of four
  // cells, top row first: 0xCCC0 fills the left two columns of three rows. The object's own cell
  // (20, 30) is column 1, row 2 of that pattern, so it covers columns 19 to 20 and rows 28 to 30.
  const CCellRect expected[4] = {
      {19, 28, 21, 31}, {18, 29, 21, 31}, {19, 28, 21, 31}, {18, 29, 21, 31}};
  MeshHooks().footprint = [&](const FakeMesh&, i32 quadrant) -> u32 { return kCodes[quadrant & 3]; };
  AddMesh("Long");
  LoadRecords(0x201, {MeshRecord("Wagon", 0x201, {"Long"})});
  TCrate* wagon = Make("Wagon");
  wagon->mapFlags &= u8(~kMapOneCell);
  for (i32 q = 0; q < 4; ++q) {
    // The extra 17 puts each direction inside its quadrant instead of on its edge: 17, 81, 145 and
    // 209 divided by 64 give 0 to 3.
    const u8 direction = u8(64 * q + 17);
    wagon->SetPosition(CMapPos{u16(20 << 8 | 0x80), u16(30 << 8 | 0x80), 0},
                       CByte3{{direction, 0, 0}}, 0);
    EXPECT_EQ(wagon->GetFootprintRect(), expected[q]) << q;
    // The area searched is wider than any of the four rectangles, so a cell covered by mistake
    // outside them is noticed too.
    for (i32 y = 26; y < 34; ++y)
      for (i32 x = 16; x < 24; ++x)
        EXPECT_EQ(wagon->OccupiesCell(x, y, 0), expected[q].Contains(x, y)) << q << " " << x << "," << y;
  }
  wagon->Release();
}

TEST_F(MapObjectTest, FootprintQueriesOfAPlacedObject) {
  LoadRecords(0x201, {MeshRecord("Bunker", 0x201, {"Big"})});
  TCrate* bunker = Make("Bunker");
  bunker->mapFlags &= u8(~kMapOneCell);
  // x lies 16 units past the middle of cell 10, which moves the fine rectangle but not the cell
  // rectangle. The z puts the object on level 1.
  bunker->SetPosition(CMapPos{u16(10 << 8 | 0x90), u16(10 << 8 | 0x80), 1 << 13}, CByte3{}, 0);
  // The 2 x 2 footprint reaches one cell back from the object's own, so it covers 9 to 10, with 11
  // as the exclusive edge.
  EXPECT_EQ(bunker->GetFootprintRect(), (CCellRect{9, 9, 11, 11}));
  // The fine rectangle is inclusive and follows the exact position: x runs from 2704 - 384 = 2320
  // for 512 units, to 2831.
  EXPECT_EQ(bunker->GetFootprintFineRect(),
            (CCellRect{9 * 256 + 16, 9 * 256, 11 * 256 + 15, 11 * 256 - 1}));
  EXPECT_TRUE(bunker->OccupiesCell(9, 9, 1));
  // The cell is covered, but on level 1; the level has to match as well.
  EXPECT_FALSE(bunker->OccupiesCell(10, 10, 0));
  i32 cx = 0, cy = 0;
  // Each axis is brought into the covered range by itself: 0 rises to 9, and 20 falls to 10.
  bunker->GetNearestFootprintCell(0, 20, &cx, &cy);
  EXPECT_EQ(cx, 9);
  EXPECT_EQ(cy, 10);
  // Two cells as x, y pairs; the count passed below is the number of pairs. (9, 9) is covered and
  // (11, 11) is not.
  const i32 cells[] = {9, 9, 11, 11};
  EXPECT_TRUE(bunker->OccupiesAnyCell(10, 10, 0, cells, 2));
  EXPECT_FALSE(bunker->OccupiesAllCells(10, 10, 0, cells, 2));
  // With no cells to test the answer is yes, so a caller with an empty list gets true.
  EXPECT_TRUE(bunker->OccupiesAllCells(10, 10, 0, cells, 0));
  // (9, 11) lies straight below the footprint, toward larger y, which is direction 0.
  EXPECT_EQ(bunker->GetDirectionToCell(9, 11), 0);
  // Here the footprint is taken at (20, 20) and not where the bunker stands. Cell (20, 18) lies
  // toward smaller y, direction 128.
  EXPECT_EQ(GetDirectionFromFootprint(*bunker, 20, 20, 1, 0, 20, 18), 128);
  EXPECT_TRUE(bunker->OccupiesCellAt(20, 20, 0, 19, 19));
  EXPECT_TRUE(IsCellNextToObject(*bunker, 11, 10, 1));
  EXPECT_FALSE(IsCellNextToObject(*bunker, 11, 10, 0));  // another level
  // (11, 11) touches the footprint only at a corner, which does not count as next to it but does
  // count as around it.
  EXPECT_FALSE(IsCellNextToObject(*bunker, 11, 11, 1));
  EXPECT_TRUE(IsCellAroundObject(*bunker, 11, 11, 1));
  EXPECT_TRUE(IsCellNextToFootprint(*bunker, 20, 20, 0, 0, 21, 20, 0));
  EXPECT_FALSE(IsCellAroundFootprint(*bunker, 20, 20, 0, 0, 21, 20, 1));
  // The position given is used and the bunker's own ignored: x 5247 - 384 = 4863, and y 1024 - 384
  // = 640, each for 512 units.
  EXPECT_EQ(bunker->GetFootprintFineRectAt(CMapPos{u16(20 << 8 | 0x7F), u16(4 << 8), 0}, 64),
            (CCellRect{19 * 256 - 1, 3 * 256 - 128, 21 * 256 - 2, 5 * 256 - 129}));
  // Offsets from the object's own cell; the footprint covers -1 and 0 on both axes.
  struct Cover {
    i32 dx, dy;
    bool covered;
  } covers[] = {{0, 0, true},   {-1, -1, true}, {-1, 0, true},  {0, -1, true},
                {1, 0, false},  {0, 1, false},  {-2, 0, false}, {1, 1, false}};
  for (const Cover& c : covers)
    EXPECT_EQ(bunker->CoversRelativeCell(c.dx, c.dy), c.covered) << c.dx << "," << c.dy;
  CMapPos approach;
  // The answer 0 means that no cell was found, so the output is not read here.
  EXPECT_EQ(bunker->FindApproachCell(CMapPos{0, 0, 0}, 0, 0, &approach), 0);  // no floor there
  bunker->SetPosition(CMapPos{u16(10 << 8 | 0x80), u16(10 << 8 | 0x80), 0}, CByte3{}, 0);
  // The start is due east, and (11, 10) is the nearest cell outside the footprint in the same row.
  ASSERT_EQ(bunker->FindApproachCell(CMapPos{u16(20 << 8 | 0x80), u16(10 << 8 | 0x80), 0}, 0, 0,
                                     &approach),
            1);
  EXPECT_EQ(approach.x, 11);
  EXPECT_EQ(approach.y, 10);
  // These two are the whole east side, so the search has to go round to the south side.
  const i32 excluded[2][2] = {{11, 10}, {11, 9}};
  ASSERT_EQ(bunker->FindApproachCellExcluding(CMapPos{u16(20 << 8 | 0x80), u16(10 << 8 | 0x80), 0},
                                              0, 0, excluded, &approach),
            1);
  EXPECT_EQ(approach.x, 10);  // the nearest east-side cells passed over
  EXPECT_EQ(approach.y, 11);
  // From the south-east the answer is diagonal to the footprint: this search also accepts cells
  // that meet it only at a corner.
  ASSERT_EQ(bunker->FindAdjacentCell(CMapPos{u16(20 << 8 | 0x80), u16(20 << 8 | 0x80), 0}, 0, 0,
                                     &approach),
            1);
  EXPECT_EQ(approach.x, 11);  // the corner cell
  EXPECT_EQ(approach.y, 11);
  bunker->Release();
}

TEST_F(MapObjectTest, TerrainFollowingFromFourSamplesAroundTheBody) {
  // Samples lie half a cell, 128 units, from the middle on each side.
  MeshHooks().extents = [](const FakeMesh&, u16 extents[4], u16* height) {
    for (i32 n = 0; n < 4; ++n) extents[n] = 128;
    *height = 100;
  };
  std::vector<ParRecord> records;
  for (i32 movementClass = 0; movementClass < 4; ++movementClass) {
    records.push_back(MeshRecord("Class" + std::to_string(movementClass), 0x201, {"Big"}));
    // Field 38 holds the movement class, so one record for each class is enough to compare their
    // behaviour.
    records.back().fields[38] = Num(u32(movementClass));
  }
  LoadRecords(0x201, records);
  // At the middle of cell 20 a slope of 64 per cell gives 64 * 20.5 = 1312, and class 3 stands 64
  // higher, at 1376. The 247 is -9 as a signed byte, the tilt of a rise of 64 over 256. On level 1
  // the ground is a flat 2048, and for class 3 the extra 64 is in the answer but not in the stored
  // height.
  struct Case {
    bool slopeAlongY;  // else along x; 64 per cell either way
    i32 movementClass;
    i32 level;
    i32 applyHeight, noTilt;
    i32 answer;
    u16 heightBits;
    u8 pitch, roll;  // the object starts with pitch 5, roll 7
  } cases[] = {
      {true, 1, 0, 1, 0, 1312, 1312, 247, 0},    // nose down the slope
      {false, 1, 0, 1, 0, 1312, 1312, 0, 247},   // rolled
      {true, 2, 0, 1, 0, 1312, 1312, 0, 0},      // class 2 stays level
      {true, 3, 0, 1, 0, 1376, 1376, 247, 7},    // raised, roll kept
      {true, 1, 0, 0, 1, 1312, 1312, 5, 7},      // height always set on the ground
      {true, 1, 1, 1, 0, 2048, 2048, 0, 0},
      {true, 3, 1, 1, 0, 2112, 2048, 0, 0},
      {true, 1, 1, 0, 0, 0, 1234, 5, 7},         // nothing changes up there
  };
  std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
  for (const Case& c : cases) {
    // Fills more cells than the samples touch, so that none of them reads an old height.
    for (i32 y = 15; y < 26; ++y)
      for (i32 x = 15; x < 26; ++x)
        cellMaps.altitude[CellIndex(x, y)] = u16(64 * (c.slopeAlongY ? y : x));
    TCrate* tank = Make(("Class" + std::to_string(c.movementClass)).c_str());
    // Starts at height 1234, which no case computes, so an untouched height can be told from a
    // written one.
    CMapPos at{u16(20 << 8 | 128), u16(20 << 8 | 128), u16(c.level << 13 | 1234)};
    CByte3 turn;
    turn.values[1] = 5;
    turn.values[2] = 7;
    EXPECT_EQ(tank->ConformToTerrain(at, turn, -1, c.applyHeight, c.noTilt, nullptr), c.answer)
        << c.movementClass << " " << c.level;
    EXPECT_EQ(at.z, u16(c.level << 13 | c.heightBits)) << c.movementClass << " " << c.level;
    EXPECT_EQ(turn.values[1], c.pitch) << c.movementClass << " " << c.level;
    EXPECT_EQ(turn.values[2], c.roll) << c.movementClass << " " << c.level;
    tank->Release();
  }
  // Runs on the slope the last case left, where cell row 20 gives 1312. Class 0 is not settled and
  // keeps its 99.
  for (i32 movementClass : {0, 1}) {
    TCrate* tank = Make(("Class" + std::to_string(movementClass)).c_str());
    tank->SetPosition(CMapPos{u16(20 << 8 | 128), u16(20 << 8 | 128), 99}, CByte3{}, 0);
    tank->SettleOnTerrain();
    EXPECT_EQ(tank->position.z, movementClass ? 1312 : 99);
    tank->Release();
  }
  // The altitude map is global and the fixture's own resets do not cover it, so the slope would
  // leak into other tests.
  std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
}

class TLeaningUnit : public TCrate {
 public:
  u32 GetClassId() const override { return kClassUnit; }
};

// The lean replaces the roll only for an object of the unit class, and not when tilting is
// switched off. The level and applyHeight make no difference to it.
TEST_F(MapObjectTest, AClass3UnitRollsByItsLeanAtEveryLevel) {
  ParRecord record = MeshRecord("Hover", 0x201, {"Small"});
  record.fields[38] = Num(3);
  LoadRecords(0x201, {record});
  // A lean of -5 is stored in an unsigned byte as 256 - 5 = 251.
  objectServices.unitLeanRoll = [](CGeneric&) -> i8 { return -5; };
  struct Case {
    bool unit;
    i32 level, applyHeight, noTilt;
    u8 roll;  // the roll starts at 7
  } cases[] = {{true, 0, 1, 0, 251}, {true, 1, 0, 0, 251}, {true, 1, 1, 0, 251},
               {true, 0, 1, 1, 7},   {false, 0, 1, 0, 7}};
  for (const Case& c : cases) {
    CMapObject* hover = c.unit ? Make<TLeaningUnit>("Hover") : Make("Hover");
    CMapPos at{u16(20 << 8 | 128), u16(20 << 8 | 128), u16(c.level << 13)};
    CByte3 turn;
    turn.values[2] = 7;
    hover->ConformToTerrain(at, turn, -1, c.applyHeight, c.noTilt, nullptr);
    EXPECT_EQ(turn.values[2], c.roll) << c.unit << " " << c.level << " " << c.applyHeight;
    hover->Release();
  }
}

TEST_F(MapObjectTest, TerrainFollowingStandsOnABridgeDeck) {
  LoadRecords(0x201, {MeshRecord("Truck", 0x201, {"Small"})});
  // The deck height differs from the ground, which is 0 here, so the answer shows which of the two
  // was used.
  objectServices.bridgeDeckHeight = [](i32, i32) { return 400; };
  TCrate* truck = Make("Truck");
  struct Case {
    bool bridge;
    i32 answer;
  } cases[] = {{false, 0}, {true, 400}};
  for (const Case& c : cases) {
    // Only the cell's kind changes between the cases; the deck hook is present in both, and its
    // 400 must not be used without a bridge.
    cellMaps.cellWords[CellIndex(20, 20)] = c.bridge ? kCellKindBridge : 0;
    CMapPos at{u16(20 << 8 | 128), u16(20 << 8 | 128), 0};
    CByte3 turn;
    EXPECT_EQ(truck->ConformToTerrain(at, turn, 2, 1, 0, nullptr), c.answer) << c.bridge;
    EXPECT_EQ(at.z, c.answer);
  }
  truck->Release();
}

// A set bit is an open passage and a clear one is closed. The bunker covers (9..10, 9..10), and a
// passage between two cells is kept in just one of them, so closing the footprint also writes to
// cells beside it.
TEST_F(MapObjectTest, EdgeBitsCloseAroundTheFootprintAndPastItsCorners) {
  LoadRecords(0x201, {MeshRecord("Bunker", 0x201, {"Big"})});
  TCrate* bunker = Make("Bunker");
  bunker->mapFlags &= u8(~kMapOneCell);
  bunker->SetPosition(CMapPos{u16(10 << 8 | 128), u16(10 << 8 | 128), 0}, CByte3{}, 0);
  enum Scenario { kPlain, kMaskedCorner, kBuildingBeside };
  // One expectation for each scenario, in the order of the enum, which serves as the index.
  struct Case {
    i32 x, y, bit;  // bits 4 north, 5 west, 6 north-west, 7 north-east
    bool closed[3];
  } cases[] = {
      {9, 9, 4, {true, true, true}},     {10, 10, 6, {true, true, true}},   // own passages
      {11, 9, 5, {true, true, true}},    {10, 11, 4, {true, true, true}},   // east, south
      {8, 10, 7, {true, true, true}},    {11, 11, 6, {true, true, true}},   // SW, SE diagonals
      {8, 9, 7, {true, false, true}},    // past the north-west corner of (9, 9)
      {11, 9, 6, {true, true, false}},   // past the north-east corner of (10, 9)
      {11, 10, 6, {true, true, true}},
      {8, 9, 5, {false, false, false}},  {8, 8, 6, {false, false, false}},
      {11, 11, 7, {false, false, false}}, {12, 10, 5, {false, false, false}},
      {9, 8, 4, {false, false, false}},
  };
  // Static, so that the hook can read it without a capture while the scenarios change it.
  static u64 cornerMask = 0;
  MeshHooks().corners = [](const FakeMesh&, i32) { return cornerMask; };
  for (i32 scenario : {kPlain, kMaskedCorner, kBuildingBeside}) {
    // UpdateEdgeBits clears bits, so each scenario starts again from open cells; what an earlier
    // one closed would otherwise hide a missing write. 0xFF0 opens four bits for each of the two
    // levels.
    for (i32 y = 5; y < 15; ++y)
      for (i32 x = 5; x < 15; ++x) cellMaps.cellWords[CellIndex(x, y)] = 0xFF0;
    cornerMask = scenario == kMaskedCorner ? 1ull << 63 : 0;  // (9, 9): north-west open
    // (10, 8) is where the north-west passage of (11, 9) leads. With a building there that bit
    // stays set, the one change from the plain scenario.
    if (scenario == kBuildingBeside) SetOccupancyKind(10, 8, 0, kOccupancyBuilding);
    bunker->UpdateEdgeBits();
    for (const Case& c : cases) {
      u32 word = cellMaps.cellWords[CellIndex(c.x, c.y)];
      EXPECT_EQ((word >> c.bit & 1) == 0, c.closed[scenario])
          << "scenario " << scenario << " cell " << c.x << "," << c.y << " bit " << c.bit;
      // The bunker is on the lower level, so bits 8 to 11 must keep their starting value.
      EXPECT_EQ(word >> 8 & 15, 15u) << "the upper level stays open";
    }
  }
  bunker->Release();
}

class TUnitCrate : public TCrate {
 public:
  u32 GetClassId() const override { return kClassUnit; }
};
class TSquadCrate : public TCrate {
 public:
  u32 GetClassId() const override { return kClassHumanSquad; }
};

// A unit is found only if the cell is marked for units, the level matches and the unit's footprint
// covers the cell. A squad and a crate on marked cells are passed over because of their class.
TEST_F(MapObjectTest, AUnitIsFoundOnACellMarkedForUnits) {
  LoadRecords(0x201, {MeshRecord("Jeep", 0x201, {"Small"}), MeshRecord("Tank", 0x201, {"Big"})});
  TUnitCrate* jeep = Make<TUnitCrate>("Jeep");
  jeep->PlaceAtCell(9, 9, 0, 0, 1);
  TSquadCrate* squad = Make<TSquadCrate>("Jeep");
  squad->PlaceAtCell(10, 9, 0, 0, 1);
  TUnitCrate* tank = Make<TUnitCrate>("Tank");
  tank->mapFlags &= u8(~kMapOneCell);
  // Across several cells the unit must be found from each of them, not just from the one it was
  // placed at.
  tank->PlaceAtCell(21, 21, 0, 0, 1);  // covers (20..21, 20..21)
  TCrate* crate = Make("Jeep");
  crate->PlaceAtCell(30, 30, 0, 0, 1);
  struct Case {
    i32 x, y, level;
    u32 occupancy;
    CMapObject* found;
  } cases[] = {
      {9, 9, 0, 1, jeep},      {9, 9, 0, 0, nullptr}, {9, 9, 0, 2, nullptr},
      {9, 9, 1, 1, nullptr},   {10, 9, 0, 1, nullptr},  // a squad does not count
      {20, 20, 0, 1, tank},    {21, 21, 0, 1, tank},  {22, 21, 0, 1, nullptr},
      {30, 30, 0, 1, nullptr},  // not a unit
  };
  for (const Case& c : cases) {
    // The mark is set for this case and taken off afterwards, so the next search is not answered
    // by an earlier case's mark.
    SetOccupancyKind(c.x, c.y, c.level, c.occupancy);
    // Starts with a reference to the crate, so a search that finds nothing has to clear the output
    // and not just leave it alone.
    CObjectRef<CMapObject> out(crate);
    FindUnitOnCell(c.x, c.y, c.level, out);
    EXPECT_EQ(out.Get(), c.found) << c.x << "," << c.y << " level " << c.level;
    SetOccupancyKind(c.x, c.y, c.level, 0);
  }
  // A unit's own claim decides where it is given: the jeep claims the cell it drives into.
  static CMapObject* claimer = jeep;
  // The claim is on (8, 9) while the jeep stands at (9, 9), so finding it there can only come from
  // the claim and not from the footprint.
  objectServices.unitClaimsCell = [](CMapObject& unit, i32 x, i32 y, i32) {
    return &unit == claimer && x == 8 && y == 9;
  };
  SetOccupancyKind(8, 9, 0, 1);
  CObjectRef<CMapObject> claimed;
  FindUnitOnCell(8, 9, 0, claimed);
  EXPECT_EQ(claimed.Get(), jeep);
  SetOccupancyKind(8, 9, 0, 0);
  // Each object is held by the grid and by the test, so each needs both calls.
  for (CMapObject* object : {static_cast<CMapObject*>(jeep), static_cast<CMapObject*>(squad),
                             static_cast<CMapObject*>(tank), static_cast<CMapObject*>(crate)}) {
    object->Remove(0, nullptr);
    object->Release();
  }
}

TEST_F(MapObjectTest, AFlyingUnitIsOnItsCellOnlyWhileUp) {
  ParRecord record = MeshRecord("Copter", 0x201, {"Small"});
  // The record is shorter than field 96, so it is padded with zeros before that field can be
  // written.
  record.fields.resize(97, Num(0));
  record.fields[96] = Num(3 << 3);  // a flying unit category
  LoadRecords(0x201, {record});
  TUnitCrate* copter = Make<TUnitCrate>("Copter");
  copter->PlaceAtCell(9, 9, 0, 0, 1);
  // The cell stays marked for units throughout, so the flags alone decide the result.
  SetOccupancyKind(9, 9, 0, 1);
  struct Case {
    u32 flags;
    bool found;
  } cases[] = {{0, false}, {1u << 17, true}, {1u << 18, true}};
  for (const Case& c : cases) {
    // Clears bits 17 and 18 before setting the case's own, so that each bit is tried alone; either
    // is enough for the unit to be found.
    copter->flags = (copter->flags & ~(3u << 17)) | c.flags;
    CObjectRef<CMapObject> out;
    EXPECT_EQ(FindObjectAtCell(5, 9, 9, 0, out, nullptr) != nullptr, c.found) << c.flags;
  }
  SetOccupancyKind(9, 9, 0, 0);
  copter->Remove(0, nullptr);
  copter->Release();
}

// On level 1 the ground height plays no part: 900 below still gives 2048. Movement class 3 adds 64
// on both levels.
TEST_F(MapObjectTest, StandingHeightAboveGroundIsTheUpperLevel) {
  ParRecord raised = MeshRecord("Raised", 0x201, {"Small"});
  raised.fields[38] = Num(3);
  LoadRecords(0x201, {MeshRecord("Crate", 0x201, {"Small"}), raised});
  TCrate* crate = Make("Crate");
  TCrate* high = Make("Raised");
  cellMaps.altitude[CellIndex(5, 5)] = 900;
  EXPECT_EQ(crate->GetStandingHeight(5, 5, 1), 2048);
  EXPECT_EQ(high->GetStandingHeight(5, 5, 1), 2048 + 64);
  // Compares the two objects instead of naming a height, as the ground level follows the altitude
  // map.
  EXPECT_EQ(high->GetStandingHeight(5, 5, 0) - crate->GetStandingHeight(5, 5, 0), 64);
  // The altitude map is shared by the tests, so the changed cell is put back.
  cellMaps.altitude[CellIndex(5, 5)] = 0;
  crate->Release();
  high->Release();
}

// The mask tells which neighbouring blocks a footprint reaches. The 2 x 2 one covers its cell and
// the one before it on each axis: at (12, 10) it reaches column 11 and so the western block, 16;
// at (10, 12) the northern one, 64; at (12, 12) both and the diagonal one, 128. At (13, 13) it
// starts at 12 and stays inside.
TEST_F(MapObjectTest, NeighbourBlockMasks) {
  struct Case {
    i32 x, y;
    u8 mask;
  } cases[] = {{10, 10, 0}, {12, 10, 16}, {10, 12, 64}, {12, 12, 16 | 64 | 128}, {13, 13, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(NeighbourBlockMask(kTwoByTwo, c.x, c.y), c.mask) << c.x << "," << c.y;
}

// Armour takes a percentage off the blow while penetration is below the side's threshold: side 3
// with 99 against 100 loses 100 - 30 = 70 and keeps 930. At 100 the blow counts in full and leaves
// 900. Side 2 shows the same full blow when armour is ignored.
TEST_F(MapObjectTest, DamageBySideAgainstArmour) {
  // The sides of Wall differ, so the hit points left tell which side was used. Even has equal
  // sides, so its case with side -1 expects 925 whichever side is worked out.
  LoadRecords(0x201, {Armoured("Wall", "Small", {50, 10, 20, 30, 40}, {100, 100, 100, 100, 5},
                               1000),
                      Armoured("Even", "Small", {25, 25, 25, 25, 25}, {100, 100, 100, 100, 100},
                               1000)});
  struct Case {
    const char* record;
    i32 side;
    i32 penetration;
    i32 ignoreArmour;
    i32 left;
  } cases[] = {
      {"Wall", 0, 0, 0, 950},   {"Wall", 1, 0, 0, 910}, {"Wall", 3, 99, 0, 930},
      {"Wall", 3, 100, 0, 900}, {"Wall", 4, 5, 0, 900}, {"Wall", 2, 0, 1, 900},
      {"Even", -1, 0, 0, 925},
  };
  for (const Case& c : cases) {
    TCrate* wall = Make(c.record);
    // The answer is 0 as long as the object survives; the damage done has to be read from the hit
    // points.
    EXPECT_EQ(wall->TakeDamage(wall->position, wall->angles, -1, 100, 0, c.penetration,
                               c.ignoreArmour, c.side),
              0);
    EXPECT_EQ(wall->GetHitPoints(), c.left) << c.record << " " << c.side;
    wall->Release();
  }
}

TEST_F(MapObjectTest, OnlyAnActiveObjectInTheWorldIsDestroyed) {
  LoadRecords(0x201, {Armoured("Crate", "Small", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 50)});
  TCrate* loose = Make("Crate");
  // A blow that uses up all hit points of an object outside the grid still answers 0 and leaves it
  // active: destruction needs a place in the world.
  EXPECT_EQ(loose->TakeDamage(loose->position, loose->angles, -1, 50, 0, 0, 0, -1), 0);
  EXPECT_EQ(loose->GetHitPoints(), 0);
  EXPECT_TRUE(loose->IsActive());
  loose->Release();

  TCrate* placed = Make("Crate");
  placed->PlaceAtCell(5, 5, 0, 0, 1);
  // 80 exceeds the 50 hit points. The object is destroyed and taken off its block within the call,
  // so no Remove follows.
  EXPECT_EQ(placed->TakeDamage(placed->position, placed->angles, -1, 80, 0, 0, 0, -1),
            kDestroyedAnswer);
  EXPECT_FALSE(placed->IsActive());
  EXPECT_FALSE(placed->IsInBlockGrid());
  EXPECT_EQ(ListSize(1, 1), 0);
  // The test's own reference outlives the destruction, which is why the checks above may still
  // read the object.
  placed->Release();
}

class TOwned : public TCrate {
 public:
  CObjectOwner* GetPlayer() override { return player; }
  // Keeps the player credited, so that the test can compare it after the kill.
  void NotifyDestroyed(i32, CObjectOwner* killer) override { creditedTo = killer; }
  CObjectOwner* player = nullptr;
  CObjectOwner* creditedTo = nullptr;
};

// Credit goes first to the player of the shooter behind the projectile, then, without a shooter,
// to the projectile's own player. Without an attacker nobody is credited, even though a shooter is
// set.
TEST_F(MapObjectTest, AKillFromAProjectileIsCreditedToItsShootersPlayer) {
  LoadRecords(0x201, {Armoured("Wall", "Small", {50, 50, 50, 50, 50}, {100, 100, 100, 100, 100},
                               100)});
  // Static, so that the hooks below can refer to them without a capture.
  static CObjectOwner shooterPlayer, projectilePlayer;
  static CGeneric* shooter = nullptr;
  objectServices.projectileShooter = [](CGeneric&) { return shooter; };
  objectServices.projectilePlayer = [](CGeneric&) { return &projectilePlayer; };
  TOwned* gunner = Make<TOwned>("Wall");
  gunner->player = &shooterPlayer;
  CGeneric projectile;
  struct Case {
    CGeneric* shooter;
    CGeneric* attacker;
    CObjectOwner* credited;
  } cases[] = {{gunner, &projectile, &shooterPlayer},
               {nullptr, &projectile, &projectilePlayer},
               {gunner, nullptr, nullptr}};
  for (const Case& c : cases) {
    shooter = c.shooter;
    TOwned* wall = Make<TOwned>("Wall");
    wall->PlaceAtCell(5, 5, 0, 0, 1);
    // Together with the reference from Make this gives the test two of its own, and both are
    // released at the end of the round.
    wall->AddRef();
    // The armour halves the first blow even though a script could not ask to skip it.
    EXPECT_EQ(wall->TakeDamageFrom(c.attacker, wall->position, wall->angles, -1, 100, 0, 0, 0, 0),
              0);
    // Armour 50 halves the blow of 100, so the first leaves 50 of 100 and the second brings it to
    // 0.
    EXPECT_EQ(wall->GetHitPoints(), 50);
    EXPECT_EQ(wall->TakeDamageFrom(c.attacker, wall->position, wall->angles, -1, 100, 0, 0, 0, 0),
              kDestroyedAnswer);
    EXPECT_EQ(wall->creditedTo, c.credited);
    wall->Release();
    wall->Release();
  }
  gunner->Release();
}

// The first blow leaves 60 of 100, not below half, so there is no effect. The second leaves 40 and
// starts one at tick 200. At 300 only 100 ticks have passed, at 301 it is 101, and the next is due
// at 402.
TEST_F(MapObjectTest, DamageEffectsAtMostOncePer101TicksBelowHalf) {
  ParRecord record = Armoured("Tank", "Small", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 100);
  SetNameField(record, 44, "Smoke");
  LoadRecords(0x201, {record, DataRecord("Smoke", 4)});
  // The name written at 44 leads to an id at 48; without it there would be no effect to count.
  ASSERT_EQ(i32(Value("Tank", 48)), GetRecordIdByName("Smoke"));
  TCrate* tank = Make("Tank");
  struct Step {
    u32 tick;
    i32 damage;
    int effects;
  } steps[] = {{200, 40, 0}, {200, 20, 1}, {250, 1, 1}, {300, 1, 1}, {301, 1, 2}, {401, 1, 2},
               {402, 1, 3}};
  for (const Step& s : steps) {
    // The clock is set before the blow, since the damage code compares the current tick with the
    // last effect's.
    FakeTick() = s.tick;
    tank->TakeDamage(tank->position, tank->angles, -1, s.damage, 0, 0, 0, 0);
    EXPECT_EQ(effects, s.effects) << s.tick;
  }
  tank->Release();
}

TEST_F(MapObjectTest, SaveAndLoadAreByteIdentical) {
  LoadRecords(0x201, {Armoured("Crate", "Small", {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}, 300)});
  ScopedClasses classes;
  classes.Add<CMapObject>(kClassMapObject);
  // Made as a plain CMapObject, the class registered for loading, so the same type is written and
  // read.
  CMapObject* crate = Make<CMapObject>("Crate");
  // Differs from the record's 300, so a load that refilled the hit points from the record would be
  // noticed.
  crate->SetHitPoints(123);
  // Slot 1 is used because slot 0 is written as zero and would not come back.
  crate->visitStamps[1] = 77;
  crate->SetCoverLevel(9);
  crate->SetVisibleMask(0x0F0F);
  std::vector<u8> bytes = SaveObject(crate);
  u32 state = 99;
  CMapObject* loaded = LoadObject<CMapObject>(bytes, kClassMapObject, &state);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(state, kStreamGood);
  EXPECT_EQ(loaded->GetHitPoints(), 123);
  EXPECT_EQ(loaded->GetMaxHitPoints(), 300);
  EXPECT_EQ(loaded->mapFlags, crate->mapFlags);
  // Saving the loaded object again compares every saved field at once, those not checked above
  // included.
  EXPECT_EQ(SaveObject(loaded), bytes);
  loaded->Release();
  crate->Release();
}

// Expected bytes of the map object's save order after the generic part's, laid out by the
// test support's builder.
TEST_F(MapObjectTest, TheStreamFormFollowsTheFieldTable) {
  LoadRecords(0x201, {Armoured("Crate", "Small", {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}, 300)});
  ScopedClasses classes;
  classes.Add<CMapObject>(kClassMapObject);
  CMapObject* crate = Make<CMapObject>("Crate");
  // The form below writes 3 as a fixed value, so a different flag word has to stop the test here.
  ASSERT_EQ(crate->flags, 3u);
  // Values from here on differ in their bytes where they can, so that swapped fields or a wrong
  // byte order change the stream.
  crate->variant = 1;
  crate->flagByte = 0x80;
  crate->flagTick = 0x01020304;
  crate->position = CMapPos{0x0A0B, 0x0C0D, 0x2001};
  crate->angles = CByte3{{0x40, 0x11, 0x22}};
  crate->animationFrame = 0x0102;
  crate->extraValues[0] = 0x0304;
  crate->extraValues[1] = 0x0506;
  crate->extraValues[2] = 0x0708;
  crate->SetLights(0x33);
  crate->SetHitPoints(123);
  crate->visitStamps[0] = 0x11223344;
  crate->visitStamps[1] = 77;
  // Overwrites the whole flag byte, including what Make had set, so that the expected byte is
  // known.
  crate->mapFlags = 0x25;
  crate->SetVisibleMask(0x0F0E);
  crate->lastDamageEffectTick = 0x55667788;
  crate->SetCoverLevel(9);

  MapObjectForm form;
  form.generic.base = {3, 1};
  form.generic.record = "Crate";
  form.generic.variant = 1;
  form.generic.flagByte = 0x80;
  form.generic.flagTick = 0x01020304;
  form.generic.x = 0x0A0B;
  form.generic.y = 0x0C0D;
  form.generic.z = 0x2001;
  form.generic.angles[0] = 0x40;
  form.generic.angles[1] = 0x11;
  form.generic.angles[2] = 0x22;
  form.generic.animationFrame = 0x0102;
  form.generic.further[0] = 0x0304;
  form.generic.further[1] = 0x0506;
  form.generic.further[2] = 0x0708;
  form.generic.byteValue = 0x33;
  form.hitPoints = 123;
  // The test does not set this one; it comes from the record's hit points.
  form.maxHitPoints = 300;
  form.visitStamps[0] = 0;  // the stamp of the scene that drew it, which no save keeps
  form.visitStamps[1] = 77;
  form.mapFlags = 0x25;
  form.visibleMask = 0x0F0E;
  form.lastDamageEffectTick = 0x55667788;
  form.coverLevel = 9;
  EXPECT_EQ(SaveObject(crate), FirstReference(1, kClassMapObject, BuildMapObjectData(form)));
  EXPECT_EQ(crate->visitStamps[0], 0x11223344u) << "the save leaves the live stamp to the drawing";
  crate->Release();
}

TEST_F(MapObjectTest, AttachmentsTravelWithTheirOwnerThroughSaveAndLoad) {
  LoadRecords(0x201, {MeshRecord("Bunker", 0x201, {"Big"})});
  ScopedClasses classes;
  classes.Add<CMapObject>(kClassMapObject);
  // Attachments come from a pool, so their class is registered with its own creating function.
  classes.Add<CObjectAttachment>(kClassObjectAttachment, &CreatePooledAttachment);
  CMapObject* bunker = Make<CMapObject>("Bunker");
  bunker->mapFlags &= u8(~kMapOneCell);
  bunker->PlaceAtCell(12, 12, 0, 0, 1);  // across a block corner: three attachments
  std::vector<u8> bytes = SaveObject(bunker);
  u32 state = 99;
  CMapObject* loaded = LoadObject<CMapObject>(bytes, kClassMapObject, &state);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(state, kStreamGood);
  for (i32 n = 0; n < kAttachmentSlots; ++n) {
    // Slots must match one for one: an attachment that came back in another slot would pass a mere
    // count.
    ASSERT_EQ(loaded->GetAttachment(n) != nullptr, bunker->GetAttachment(n) != nullptr) << n;
    if (!loaded->GetAttachment(n)) continue;
    // The copy must have attachments of its own; sharing one would tie two owners to the same
    // object.
    EXPECT_NE(loaded->GetAttachment(n), bunker->GetAttachment(n));
    EXPECT_EQ(loaded->GetAttachment(n)->GetClassId(), kClassObjectAttachment);
    EXPECT_EQ(loaded->GetAttachment(n)->position.x, bunker->GetAttachment(n)->position.x);
    EXPECT_EQ(loaded->GetAttachment(n)->position.y, bunker->GetAttachment(n)->position.y);
  }
  EXPECT_EQ(SaveObject(loaded), bytes);
  // The count travels too; here the grid's reference has no grid to come back to.
  ASSERT_EQ(loaded->GetRefCount(), 2u);
  // The loaded object did not enter the grid, so there is no Remove to do this: the attachments
  // are let go by hand, and then both saved references.
  loaded->ReleaseAttachment(-1);
  loaded->Release();
  loaded->Release();
  bunker->Remove(0, nullptr);
  bunker->Release();
}

TEST_F(MapObjectTest, TheGridsReferenceComesBackWithTheBlockList) {
  LoadRecords(0x201, {MeshRecord("Crate", 0x201, {"Small"})});
  ScopedClasses classes;
  classes.Add<CMapObject>(kClassMapObject);
  CMapObject* crate = Make<CMapObject>("Crate");
  crate->PlaceAtCell(9, 9, 0, 0, 1);
  ASSERT_EQ(crate->GetRefCount(), 2u);  // ours and the grid's
  // The writing stream allocates the buffer and stores its address and size here; the test has to
  // free it with delete[].
  u8* buffer = nullptr;
  u32 size = 0;
  {
    // The block ends the writing archive before the bytes are read back.
    CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeWrite));
    blockGrid[BlockIndex(2, 2)]->Save(archive);
    // The second mention of the same object, which the reader must resolve to the one it has
    // already loaded and not to another copy.
    archive.WriteObjectRef(crate);
    archive.Close();
  }
  // Taken before the load, so that anything the reading block leaves alive shows up as a
  // difference.
  u32 live = liveGenericCount;
  {
    CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
    CObjectRefArray list;
    ASSERT_TRUE(list.Load(archive));
    CSerializable* held = nullptr;
    archive.ReadObjectRef(held);
    ASSERT_EQ(list.GetSize(), 1);
    // Both holders lead to one object, not to two loaded copies.
    EXPECT_EQ(held, list[0].Get());
    // Each holder read back takes one of the saved references; none is left over.
    EXPECT_EQ(static_cast<CMapObject*>(held)->GetRefCount(), 2u);
    // Gives back the reference of the raw pointer; the list gives back the other when it goes out
    // of scope.
    static_cast<CMapObject*>(held)->Release();
  }
  EXPECT_EQ(liveGenericCount.load(), live);
  delete[] buffer;
  crate->Remove(0, nullptr);
  crate->Release();
}

class TWreck : public TCrate {
 public:
  u32 GetClassId() const override { return kClassPassive; }
};

// Remains appear in the source's cell, keep its visible mask and start with the blow already taken
// off: 100 - 30 = 70.
TEST_F(MapObjectTest, RemainsTakeTheBlowAndTheVisibilityOfTheirSource) {
  ParRecord tank = Armoured("Tank", "Small", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 100);
  // The name is written at 60, and the id of the remains' record is read at 64.
  SetNameField(tank, 60, "Wreck");
  LoadRecords(0x201, {tank, Armoured("Wreck", "Small", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 100)});
  ASSERT_EQ(i32(Value("Tank", 64)), GetRecordIdByName("Wreck"));
  ScopedClasses classes;
  // SpawnRemains creates the object through the class registered for 0x201, which makes the cast
  // to TWreck below valid.
  classes.Add<TWreck>(0x201);
  TCrate* source = Make("Tank");
  source->PlaceAtCell(6, 7, 0, 32, 1);
  source->SetVisibleMask(0x0005);
  auto* remains = static_cast<TWreck*>(source->SpawnRemains(30));
  ASSERT_NE(remains, nullptr);
  EXPECT_EQ(remains->GetVisibleMask(), 0x0005);
  EXPECT_EQ(remains->GetHitPoints(), 70);
  EXPECT_EQ(remains->GetCellX(), 6);
  EXPECT_EQ(remains->GetCellY(), 7);
  // The caller receives a pointer without a reference of its own, so Remove alone ends the remains
  // and a Release after it would be one too many.
  EXPECT_EQ(remains->GetRefCount(), 1u);  // the grid's
  remains->Remove(0, nullptr);
  source->Remove(0, nullptr);
  source->Release();
}

}  // namespace
