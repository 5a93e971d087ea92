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
  e[0].InitFunction("FollowSelection", FollowSelection);
  e[1].InitFunction("FollowSelectionTurning", FollowSelectionTurning);
  e[2].InitStringFunction("SetCamera", SetCurrentCameraCommand);
  e[3].InitStringFunction("MoveCamera", MoveCurrentCameraCommand);
  e[4].InitIntVariable("CameraWorldMargin", WorldMargin);
  e[5].InitStringFunction("LoadCameraSettings", LoadSettingsCommand);
  e[6].InitIntFunction("ApplyCameraSettings", ApplyCameraSettings);
  e[7].InitIntVariable("CameraPitchLimits", PitchLimits).SetRange(0, 1);
  e[8].InitFloatVariable("CameraFriction", Friction);
  e[9].InitFloatVariable("CameraForce", Force);
  e[10].InitFloatVariable("CameraFrictionH", FrictionH);
  e[11].InitFloatVariable("CameraForceH", ForceH);
  e[12].InitFloatVariable("CameraViewAngleMax", ViewAngleMax);
  e[13].InitFloatVariable("CameraViewAngleMin", ViewAngleMin);
  e[14].InitFloatVariable("CameraZoomMax", ZoomMax);
  e[15].InitFloatVariable("CameraZoomMin", ZoomMin);
  e[16].InitFloatVariable("CameraAutoZoomA", AutoZoomValues[0]);
  e[17].InitFloatVariable("CameraAutoZoomB", AutoZoomValues[1]);
  e[18].InitIntVariable("CameraViewAngleAuto", ViewAngleAuto);
  e[19].InitFloatVariable("CameraAutoZoomC", AutoZoomValues[2]);
  e[20].InitFloatVariable("CameraFarPlane", FarPlane);
  e[21].InitFloatVariable("CameraNearPlane", NearPlane);
  e[22].InitFloatVariable("EarSeparation", EarSeparation).SetRange(-100.0f, 100.0f);
  e[23].InitFloatVariable("EarVolumeDistance", EarVolumeDistance).SetRange(0.0f, 100.0f);
  e[24].InitStringCommand("SetCameraPerspective", SetCurrentPerspective);
  const i32 count = RegisterConsoleEntries(e, kCameraConsoleEntryCount);
  cameraConsoleRegistered = count == kCameraConsoleEntryCount ? 1 : 0;
  return count;
}
