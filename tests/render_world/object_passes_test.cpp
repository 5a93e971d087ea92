// The object passes: far-to-near drawing with weapons and markers, the pick of the object
// under the cursor, and the transparent pass.
#include "render_world/object_passes.h"

#include <gtest/gtest.h>

#include <vector>

#include "object_scene.h"
#include "render_world/engine_resources.h"
#include "support/null_render_device.h"

namespace {

using scene::Drawn;
using scene::TRecordingMesh;
using scene::TSceneObject;

// Runs the object passes over a small scene and judges them by the draws that the recording meshes
// leave in Drawn(). A typical test places objects, lets CollectVisibleObjects fill the visible
// lists, calls a draw pass and reads back order, positions, directions or the pick. Collection has
// to come before drawing, and Drawn() keeps growing until it is cleared.
class ObjectPassesTest : public scene::ObjectSceneTest {
 protected:
  // The cursor over the ground point (x, y, 0).
  static void CursorAt(float x, float y) {
    // ProjectWorldPoint writes its result back into its arguments, so x and y hold cells before
    // the call and the cursor position after it.
    float z = 0.0f;
    CCamera::BuildViewProjection();
    CCamera::ProjectWorldPoint(x, y, z);
    CursorPosition[0] = x;
    CursorPosition[1] = y;
  }
  static void SetBox(CGeneric* object, u16 half) {
    // Extents are in fine units, 256 to a cell: 256 reaches one cell to each side, 128 half a
    // cell.
    for (u16& e : static_cast<CMesh*>(object->GetMesh(0))->extents) e = half;
  }
  void DrawPicking(CRefPtr<CGeneric>& pick) {
    CollectVisibleObjects(0, 0);
    DrawVisibleObjects(&pick);
    EmptyVisibleObjectLists();
    ++SceneStamp;
  }
};

TEST_F(ObjectPassesTest, OfTwoTanksUnderTheCursorTheNearerWinsInEitherOrder) {
  for (const bool nearFirst : {false, true}) {
    SCOPED_TRACE(nearFirst);
    // Drops the first round's pair from the grid; the fixture still owns those tanks, but they are
    // no longer collected.
    ClearBlockGrid();
    TSceneObject* farTank = NewObject(Cell(30), Cell(30));
    TSceneObject* nearTank = NewObject(Cell(30), Cell(31));  // the eye lies towards +y
    for (TSceneObject* tank : {farTank, nearTank}) SetBox(tank, 256);
    for (TSceneObject* tank : nearFirst ? std::vector{nearTank, farTank} : std::vector{farTank, nearTank})
      AddToBlock(tank, 7, 7);
    // Both boxes cover this point: the far one spans y 29 to 31 and the near one 30 to 32, so only
    // the distance can decide.
    CursorAt(30.0f, 30.5f);
    CursorInView = 1;
    CRefPtr<CGeneric> pick;
    DrawPicking(pick);
    EXPECT_EQ(pick.Get(), nearTank);
    ASSERT_EQ(Drawn().size(), 2u);
    EXPECT_EQ(Drawn()[0].object, farTank) << "drawn far to near";
    Drawn().clear();
  }
}

// The gun is not in the block grid. It is reached only through the tank's weapons, so a hit on it
// has to be credited to the tank.
TEST_F(ObjectPassesTest, AWeaponsHitPicksItsOwnerAndOutsideTheViewNothingChanges) {
  TSceneObject* tank = Place(Cell(30), Cell(26));
  SetBox(tank, 1);
  TSceneObject* gun = NewObject(0, 0);
  SetBox(gun, 128);
  tank->weapons[0] = gun;
  // Direction 0 turns the model's x axis to -y: the mount sits 4.5 cells towards +y.
  static_cast<CMesh*>(tank->GetMesh(0))->slotPointsA[0][0] = -4.5f;
  TSceneObject* other = Place(Cell(24), Cell(30));
  const u32 tankCount = tank->GetRefCount();
  CursorAt(30.0f, 30.5f);

  // Starting from another object shows the difference between a pick left alone and one reset to
  // null.
  CRefPtr<CGeneric> pick(other);
  CursorInView = 0;
  DrawPicking(pick);
  EXPECT_EQ(pick.Get(), other) << "the cursor is outside the view";

  CursorInView = 1;
  Drawn().clear();
  DrawPicking(pick);
  EXPECT_EQ(pick.Get(), tank);
  EXPECT_EQ(tank->GetRefCount(), tankCount + 1);
  ASSERT_EQ(Drawn().size(), 3u);
  EXPECT_EQ(Drawn()[0].object, gun) << "weapons before their object, the farthest first";
  EXPECT_EQ(Drawn()[1].object, tank);
  EXPECT_EQ(Drawn()[2].object, other);
  EXPECT_NEAR(Drawn()[0].at[1], 30.5f, 1e-4);

  // The gun itself stays pickable, so it is the owner's flag that decides.
  tank->pickable = 0;
  pick.Reset(nullptr);
  DrawPicking(pick);
  EXPECT_EQ(pick.Get(), nullptr) << "an object that may not be picked is not";
  EXPECT_EQ(tank->GetRefCount(), tankCount) << "references balance";
  tank->weapons[0] = nullptr;
}

TEST_F(ObjectPassesTest, AWeaponAtASecondVariantDrawsThatMeshAndMountsOnIt) {
  TSceneObject* tank = Place(Cell(30), Cell(18));  // 20 to 25 cells from the eye
  tank->SetMesh(1, NewMesh());
  TSceneObject* gun = NewObject(0, 0);
  TSceneObject* shell = NewObject(0, 0);
  TRecordingMesh* gunFar = NewMesh();
  TRecordingMesh* shellFar = NewMesh();
  gun->SetMesh(1, gunFar);
  shell->SetMesh(1, shellFar);
  // A decoy: mounting on the near mesh would put the shell at y 18 - 9 = 9, while the far mesh's
  // -1 gives 18 + 1 = 19.
  static_cast<CMesh*>(gun->GetMesh(0))->slotPointsA[0][0] = 9.0f;
  gunFar->slotPointsA[0][0] = -1.0f;
  tank->weapons[0] = gun;
  gun->weapons[0] = shell;
  CollectVisibleObjects(0, 0);
  DrawVisibleObjects(nullptr);
  ASSERT_EQ(Drawn().size(), 3u);
  EXPECT_EQ(Drawn()[0].mesh, gunFar);
  EXPECT_EQ(Drawn()[1].mesh, shellFar);
  EXPECT_NEAR(Drawn()[1].at[1], 19.0f, 1e-4) << "one cell out along the far gun's mount";
  EXPECT_EQ(Drawn()[2].mesh, tank->GetMesh(1));
  tank->weapons[0] = nullptr;
  gun->weapons[0] = nullptr;
}

TEST_F(ObjectPassesTest, AForcedDirectionSparesSquadsAndMarkers) {
  TSceneObject* plain = Place(Cell(30), Cell(30));
  TSceneObject* squad = Place(Cell(31), Cell(30));
  TSceneObject* heard = Place(Cell(32), Cell(30));
  squad->classId = kClassHumanSquad;
  for (TSceneObject* object : {plain, squad, heard}) object->angles.values[0] = 10;
  heard->heard = 1;
  TRecordingMesh* noise = NewMesh();
  StatusMeshes[kNoiseStatusMesh].Reset(noise);
  ForcedObjectDirection = 64;
  CollectVisibleObjects(0, 0);
  DrawVisibleObjects(nullptr);
  StatusMeshes[kNoiseStatusMesh].Release();
  // Each start value differs from the one expected, so an object that was not drawn at all fails
  // the test.
  u32 markerDirection = 0, plainDirection = 0, squadDirection = 1;
  for (const scene::DrawnCall& call : Drawn()) {
    if (call.mesh == noise) markerDirection = call.direction;
    if (call.object == plain) plainDirection = call.direction;
    if (call.object == squad) squadDirection = call.direction;
  }
  EXPECT_EQ(plainDirection, 64u);
  EXPECT_EQ(squadDirection, 0u);
  EXPECT_EQ(markerDirection, 10u);
}

TEST_F(ObjectPassesTest, MarkersStandAtSlot55OrAtTheObjectItself) {
  TSceneObject* plain = Place(Cell(30), Cell(30));
  TSceneObject* slotted = Place(Cell(32), Cell(30));
  for (TSceneObject* object : {plain, slotted}) object->heard = 1;
  CMeshSlot& slot = static_cast<CMesh*>(slotted->GetMesh(0))->slots[55];
  slot.x = 0, slot.y = 0, slot.z = 512;  // two cells up
  TRecordingMesh* noise = NewMesh();
  StatusMeshes[kNoiseStatusMesh].Reset(noise);
  CollectVisibleObjects(0, 0);
  DrawVisibleObjects(nullptr);
  StatusMeshes[kNoiseStatusMesh].Release();
  std::vector<const scene::DrawnCall*> markers;
  for (const scene::DrawnCall& call : Drawn())
    if (call.mesh == noise) markers.push_back(&call);
  ASSERT_EQ(markers.size(), 2u);
  for (const scene::DrawnCall* marker : markers) {
    // The order of the two markers is not assumed; x tells them apart, 30 for the plain object and
    // 32 for the slotted one.
    const bool atSlot = marker->at[0] > 31.0f;
    EXPECT_FLOAT_EQ(marker->at[0], atSlot ? 32.0f : 30.0f);
    EXPECT_FLOAT_EQ(marker->at[2], atSlot ? 2.0f : 0.0f);
    EXPECT_EQ(marker->object, nullptr);
  }
}

TEST_F(ObjectPassesTest, TwoPassTransparencyWritesColourThenDepthOnly) {
  testing_support::NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  TSceneObject* glass = Place(Cell(30), Cell(30));
  glass->transparent = 1;
  CollectVisibleObjects(0, 0);
  TwoPassTransparency = 1;
  device.log.clear();
  DrawTransparentObjects();
  std::vector<u32> colourWrites;
  for (const auto& call : device.Calls("SetRenderState"))
    if (call[0] == platform::gfx::kRsColorWriteEnable) colourWrites.push_back(call[1]);
  // All four channel bits are on for the colour pass, none for the depth pass, then all are on
  // again for whatever is drawn next.
  EXPECT_EQ(colourWrites, (std::vector<u32>{15, 0, 15}));
  EXPECT_EQ(Drawn().size(), 2u) << "drawn in both passes";
}

TEST_F(ObjectPassesTest, EqualDistancesKeepTheirOrder) {
  TSceneObject* a = NewObject(Cell(30), Cell(30));
  TSceneObject* b = NewObject(Cell(30), Cell(30));
  TSceneObject* far = NewObject(Cell(0), Cell(0));
  TSceneObject* c = NewObject(Cell(30), Cell(30));
  CGeneric* list[] = {a, b, far, c};
  const float eye[3] = {30.0f, 35.0f, 9.0f};
  // Squared distances from the eye are 25 + 81 = 106 for a, b and c, and 900 + 1225 + 81 = 2206
  // for far, which moves to the front without disturbing the other three.
  SortFarToNear(list, 4, eye);
  EXPECT_EQ(list[0], far);
  EXPECT_EQ(list[1], a);
  EXPECT_EQ(list[2], b);
  EXPECT_EQ(list[3], c);
}

}  // namespace
