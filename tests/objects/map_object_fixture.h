// The map-object tests' fixture: a world on the shared maps with an empty block grid, fake
// one-cell and 2 x 2 meshes, a counted effect hook and armoured records.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "object_fixture.h"
#include "objects/footprints.h"
#include "objects/map_object.h"

namespace testing_support {

// Gives map-object tests a clean world to stand objects in. The block grid, the cell maps,
// currentWorld and the hooks are global, so the constructor resets and sets them before a test
// places anything, and the destructor clears the grid and world again. A test loads its records
// first and then calls Make, which looks them up by name.
constexpr u32 kTwoByTwo = 0xCC00u | 1u << 30 | 1u << 28;

class TCrate : public CMapObject {
 public:
  // Counting as neutral puts the crate under player number 15, which is why the block tests expect
  // counter 15 and mask 0x8000.
  i32 CountsAsNeutral() override { return 1; }
};

class MapObjectTest : public ObjectTest {
 protected:
  MapObjectTest() {
    ClearGrid();
    currentWorld = &level;
    MeshHooks().footprint = [](const FakeMesh& mesh, i32) -> u32 {
      return mesh.name == "Big" ? kTwoByTwo : kOneCellFootprint;
    };
    objectServices.spawnAttachedEffect = [](i32, u16, const CMapPos&, const CByte3&,
                                            CGeneric*) { ++effects; };
    effects = 0;
    AddMesh("Small");
    AddMesh("Big");
  }
  // currentWorld points at a member of this fixture, so it must not outlast it.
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
    // A block may have no list at all, which counts as empty.
    CClassedObjectArray* list = blockGrid[BlockIndex(bx, by)];
    return list ? list->GetSize() : 0;
  }
  template <class T = TCrate>
  T* Make(const char* record) {
    // The caller owns the one reference and must release it.
    T* object = new T;
    EXPECT_TRUE(object->InitFromRecord(GetRecordIdByName(record)));
    return object;
  }

  CLevel level;
  static inline int effects = 0;
};

inline ParRecord Armoured(const char* name, const char* mesh, std::vector<u32> armour,
                   std::vector<u32> thresholds, u32 hitPoints) {
  ParRecord record = MeshRecord(name, 0x201, {mesh});
  // Armour goes to fields 19 to 23 and thresholds to 25 to 29, so both vectors need five entries.
  for (u32 side = 0; side < 5; ++side) {
    record.fields[19 + side] = Num(armour[side]);
    record.fields[25 + side] = Num(thresholds[side]);
  }
  record.fields[17] = Num(hitPoints);
  return record;
}

}  // namespace testing_support
