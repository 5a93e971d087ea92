// A camera over the terrain for the culling, darkness and picking tests: the current camera
// aimed at a target from a distance, yaw and pitch, in a 640 x 480 view; the maps, marks and
// light table emptied; the mouse put back. Everything is undone at the end.
#pragma once

#include <cmath>
#include <cstring>

#include "gamedata/cell_maps.h"
#include "gamedata/worlds.h"
#include "mesh/camera.h"
#include "terrain/terrain_console.h"
#include "terrain/terrain_core.h"
#include "terrain/view_pixels.h"
#include "terrain/visible_cells.h"
#include "ui/input_system.h"

namespace terrain_view {

inline constexpr i32 kViewWidth = 640;
inline constexpr i32 kViewHeight = 480;

inline void AimCamera(float tx, float ty, float height, float distance, float yaw, float pitch, i32 layer = 0) {
  CurrentCamera.x = tx;
  CurrentCamera.y = ty;
  CurrentCamera.height = height;
  CurrentCamera.distance = distance;
  CurrentCamera.yaw = yaw;
  CurrentCamera.pitch = pitch;
  CurrentCamera.yawRotation[0] = std::cos(yaw);
  CurrentCamera.yawRotation[1] = std::sin(yaw);
  CurrentCamera.pitchRotation[0] = std::cos(pitch);
  CurrentCamera.pitchRotation[1] = std::sin(pitch);
  CurrentCamera.layer = layer;
}

inline void FillAltitude(u16 height) {
  for (u16& h : cellMaps.altitude) h = height;
}

// Puts the mouse on a pixel.
inline void PlaceCursor(float x, float y) {
  InputCursorPos.x = i32(x) * 8;
  InputCursorPos.y = i32(y) * 8;
}

class ScopedTerrainView {
 public:
  ScopedTerrainView() {
    savedView = CurrentView;
    savedCamera[0] = CurrentCamera.x;
    savedCamera[1] = CurrentCamera.y;
    savedCamera[2] = CurrentCamera.height;
    savedCamera[3] = CurrentCamera.distance;
    CurrentView.left = CurrentView.top = 0;
    CurrentView.right = kViewWidth;
    CurrentView.bottom = kViewHeight;
    CurrentView.centreX = kViewWidth / 2.0f;
    savedWorld = currentWorld;
    currentWorld = nullptr;
    CTerrainX::cellLights.SetSize(kMapCells);
    CTerrainX::BeginCursorPick();  // a frame drawn before may have ended it
    Clear();
  }
  ~ScopedTerrainView() {
    Clear();
    CurrentView = savedView;
    AimCamera(savedCamera[0], savedCamera[1], savedCamera[2], savedCamera[3], 0.0f, 0.0f);
    currentWorld = savedWorld;
    VisibleCells.viewDistance = kDefaultViewDistance;
    FogBorderWidth = 8;
    FogSmoothPasses = 0;
    const float none[3] = {0.0f, 0.0f, 0.0f};
    CTerrainX::SetDistanceShading(none);
    CTerrainX::BeginCursorPick();
    InputCursorPos.x = InputCursorPos.y = 0;
  }
  ScopedTerrainView(const ScopedTerrainView&) = delete;
  ScopedTerrainView& operator=(const ScopedTerrainView&) = delete;

  static void Clear() {
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    std::memset(cellMaps.heightLayer, 0, sizeof cellMaps.heightLayer);
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
    std::memset(cellMaps.tileChoice, 0, sizeof cellMaps.tileChoice);
    VisibilityMap.Clear();
    for (CCellLight& light : CTerrainX::cellLights) light = CCellLight();
    VisibleCells.areaCopy = CVisibleArea();
  }

 private:
  CCameraView savedView;
  float savedCamera[4] = {};
  CLevel* savedWorld = nullptr;
};

}  // namespace terrain_view
