// The editor's markers: the start and production points of the player slots and the level's
// numbered mark and production points, each kept by the level, shown by a marker object and
// listed in the palette's marker groups; the taking up and letting go of a level's players.
#include "editor/editor_interface.h"

#include "aircraft/player_structure.h"
#include "core/trace_log.h"
#include "core/translation.h"
#include "gamedata/block_grid.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "editor/editor_object_walk.h"
#include "editor/editor_shell.h"
#include "hud/minimap.h"
#include "editor/height_brushes.h"
#include "hud/game_views.h"
#include "hud/game_interface_selection.h"
#include "objects/generic.h"
#include "objects/object_creation.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"

// The numbered points' two tables behind one face.
struct CNumberedPoints {
  i32 kind;         // palette group kind
  i32 toolMode;
  i32 markerKind;   // the structure kind of the marker record
  const char* titleKey;
  bool isMarkPoint;

  bool Get(const CLevel& level, i32 n, i32& x, i32& y, i32& layer) const {
    i32 value = 0;
    return isMarkPoint ? level.GetMarkPoint(u32(n), x, y, layer, value) != 0
                       : level.GetProductionPoint(u32(n), x, y, layer) != 0;
  }
  void Set(CLevel& level, i32 n, i32 x, i32 y, i32 layer) const {
    if (isMarkPoint)
      level.SetMarkPoint(u32(n), x, y, layer, 0);
    else
      level.SetProductionPoint(u32(n), x, y, layer);
  }
  bool Remove(CLevel& level, i32 n) const {
    return (isMarkPoint ? level.markPoints : level.productionPoints).Remove(u32(n));
  }
  CPointTable& Table(CLevel& level) const { return isMarkPoint ? level.markPoints : level.productionPoints; }
};

namespace {

// Numbers are kept within the marker's signed number byte, so that removing a point through
// its marker always finds it.
constexpr i32 kMaxPointNumber = 127;
constexpr i32 kMaxPlayerSlot = 14;

// Bits 4..7 of a cell word: the passage edges to the north, west, north-west and north-east.
bool EdgeOpen(i32 x, i32 y, i32 bit) {
  return IsCellOnMap(x, y) && (cellMaps.cellWords[CellIndex(x, y)] >> bit & 1) != 0;
}

i32 CellKind(i32 x, i32 y) { return i32(cellMaps.cellWords[CellIndex(x, y)] & 0xF); }

bool IsDryLand(i32 x, i32 y) {
  const i32 cell = CellIndex(x, y);
  return WaterSurfaceAt(cell) < cellMaps.altitude[cell];
}

constexpr CNumberedPoints kMarkPoints{kPaletteMarkPoints, kToolMarkPoints, kMarkerMarkPoint,
                                      "translateEditorMarkPoint", true};
constexpr CNumberedPoints kLevelProductionPoints{kPaletteLevelProductionPoints, kToolLevelProductionPoints,
                                                 kMarkerProductionPoint, "translateEditorPlayerProductionPoint",
                                                 false};

CWideString PointLabel(const CNumberedPoints& points, i32 n, i32 x, i32 y, i32 layer) {
  CWideString label;
  const CWideString title = Translate(points.titleKey);
  FormatString(label, u"%s: %d (%d,%d,%d)", title.Text(), n, x, y, layer);
  return label;
}

CWideString PlayerLabel(const char* key, i32 p) {
  CWideString label;
  const CWideString title = Translate(key);
  FormatString(label, u"%s %d", title.Text(), p);
  return label;
}

// The first player structure standing on the cell and layer, from the cell's block list.
CGeneric* FindMarkerAt(i32 x, i32 y, i32 layer) {
  if (!IsCellOnMap(x, y)) return nullptr;
  CGeneric* found = nullptr;
  WalkBlockList(BlockIndex(x / kBlockSize, y / kBlockSize), [&](CObjectBase* entry) {
    CGeneric* object = AsGeneric(entry);
    if (object && IsObjectOf(object, kClassPlayerStructure) && object->GetCellX() == x && object->GetCellY() == y &&
        object->GetLevel() == layer)
      found = object;
    return found != nullptr;
  });
  return found;
}

CPlayer* SlotPart(i32 p) { return p >= 0 && p < 16 && globalPlayers[p] ? globalPlayers[p]->GetWorldPlayer(0) : nullptr; }

}  // namespace

