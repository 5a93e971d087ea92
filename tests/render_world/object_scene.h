// A world of 64 x 64 cells seen by one full-screen camera from above (30, 30), with map
// objects placed in the block grid: each a counted scene object with up to three recording
// meshes, weapons and crew, all released afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/random.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "mesh/camera.h"
#include "mesh/camera_settings.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "objects/map_object.h"
#include "render_world/day_cycle.h"
#include "render_world/object_passes.h"
#include "render_world/visible_objects.h"
#include "support/scoped_service.h"
#include "terrain/terrain_core.h"

namespace scene {

// Provides the scene that draw tests run in and records what gets drawn. SetUp builds the world,
// the camera and the view; NewObject makes an object, AddToBlock or Place enters it in the grid
// where collection finds it, and drawing a recording mesh appends a DrawnCall to the list behind
// Drawn(). The fixture's vectors hold references to objects and meshes, so the plain pointers it
// hands out, and those stored in a DrawnCall, are to be used only until TearDown.
struct DrawnCall {
  const CGeneric* object = nullptr;
  const CMesh* mesh = nullptr;
  float at[3] = {};
  u32 direction = 0;
  u32 frameCode = 0;
  CMatrix world;
  u16 frames[4] = {};
};

// Every Render of every recording mesh, in order.
inline std::vector<DrawnCall>& Drawn() {
  // One list for the whole test program, since a static in an inline function is shared by all
  // files that include the header. It outlives a test, so SetUp clears it.
  static std::vector<DrawnCall> calls;
  return calls;
}

// A mesh object that records its draws and its light projections; a box of half-size 0.5 cell.
class TRecordingMesh : public CMeshObject {
 public:
  TRecordingMesh() {
    for (u16& e : extents) e = 128;
  }
  i32 Render(CMesh*, CGeneric* object, i32, i32, i32) override {
    DrawnCall call;
    call.object = object;
    call.mesh = this;
    // Row 3 of the matrix is the translation, here the place in cells. The globals are copied
    // because the next draw may change them.
    for (i32 c = 0; c < 3; ++c) call.at[c] = CurrentWorldMatrix.m[3][c];
    call.direction = ObjectDirection;
    call.frameCode = ObjectFrameCode;
    call.world = CurrentWorldMatrix;
    for (i32 k = 0; k < 4; ++k) call.frames[k] = currentFrames[k];
    Drawn().push_back(call);
    return renderResult;
  }
  void ProjectHeadLights(CGeneric*) override { ++projections; }
  void ProjectOmniLights(CGeneric*) override { ++projections; }
  i32 projections = 0;
  i32 renderResult = 0;
};

class TSceneObject : public CMapObject {
 public:
  u32 GetClassId() const override { return classId; }
  i32 IsPickable() override { return pickable; }
  i32 IsTransparent() override { return transparent; }
  // Nonzero when the two masks share a bit: heard = 1 answers to player bit 1, heard = 2 does not.
  i32 IsHeardBy(u16 mask) override { return heard & mask; }
  i32 ShowsNoiseMarker() override { return 1; }
  CGeneric* GetWeapon(i32 k) override { return k >= 0 && k < 4 ? weapons[k] : nullptr; }
  CGeneric* GetCrewMember(i32 seat) override { return seat >= 0 && seat < 9 ? crew[seat] : nullptr; }
  i32 GetRecordValue20() override { return shadowKind; }
  void GetSquadOffsets(i16 out[3]) override {
    for (i32 c = 0; c < 3; ++c) out[c] = squadOffsets[c];
  }
  using CGeneric::SetMesh;

  u32 classId = kClassOwnedObject;
  i32 pickable = 1;
  i32 transparent = 0;
  u16 heard = 0;
  CGeneric* weapons[4] = {};
  CGeneric* crew[9] = {};
  i32 shadowKind = 0;
  i16 squadOffsets[3] = {};
};

class ObjectSceneTest : public ::testing::Test {
 protected:
  class Viewer : public IObjectPassViewer {
   public:
    u16 LocalPlayerBit() override { return 1; }
    i32 RevealsAllObjects() override { return revealAll; }
    i32 revealAll = 0;
  };

