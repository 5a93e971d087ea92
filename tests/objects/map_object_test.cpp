// Map objects on the block grid: presence counters, attachments of multi-cell objects,
// search from every block they reach, damage against armour and the stream form.
#include "objects/map_object.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "object_fixture.h"
#include "objects/block_attachments.h"
#include "objects/cell_occupancy.h"
#include "objects/footprints.h"

namespace {

using namespace testing_support;

constexpr u32 kTwoByTwo = 0xCC00u | 1u << 30 | 1u << 28;

class TCrate : public CMapObject {
 public:
  i32 CountsAsNeutral() override { return 1; }
};

class MapObjectTest : public ObjectTest {
 protected:
  MapObjectTest() {
    ClearGrid();
    currentWorld = &level;
    objectServices.getFootprintCode = [](CRefCounted* mesh, i32) -> u32 {
      return static_cast<FakeResource*>(mesh)->name == "Big" ? kTwoByTwo : kOneCellFootprint;
    };
    objectServices.spawnEffect = [](i32, CGeneric&, const CMapPos&, const CByte3&) {
      ++effects;
    };
    effects = 0;
    AddMesh("Small");
    AddMesh("Big");
  }
  ~MapObjectTest() override {
    currentWorld = nullptr;
    ClearGrid();
  }
  static void ClearGrid() {
    ClearBlockGrid();
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
    std::memset(cellMaps.blockPlayerCounters, 0, sizeof cellMaps.blockPlayerCounters);
    std::memset(cellMaps.blockPlayerMask, 0, sizeof cellMaps.blockPlayerMask);
  }
  static i32 ListSize(i32 bx, i32 by) {
    CObjectRefArray* list = blockGrid[BlockIndex(bx, by)];
    return list ? list->GetSize() : 0;
  }
  template <class T = TCrate>
  T* Make(const char* record) {
    T* object = new T;
    EXPECT_TRUE(object->InitFromRecord(GetRecordIdByName(record)));
    return object;
  }