i32 CEditorInterface::HasPassableEdge(i32 x, i32 y) {
  static constexpr struct {
    i32 dx, dy, bit;
  } kProbes[] = {{0, 0, 4}, {1, 0, 5}, {0, 1, 4}, {0, 0, 5}, {0, 0, 6}, {0, 0, 7}, {1, 1, 6}, {-1, 1, 7}};
  for (const auto& probe : kProbes)
    if (EdgeOpen(x + probe.dx, y + probe.dy, probe.bit)) return 1;
  return 0;
}

bool CEditorInterface::PassesStartPointRule(i32 x, i32 y) {
  if (!IsCellOnMap(x, y) || !IsDryLand(x, y)) return false;
  const i32 kind = CellKind(x, y);
  return kind != 11 && kind != 12 && HasPassableEdge(x, y);
}

CGeneric* CEditorInterface::CreateMarker(i32 kind, CPlayer* owner) {
  if (kind < kPaletteStartPoints || kind > kPaletteLevelProductionPoints) return nullptr;
  const i32 recordId = palette.markerRecordIds[kind - kPaletteStartPoints];
  if (recordId < 0) return nullptr;
  return CreateObjectFromRecord(recordId, owner, 1);
}

void CEditorInterface::SelectMarkerRow(i32 kind, i32 key) {
  // A number without an entry yet (the next mark point) has no row.
  paletteEntry = palette.MarkerKeyToIndex(kind, key) ? key : -1;
}

void CEditorInterface::PlacePlayerPoint(i32 p, i32 x, i32 y, i32 layer, bool production) {
  const i32 kind = production ? kPaletteProductionPoints : kPaletteStartPoints;
  const i32 mode = production ? kToolProductionPoints : kToolStartPoints;
  CLevel* level = currentWorld;
  if (p < 0 || p > 15) return;
  if (production && (!level || !(level->info.players[p].flags & 1))) return;
  if (layer != 1 && level) {
    if (!PassesStartPointRule(x, y)) {
      WriteTraceLog("Editor: no %s point of player %d at %d, %d\n", production ? "production" : "start", p, x, y);
      return;
    }
    // A slot that cannot be made (no race to give it) takes no point.
    if (!production && !EnsurePlayer(p, 0)) return;
    CObjectRef<CGeneric>& marker = production ? productionPointMarkers[p] : startPointMarkers[p];
    if (!marker) {
      if (CGeneric* made = CreateMarker(kind, SlotPart(p))) {
        marker.Reset(made);
        made->Release();
      }
    } else {
      marker->Remove(0, nullptr);
      if (production)
        SetPlayerProductionPoint(level->info, p, -1, -1);
      else
        SetPlayerStartPoint(level->info, p, -1, -1);
      palette.RemoveMarkerEntry(kind, p);
    }
    if (marker) marker->PlaceAtCell(x, y, 0, 0, 1);
    if (production)
      SetPlayerProductionPoint(level->info, p, x - level->rect.x0, y - level->rect.y0);
    else
      SetPlayerStartPoint(level->info, p, x - level->rect.x0, y - level->rect.y0);
    palette.InsertMarkerEntry(kind, p,
                              PlayerLabel(production ? "translateEditorPlayerProdPointPlayer"
                                                     : "translateEditorStartPointPlayer", p));
    WriteTraceLog("Editor: %s point of player %d at %d, %d\n", production ? "production" : "start", p, x, y);
  }
  if (toolMode != mode) return;
  SelectMarkerRow(kind, p);
  toolPanel.FillEntryList(paletteEntry);
}

void CEditorInterface::PlaceStartPoint(i32 p, i32 x, i32 y, i32 layer) { PlacePlayerPoint(p, x, y, layer, false); }

void CEditorInterface::PlaceProductionPoint(i32 p, i32 x, i32 y, i32 layer) { PlacePlayerPoint(p, x, y, layer, true); }

void CEditorInterface::PlaceNumberedPoint(const CNumberedPoints& points, i32 n, i32 x, i32 y, i32 layer) {
  CLevel* level = currentWorld;
  if (!level || n < 0 || n > kMaxPointNumber) return;
  i32 ox = 0, oy = 0, olayer = 0;
  const bool existed = points.Get(*level, n, ox, oy, olayer);
  RemoveNumberedPoint(points, n);
  if (CGeneric* marker = CreateMarker(points.kind, player)) {
    marker->PlaceAtCell(x, y, layer, 0, 1);
    if (auto* structure = dynamic_cast<CPlayerStructure*>(marker)) structure->number = i8(n);
    marker->Release();
  }
  points.Set(*level, n, x, y, layer);
  WriteTraceLog("Editor: %s point %d at %d, %d\n", points.isMarkPoint ? "mark" : "production", n, x, y);
  palette.InsertMarkerEntry(points.kind, n, PointLabel(points, n, x, y, layer));
  if (toolMode != points.toolMode) return;
  SelectMarkerRow(points.kind, n);
  i32 nx = 0, ny = 0, nlayer = 0;
  i32& current = points.isMarkPoint ? currentMarkPoint : currentProductionPoint;
  if (!existed && n < kMaxPointNumber && !points.Get(*level, n + 1, nx, ny, nlayer)) {
    current = current + 1 > kMaxPointNumber ? kMaxPointNumber : current + 1;
    SelectMarkerRow(points.kind, current);
  }
  toolPanel.FillEntryList(paletteEntry);
}

