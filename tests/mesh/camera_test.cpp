// Camera records and views: selection, the view accessors, saved copies, the save-game form
// and the references the cameras hold.
#include "mesh/camera.h"

#include <gtest/gtest.h>

#include "camera_fixture.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "mesh/camera_transforms.h"
#include "support/camera_form_writer.h"
#include "support/saved_bytes.h"
#include "support/stream_buffers.h"

namespace {

using CameraRecordTest = CameraWorldTest;

// GetClassId and the registration in the loading test must agree on this value; it is how a saved
// object finds its class again.
constexpr u32 kFollowedTestClass = 0x7F000000;

// A game object whose stream form is the object base's alone.
class FollowedThing : public CGeneric {
 public:
  ~FollowedThing() override { --alive; }
  FollowedThing() { ++alive; }
  u32 GetClassId() const override { return kFollowedTestClass; }
  bool Load(CStream& stream) override { return CObjectBase::Load(stream); }
  bool Save(CStream& stream) override { return CObjectBase::Save(stream); }
  // Counts living instances through the constructor and destructor, so a test can see that a last
  // reference really destroyed the object.
  static inline i32 alive = 0;
};

// Appends a view. The camera index goes in unchecked, which the selection test uses to build a
// view whose camera does not exist.
void AddView(const i32 rect[4], i32 camera, i32 enabled) {
  const i32 index = ViewTable.GetSize();
  ViewTable.SetSize(index + 1);
  CCamera::SetViewRectByIndex(index, rect, camera);
  CCamera::SetViewFlag(index, enabled);
}

// A refused selection must leave everything as it was: the index stays -1 and the blank current
// camera keeps x at 0. A successful one copies the view's camera into CurrentCamera, seen as x 30.
// With three views, index 3 is the first past the table.
TEST_F(CameraRecordTest, SelectViewRefusesInactiveDisabledAndMissingViews) {
  NewCamera();
  const i32 rect[4] = {0, 0, 1024, 768};
  AddView(rect, 0, 1);
  AddView(rect, 0, 0);
  AddView(rect, 5, 1);  // a camera index past the table
  struct Case {
    const char* what;
    i32 active, view, want;
  } cases[] = {
      {"inactive", 0, 0, 0}, {"disabled", 1, 1, 0},     {"negative", 1, -1, 0},
      {"past the table", 1, 3, 0}, {"selectable", 1, 0, 1},
  };
  for (const Case& c : cases) {
    CamerasActive = c.active;
    CurrentViewIndex = -1;
    CurrentCamera = CCamera{};
    EXPECT_EQ(CCamera::SelectView(c.view), c.want) << c.what;
    EXPECT_EQ(CurrentViewIndex, c.want ? c.view : -1) << c.what;
    EXPECT_FLOAT_EQ(CurrentCamera.x, c.want ? 30.0f : 0.0f) << c.what;
  }
  EXPECT_EQ(currentWorld, world);
  // A view whose camera index is past the table is selected with the current camera kept.
  EXPECT_EQ(CCamera::SelectView(2), 1);
  EXPECT_FLOAT_EQ(CurrentCamera.x, 30.0f);
  // The aspect is height over width, 768 / 1024, and the centre is half of 1024.
  EXPECT_FLOAT_EQ(ViewTable[0].aspect, 0.75f);
  EXPECT_FLOAT_EQ(ViewTable[0].centreX, 512.0f);
}

TEST_F(CameraRecordTest, EachViewsTargetProjectsToItsOwnCentre) {
  NewCamera();
  CCamera& second = CameraTable[AddCamera()];
  second.world = 0;
  second.snapHeight = 1;
  CCamera::SetPosition(second, 40.0f, 20.0f, 20.0f, 2.0f, 0.6f, 1);
  const i32 left[4] = {0, 0, 512, 768};
  // This view is 512 by 400 with its centre at 768, 300. It is selected last, so the aspect
  // checked after the loop is its own: -1.33 * 0.75 * 512 / 400 = -1.2768.
  const i32 right[4] = {512, 100, 1024, 500};
  AddView(left, 0, 1);
  AddView(right, 1, 1);
  for (i32 view = 0; view < 2; ++view) {
    ASSERT_EQ(CCamera::SelectView(view), 1);
    // The matrices are built from the view and camera that SelectView has just made current, so
    // the order of these two calls matters.
    CCamera::BuildViewProjection();
    float x = CurrentCamera.x, y = CurrentCamera.y, z = CurrentCamera.height;
    // The point is replaced by its pixel position. The camera looks straight at its target, which
    // therefore lands in the view's centre whatever the angles.
    CCamera::ProjectWorldPoint(x, y, z);
    EXPECT_NEAR(x, ViewTable[view].centreX, 1e-3) << view;
    EXPECT_NEAR(y, ViewTable[view].centreY, 1e-3) << view;
  }
  // The narrow right view keeps the vertical angle: its aspect is scaled by its shape.
  EXPECT_NEAR(CurrentViewAspect(), -1.33f * 0.75f * 512.0f / 400.0f, 1e-6);
}

TEST_F(CameraRecordTest, StoreAndRestoreCopyTheViewsCamera) {
  NewCamera();
  const i32 rect[4] = {0, 0, 1024, 768};
  AddView(rect, 0, 1);
  CCamera::SelectView(0);
  // Restoring before anything was stored must not overwrite the camera with an empty copy.
  CCamera::RestoreViewCamera(0);  // never stored: nothing changes
  EXPECT_FLOAT_EQ(CameraTable[0].x, 30.0f);
  auto* thing = new FollowedThing;
  CCamera::SetFollowedObject(CameraTable[0], thing);
  // View -1 stands for the current view, here 0. The stored copy holds its own reference to the
  // followed object, so the count is 3: the test's, the camera's and the copy's.
  CCamera::StoreViewCamera(-1);
  EXPECT_EQ(thing->GetRefCount(), 3u);
  CCamera::SetViewPosition(20.0f, 25.0f, -1.0f, -1.0f, -1.0f, -1, 1);
  // The camera's own link is cut, so the object can come back below only from the stored copy.
  CCamera::SetFollowedObject(CameraTable[0], nullptr);
  CCamera::RestoreViewCamera(-1);
  float x = 0, y = 0, distance = 0, yaw = 0, pitch = 0;
  CCamera::GetViewPosition(x, y, distance, yaw, pitch, 0);
  EXPECT_FLOAT_EQ(x, 30.0f);
  EXPECT_FLOAT_EQ(y, 30.0f);
  EXPECT_EQ(CameraTable[0].followedObject.Get(), thing);
  // Drops the references of both the cameras and the stored copies, which leaves just the one the
  // test created.
  CCamera::ReleaseObjects();
  EXPECT_EQ(thing->GetRefCount(), 1u);
  thing->Release();
}

TEST_F(CameraRecordTest, SetupLetsTheFollowedObjectGoUnlessAllAreKept) {
  CCamera& camera = NewCamera();
  auto* thing = new FollowedThing;
  thing->flags |= 1u << 16;  // stays attached while not followed
  CCamera::SetFollowedObject(camera, thing);
  // With -1 throughout, Setup keeps the followed object. The second call gives real values, so the
  // object is let go and the target becomes cell 20, 21.
  CCamera::Setup(camera, -1, -1, -1, -1, 0);
  EXPECT_EQ(camera.followedObject.Get(), thing);
  CCamera::Setup(camera, 0, 20, 21, 0, 1);
  EXPECT_EQ(camera.followedObject.Get(), nullptr);
  EXPECT_FLOAT_EQ(camera.x, 20.0f);
  EXPECT_FLOAT_EQ(camera.perspective, 2.5f);
  thing->Release();
}

// A camera is saved under its world and its number within that world, not its place in the table.
// The two cameras of world 1 get 0 and 1, the one in world 0 starts again at 0, and the one
// without a world gets -1. The rows below read world, ordinal, layer, x, y, yaw, distance and
// requested pitch.
TEST_F(CameraRecordTest, SaveAllWritesOrdinalsPerWorld) {
  const i32 cameraWorlds[] = {1, 1, 0, -1};
  for (i32 w : cameraWorlds) {
    CCamera& camera = CameraTable[AddCamera()];
    // The fields are written directly, past SetPosition, so values such as x 9 reach the stream
    // without being held to the border.
    camera.world = w;
    camera.layer = w == 0 ? 1 : 0;
    camera.x = 10.0f + float(w);
    camera.y = 20.0f;
    camera.yaw = 0.5f;
    camera.distance = 12.0f;
    camera.requestedPitch = 0.7f;
  }
  const std::vector<u8> bytes =
      testing_support::SavedBytes([](CStream& stream) { EXPECT_EQ(CCamera::SaveAll(stream), 1); });
  const std::vector<u8> expected = testing_support::SavedCamerasBytes({
      {1, 0, 0, 11.0f, 20.0f, 0.5f, 12.0f, 0.7f},
      {1, 1, 0, 11.0f, 20.0f, 0.5f, 12.0f, 0.7f},
      {0, 0, 1, 10.0f, 20.0f, 0.5f, 12.0f, 0.7f},
      {-1, -1, 0, 9.0f, 20.0f, 0.5f, 12.0f, 0.7f},
  });
  EXPECT_EQ(bytes, expected);
}

// The one camera here is the first of world 1, so it takes the record {1, 0}. The records {1, 1}
// and {-1, -1} have no camera to go to; they are read past, and loading still succeeds.
TEST_F(CameraRecordTest, LoadAllRestoresMatchingCamerasAndSkipsTheRest) {
  const std::vector<u8> bytes = testing_support::SavedCamerasBytes({
      {1, 0, 1, 21.0f, 22.0f, 0.5f, 12.0f, 0.7f},
      {1, 1, 0, 31.0f, 32.0f, 0.5f, 12.0f, 0.7f},
      {-1, -1, 0, 41.0f, 42.0f, 0.5f, 12.0f, 0.7f},
  });
  CCamera& camera = CameraTable[AddCamera()];
  camera.world = 1;
  testing_support::OwnedBuffer buffer(bytes);
  {
    CArchiveStream archive(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
    EXPECT_EQ(CCamera::LoadAll(archive), 1);
  }
  EXPECT_FLOAT_EQ(camera.x, 21.0f);
  EXPECT_FLOAT_EQ(camera.y, 22.0f);
  EXPECT_EQ(camera.layer, 1);
  EXPECT_FLOAT_EQ(camera.requestedPitch, 0.7f);

  // A count the stream cannot hold fails without touching the camera.
  std::vector<u8> cut(bytes.begin(), bytes.begin() + 40);
  // The stream starts with the count, so this claims at least 200 cameras in 40 bytes. Setting x
  // to 5 afterwards makes a write before the failure visible.
  cut[0] = 200;
  testing_support::OwnedBuffer shortBuffer(cut);
  CArchiveStream archive(new CMemoryStream(&shortBuffer.data, &shortBuffer.size, kModeRead));
  camera.x = 5.0f;
  EXPECT_EQ(CCamera::LoadAll(archive), 0);
  EXPECT_FLOAT_EQ(camera.x, 5.0f);
}

TEST_F(CameraRecordTest, FollowedObjectsTravelAndTheirReferencesBalance) {
  CClassRecord record;
  // Loading creates the object from its class id, so the class must be known before LoadAll.
  RegisterClassOf<FollowedThing>(record, kFollowedTestClass);
  const i32 before = FollowedThing::alive;
  CCamera& camera = NewCamera();
  auto* thing = new FollowedThing;
  thing->flags |= 1u << 16;
  CCamera::SetFollowedObject(camera, thing);
  // The test gives up its own reference, leaving the camera as sole owner; the ReleaseObjects call
  // below must then destroy the object.
  thing->Release();
  const std::vector<u8> bytes =
      testing_support::SavedBytes([](CStream& stream) { CCamera::SaveAll(stream); });
  CCamera::ReleaseObjects();
  EXPECT_EQ(FollowedThing::alive, before);
  testing_support::OwnedBuffer buffer(bytes);
  {
    CArchiveStream archive(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
    EXPECT_EQ(CCamera::LoadAll(archive), 1);
  }
  ASSERT_NE(camera.followedObject.Get(), nullptr);
  // The object created by loading belongs to the camera alone. A count of 2 would mean it outlives
  // the next release.
  EXPECT_EQ(camera.followedObject->GetRefCount(), 1u);
  CCamera::ReleaseObjects();
  EXPECT_EQ(FollowedThing::alive, before);
  // The record is a local variable, so it has to leave the registry before the test returns.
  UnregisterClass(record);
}

}  // namespace
