// What the cell maps ask of the libraries above them when cells change: terrain analysis, the
// mini-map, terrain shading and the units' search caches. Each
// interface's bodies are what the maps do while no one serves it.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class CGlobalPlayer;
class CLevelMaps;
class CObjectBase;
struct CCellRect;

class ITerrainAnalysis {
 public:
  virtual ~ITerrainAnalysis() = default;
  // Cell kinds, steps and tile choice of a rect and layer; true when the passability changed.
  virtual bool RecomputeTerrainCells(CLevelMaps&, const CCellRect&, i32 layer) {
    (void)layer;
    return false;
  }
};

class IMiniMapView {
 public:
  virtual ~IMiniMapView() = default;
  virtual bool ShowsLevel(const CLevelMaps&) { return false; }
  // Repaint kinds: 1 cell word, 2 heights, 4 cell value, 8 surface.
  virtual void RedrawCell(i32 x, i32 y, i32 kind, i32 layer) { (void)x, (void)y, (void)kind, (void)layer; }
  virtual void RedrawArea(i32 x0, i32 y0, i32 x1, i32 y1, i32 layer, i32 mode) {
    (void)x0, (void)y0, (void)x1, (void)y1, (void)layer, (void)mode;
  }
  // The mission's game rectangle changed: its frame moves.
  virtual void RedrawGameRectFrame() {}
  // The level is being destroyed: the mini-map lets go of it.
  virtual void ForgetLevel(const CLevelMaps&) {}
  // The player slot is being destroyed (also one a failed load made): the mini-map no longer
  // looks through its eyes.
  virtual void ForgetViewer(const CGlobalPlayer&) {}
};

// The level's shade texture (its colour map) lives with the terrain renderer; the level keeps
// whether it has one and the terrain set it was built for.
class ITerrainShading {
 public:
  virtual ~ITerrainShading() = default;
  // The slope factors of the rect; a layer other than 0 leaves them.
  virtual void RecomputeShading(CLevelMaps&, const CCellRect&, i32 layer) { (void)layer; }
  // Builds the level's shade texture anew; false when none could be made (the level's surface
  // textures are not loaded yet), and the level then has none.
  virtual bool BuildShadeTexture(CLevelMaps&) { return false; }
  // Refreshes that part of an existing shade texture.
  virtual void RefreshShadeTexture(CLevelMaps&, const CCellRect&) {}
  // The renderer's buffers of the rect follow edited tiles and heights; only layer 0 has any.
  virtual void RefreshTerrainBuffers(CLevelMaps&, const CCellRect&, i32 layer) { (void)layer; }
  // The level goes: its shade texture with it.
  virtual void ReleaseShadeTexture(CLevelMaps&) {}
};

// The wrap of the unit cache stamp (AdvanceUnitCacheStamp) asks each unit to clear its stamp here.
// No unit keeps a value cached against that stamp (the make-way search memoises with the search
// pass, gamedata/search_pass.h), so the game serves nothing here and the wrap clears nothing.
class IUnitSearchCaches {
 public:
  virtual ~IUnitSearchCaches() = default;
  // Sets the unit-cache stamp of a live unit without container to 0.
  virtual void ClearUnitCacheStamp(CObjectBase&) {}
};

extern CServiceSlot<ITerrainAnalysis> terrainAnalysis;
extern CServiceSlot<IMiniMapView> miniMapView;
extern CServiceSlot<ITerrainShading> terrainShading;
extern CServiceSlot<IUnitSearchCaches> unitSearchCaches;
