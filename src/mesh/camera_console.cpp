#include "mesh/camera_console.h"

#include <cstdlib>

#include "core/console_entry.h"
#include "mesh/camera.h"
#include "mesh/camera_settings.h"
#include "mesh/mesh_number.h"

i32 cameraConsoleRegistered = 0;

namespace {

constexpr float kByteToAngle = 3.1415925f * 0.0078125f;

float FineToCells(float value) { return value >= 256.0f ? value * 0.00390625f : value; }

// "%f,%f,%f,%d,%d" and further integers, as sscanf reads them: the count of values read.
i32 ScanCameraText(const char* text, float place[3], i32* ints, i32 intCount) {
  const i32 total = 3 + intCount;
  const char* p = text;
  for (i32 i = 0; i < total; ++i) {
    if (i > 0) {
      if (*p != ',') return i;
      ++p;
    }
    p = i < 3 ? ReadMeshFloat(p, place[i]) : ReadMeshInt(p, ints[i - 3]);
    if (!p) return i;
  }
  return total;
}

i32 FollowLead(i32 turning) {
  CCamera* camera = ViewCamera(CurrentViewIndex);
  if (camera) camera->followedObject.Release();
  CGeneric* lead = cameraPlayer->TakeSelectionLead();
  if (!lead) return 0;
  if (camera) {
    CCamera::SetFollowedObject(*camera, lead);
    camera->followDirection = turning;
  }
  return 1;
}

i32 LoadSettingsCommand(const char* text) { return LoadCameraSettings(text); }

}  // namespace

i32 FollowSelection() { return FollowLead(0); }

i32 FollowSelectionTurning() { return FollowLead(1); }

i32 SetCurrentCameraCommand(const char* text) {
  float place[3] = {};
  i32 angles[2] = {};
  if (!text || ScanCameraText(text, place, angles, 2) != 5) return 0;
  if (CCamera* camera = ViewCamera(CurrentViewIndex)) {
    // The camera stays where the command puts it: a flight a script started ends here.
    camera->moving = 0;
    camera->stepsLeft = 0;
    CCamera::SetPosition(*camera, FineToCells(place[0]), FineToCells(place[1]), FineToCells(place[2]),
                         float(angles[0]) * kByteToAngle, float(angles[1]) * kByteToAngle, 1);
  }
  return 1;
}

i32 MoveCurrentCameraCommand(const char* text) {
  float place[3] = {};
  i32 values[4] = {};
  if (!text || ScanCameraText(text, place, values, 4) != 7) return 0;
  CCamera::MoveViewCamera(values[2], FineToCells(place[0]), FineToCells(place[1]),
                          FineToCells(place[2]), float(values[0]) * kByteToAngle,
                          float(values[1]) * kByteToAngle, values[3], -1);
  return 1;
}

void SetCurrentPerspective(const char* text) {
  float value = 0.0f;
  if (text) ReadMeshFloat(text, value);
  if (CCamera* camera = ViewCamera(CurrentViewIndex)) camera->perspective = value;
}

i32 RegisterCameraConsoleEntries() {
  CConsoleEntry e[kCameraConsoleEntryCount];
  e[0].InitFunction("FollowSelection", FollowSelection)
      .SetDescription("the current camera follows the selection");
  e[1].InitFunction("FollowSelectionTurning", FollowSelectionTurning)
      .SetDescription("the current camera follows the selection, turning with it");
  e[2].InitStringFunction("SetCamera", SetCurrentCameraCommand)
      .SetDescription("sets the current camera: x, y, distance, yaw, pitch");
  e[3].InitStringFunction("MoveCamera", MoveCurrentCameraCommand)
      .SetDescription("moves the current camera there in steps: as SetCamera, then steps, direction");
  e[4].InitIntVariable("CameraWorldMargin", WorldMargin)
      .SetDescription("1 keeps the camera within the world's edges");
  e[5].InitStringFunction("LoadCameraSettings", LoadSettingsCommand)
      .SetDescription("reads the camera settings from the named file");
  e[6].InitIntFunction("ApplyCameraSettings", ApplyCameraSettings)
      .SetDescription("applies the camera settings read to a camera");
  e[7].InitIntVariable("CameraPitchLimits", PitchLimits).SetRange(0, 1)
      .SetDescription("1 keeps the camera's pitch within its limits");
  e[8].InitFloatVariable("CameraFriction", Friction)
      .SetDescription("the friction slowing the camera's scroll");
  e[9].InitFloatVariable("CameraForce", Force)
      .SetDescription("the force of the camera's scroll");
  e[10].InitFloatVariable("CameraFrictionH", FrictionH)
      .SetDescription("the friction of the camera's height following");
  e[11].InitFloatVariable("CameraForceH", ForceH)
      .SetDescription("the force of the camera's height following");
  e[12].InitFloatVariable("CameraViewAngleMax", ViewAngleMax)
      .SetDescription("the camera's steepest view angle");
  e[13].InitFloatVariable("CameraViewAngleMin", ViewAngleMin)
      .SetDescription("the camera's flattest view angle");
  e[14].InitFloatVariable("CameraZoomMax", ZoomMax)
      .SetDescription("the camera's farthest zoom");
  e[15].InitFloatVariable("CameraZoomMin", ZoomMin)
      .SetDescription("the camera's nearest zoom");
  e[16].InitFloatVariable("CameraAutoZoomA", AutoZoomValues[0])
      .SetDescription("the automatic zoom's first factor");
  e[17].InitFloatVariable("CameraAutoZoomB", AutoZoomValues[1])
      .SetDescription("the automatic zoom's second factor");
  e[18].InitIntVariable("CameraViewAngleAuto", ViewAngleAuto)
      .SetDescription("1 lets the camera's distance follow its pitch");
  e[19].InitFloatVariable("CameraAutoZoomC", AutoZoomValues[2])
      .SetDescription("the automatic zoom's third factor");
  e[20].InitFloatVariable("CameraFarPlane", FarPlane)
      .SetDescription("the distance of the camera's far clipping plane");
  e[21].InitFloatVariable("CameraNearPlane", NearPlane)
      .SetDescription("the distance of the camera's near clipping plane");
  e[22].InitFloatVariable("EarSeparation", EarSeparation).SetRange(-100.0f, 100.0f)
      .SetDescription("the listener's ear separation for the sounds' panning, -100 to 100");
  e[23].InitFloatVariable("EarVolumeDistance", EarVolumeDistance).SetRange(0.0f, 100.0f)
      .SetDescription("the distance over which sounds fade, 0 to 100");
  e[24].InitStringCommand("SetCameraPerspective", SetCurrentPerspective)
      .SetDescription("sets the current camera's perspective");
  const i32 count = RegisterConsoleEntries(e, kCameraConsoleEntryCount);
  cameraConsoleRegistered = count == kCameraConsoleEntryCount ? 1 : 0;
  return count;
}
