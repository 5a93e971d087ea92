/*
 * Lets console text steer the current view's camera and publishes the camera settings as console
 * entries. A text command parses its whole number list first and touches the camera only when the
 * count is right, then converts the units and hands over to SetPosition or MoveViewCamera. The
 * follow commands take their object from the cameraPlayer slot. The entry table mixes handlers
 * with plain variables, and its length is tied to the header's count at compile time.
 */
#include "mesh/camera_console.h"

#include <cstdlib>

#include "core/console_variables.h"
#include "mesh/camera.h"
#include "mesh/camera_settings.h"
#include "mesh/mesh_number.h"

i32 cameraConsoleRegistered = 0;

namespace {

// Pi / 128, so 256 steps make a full turn: a yaw byte of 64 becomes about 1.5708, a quarter turn.
constexpr float kByteToAngle = 3.1415925f * 0.0078125f;

// Values from 256 up are divided by 256, so 5120 becomes 20 while 20 stays 20. Negative values
// pass unchanged and still mean "keep" to SetPosition.
float FineToCells(float value) { return value >= 256.0f ? value * 0.00390625f : value; }

// "%f,%f,%f,%d,%d" and further integers, as sscanf reads them: the count of values read.
i32 ScanCameraText(const char* text, float place[3], i32* ints, i32 intCount) {
  // The first three values go to place and the rest to ints. Reading stops at the first missing
  // comma or number, so "10,20,5" with two integers wanted returns 3. Text after the last value is
  // not looked at.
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
  // The old object is let go before the selection is asked for, so the command with nothing
  // selected ends the following.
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
    // A negative angle stays negative after scaling, so -1 for yaw or pitch keeps the current one.
    CCamera::SetPosition(*camera, FineToCells(place[0]), FineToCells(place[1]), FineToCells(place[2]),
                         float(angles[0]) * kByteToAngle, float(angles[1]) * kByteToAngle, 1);
  }
  return 1;
}

i32 MoveCurrentCameraCommand(const char* text) {
  float place[3] = {};
  i32 values[4] = {};
  if (!text || ScanCameraText(text, place, values, 4) != 7) return 0;
  // The integers arrive as yaw, pitch, steps, direction, while MoveViewCamera wants the steps
  // first. The final -1 picks the current view.
  CCamera::MoveViewCamera(values[2], FineToCells(place[0]), FineToCells(place[1]),
                          FineToCells(place[2]), float(values[0]) * kByteToAngle,
                          float(values[1]) * kByteToAngle, values[3], -1);
  return 1;
}

void SetCurrentPerspective(const char* text) {
  float value = 0.0f;
  // A null text skips the read and sets the perspective to 0.
  if (text) ReadMeshFloat(text, value);
  if (CCamera* camera = ViewCamera(CurrentViewIndex)) camera->perspective = value;
}

namespace {

// Rows are registered in this order. A new row also needs kCameraConsoleEntryCount raised, or the
// assertion below stops the build.
constexpr CConsoleVariableRow kCameraEntries[] = {
    {"FollowSelection", FollowSelection, "the current camera follows the selection"},
    {"FollowSelectionTurning", FollowSelectionTurning,
     "the current camera follows the selection, turning with it"},
    {"SetCamera", SetCurrentCameraCommand, "sets the current camera: x, y, distance, yaw, pitch"},
    {"MoveCamera", MoveCurrentCameraCommand,
     "moves the current camera there in steps: as SetCamera, then steps, direction"},
    {"CameraWorldMargin", WorldMargin, "1 keeps the camera within the world's edges"},
    {"LoadCameraSettings", LoadSettingsCommand, "reads the camera settings from the named file"},
    {"ApplyCameraSettings", ApplyCameraSettings, "applies the camera settings read to a camera"},
    {"CameraPitchLimits", PitchLimits, "1 keeps the camera's pitch within its limits", 0, 1},
    {"CameraFriction", Friction, "the friction slowing the camera's scroll"},
    {"CameraForce", Force, "the force of the camera's scroll"},
    {"CameraFrictionH", FrictionH, "the friction of the camera's height following"},
    {"CameraForceH", ForceH, "the force of the camera's height following"},
    {"CameraViewAngleMax", ViewAngleMax, "the camera's steepest view angle"},
    {"CameraViewAngleMin", ViewAngleMin, "the camera's flattest view angle"},
    {"CameraZoomMax", ZoomMax, "the camera's farthest zoom"},
    {"CameraZoomMin", ZoomMin, "the camera's nearest zoom"},
    {"CameraAutoZoomA", AutoZoomValues[0], "the automatic zoom's first factor"},
    {"CameraAutoZoomB", AutoZoomValues[1], "the automatic zoom's second factor"},
    {"CameraViewAngleAuto", ViewAngleAuto, "1 lets the camera's distance follow its pitch"},
    {"CameraAutoZoomC", AutoZoomValues[2], "the automatic zoom's third factor"},
    {"CameraFarPlane", FarPlane, "the distance of the camera's far clipping plane"},
    {"CameraNearPlane", NearPlane, "the distance of the camera's near clipping plane"},
    {"EarSeparation", EarSeparation,
     "the listener's ear separation for the sounds' panning, -100 to 100", -100.0f, 100.0f},
    {"EarVolumeDistance", EarVolumeDistance, "the distance over which sounds fade, 0 to 100", 0.0f,
     100.0f},
    {"SetCameraPerspective", SetCurrentPerspective, "sets the current camera's perspective"},
};
static_assert(std::size(kCameraEntries) == kCameraConsoleEntryCount);

}  // namespace

i32 RegisterCameraConsoleEntries() {
  const i32 count = RegisterConsoleVariables(kCameraEntries);
  // A partial registration leaves the flag at 0: if the 25th entry is refused, the count is 24.
  cameraConsoleRegistered = count == kCameraConsoleEntryCount ? 1 : 0;
  return count;
}
