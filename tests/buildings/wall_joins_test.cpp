// Wall buildings join the neighbours beyond the ends of their axis, run their join tracks a
// frame a tick, and clear the corner and edge pieces their footprint covers.
#include <gtest/gtest.h>

#include "buildings/building.h"
#include "buildings/passives/passive.h"
#include "gamedata/record_values.h"
#include "objects/map_object_fixture.h"

namespace {

using namespace testing_support;

// Checks how walls join, part, save and clear edge pieces. The fixture stands walls in one row
// through the base class placement and marks their cells itself, so nothing joins until a test
// calls UpdateConnections. That call moves the facing ends of both walls, and after a wall has
// left, StepJoinAnimations runs its neighbour's track back one frame at a time. Frames are kept in
// each wall's extraValues, so walls that share a mesh move independently. The mesh here gives the
// join tracks four frames, so 3 is joined and 0 parted.
class TTrackMesh : public FakeMesh {
 public:
  using FakeMesh::FakeMesh;
  u16 GetTrackFrameCount(i32 track) const override { return track == 0 ? 1 : 4; }
};

constexpr i32 kWallX = 20, kWallY = 20;

class WallJoinsTest : public MapObjectTest {
 protected:
  WallJoinsTest() { level.SetRectangle(0, 0, 64, 64); }
  ~WallJoinsTest() override {
    for (CMapObject* object : made) {
      // The qualified call runs the base removal alone, and Release gives back the reference the
      // object was made with.
      if (object->IsInBlockGrid()) object->CMapObject::Remove(0, nullptr);
      object->Release();
    }
  }
  static ParRecord WallRecord(const std::string& name, u32 mask) {
    FakeMesh*& mesh = FakeMeshes()[name + "Mesh"];
    if (mesh) mesh->Release();  // a record made again replaces its mesh
    // mesh is a reference into the table, so this assignment stores the new mesh under its name.
    mesh = new TTrackMesh(name + "Mesh");
    ParRecord record = MeshRecord(name, kClassBuilding, {name + "Mesh"});
    record.fields.resize(127, Num(0));
    record.fields[kValueConnectionMask] = Num(mask);
    record.fields[kValueJoinGroup] = Num(0xFFFFFFFF);
    return record;
  }
  CBuilding* Wall(const std::string& record, i32 x, u8 direction) {
    CBuilding* wall = Make<CBuilding>(record.c_str());
    wall->CMapObject::PlaceAtCell(x, kWallY, 0, direction, 1);
    wall->MarkCells(kOccupancyStructure, -1, -1, -1, -1);
    made.push_back(wall);
    return wall;
  }
  // The frame of join track 1 (front) or 2 (back).
  static u16& Frame(CBuilding& wall, i32 track) { return wall.extraValues[track - 1]; }

