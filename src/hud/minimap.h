// CMapView: the mini-map of the in-game interface, and the world it shows.
#pragma once

#include "core/service.h"
#include "core/strings.h"
#include "platform/types.h"

class CGlobalPlayer;
class CLevel;
class CStream;

// The shell drives the map view in the mapView slot; these bodies are its least form.
class CMapView {
 public:
  CMapView() = default;
  CMapView(const CMapView&) = delete;
  CMapView& operator=(const CMapView&) = delete;
  virtual ~CMapView() = default;

  // Once at game start-up, with the legend and side-colour texture names.
  virtual void Init(const char* legendTexture, const char* sideColourTexture);
  // Before a new game or load, and at every return to the front end.
  virtual void Reset();
  // x0 = -1 with flag 1 repaints the whole map.
  virtual void RedrawArea(i32 x0, i32 y0, i32 x1, i32 y1, i32 layer, i32 flag);
  // Redraws the queued cells.
  virtual void UpdateDirtyCells(i32 flag);
  // A world joins the map; the first one is shown.
  virtual void AddLevel(CLevel* level);
  // The shown world goes.
  virtual void RemoveLevel();
  // The map shows what player sees.
  virtual void SetLevelData(CGlobalPlayer* player);
  // The shown player goes.
  virtual void ClearPlayer();
  // The map's part of a saved game; nothing while the map keeps no state of its own.
  virtual bool Save(CStream& stream) { (void)stream; return true; }
  virtual bool Load(CStream& stream) { (void)stream; return true; }

  // The editor's form, which keeps worlds and players out of the map.
  bool editorForm = false;
  CGlobalPlayer* shownPlayer = nullptr;

  CNarrowString legendTextureName{};
  CNarrowString sideColourTextureName{};
};

extern CServiceSlot<CMapView> mapView;
// The cell setters repaint only while this points to their world.
extern CLevel* MiniMapWorld;
