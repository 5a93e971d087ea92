// The camera and view tables, the selection of a view, the view accessors, the saved copies,
// the save-game form and the release of the objects cameras hold.
#include "mesh/camera.h"

#include "core/transfer.h"
#include "gamedata/worlds.h"
#include "mesh/camera_motion.h"
#include "mesh/camera_settings.h"
#include "objects/generic.h"
#include "render/render_engine.h"

// Keeps the camera records and the view records that point into them by index, and copies the
// chosen pair into CurrentView and CurrentCamera when a view is selected. Those two are copies, so
// a later change to a table entry does not reach them by itself. Position changes asked for here
// go through SetPosition, after world and layer have been stored. Saved copies sit in a parallel
// table under the same camera index, with a flag for each stored slot. The save-game form names a
// camera by its world and its ordinal there, so a load fills cameras that already exist and
// creates none.
CServiceSlot<ICameraSystem> cameraSystem("camera system");
CServiceSlot<ICameraPlayer> cameraPlayer("camera player");

CCameraTable CameraTable;
CCameraTable SavedCameraTable;
CCameraViewTable ViewTable;
CCameraView CurrentView;
CCamera CurrentCamera;
i32 CurrentViewIndex = -1;
i32 CamerasActive = 0;
CRefPtr<CGeneric> PickedObject;
float CursorPosition[2] = {-10000.0f, -10000.0f};

namespace {

// Slots are stored only by StoreViewCamera; the flag tells a restore whether one was.
CGrowArray<u8> savedSlotStored;

// Grows and never shrinks, so slots stored earlier survive. Both arrays are sized together, which
// makes an index valid in one valid in the other.
void GrowSavedTable(i32 size) {
  if (SavedCameraTable.GetSize() < size) SavedCameraTable.SetSize(size);
  if (savedSlotStored.GetSize() < size) savedSlotStored.SetSize(size);
}

// The result is still -1 while no view has been selected, so callers must check the range
// afterwards.
i32 ResolveView(i32 view) { return view == -1 ? CurrentViewIndex : view; }

CCamera* CurrentOrViewCamera(i32 view) { return ViewCamera(ResolveView(view)); }

// The fields of one camera in the save-game form, in stream order; the followed object's
// reference follows them.
struct CSavedCamera {
  // A record left at world -1 or ordinal -1 matches no camera on load and is skipped.
  i32 world = -1;
  i32 ordinal = -1;
  i32 layer = 0;
  float x = 0.0f, y = 0.0f, yaw = 0.0f, distance = 0.0f, pitch = 0.0f;
};

// Reading and writing share this one list, so changing its order or types changes both directions
// and the stored form.
void TransferSavedCamera(CTransfer& t, CSavedCamera& c) {
  t.U32(c.world).U32(c.ordinal).U32(c.layer);
  t.Float(c.x).Float(c.y).Float(c.yaw).Float(c.distance).Float(c.pitch);
}

// The object holds one of its saved counts for the camera that reads it; a reference of
// another kind fails the stream.
CGeneric* ReadFollowedObject(CStream& stream) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return nullptr;
  }
  CObjectBase* object = archive->ReadCountedObject(kClassGeneric);
  CGeneric* generic = object ? dynamic_cast<CGeneric*>(object) : nullptr;
  if (object && !generic) {
    // The read left a count on the object, and the caller receives null, so the count has to be
    // given back here.
    object->Release();
    stream.SetState(kStreamFailed);
  }
  return generic;
}

// Eight fields of four bytes make 32, and the last four are for the object reference after them.
// LoadAll uses it to bound the record count.
constexpr u32 kSavedCameraMinBytes = 36;

// Ordinals count from 0 within one world, in table order. With cameras in worlds 0, 1, 0, world 0
// and ordinal 1 give the camera at index 2.
CCamera* FindCameraOfWorld(i32 world, i32 ordinal) {
  if (world < 0) return nullptr;
  i32 seen = 0;
  for (CCamera& camera : CameraTable) {
    if (camera.world != world) continue;
    if (seen++ == ordinal) return &camera;
  }
  return nullptr;
}

}  // namespace

i32 AddCamera() {
  const i32 index = CameraTable.GetSize();
  CameraTable.SetSize(index + 1);
  GrowSavedTable(index + 1);
  return index;
}

void RemoveCamera(i32 index) {
  if (index < 0 || index >= CameraTable.GetSize()) return;
  CameraTable.RemoveAt(index);
}

CCamera* CameraAt(i32 index) {
  return index >= 0 && index < CameraTable.GetSize() ? &CameraTable[index] : nullptr;
}

// Both indices are checked, because a view record can name a camera that does not exist: a fresh
// record holds camera 0 even while the table is empty.
CCamera* ViewCamera(i32 view) {
  if (view < 0 || view >= ViewTable.GetSize()) return nullptr;
  return CameraAt(ViewTable[view].camera);
}

void ReleasePickedObject() { PickedObject.Release(); }

