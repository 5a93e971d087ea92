// The object model serving the worlds: a world's tick reaches the objects of its blocks, and
// production-point objects are placed, found and removed through the block lists.
#include "objects/level_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/level_services.h"
#include "map_object_fixture.h"
#include "terrain_analysis/terrain_recompute.h"

namespace {

using namespace testing_support;

// Drives the registered level services with objects that report what reaches them. The fixture
// empties the two service slots, registers the real services and puts the earlier ones back at the
// end. Objects stand in the block lists through PlaceAtCell, and the level then ticks them,
// collects their owners or searches for them. This log is shared by the ticked objects and
// outlives a test, so the fixture clears it first.
std::vector<std::string> ticks;

class TTicked : public TCrate {
 public:
  // Logs the flags exactly as the level hands them on, so the log shows both the order of calls
  // and any bit taken out on the way.
  i32 Tick(u32 flags) override {
    ticks.push_back(name + " tick " + std::to_string(flags));
    return 1;
  }
  void UpdateVisibility(i32 full) override { ticks.push_back(name + " sees " + std::to_string(full)); }
  std::string name;
};

class LevelObjectsTest : public MapObjectTest {
 protected:
  LevelObjectsTest() {
    ticks.clear();
    level.rect = {0, 0, 64, 64};
    // Install answers the service that was there before. It is kept because the slots are global
    // and the destructor has to restore them.
    previousObjects = levelObjects.Install(nullptr);
    previousTerrain = terrainObjects.Install(nullptr);
    RegisterObjectServices();
    LoadRecords(0x201, {MeshRecord("Crate", 0x201, {"Small"})});
  }
  ~LevelObjectsTest() override {
    levelObjects.Install(previousObjects);
    terrainObjects.Install(previousTerrain);
  }
  // The object carries two references afterwards, the caller's and the grid's, so a test ends it
  // with Remove and then Release.
  TTicked* Place(const char* name, i32 x, i32 y) {
    TTicked* object = Make<TTicked>("Crate");
    object->name = name;
    object->PlaceAtCell(x, y, 0, 0, 1);
    return object;
  }
  ILevelObjects* previousObjects = nullptr;
  ITerrainObjects* previousTerrain = nullptr;
};

TEST_F(LevelObjectsTest, AWorldsTickReachesTheObjectsOfItsBlocks) {
  TTicked* first = Place("first", 5, 5);
  TTicked* second = Place("second", 40, 30);
  TTicked* carried = Place("carried", 41, 30);
  // Carried stands in a block of its own right beside second, yet it leaves no line in the log: a
  // contained object is skipped by both passes.
  carried->SetContainer(first);
  level.Tick(6);  // bit 1: the visibility update first; bit 2 reaches no object's tick
  // All visibility updates come before the first tick. The flags 6 = 2 + 4 arrive as 2.
  EXPECT_EQ(ticks, (std::vector<std::string>{"first sees 1", "second sees 1", "first tick 2",
                                             "second tick 2"}));
  ticks.clear();
  level.Tick(0);
  EXPECT_EQ(ticks, (std::vector<std::string>{"first tick 0", "second tick 0"}));
  carried->SetContainer(nullptr);
  for (TTicked* object : {first, second, carried}) {
    object->Remove(0, nullptr);
    object->Release();
  }
}

// An object owned by a player.
class TOwnedCrate : public TCrate {
 public:
  CObjectOwner* GetPlayer() override { return owner; }
  // The id can be set for each object, so one class can pose as a plain map object or as a player
  // structure.
  u32 GetClassId() const override { return classId; }
  CObjectOwner* owner = nullptr;
  u32 classId = kClassMapObject;
};

TEST_F(LevelObjectsTest, PlayersOwningObjectsAreThoseOfFreeNonStructureObjects) {
  CObjectOwner players[16];
  for (u32 n = 0; n < 16; ++n) players[n].iffNumber = n;
  // A negative owner stands for no player, and the object then adds no bit to the mask.
  auto place = [&](i32 owner, i32 x, i32 y, u32 classId = kClassMapObject) {
    TOwnedCrate* object = Make<TOwnedCrate>("Crate");
    object->owner = owner >= 0 ? &players[owner] : nullptr;
    object->classId = classId;
    object->PlaceAtCell(x, y, 0, 0, 1);
    return object;
  };
  std::vector<TOwnedCrate*> placed = {
      place(3, 5, 5),  place(9, 40, 30), place(-1, 20, 20),
      place(12, 8, 8, kClassPlayerStructure),  // a player structure does not count
      place(6, 9, 9),                          // carried below: does not count
  };
  placed[4]->SetContainer(placed[0]);
  // Bit n stands for the player with iffNumber n: 8 + 512 = 0x208. Player 12 owns only a structure
  // and player 6 only a carried object, so neither bit is set.
  EXPECT_EQ(levelObjects->PlayersOwningObjects(level), u16(1 << 3 | 1 << 9));
  placed[4]->SetContainer(nullptr);
  for (TOwnedCrate* object : placed) {
    object->Remove(0, nullptr);
    object->Release();
  }
}

class TPoint : public TCrate {
 public:
  u32 GetClassId() const override { return kClassProductionPoint; }
};

TEST_F(LevelObjectsTest, ProductionPointObjectsArePlacedFoundByModeAndRemoved) {
  ScopedClasses classes;
  // Placing a point creates an object from the Crate record of class 0x201, which this
  // registration turns into a TPoint.
  classes.Add<TPoint>(0x201);
  objectServices.productionPointRecord = GetRecordIdByName("Crate");
  // Answers yes to 0x200 alone, so a search in mode 0 succeeds and one in mode 1 finds the same
  // object without its flag.
  objectServices.hasPassiveFlags = [](CGeneric&, u32 flags) { return flags == 0x200; };
  level.SetProductionPoint(1, 20, 20, 0);
  level.SetProductionPoint(2, 40, 40, 0);
  // Starts from the unplaced state, so the call below has a change to carry out.
  level.productionPointsPlaced = 0;
  level.SetProductionPointsPlaced(1);
  EXPECT_EQ(level.productionPointsPlaced, 1);
  CObjectRef<> found;
  EXPECT_EQ(FindProductionPointObject(20, 20, 0, found, 0), 1);
  EXPECT_EQ(static_cast<TPoint*>(found.Get())->GetCellX(), 20);
  EXPECT_EQ(FindProductionPointObject(20, 20, 0, found, 1), 0);  // no marker flag
  EXPECT_EQ(FindProductionPointObject(20, 20, 1, found, 0), 0);  // another layer
  EXPECT_EQ(FindProductionPointObject(21, 20, 0, found, 0), 0);
  // Column 300 lies beyond the 256 cells a 16-bit position can name; the search answers 0 for it.
  EXPECT_EQ(FindProductionPointObject(300, 20, 0, found, 0), 0);
  // Gives up any reference the searches left here before the points are removed.
  found.Release();
  level.SetProductionPointsPlaced(0);
  EXPECT_EQ(level.productionPointsPlaced, 0);
  EXPECT_EQ(FindProductionPointObject(20, 20, 0, found, 0), 0);
  EXPECT_EQ(FindProductionPointObject(40, 40, 0, found, 0), 0);
}

}  // namespace
