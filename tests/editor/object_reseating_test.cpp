// Objects sitting on the editor's reshaped ground: buildings level their footprint, other
// objects take the ground's height, and the rectangle grows to cover levelled ground.
#include "editor_fixture.h"
#include "gamedata/cell_word.h"
#include "objects/object_mesh.h"

namespace editor_test {
namespace {

class TFootprintMesh : public CObjectMesh {
 public:
  explicit TFootprintMesh(u32 footprint) : code(footprint) {}
  u32 GetFootprintCode(i32) const override { return code; }
  u32 code;
};

// An owned object of the building class whose mesh covers the footprint given.
class TBuilding : public COwnedObject {
 public:
  explicit TBuilding(u32 footprint) {
    SetMesh(0, new TFootprintMesh(footprint));
    GetMesh(0)->Release();
  }
  u32 GetClassId() const override { return kClassBuilding; }
};

// 2 x 2 cells anchored at the north-west one.
constexpr u32 kSquareFootprint = 0x0000CC00;

class ObjectReseatingTest : public EditorOnItsLevelTest {
 protected:
  void SetUp() override {
    EditorOnItsLevelTest::SetUp();
    if (HasFatalFailure()) return;
    // Corners too: the last cells' east and south corners lie on the level's far edges.
    for (i32 y = level.y0; y <= level.y1; ++y)
      for (i32 x = level.x0; x <= level.x1 + 2; ++x) cellMaps.altitude[CellIndex(x, y)] = 2000;
  }
  CObjectRef<CGeneric> PlaceBuilding(i32 x, i32 y) {
    CObjectRef<CGeneric> held;
    TBuilding* building = new TBuilding(kSquareFootprint);
    building->InitFromRecord(-1);
    building->SetPlayer(globalPlayers[0]->GetWorldPlayer(0));
    building->PlaceAtCell(x, y, 0, 0, 1);
    held.Reset(building);
    building->Release();
    return held;
  }

};

TEST_F(ObjectReseatingTest, ABuildingOnASlopeLevelsItsFootprintToTheMeanAndTheRectangleGrowsToBlocks) {
  const i32 x = 41, y = 42;
  CObjectRef<CGeneric> building = PlaceBuilding(x, y);
  ASSERT_TRUE(building);
  // The footprint's nine corners: a ramp rising eastwards by 30 a corner, one raised corner.
  for (i32 v = y; v <= y + 2; ++v)
    for (i32 u = x; u <= x + 2; ++u) cellMaps.altitude[CellIndex(u, v)] = u16(2000 + 30 * (u - x));
  cellMaps.altitude[CellIndex(x + 2, y + 2)] = 2400;
  // Each cell's four corners count, the shared ones more than once.
  i32 sum = 0;
  for (i32 cy = y; cy <= y + 1; ++cy)
    for (i32 cx = x; cx <= x + 1; ++cx) sum += At(cx, cy) + At(cx + 1, cy) + At(cx, cy + 1) + At(cx + 1, cy + 1);
  const i32 mean = sum / 16;
  CCellRect r{x, y, x + 1, y + 1};
  EXPECT_EQ(editor->ReseatObjects(r), 1);
  for (i32 v = y; v <= y + 2; ++v)
    for (i32 u = x; u <= x + 2; ++u) EXPECT_EQ(At(u, v), mean) << u << "," << v;
  EXPECT_EQ(At(x + 3, y), 2000);
  EXPECT_EQ(building->position.Height(), mean);
  // Grown by a cell, then to whole blocks with one block to spare.
  EXPECT_EQ(r, (CCellRect{36, 36, 44, 48}));
}

TEST_F(ObjectReseatingTest, OnlyTheFootprintCellsInsideTheLevelCount) {
  // The building's east column lies past the level's last cell column.
  const i32 x = level.x1 - 1, y = 40;
  CObjectRef<CGeneric> building = PlaceBuilding(x, y);
  ASSERT_TRUE(building);
  cellMaps.altitude[CellIndex(x, y)] = 2400;
  // A corner only the outside cells have: it would raise the mean if they counted.
  cellMaps.altitude[CellIndex(x + 2, y)] = 6000;
  CCellRect r{x, y, x + 1, y + 1};
  EXPECT_EQ(editor->ReseatObjects(r), 1);
  const i32 mean = (2400 + 7 * 2000) / 8;
  for (i32 v = y; v <= y + 2; ++v) {
    EXPECT_EQ(At(x, v), mean) << v;
    EXPECT_EQ(At(x + 1, v), mean) << v;
  }
  EXPECT_EQ(At(x + 2, y), 6000);
  EXPECT_EQ(building->position.Height(), mean);
}

TEST_F(ObjectReseatingTest, OtherObjectsTakeTheGroundAndNothingLevelsWithoutABuilding) {
  CObjectRef<CGeneric> unit = PlaceOwnedObject(0, 30, 30);
  ASSERT_TRUE(unit);
  for (i32 v = 30; v <= 31; ++v)
    for (i32 u = 30; u <= 31; ++u) cellMaps.altitude[CellIndex(u, v)] = 2600;
  CCellRect r{29, 29, 30, 30};
  EXPECT_EQ(editor->ReseatObjects(r), 0);
  EXPECT_EQ(unit->position.Height(), 2600);
  EXPECT_EQ(At(30, 30), 2600);
  // Grown by one cell only; an object two blocks away is not asked.
  EXPECT_EQ(r, (CCellRect{28, 28, 31, 31}));
  CObjectRef<CGeneric> far = PlaceOwnedObject(0, 40, 40);
  for (i32 v = 40; v <= 41; ++v)
    for (i32 u = 40; u <= 41; ++u) cellMaps.altitude[CellIndex(u, v)] = 2600;
  CCellRect near{29, 29, 30, 30};
  editor->ReseatObjects(near);
  EXPECT_NE(far->position.Height(), 2600);
}

// A ground unit takes the ground, a boat its cell's water whatever the ground, an amphibious
// unit the higher of the two.
TEST_F(ObjectReseatingTest, UnitsThatFloatTakeTheWaterAndAmphibiansTheHigherOfWaterAndGround) {
  const struct {
    u32 movementClass;
    u16 water;
    i32 height;
  } cases[] = {{0, 2300, 2000}, {2, 2300, 2300}, {2, 1800, 1800}, {1, 2300, 2300}, {1, 1800, 2000}};
  i32 x = 30;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.movementClass << " water " << c.water);
    CObjectRef<CGeneric> unit = PlaceUnit(x, 30, c.movementClass);
    ASSERT_TRUE(unit.Get());
    // The unit's corner: the ground 2000 round it, the water surface given.
    worlds[0]->SetCellLevelHeight(c.water, x, 30);
    CCellRect r{x, 30, x + 1, 31};
    EXPECT_EQ(editor->ReseatObjects(r), 0);
    EXPECT_EQ(unit->position.Height(), c.height);
    x += 8;
  }
}

}  // namespace
}  // namespace editor_test
