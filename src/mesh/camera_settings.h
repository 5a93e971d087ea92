// The camera variables that positioning, motion and the projection read, and the camera
// settings file ("Interface\Camera.dat") of records that set them.
#pragma once

#include "core/grow_array.h"
#include "platform/types.h"

extern float Friction;       // 0.4, scroll
extern float Force;          // 0.12
extern float FrictionH;      // 0.2, height following
extern float ForceH;         // 0.07
extern float ViewAngleMax;   // 1.0
extern float ViewAngleMin;   // 0.34
extern float ZoomMax;        // 30
extern float ZoomMin;        // 7
extern i32 ViewAngleAuto;    // 0: the distance follows the pitch when set
extern float Perspective;    // 2.5, copied into every camera
extern i32 PitchLimits;      // 1
extern i32 WorldMargin;      // 1
extern float ExtraZoomMax;   // 0; the editor raises it
extern float NearPlane;      // 0.5
extern float FarPlane;       // 580
extern float EarSeparation;  // -15
extern float EarVolumeDistance;  // 12
// Written by the options and the editor; no camera operation reads them.
extern float AutoZoomValues[3];  // 0.0001, 0.0001, 10

struct CCameraSettings {
  float friction = 0.0f, force = 0.0f, frictionH = 0.0f, forceH = 0.0f;
  float viewAngleMax = 0.0f, viewAngleMin = 0.0f, zoomMax = 0.0f, zoomMin = 0.0f;
  float viewAngleAuto = 0.0f, perspective = 0.0f;
};
extern CGrowArray<CCameraSettings, CUnsavedRecordTraits<CCameraSettings>> CameraSettingsTable;

// Reads the sections of a settings file, then applies record 0: that result, or 0 when a line
// inside a section is neither a key nor "}" (the records read stay, none is applied).
i32 LoadCameraSettings(const char* fileName);
// 1 when index names a record, which then sets the variables and every camera's perspective.
i32 ApplyCameraSettings(i32 index);
i32 GetViewAngleAuto();
void SetViewAngleAuto(i32 value);
// The start values above.
void ResetCameraVariables();
