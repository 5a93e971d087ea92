// The mini-map in its least form: it keeps its texture names and the world it shows; the
// drawing comes with the in-game interface.
#include "hud/minimap.h"

CServiceSlot<CMapView> mapView("map view");
CLevel* MiniMapWorld = nullptr;

void CMapView::Init(const char* legendTexture, const char* sideColourTexture) {
  legendTextureName = legendTexture ? legendTexture : "";
  sideColourTextureName = sideColourTexture ? sideColourTexture : "";
}

void CMapView::Reset() {
  MiniMapWorld = nullptr;
  shownPlayer = nullptr;
}

void CMapView::RedrawArea(i32, i32, i32, i32, i32, i32) {}

void CMapView::UpdateDirtyCells(i32) {}

void CMapView::AddLevel(CLevel* level) {
  if (!MiniMapWorld) MiniMapWorld = level;
}

void CMapView::RemoveLevel() { MiniMapWorld = nullptr; }

void CMapView::SetLevelData(CGlobalPlayer* player) { shownPlayer = player; }

void CMapView::ClearPlayer() { shownPlayer = nullptr; }
