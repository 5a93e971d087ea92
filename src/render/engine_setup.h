// The engine set-up on the chosen display device: screen metrics, the device, the engine
// texture table, gamma, the hand-set texture offsets and the scene light; and its undoing.
// Main thread only.
#pragma once

#include "core/grow_array.h"
#include "platform/types.h"
#include "platform/window.h"

class CTexture;

// 0 while no renderer is set up, 3 while the device exists.
extern i32 activeRendererType;

// From the chosen mode; read by the two-dimensional drawing, the frame and the overlays.
struct CScreenMetrics {
  u32 width = 0;
  u32 height = 0;
  float widthF = 0.0f;
  float heightF = 0.0f;
  float halfWidth = 0.0f;
  float halfHeight = 0.0f;
  float inverseHalfWidth = 0.0f;
  float inverseHalfHeight = 0.0f;
  u32 fullScreen = 0;
};
extern CScreenMetrics screenMetrics;

// An empty entry holds no texture; a held one, one reference.
struct CEngineTextureEntry {
  CTexture* texture = nullptr;
  u32 value = 0;
};
extern CGrowArray<CEngineTextureEntry, CUnsavedRecordTraits<CEngineTextureEntry>> EngineTextureTable;
inline constexpr i32 kEngineTextureTableSize = 50000;

// 1 when the device was created on displayDeviceList[deviceIndex] and the engine is set up.
// A renderer already active is torn down first.
u32 InitRenderEngine(i32 deviceIndex, platform::WindowHandle window);
void ShutDownRenderEngine(u32 restoreWindow);
// Releases every entry's texture and empties it; the entry count stays.
void ReleaseEngineTextureTable();