void CCamera::Assign(CCamera& destination, const CCamera& source) { destination = source; }

void CCamera::InitCameras() {
  CamerasActive = 0;
  CursorPosition[0] = CursorPosition[1] = -10000.0f;
  CameraTable.RemoveAll();
  SavedCameraTable.RemoveAll();
  // The flags go together with the saved copies, so no later restore can pick up a slot from
  // before the reset.
  savedSlotStored.RemoveAll();
  ViewTable.RemoveAll();
}

void CCamera::OnGameModeChange(i32 mode) {
  ExtraZoomMax = 0.0f;
  WorldMargin = 1;
  // Mode 3 gives 1 and mode 4 gives 0. While it is 0, SelectView refuses every view and the
  // smoothing and stepping return at once.
  CamerasActive = mode < 4 ? 1 : 0;
}

i32 CCamera::SelectView(i32 view) {
  if (!CamerasActive || view < 0 || view >= ViewTable.GetSize() || !ViewTable[view].enabled)
    return 0;
  // Every refusal comes before this line, so a refused call leaves the earlier selection whole.
  CurrentView = ViewTable[view];
  if (const CCamera* camera = CameraAt(CurrentView.camera)) CurrentCamera = *camera;
  CurrentViewIndex = view;
  if (CurrentCamera.world >= 0 && CurrentCamera.world < kWorldCount)
    currentWorld = worlds[CurrentCamera.world];
  return 1;
}

void CCamera::SetViewRect(CCameraView& record, const i32 rect[4], i32 camera) {
  record.left = rect[0];
  record.top = rect[1];
  record.right = rect[2];
  record.bottom = rect[3];
  for (i32 i = 0; i < 4; ++i) record.rect[i] = float(rect[i]);
  // For a rectangle 0, 0, 800, 600 the width is 800, the aspect 0.75 and the centre 400, 300; on a
  // screen 1600 wide the fraction is 0.5. A zero width gives aspect 0 instead of a division by
  // zero.
  const float width = record.rect[2] - record.rect[0];
  record.aspect = width != 0.0f ? (record.rect[3] - record.rect[1]) / width : 0.0f;
  record.centreX = (record.rect[0] + record.rect[2]) / 2.0f;
  record.centreY = (record.rect[1] + record.rect[3]) / 2.0f;
  const float screenWidth = GetScreenWidth();
  record.widthFraction = screenWidth > 0.0f ? width / screenWidth : 0.0f;
  // A negative camera changes the rectangle alone and leaves the view bound to its camera.
  if (camera >= 0) record.camera = camera;
}

void CCamera::SetViewRectByIndex(i32 view, const i32 rect[4], i32 camera) {
  if (view >= 0 && view < ViewTable.GetSize()) SetViewRect(ViewTable[view], rect, camera);
}

void CCamera::SetViewCamera(i32 view, i32 camera) {
  if (camera >= 0 && view >= 0 && view < ViewTable.GetSize()) ViewTable[view].camera = camera;
}

void CCamera::SetViewFlag(i32 view, i32 value) {
  if (view >= 0 && view < ViewTable.GetSize()) ViewTable[view].enabled = value;
}

void CCamera::Setup(CCamera& camera, i32 world, i32 x, i32 y, i32 layer, i32 snap) {
  SetupWithYaw(camera, world, x, y, -1.0f, layer, snap);
}

void CCamera::SetupWithYaw(CCamera& camera, i32 world, i32 x, i32 y, float yaw, i32 layer,
                           i32 snap) {
  if (world >= 0 || x >= 0 || y >= 0 || layer >= 0) camera.followedObject.Release();
  if (world >= 0) camera.world = world;
  if (layer >= 0) camera.layer = layer;
  camera.snapHeight = snap;
  camera.perspective = Perspective;
  // Distance and pitch are passed as -1 and so are kept, as is an x or y that came in negative.
  // Force 1 lets the setup through even while a scripted move runs.
  SetPosition(camera, float(x), float(y), -1.0f, yaw, -1.0f, 1);
}

void CCamera::SetFollowedObject(CCamera& camera, CGeneric* object) {
  camera.followedObject.Reset(object);
}

void CCamera::SetViewPosition(float x, float y, float distance, float yaw, float pitch, i32 view,
                              i32 force) {
  if (CCamera* camera = CurrentOrViewCamera(view))
    SetPosition(*camera, x, y, distance, yaw, pitch, force);
}

void CCamera::GetViewPosition(float& x, float& y, float& distance, float& yaw, float& pitch,
                              i32 view) {
  const CCamera* camera = CurrentOrViewCamera(view);
  // Without a camera the outputs are left untouched, so callers need to give them values
  // beforehand.
  if (!camera) return;
  x = camera->x;
  y = camera->y;
  distance = camera->distance;
  yaw = camera->yaw;
  // The requested pitch is returned, not the one terrain avoidance produced; otherwise passing the
  // values back to SetViewPosition would turn a temporary avoidance into the request.
  pitch = camera->requestedPitch;
}