void CEditorInterface::PlaceMarkPoint(i32 n, i32 x, i32 y, i32 layer) { PlaceNumberedPoint(kMarkPoints, n, x, y, layer); }

void CEditorInterface::PlaceLevelProductionPoint(i32 n, i32 x, i32 y, i32 layer) {
  PlaceNumberedPoint(kLevelProductionPoints, n, x, y, layer);
}

void CEditorInterface::RemoveNumberedPoint(const CNumberedPoints& points, i32 n) {
  CLevel* level = currentWorld;
  i32 x = 0, y = 0, layer = 0;
  if (level && points.Get(*level, n, x, y, layer)) {
    if (CGeneric* marker = FindMarkerAt(x, y, layer)) {
      CObjectRef<CGeneric> held(marker);
      marker->Remove(0, nullptr);
    }
    palette.RemoveMarkerEntry(points.kind, n);
    points.Remove(*level, n);
  }
  if (toolMode == points.toolMode)
    SelectMarkerRow(points.kind, points.isMarkPoint ? currentMarkPoint : currentProductionPoint);
}

void CEditorInterface::RemoveMarkPoint(i32 n) { RemoveNumberedPoint(kMarkPoints, n); }

void CEditorInterface::RemoveLevelProductionPoint(i32 n) { RemoveNumberedPoint(kLevelProductionPoints, n); }

void CEditorInterface::RemoveNumberedPointByMarker(const CNumberedPoints& points, CGeneric* marker) {
  CObjectRef<CGeneric> held(marker);
  if (marker) marker->Release();  // the caller's reference passes to this call
  auto* structure = dynamic_cast<CPlayerStructure*>(marker);
  CLevel* level = currentWorld;
  if (!structure || !level) return;
  const i32 cx = structure->position.CellX(), cy = structure->position.CellY();
  const CPointTable& table = points.Table(*level);
  u32 number = 0, packed = 0;
  for (i32 at = table.First(); at != 0 && table.Next(at, number, packed);) {
    i32 x = 0, y = 0, layer = 0;
    if (!points.Get(*level, i32(number), x, y, layer) || x != cx || y != cy || i32(number) != structure->number) continue;
    points.Remove(*level, i32(number));
    structure->Remove(0, nullptr);
    palette.RemoveMarkerEntry(points.kind, i32(number));
    if (toolMode == points.toolMode)
      SelectMarkerRow(points.kind, points.isMarkPoint ? currentMarkPoint : currentProductionPoint);
    return;
  }
}

void CEditorInterface::RemoveMarkPointByMarker(CGeneric* marker) { RemoveNumberedPointByMarker(kMarkPoints, marker); }

void CEditorInterface::RemoveLevelProductionPointByMarker(CGeneric* marker) {
  RemoveNumberedPointByMarker(kLevelProductionPoints, marker);
}

void CEditorInterface::ListNumberedPoints(const CNumberedPoints& points) {
  palette.ClearMarkerEntries(points.kind);
  CLevel* level = currentWorld;
  if (!level) return;
  const CPointTable& table = points.Table(*level);
  u32 number = 0, packed = 0;
  for (i32 at = table.First(); at != 0 && table.Next(at, number, packed);) {
    i32 x = 0, y = 0, layer = 0;
    if (!points.Get(*level, i32(number), x, y, layer)) continue;
    if (CGeneric* marker = CreateMarker(points.kind, player)) {
      marker->PlaceAtCell(x, y, layer, 0, 1);
      if (auto* structure = dynamic_cast<CPlayerStructure*>(marker)) structure->number = i8(number);
      marker->Release();
    }
    palette.InsertMarkerEntry(points.kind, i32(number), PointLabel(points, i32(number), x, y, layer));
  }
}

void CEditorInterface::ListMarkPoints() { ListNumberedPoints(kMarkPoints); }

void CEditorInterface::ListLevelProductionPoints() { ListNumberedPoints(kLevelProductionPoints); }

