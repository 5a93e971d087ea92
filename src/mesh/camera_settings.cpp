// The camera variables and the reading of camera settings files.
#include "mesh/camera_settings.h"

#include <cstring>

#include "core/virtual_file.h"
#include "mesh/camera.h"
#include "mesh/mesh_number.h"
#include "render/text_lines.h"

float Friction = 0.4f;
float Force = 0.12f;
float FrictionH = 0.2f;
float ForceH = 0.07f;
float ViewAngleMax = 1.0f;
float ViewAngleMin = 0.34f;
float ZoomMax = 30.0f;
float ZoomMin = 7.0f;
i32 ViewAngleAuto = 0;
float Perspective = 2.5f;
i32 PitchLimits = 1;
i32 WorldMargin = 1;
float ExtraZoomMax = 0.0f;
float NearPlane = 0.5f;
float FarPlane = 580.0f;
float EarSeparation = -15.0f;
float EarVolumeDistance = 12.0f;
float AutoZoomValues[3] = {0.0001f, 0.0001f, 10.0f};
CGrowArray<CCameraSettings, CUnsavedRecordTraits<CCameraSettings>> CameraSettingsTable;

namespace {

// The member pointer lets one loop fill whichever field a key names; the fields are all float, the
// ViewAngleAuto switch included.
struct CSettingsKey {
  const char* name;
  float CCameraSettings::*field;
};

// Longer keys first, so that a key is matched as a whole word and not as the start of another.
constexpr CSettingsKey kSettingsKeys[] = {
    {"FrictionH", &CCameraSettings::frictionH},
    {"Friction", &CCameraSettings::friction},
    {"ForceH", &CCameraSettings::forceH},
    {"Force", &CCameraSettings::force},
    {"ViewAngleMax", &CCameraSettings::viewAngleMax},
    {"ViewAngleMin", &CCameraSettings::viewAngleMin},
    {"ViewAngleAuto", &CCameraSettings::viewAngleAuto},
    {"ZoomMax", &CCameraSettings::zoomMax},
    {"ZoomMin", &CCameraSettings::zoomMin},
    {"Perspective", &CCameraSettings::perspective},
};

CCameraSettings CurrentSettings() {
  // The values are matched to CCameraSettings by position, so this list must follow the order in
  // which its fields are declared.
  return {Friction, Force,   FrictionH, ForceH,               ViewAngleMax,
          ViewAngleMin, ZoomMax, ZoomMin, float(ViewAngleAuto), Perspective};
}

// Anything but a letter ends a key, the closing zero of the line included. "Force" therefore does
// not match a "ForceH" line, because an H follows it.
bool EndsKeyword(char c) { return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')); }

// A key line sets its field; false for a line that names no key.
bool ReadSettingsKey(const CTextLines& lines, CCameraSettings& record) {
  for (const CSettingsKey& key : kSettingsKeys) {
    if (!lines.Starts(key.name) || !EndsKeyword(lines.Line()[std::strlen(key.name)])) continue;
    // The field is written whatever the number reader does, so a value it leaves unset is recorded
    // as 0.
    float value = 0.0f;
    ReadMeshFloat(lines.After(key.name), value);
    record.*key.field = value;
    return true;
  }
  return false;
}

enum class SectionEnd { kNext, kStop, kBroken };

// After "Camera": the "{" line, then keys up to "}". kNext when the line after the section
// starts another, kStop when the reading ends there.
SectionEnd ReadSection(CTextLines& lines) {
  while (true) {
    if (!lines.Next()) return SectionEnd::kStop;
    if (lines.Is("{")) break;
    // A line other than "{" is passed over only if the next line starts with "Camera" again;
    // otherwise the reading ends.
    if (!lines.Next() || !lines.Starts("Camera")) return SectionEnd::kStop;
  }
  // Keys that a section leaves out take the variables' values from before the load, not those of
  // the section before it, since no record is applied until the reading is over.
  CCameraSettings record = CurrentSettings();
  while (true) {
    // A file that ends before "}" counts as broken too, and the unfinished record is not added.
    if (!lines.Next()) return SectionEnd::kBroken;
    if (lines.Is("}")) break;
    if (!ReadSettingsKey(lines, record)) return SectionEnd::kBroken;
  }
  CameraSettingsTable.Add(record);
  return lines.Next() && lines.Starts("Camera") ? SectionEnd::kNext : SectionEnd::kStop;
}

}  // namespace

// These values repeat the initialisers at the top of the file and must be changed together with
// them. The settings table and the perspective already copied into the cameras stay as they are.
void ResetCameraVariables() {
  Friction = 0.4f;
  Force = 0.12f;
  FrictionH = 0.2f;
  ForceH = 0.07f;
  ViewAngleMax = 1.0f;
  ViewAngleMin = 0.34f;
  ZoomMax = 30.0f;
  ZoomMin = 7.0f;
  ViewAngleAuto = 0;
  Perspective = 2.5f;
  PitchLimits = 1;
  WorldMargin = 1;
  ExtraZoomMax = 0.0f;
  NearPlane = 0.5f;
  FarPlane = 580.0f;
  EarSeparation = -15.0f;
  EarVolumeDistance = 12.0f;
  AutoZoomValues[0] = AutoZoomValues[1] = 0.0001f;
  AutoZoomValues[2] = 10.0f;
}

i32 LoadCameraSettings(const char* fileName) {
  // The table is emptied before the file is opened, so after a failed open there is no record 0:
  // the call returns 0 and the variables keep their values.
  CameraSettingsTable.RemoveAll();
  CVirtualFile file;
  if (!fileName || !file.Open(fileName, kModeRead | kModeText)) return ApplyCameraSettings(0);
  CTextLines lines(file);
  if (!lines.Next() || !lines.Starts("Camera")) return ApplyCameraSettings(0);
  SectionEnd end = SectionEnd::kNext;
  while (end == SectionEnd::kNext) end = ReadSection(lines);
  if (end == SectionEnd::kBroken) return 0;
  return ApplyCameraSettings(0);
}

i32 ApplyCameraSettings(i32 index) {
  if (index < 0 || index >= CameraSettingsTable.GetSize()) return 0;
  const CCameraSettings& record = CameraSettingsTable[index];
  Friction = record.friction;
  Force = record.force;
  FrictionH = record.frictionH;
  ForceH = record.forceH;
  ViewAngleMax = record.viewAngleMax;
  ViewAngleMin = record.viewAngleMin;
  ZoomMax = record.zoomMax;
  ZoomMin = record.zoomMin;
  // The record holds the switch as a float and the conversion cuts off the fraction: 1.0 sets it,
  // 0.5 leaves it 0.
  ViewAngleAuto = i32(record.viewAngleAuto);
  Perspective = record.perspective;
  // Cameras hold their own copy of the perspective, which would otherwise stay at the old value.
  for (CCamera& camera : CameraTable) camera.perspective = Perspective;
  return 1;
}

i32 GetViewAngleAuto() { return ViewAngleAuto; }

// Cameras are not moved here; SetPosition reads the switch when it next works out a distance.
void SetViewAngleAuto(i32 value) { ViewAngleAuto = value; }