i32 CCamera::GetViewYawByte(i32 view) {
  // For the selected view the byte comes from CurrentCamera, the copy SelectView takes, and not
  // from the table entry.
  if (view == CurrentViewIndex) return CurrentCamera.yawByte;
  const CCamera* camera = ViewCamera(view);
  return camera ? camera->yawByte : 0;
}

void CCamera::MarkViewChanged(i32 view) {
  if (CCamera* camera = CurrentOrViewCamera(view)) camera->snapHeight = 1;
}

// The slot belongs to the camera, not the view, so two views on one camera share a single saved
// copy and the later store wins.
void CCamera::StoreViewCamera(i32 view) {
  const i32 resolved = ResolveView(view);
  if (resolved < 0 || resolved >= ViewTable.GetSize()) return;
  const i32 index = ViewTable[resolved].camera;
  const CCamera* camera = CameraAt(index);
  if (!camera) return;
  GrowSavedTable(index + 1);
  SavedCameraTable[index] = *camera;
  savedSlotStored[index] = 1;
}

// The whole record comes back, including the scroll velocities, the followed object and any
// scripted move that was running when it was stored.
void CCamera::RestoreViewCamera(i32 view) {
  const i32 resolved = ResolveView(view);
  if (resolved < 0 || resolved >= ViewTable.GetSize()) return;
  const i32 index = ViewTable[resolved].camera;
  CCamera* camera = CameraAt(index);
  if (!camera || index >= savedSlotStored.GetSize() || !savedSlotStored[index]) return;
  *camera = SavedCameraTable[index];
}

i32 CCamera::SaveAll(CStream& stream) {
  i32 ordinals[kWorldCount] = {};
  stream.WriteU32(u32(CameraTable.GetSize()));
  CWritingTransfer t(stream);
  for (CCamera& camera : CameraTable) {
    CSavedCamera saved;
    saved.world = camera.world;
    // Numbers each camera within its world in table order, the same count FindCameraOfWorld makes.
    // Worlds 0, 1, 0 are written with ordinals 0, 0, 1; a world outside the table gets -1.
    saved.ordinal = camera.world >= 0 && camera.world < kWorldCount ? ordinals[camera.world]++ : -1;
    saved.layer = camera.layer;
    saved.x = camera.x;
    saved.y = camera.y;
    saved.yaw = camera.yaw;
    saved.distance = camera.distance;
    saved.pitch = camera.requestedPitch;
    TransferSavedCamera(t, saved);
    if (CArchiveStream* archive = AsArchiveStream(stream)) archive->WriteObjectRef(camera.followedObject.Get());
    else stream.SetState(kStreamFailed);
  }
  return stream.IsGood() ? 1 : 0;
}

i32 CCamera::LoadAll(CStream& stream) {
  u32 count = 0;
  stream.ReadU32(count);
  if (!stream.IsGood()) return 0;
  // Rejects a count the remaining bytes cannot hold before any record is read: with 100 bytes
  // left, 100 / 36 allows 2 records, and a count of 3 fails the stream.
  if (count > stream.BytesLeftBound() / kSavedCameraMinBytes) {
    stream.SetState(kStreamFailed);
    return 0;
  }
  CReadingTransfer t(stream);
  for (u32 i = 0; i < count && stream.IsGood(); ++i) {
    CSavedCamera saved;
    TransferSavedCamera(t, saved);
    // Read before the camera is looked up, because the stream must move past the whole record even
    // when no camera matches it.
    CGeneric* followed = ReadFollowedObject(stream);
    CCamera* camera = stream.IsGood() ? FindCameraOfWorld(saved.world, saved.ordinal) : nullptr;
    if (!camera) {
      if (followed) followed->Release();
      continue;
    }
    camera->layer = saved.layer;
    camera->snapHeight = 1;
    // Attach takes over the count the read left on the object, so this path needs no Release,
    // unlike the skipped record above.
    camera->followedObject.Attach(followed);
    SetPosition(*camera, saved.x, saved.y, saved.distance, saved.yaw, saved.pitch, 1);
  }
  return stream.IsGood() ? 1 : 0;
}

// Each copy of a camera holds its own reference, so the table, the saved copies and CurrentCamera
// all have to let go before an object loses its last camera reference.
void CCamera::ReleaseObjects() {
  PickedObject.Release();
  for (CCamera& camera : CameraTable) camera.followedObject.Release();
  for (CCamera& camera : SavedCameraTable) camera.followedObject.Release();
  CurrentCamera.followedObject.Release();
}

// The level is not looked at: removing one world ends the following in every world.
void ICameraSystem::OnWorldRemoved(CLevel*) { CCamera::ReleaseObjects(); }

void ICameraSystem::SmoothCameras() { CCamera::SmoothAll(); }

void ICameraSystem::StepCameras() { CCamera::StepAll(); }
