// The mini-map in its least form: it keeps its texture names and the world it shows; the
// drawing comes with the in-game interface.
#include "hud/minimap.h"

#include "core/call_log.h"

CMapView mapView;
CLevel* MiniMapWorld = nullptr;

void CMapView::Init(const char* legendTexture, const char* sideColourTexture) {
  calllog::Record("CMapView::Init");
  legendTextureName = legendTexture ? legendTexture : "";
  sideColourTextureName = sideColourTexture ? sideColourTexture : "";
}

void CMapView::Reset() {
  calllog::Record("CMapView::Reset");
  MiniMapWorld = nullptr;
  shownPlayer = nullptr;
}

void CMapView::RedrawArea(i32, i32, i32, i32, i32, i32) { calllog::Record("CMapView::RedrawArea"); }

void CMapView::UpdateDirtyCells(i32) { calllog::Record("CMapView::UpdateDirtyCells"); }

void CMapView::AddLevel(CLevel* level) {
  calllog::Record("CMapView::AddLevel");
  if (!MiniMapWorld) MiniMapWorld = level;
}

void CMapView::RemoveLevel() {
  calllog::Record("CMapView::RemoveLevel");
  MiniMapWorld = nullptr;
}

void CMapView::SetLevelData(CGlobalPlayer* player) {
  calllog::Record("CMapView::SetLevelData");
  shownPlayer = player;
}

void CMapView::ClearPlayer() {
  calllog::Record("CMapView::ClearPlayer");
  shownPlayer = nullptr;
}