  void SetUp() override {
    BuildMathTables();
    ResetCameraVariables();
    CCamera::InitCameras();
    CCamera::OnGameModeChange(1);
    world.rect = {0, 0, 64, 64};
    // Both globals point into the fixture, so TearDown has to null them before the fixture is
    // destroyed.
    worlds[0] = &world;
    currentWorld = &world;
    CCamera& camera = CameraTable[AddCamera()];
    camera.world = 0;
    CCamera::SetPosition(camera, 30.0f, 30.0f, 10.0f, 0.0f, 0.5f, 1);
    ViewTable.SetSize(1);
    const i32 rect[4] = {0, 0, 1024, 768};
    CCamera::SetViewRectByIndex(0, rect, 0);
    CCamera::SetViewFlag(0, 1);
    // A fatal failure here ends SetUp and keeps the test body from running without a view;
    // TearDown still runs.
    ASSERT_EQ(CCamera::SelectView(0), 1);
    CTerrainX::SetVABRect({0, 0, 63, 63});
    ClearBlockGrid();
    EmptyVisibleObjectLists();
    Drawn().clear();
    ++SceneStamp;
  }
  void TearDown() override {
    EmptyVisibleObjectLists();
    ClearBlockGrid();
    for (auto& object : objects) object->flags &= ~kFlagInitialized;
    objects.clear();
    meshes.clear();
    CCamera::InitCameras();
    CurrentCamera = CCamera{};
    CurrentView = CCameraView{};
    CurrentViewIndex = -1;
    worlds[0] = nullptr;
    currentWorld = nullptr;
    ResetCameraVariables();
    CursorInView = 0;
    ForcedObjectDirection = -1;
    TwoPassTransparency = 0;
    ClearMatrixStack();
  }

  TRecordingMesh* NewMesh() {
    meshes.push_back(CRefPtr<TRecordingMesh>());
    // Attach takes over the reference the new mesh is born with, so the vector is its owner and
    // the returned pointer is borrowed.
    meshes.back().Attach(new TRecordingMesh);
    return meshes.back().Get();
  }
  // An initialised object at fine position (x, y) with a new mesh of variant 0, seen by
  // player bit 1, not yet in the block grid.
  TSceneObject* NewObject(u16 x, u16 y) {
    objects.push_back(CRefPtr<TSceneObject>());
    objects.back().Attach(new TSceneObject);
    TSceneObject* object = objects.back().Get();
    object->flags |= kFlagInitialized;
    object->position = {x, y, 0};
    // Matches the bit that Viewer gives as the local player's.
    object->visibleMask = 1;
    object->SetMesh(0, NewMesh());
    return object;
  }
  static void AddToBlock(TSceneObject* object, i32 bx, i32 by) {
    AddToObjectList(blockGrid[BlockIndex(bx, by)], object);
  }
  // NewObject entered in the block of its cell.
  TSceneObject* Place(u16 x, u16 y) {
    TSceneObject* object = NewObject(x, y);
    // Fine units to cells, then four cells to a block: Cell(30) is 7680, which is cell 30 and
    // block 7.
    AddToBlock(object, (x >> 8) / 4, (y >> 8) / 4);
    return object;
  }
  // The next view's collection.
  static void CollectNextView(i32 editorView = 0) {
    ++SceneStamp;
    CollectVisibleObjects(editorView, 0);
  }
  // Drops any part below 1/256 cell; the argument must be at least 0 and below 256 to fit a u16.
  static u16 Cell(float cells) { return u16(cells * 256.0f); }

  CLevel world;
  Viewer viewer;
  // Declared after viewer, so it is destroyed first and does not outlive the object it was given.
  testing_support::ScopedService<IObjectPassViewer> viewerService{objectPassViewer, viewer};
  std::vector<CRefPtr<TSceneObject>> objects;
  std::vector<CRefPtr<TRecordingMesh>> meshes;
};

}  // namespace scene
