// Cameras: the camera records the game views own, the view rectangles they are drawn in, the
// selection of a view for drawing, the saved copies and the save-game form, and what the
// shell asks of them through its slot.
// Invariants: every camera index a view holds is checked against CameraTable before use;
// SavedCameraTable is at least as long as CameraTable; followed objects are counted.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/service.h"
#include "objects/generic.h"
#include "platform/types.h"

class CLevel;
class CStream;
struct CCameraView;

inline constexpr float kFullTurn = 6.28318f;
inline constexpr float kAngleToByte = 40.7437f;  // 256 / 2 pi

// One camera. Angles in radians, lengths in cells. The eye lies at the target plus distance x
// (-sin yaw sin pitch, cos yaw sin pitch, cos pitch).
struct CCamera {
  float fixedHeight = -1.0f;  // 0 or more: the target height is held there
  float groundCrossingX = 0.0f;
  float groundCrossingY = 0.0f;
  float rayLength = 0.0f;
  float height = 8.0f;  // smoothed target height
  float x = 0.0f;
  float y = 0.0f;
  float distance = 10.0f;
  float scrollVelocityRight = 0.0f;
  float scrollVelocityForward = 0.0f;
  float heightVelocity = 0.0f;
  float yaw = 0.0f;
  i32 yawByte = 0;
  i32 pitchByte = 0;
  float pitch = 0.0f;           // after terrain avoidance
  float requestedPitch = 0.0f;  // after the limits; what a keep reuses
  float perspective = 0.0f;
  float yawRotation[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  float pitchRotation[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  float modelViewScale = 0.0f;  // the mesh preview's temporary camera only
  i32 layer = 0;                // non-zero: the underground layer, flat at height 8
  i32 world = -1;               // index in the world table, -1 none
  float moveTarget[5] = {};     // x, y, distance, yaw, pitch
  float moveStep[5] = {};
  i32 moving = 0;
  i32 stepsLeft = 0;
  float shake = 0.0f;
  CRefPtr<CGeneric> followedObject;
  i32 followDirection = 0;
  i32 snapHeight = 0;

  // The one operation that moves a camera (camera_position.cpp). A negative argument keeps
  // the current value; force 0 is refused while a scripted move runs.
  static void SetPosition(CCamera& camera, float x, float y, float distance, float yaw,
                          float pitch, i32 force);

  // Every field of source into destination; the followed object gains its reference before
  // the one destination followed is released, so assigning a camera to itself keeps it.
  static void Assign(CCamera& destination, const CCamera& source);

  static void InitCameras();
  static void OnGameModeChange(i32 mode);
  // 1 when view is selectable: CurrentView, CurrentCamera and CurrentViewIndex then follow it
  // and its camera's world becomes current (a camera without a world leaves it).
  static i32 SelectView(i32 view);
  static void SetViewRect(CCameraView& record, const i32 rect[4], i32 camera);
  static void SetViewRectByIndex(i32 view, const i32 rect[4], i32 camera);
  static void SetViewCamera(i32 view, i32 camera);
  static void SetViewFlag(i32 view, i32 value);
  // Unless world, x, y and layer are all negative the followed object is let go.
  static void Setup(CCamera& camera, i32 world, i32 x, i32 y, i32 layer, i32 snap);
  static void SetupWithYaw(CCamera& camera, i32 world, i32 x, i32 y, float yaw, i32 layer,
                           i32 snap);
  static void SetFollowedObject(CCamera& camera, CGeneric* object);
  // view -1 is the current view throughout.
  static void SetViewPosition(float x, float y, float distance, float yaw, float pitch, i32 view,
                              i32 force);
  static void GetViewPosition(float& x, float& y, float& distance, float& yaw, float& pitch,
                              i32 view);
  static i32 GetViewYawByte(i32 view);
  static void MarkViewChanged(i32 view);
  // A restore from a slot never stored changes nothing.
  static void StoreViewCamera(i32 view);
  static void RestoreViewCamera(i32 view);
  // Needs an archive stream for the followed objects; 1, or 0 when the stream failed.
  static i32 SaveAll(CStream& stream);
  static i32 LoadAll(CStream& stream);
  static void ReleaseObjects();

  // Motion (camera_motion.cpp): input, per-frame smoothing and scripted moves. view -1 is the
  // current view.
  static void PushView(i32 view, float a, float b);
  static void ZoomView(i32 view, float delta);
  static void RotateView(i32 view, float delta);
  static void TiltView(i32 view, float delta);
  static void SmoothAll();
  static void StepAll();
  static void MoveViewCamera(i32 steps, float x, float y, float distance, float yaw, float pitch,
                             i32 direction, i32 view);
  // steps of 0 or fewer jump to the target at once, with no move left running.
  static void StartMove(CCamera& camera, i32 steps, float x, float y, float distance, float yaw,
                        float pitch, i32 direction);
  static void StepMove(CCamera& camera);

  // Transforms of CurrentCamera in CurrentView (camera_transforms.cpp).
  static void GetEyePosition(float& x, float& y, float& z);
  static void BuildViewProjection();
  static void BuildWorldViewProjection();
  // To view pixels through the view-projection or the world-view-projection matrix, which
  // are not rebuilt; depth limited to 0.0001..0.9999.
  static void ProjectWorldPoint(float& x, float& y, float& z);
  static void ProjectPoint(float& x, float& y, float& z);
  // Rebuilds the matrices, then to normalised device coordinates without limits.
  static void ProjectToClip(float& x, float& y, float& z);
};

struct CCameraView {
  float aspect = 0.0f;  // (bottom - top) / (right - left)
  float centreX = 0.0f;
  float centreY = 0.0f;
  i32 left = 0, top = 0, right = 0, bottom = 0;  // back-buffer pixels
  float rect[4] = {};
  float widthFraction = 0.0f;
  i32 camera = 0;
  i32 enabled = 0;
};

using CCameraTable = CGrowArray<CCamera, CUnsavedRecordTraits<CCamera>>;
using CCameraViewTable = CGrowArray<CCameraView, CUnsavedRecordTraits<CCameraView>>;

extern CCameraTable CameraTable;
extern CCameraTable SavedCameraTable;
extern CCameraViewTable ViewTable;
extern CCameraView CurrentView;
extern CCamera CurrentCamera;
extern i32 CurrentViewIndex;
extern i32 CamerasActive;
extern CRefPtr<CGeneric> PickedObject;
extern float CursorPosition[2];

// Appends a camera for its owner (a game view); the index. Removing one shifts the later ones.
i32 AddCamera();
void RemoveCamera(i32 index);
// The camera at index, or null when there is none.
CCamera* CameraAt(i32 index);
// The camera of a view, or null for a view or camera index outside the tables.
CCamera* ViewCamera(i32 view);
void ReleasePickedObject();

// What the cameras ask of the interface above: the local player's sight and selection.
class ICameraPlayer {
 public:
  virtual ~ICameraPlayer() = default;
  // The local player's visibility mask; 0 without a local player.
  virtual u16 LocalVisionMask() { return 0; }
  // The first live entry of the local selection in the current world, after dropping the dead
  // entries in front of it; null when none is left.
  virtual CGeneric* TakeSelectionLead() { return nullptr; }
};
extern CServiceSlot<ICameraPlayer> cameraPlayer;

// What the shell asks of the cameras, through the slot.
class ICameraSystem {
 public:
  virtual ~ICameraSystem() = default;
  virtual void OnGameModeChange(i32 mode) { CCamera::OnGameModeChange(mode); }
  virtual void OnWorldRemoved(CLevel* level);
  // Before the frame loop.
  virtual void ResetCameraState() { CCamera::InitCameras(); }
  // Per frame, on the main thread.
  virtual void SmoothCameras();
  // Per logic pass.
  virtual void StepCameras();
  virtual void PrepareCamerasForSave() { ReleasePickedObject(); }
  // Before a batch draws: the view and projection into render's camera matrices, and the eye.
  // The default keeps the matrices as they stand and gives the eye their view implies.
  virtual void BuildDrawingView(float eye[3]);
};
extern CServiceSlot<ICameraSystem> cameraSystem;