void CEditorInterface::ShowMarker(i32 i) {
  CLevel* level = currentWorld;
  if (!GetGameView(0) || !level) return;
  i32 x = -1, y = -1, layer = 0;
  const bool slot = i >= 0 && i < 16;
  switch (toolMode) {
    case kToolStartPoints:
      currentPlayer = i;
      if (slot && (level->info.players[i].flags & 1)) {
        x = level->rect.x0 + level->info.players[i].startX;
        y = level->rect.y0 + level->info.players[i].startY;
      }
      break;
    case kToolProductionPoints:
      currentPlayer = i;
      if (slot && (level->info.players[i].flags & 2)) {
        x = level->rect.x0 + level->info.players[i].productionX;
        y = level->rect.y0 + level->info.players[i].productionY;
      }
      break;
    case kToolMarkPoints:
      currentMarkPoint = i;
      if (!kMarkPoints.Get(*level, i, x, y, layer)) x = y = -1;
      break;
    case kToolLevelProductionPoints:
      currentProductionPoint = i;
      if (!kLevelProductionPoints.Get(*level, i, x, y, layer)) x = y = -1;
      break;
    default: return;
  }
  if (x >= 0 && y >= 0) LookAtCell(x, y);
}

void CEditorInterface::StepCurrentMarker(i32 delta) {
  auto bounded = [](i32 value, i32 high) { return value < 0 ? 0 : value > high ? high : value; };
  switch (toolMode) {
    case kToolStartPoints:
    case kToolProductionPoints:
      currentPlayer = bounded(currentPlayer + delta, kMaxPlayerSlot);
      ShowMarker(currentPlayer);
      SelectMarkerRow(toolMode == kToolStartPoints ? kPaletteStartPoints : kPaletteProductionPoints, currentPlayer);
      break;
    case kToolMarkPoints:
      currentMarkPoint = bounded(currentMarkPoint + delta, kMaxPointNumber);
      ShowMarker(currentMarkPoint);
      SelectMarkerRow(kPaletteMarkPoints, currentMarkPoint);
      break;
    case kToolLevelProductionPoints:
      currentProductionPoint = bounded(currentProductionPoint + delta, kMaxPointNumber);
      ShowMarker(currentProductionPoint);
      SelectMarkerRow(kPaletteLevelProductionPoints, currentProductionPoint);
      break;
    case kToolObjects:
      currentPlayer = bounded(currentPlayer + delta, kMaxPlayerSlot);
      break;
    default: break;
  }
  editorCursor.SetCursorPlayer(currentPlayer);
}

i32 CEditorInterface::RelocatePlayerPoint(i32 p, bool production) {
  CLevel* level = currentWorld;
  if (!level || p < 0 || p > 15) return 0;
  const CLevelPlayerEntry& entry = level->info.players[p];
  if (production && !(entry.flags & 2)) return 1;
  const i32 sx = level->rect.x0 + (production ? entry.productionX : entry.startX);
  const i32 sy = level->rect.y0 + (production ? entry.productionY : entry.startY);
  const CCellRect& r = level->rect;
  auto inside = [&](i32 x, i32 y) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; };
  if (inside(sx, sy) && IsDryLand(sx, sy) && CellKind(sx, sy) != 11 && CellKind(sx, sy) != 12) return 1;
  auto qualifies = [&](i32 x, i32 y) { return CellKind(x, y) < 8 && HasPassableEdge(x, y); };
  auto place = [&](i32 x, i32 y) {
    if (production)
      PlaceProductionPoint(p, x, y, 0);
    else
      PlaceStartPoint(p, x, y, 0);
  };
  for (i32 ring = 1;; ++ring) {
    const i32 left = sx - ring, right = sx + ring, top = sy - ring, bottom = sy + ring;
    const bool topIn = top >= r.y0 && top < r.y1, rightIn = right >= r.x0 && right < r.x1;
    const bool bottomIn = bottom >= r.y0 && bottom < r.y1, leftIn = left >= r.x0 && left < r.x1;
    if (!topIn && !rightIn && !bottomIn && !leftIn) break;
    // Right along the top row, down the right column, left along the bottom, up the left.
    const struct {
      bool in;
      i32 x, y, dx, dy;
    } sides[] = {{topIn, left, top, 1, 0}, {rightIn, right, top, 0, 1}, {bottomIn, right, bottom, -1, 0},
                 {leftIn, left, bottom, 0, -1}};
    for (const auto& side : sides) {
      if (!side.in) continue;
      for (i32 step = 0; step < 2 * ring; ++step) {
        const i32 x = side.x + side.dx * step, y = side.y + side.dy * step;
        if (!inside(x, y) || !qualifies(x, y)) continue;
        place(x, y);
        return 1;
      }
    }
  }
  CObjectRef<CGeneric>& marker = production ? productionPointMarkers[p] : startPointMarkers[p];
  if (marker) marker->Remove(0, nullptr);
  if (production)
    SetPlayerProductionPoint(level->info, p, -1, -1);
  else
    SetPlayerStartPoint(level->info, p, -1, -1);
  return 0;
}