  CLevel level;
  static inline int effects = 0;
};

ParRecord Armoured(const char* name, const char* mesh, std::vector<u32> armour,
                   std::vector<u32> thresholds, u32 hitPoints) {
  ParRecord record = MeshRecord(name, 0x201, {mesh});
  for (u32 side = 0; side < 5; ++side) {
    record.fields[19 + side] = Num(armour[side]);
    record.fields[25 + side] = Num(thresholds[side]);
  }
  record.fields[17] = Num(hitPoints);
  return record;
}

TEST_F(MapObjectTest, AOneCellMoveInsideABlockLeavesTheCountersAlone) {
  LoadRecords(0x201, {MeshRecord("Crate", 0x201, {"Small"})});
  TCrate* crate = Make("Crate");
  crate->PlaceAtCell(9, 9, 0, 0, 1);
  EXPECT_TRUE(crate->IsInBlockGrid());
  EXPECT_EQ(ListSize(2, 2), 1);
  EXPECT_EQ(cellMaps.blockPlayerCounters[BlockIndex(2, 2)][15], 1);
  EXPECT_EQ(cellMaps.blockPlayerMask[BlockIndex(2, 2)], 0x8000);

  CMapPos inside{u16(10 << 8 | 128), u16(11 << 8 | 128), 0};
  crate->SetPosition(inside, crate->angles, 3);
  EXPECT_EQ(ListSize(2, 2), 1);
  EXPECT_EQ(cellMaps.blockPlayerCounters[BlockIndex(2, 2)][15], 1);

  CMapPos outside{u16(12 << 8 | 128), u16(11 << 8 | 128), 0};
  crate->SetPosition(outside, crate->angles, 3);
  EXPECT_EQ(ListSize(2, 2), 0);
  EXPECT_EQ(ListSize(3, 2), 1);
  EXPECT_EQ(cellMaps.blockPlayerCounters[BlockIndex(2, 2)][15], 0);
  EXPECT_EQ(cellMaps.blockPlayerMask[BlockIndex(2, 2)], 0);
  EXPECT_EQ(cellMaps.blockPlayerMask[BlockIndex(3, 2)], 0x8000);

  crate->Remove(0, 0);
  EXPECT_FALSE(crate->IsInBlockGrid());
  EXPECT_EQ(ListSize(3, 2), 0);
  EXPECT_EQ(crate->GetRefCount(), 1u);
  crate->Release();
}

TEST_F(MapObjectTest, AnObjectAcrossABlockCornerIsFoundFromAllFourBlocks) {
  LoadRecords(0x201, {MeshRecord("Bunker", 0x201, {"Big"})});
  TCrate* bunker = Make("Bunker");
  bunker->mapFlags &= u8(~kMapOneCell);
  bunker->PlaceAtCell(12, 12, 0, 0, 1);  // covers (11..12, 11..12)
  MarkObjectCells(*bunker, kOccupancyBuilding, -1, -1, -1, -1);
  i32 attached = 0;
  for (i32 n = 0; n < kAttachmentSlots; ++n) attached += bunker->GetAttachment(n) != nullptr;
  EXPECT_EQ(attached, 3);
  for (i32 by : {2, 3})
    for (i32 bx : {2, 3}) EXPECT_EQ(ListSize(bx, by), 1) << bx << "," << by;
  for (i32 y : {11, 12})
    for (i32 x : {11, 12}) {
      CObjectRef<CMapObject> found;
      EXPECT_EQ(FindObjectAtCell(1, x, y, 0, found, nullptr), bunker) << x << "," << y;
      EXPECT_EQ(found.Get(), bunker);
      EXPECT_EQ(FindObjectAtCell(1, x, y, 0, found, bunker), nullptr);
      EXPECT_EQ(FindObjectAtCell(3, x, y, 0, found, nullptr), nullptr);
    }
  CObjectRef<CMapObject> none;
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
  bunker->SetPosition(CMapPos{u16(13 << 8 | 128), u16(12 << 8 | 128), 0}, bunker->angles, 3);
  i32 left = 0;
  for (i32 n = 0; n < kAttachmentSlots; ++n) {
    if (!bunker->GetAttachment(n)) continue;
    ++left;
    EXPECT_EQ(bunker->GetAttachment(n), north);
  }
  EXPECT_EQ(left, 1);
  EXPECT_EQ(ListSize(2, 2) + ListSize(2, 3), 0);
  // Far away inside one block: no attachments.
  bunker->SetPosition(CMapPos{u16(21 << 8 | 128), u16(21 << 8 | 128), 0}, bunker->angles, 3);
  for (i32 n = 0; n < kAttachmentSlots; ++n) EXPECT_EQ(bunker->GetAttachment(n), nullptr);
  EXPECT_EQ(ListSize(2, 2) + ListSize(3, 2) + ListSize(2, 3) + ListSize(3, 3), 0);
  bunker->Remove(0, 0);
  bunker->Release();
}

TEST_F(MapObjectTest, FootprintQueriesOfAPlacedObject) {
  LoadRecords(0x201, {MeshRecord("Bunker", 0x201, {"Big"})});
  TCrate* bunker = Make("Bunker");
  bunker->mapFlags &= u8(~kMapOneCell);
  bunker->SetPosition(CMapPos{u16(10 << 8 | 0x90), u16(10 << 8 | 0x80), 1 << 13}, CByte3{}, 0);
  EXPECT_EQ(bunker->GetFootprintRect(), (CCellRect{9, 9, 11, 11}));
  EXPECT_EQ(bunker->GetFootprintFineRect(),
            (CCellRect{9 * 256 + 16, 9 * 256, 11 * 256 + 15, 11 * 256 - 1}));
  EXPECT_TRUE(bunker->OccupiesCell(9, 9, 1));
  EXPECT_FALSE(bunker->OccupiesCell(10, 10, 0));
  i32 cx = 0, cy = 0;
  bunker->GetNearestFootprintCell(0, 20, &cx, &cy);
  EXPECT_EQ(cx, 9);
  EXPECT_EQ(cy, 10);
  const i32 cells[] = {9, 9, 11, 11};
  EXPECT_TRUE(bunker->OccupiesAnyCell(10, 10, 0, cells, 2));
  EXPECT_FALSE(bunker->OccupiesAllCells(10, 10, 0, cells, 2));
  EXPECT_TRUE(bunker->OccupiesAllCells(10, 10, 0, cells, 0));
  EXPECT_EQ(bunker->GetDirectionToCell(9, 11), 0);
  bunker->Release();
}

TEST_F(MapObjectTest, StandingHeightAboveGroundIsTheUpperLevel) {
  ParRecord raised = MeshRecord("Raised", 0x201, {"Small"});
  raised.fields[38] = Num(3);
  LoadRecords(0x201, {MeshRecord("Crate", 0x201, {"Small"}), raised});
  TCrate* crate = Make("Crate");
  TCrate* high = Make("Raised");
  cellMaps.altitude[CellIndex(5, 5)] = 900;
  EXPECT_EQ(crate->GetStandingHeight(5, 5, 1), 2048);
  EXPECT_EQ(high->GetStandingHeight(5, 5, 1), 2048 + 64);
  EXPECT_EQ(high->GetStandingHeight(5, 5, 0) - crate->GetStandingHeight(5, 5, 0), 64);
  cellMaps.altitude[CellIndex(5, 5)] = 0;
  crate->Release();
  high->Release();
}

TEST_F(MapObjectTest, NeighbourBlockMasks) {
  struct Case {
    i32 x, y;
    u8 mask;
  } cases[] = {{10, 10, 0}, {12, 10, 16}, {10, 12, 64}, {12, 12, 16 | 64 | 128}, {13, 13, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(NeighbourBlockMask(kTwoByTwo, c.x, c.y), c.mask) << c.x << "," << c.y;
}

TEST_F(MapObjectTest, DamageBySideAgainstArmour) {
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
  EXPECT_EQ(loose->TakeDamage(loose->position, loose->angles, -1, 50, 0, 0, 0, -1), 0);
  EXPECT_EQ(loose->GetHitPoints(), 0);
  EXPECT_TRUE(loose->IsActive());
  loose->Release();

  TCrate* placed = Make("Crate");
  placed->PlaceAtCell(5, 5, 0, 0, 1);
  EXPECT_EQ(placed->TakeDamage(placed->position, placed->angles, -1, 80, 0, 0, 0, -1),
            kDestroyedAnswer);
  EXPECT_FALSE(placed->IsActive());
  EXPECT_FALSE(placed->IsInBlockGrid());
  EXPECT_EQ(ListSize(1, 1), 0);
  placed->Release();
}

TEST_F(MapObjectTest, DamageEffectsAtMostOncePer101TicksBelowHalf) {
  ParRecord record = Armoured("Tank", "Small", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 100);
  SetNameField(record, 44, "Smoke");
  LoadRecords(0x201, {record, DataRecord("Smoke", 4)});
  ASSERT_EQ(i32(Value("Tank", 48)), GetRecordIdByName("Smoke"));
  TCrate* tank = Make("Tank");
  struct Step {
    u32 tick;
    i32 damage;
    int effects;
  } steps[] = {{200, 40, 0}, {200, 20, 1}, {250, 1, 1}, {300, 1, 1}, {301, 1, 2}, {401, 1, 2},
               {402, 1, 3}};
  for (const Step& s : steps) {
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
  CMapObject* crate = Make<CMapObject>("Crate");
  crate->SetHitPoints(123);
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
  EXPECT_EQ(SaveObject(loaded), bytes);
  loaded->Release();
  crate->Release();
}

}  // namespace