  std::vector<CMapObject*> made;
};

TEST_F(WallJoinsTest, WallsJoinAtFacingEndsOnlyInTheSameQuarterWithSharedMaskBits) {
  struct Case {
    u8 direction = 0;
    u32 mask = 0;
    bool joined = false;
  };
  // The second case turns the right wall by 128, half of the 256 steps of a circle; in the third
  // the masks 1 and 2 share no bit.
  for (const Case& c : {Case{0, 1, true}, Case{128, 1, false}, Case{0, 2, false}}) {
    LoadRecords(1, {WallRecord("Left", 1), WallRecord("Right", c.mask)});
    CBuilding* left = Wall("Left", kWallX, 0);
    CBuilding* right = Wall("Right", kWallX + 1, c.direction);
    // One call settles both walls at once: the frames stand on 3 without a single
    // StepJoinAnimations.
    right->UpdateConnections(1);
    EXPECT_EQ(Frame(*left, 2), c.joined ? 3 : 0) << "the left wall's back faces right";
    EXPECT_EQ(Frame(*right, 1), c.joined ? 3 : 0) << "the right wall's front faces left";
    EXPECT_EQ(left->animationFlags, 0);
    // The walls must be gone before the next case loads its records and makes the meshes anew;
    // clearing the list keeps the destructor from releasing them twice.
    for (CMapObject* object : made) {
      object->CMapObject::Remove(0, nullptr);
      object->Release();
    }
    made.clear();
  }
}

TEST_F(WallJoinsTest, ARemovedWallsNeighbourPartsAFrameATick) {
  LoadRecords(1, {WallRecord("Left", 1), WallRecord("Right", 1), WallRecord("Still", 0)});
  CBuilding* left = Wall("Left", kWallX, 0);
  CBuilding* right = Wall("Right", kWallX + 1, 0);
  right->UpdateConnections(1);
  right->CMapObject::Remove(0, nullptr);
  right->UpdateConnections(0);
  EXPECT_EQ(Frame(*right, 1), 3) << "a wall leaving the map keeps its own tracks";
  // Three steps take the frame from 3 to 0, and the fourth finds it already there.
  for (u16 expected : {2, 1, 0, 0}) {
    left->StepJoinAnimations();
    EXPECT_EQ(Frame(*left, 2), expected);
  }
  EXPECT_EQ(left->animationFlags, 0) << "a call that finds the end clears the bits";
  CBuilding* still = Wall("Still", kWallX + 1, 0);
  // 2 is neither joined nor parted, so a move in either direction would show.
  Frame(*still, 1) = 2;
  still->UpdateConnections(1);
  EXPECT_EQ(Frame(*still, 1), 2) << "mask 0 never moves";
}

TEST_F(WallJoinsTest, WallsSharingAMeshKeepTheirOwnFramesAndSaveThemMidAnimation) {
  ScopedClasses classes;
  classes.Add<CBuilding>(kClassBuilding);
  LoadRecords(1, {WallRecord("Wall", 1)});
  CBuilding* left = Wall("Wall", kWallX, 0);
  CBuilding* right = Wall("Wall", kWallX + 1, 0);
  CBuilding* apart = Wall("Wall", kWallX + 10, 0);
  right->UpdateConnections(1);
  apart->UpdateConnections(1);
  EXPECT_EQ(Frame(*left, 2), 3);
  EXPECT_EQ(Frame(*apart, 1), 0) << "a lone wall of the same mesh stays parted";
  right->CMapObject::Remove(0, nullptr);
  right->UpdateConnections(0);
  // One step from 3 leaves the track at 2 and still running, the state the save has to carry.
  left->StepJoinAnimations();
  const std::vector<u8> bytes = SaveObject(left);
  CRefPtr<CBuilding> loaded;
  loaded.Attach(LoadObject<CBuilding>(bytes, kClassBuilding));
  ASSERT_TRUE(loaded);
  // The count comes back as saved, with the block grid's reference that nothing holds here.
  ASSERT_EQ(loaded->GetRefCount(), 2);
  loaded->Release();
  EXPECT_EQ(Frame(*loaded, 2), 2);
  EXPECT_EQ(loaded->animationFlags, left->animationFlags);
  loaded->StepJoinAnimations();
  EXPECT_EQ(Frame(*loaded, 2), 1) << "the reloaded wall parts on from where it was saved";
}

TEST_F(WallJoinsTest, AGatesOwnCellsNeverCountAsEndCells) {
  // The gate slot lies on the cell beyond the high end.
  MeshHooks().point = [](const FakeMesh&, i32 point, u8) {
    // 256 units are one cell, so the gate's cell is 21, 20.
    return point == kFirstGateMeshPoint ? CMeshPoint{256, 0, 0} : CMeshPoint{};
  };
  ParRecord gate = WallRecord("Gate", 1);
  gate.fields[kValueBuildingKind] = Num(kBuildingGate);
  LoadRecords(1, {gate, WallRecord("Plain", 1)});
  CBuilding* door = Wall("Gate", kWallX, 0);
  // A quarter turn lays this wall along y, so its high end is cell 20, 21.
  CBuilding* plain = Wall("Plain", kWallX, 64);
  CMapPos cells[kMaxGateCells];
  ASSERT_EQ(door->GetGateCells(cells, 1), 1);
  EXPECT_EQ(cells[0], (CMapPos{kWallX + 1, kWallY, 0}));
  EXPECT_TRUE(door->IsEndCell(kWallX - 1, kWallY, 0));
  EXPECT_FALSE(door->IsEndCell(kWallX + 1, kWallY, 0)) << "its gate cell";
  EXPECT_TRUE(plain->IsEndCell(kWallX, kWallY + 1, 0)) << "other kinds keep every end cell";
  // The hook is shared and would outlast this test.
  MeshHooks().point = nullptr;
}

TEST_F(WallJoinsTest, FootprintsClearOnlyTheCornerPiecesTheyCoverWhole) {
  ParRecord corner = MeshRecord("Corner", kClassPassive, {"Small"});
  corner.fields.resize(45, Num(0));
  corner.fields[kValuePassiveFlags] = Num(kPassiveCorner);
  ParRecord bunker = WallRecord("Bunker", 0);
  SetNameField(bunker, 4, "Big");
  LoadRecords(1, {corner, bunker});
  CPassive* piece = Make<CPassive>("Corner");
  piece->side = 0;
  piece->PlaceAtCell(kWallX, kWallY, 0, 0, 1);
  CBuilding* building = Make<CBuilding>("Bunker");
  made.push_back(building);
  // The cell is passed in, so the bunker itself never stands on the map.
  building->ClearEdgesUnderFootprint(kWallX + 1, kWallY, 0, 0);
  EXPECT_TRUE(piece->IsInBlockGrid()) << "three of four cells covered";
  building->ClearEdgesUnderFootprint(kWallX, kWallY, 0, 0);
  EXPECT_FALSE(piece->IsInBlockGrid()) << "the fourth removes it";
  piece->Release();
}

}  // namespace