i32 CEditorInterface::RelocateStartPoint(i32 p) { return RelocatePlayerPoint(p, false); }

i32 CEditorInterface::RelocateProductionPoint(i32 p) { return RelocatePlayerPoint(p, true); }

void CEditorInterface::SetPlayer(CLevel* level) {
  if (!level) return;
  const i32 middleX = (level->rect.x1 - level->rect.x0) / 2, middleY = (level->rect.y1 - level->rect.y0) / 2;
  if (!player) {
    if (level->info.CountStartPoints() == 0) {
      if (!globalPlayers[0]) editorShell->CreateGlobalPlayer(0, FirstDefinedRace());
      SetPlayerStartPoint(level->info, 0, middleX, middleY);
    }
  } else if (playerNumber >= 0 && playerNumber < 16 && !(level->info.players[playerNumber].flags & 1)) {
    SetPlayerStartPoint(level->info, playerNumber, middleX, middleY);
  }
  palette.ClearMarkerEntries(kPaletteStartPoints);
  palette.ClearMarkerEntries(kPaletteProductionPoints);
  for (i32 p = 0; p < 16; ++p) {
    const CLevelPlayerEntry& entry = level->info.players[p];
    if (!(entry.flags & 1)) continue;
    if (!globalPlayers[p]) editorShell->CreateGlobalPlayer(p, i32(entry.flags >> 4 & 0xF));
    if (!globalPlayers[p]) continue;
    // The editor shows every player the whole level: nothing of it under the fog.
    globalPlayers[p]->MarkWorldBlocks(level, 1);
    const struct {
      CObjectRef<CGeneric>* marker;
      i32 kind;
      u32 flag;
      i32 x, y;
      const char* key;
    } points[] = {{&startPointMarkers[p], kPaletteStartPoints, 1, entry.startX, entry.startY,
                   "translateEditorStartPointPlayer"},
                  {&productionPointMarkers[p], kPaletteProductionPoints, 2, entry.productionX, entry.productionY,
                   "translateEditorPlayerProdPointPlayer"}};
    for (const auto& point : points) {
      if (!(entry.flags & point.flag)) continue;
      point.marker->Release();
      if (CGeneric* marker = CreateMarker(point.kind, SlotPart(p))) {
        point.marker->Reset(marker);
        marker->Release();
        marker->PlaceAtCell(level->rect.x0 + point.x, level->rect.y0 + point.y, 0, 0, 1);
      }
      palette.InsertMarkerEntry(point.kind, p, PlayerLabel(point.key, p));
    }
    if (!player) {
      AttachPlayerWorld(globalPlayers[p]->GetWorldPlayer(0), p);
      editorCursor.SetWorld(level);
      shownPlayer = p;
    }
  }
  AllocateHeightUndo(level->rect);
  resourceCounter = 0;
  FitHeightRange(0);
  CheckPlayers(0);
  AllyAllPlayers();
  ForEachLevelObject([](CGeneric& object) {
    if (!object.container) object.UpdateVisibility(0);
    return false;
  });
  if (shownPlayer >= 0 && shownPlayer < 16 && globalPlayers[shownPlayer]) CMapView::SetViewer(globalPlayers[shownPlayer]);
  modified = 0;
  SelectMarkerRow(kPaletteStartPoints, currentPlayer);
  switch (toolMode) {
    case kToolObjects:
    case kToolAreaObjects:
    case kToolBridges:
      // The objects tab: no entry chosen, the mode of the chosen group.
      paletteEntry = -1;
      break;
    default: break;
  }
}

void CEditorInterface::DetachLevel() {
  editorCursor.Reset();
  SelectSingle(nullptr);
  selectedObject.Release();
  selectedPassive.Release();
  selectedOtherObject.Release();
  AttachPlayerWorld(nullptr, -1);
  for (i32 p = 0; p < 16; ++p) {
    startPointMarkers[p].Release();
    productionPointMarkers[p].Release();
    if (globalPlayers[p]) editorShell->DestroyGlobalPlayer(globalPlayers[p]);
  }
  FreeHeightUndo();
  SelectToolMode(kToolNone);
}
