// The placement cursor's judgement of the cell under the mouse for each mode, the bridge
// candidates and the refresh.
#include <algorithm>

#include "buildings/building.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/session_state.h"
#include "hud/cursor/cell_marks.h"
#include "hud/cursor/placement_cursor.h"
#include "hud/cursor/placement_world.h"
#include "objects/cell_line.h"
#include "objects/cell_occupancy.h"
#include "objects/generic.h"
#include "objects/map_object.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/slot_lookup.h"
#include "units/construction_placement.h"

namespace {

// The mask is compared as a whole, not bit by bit: 1 admits layer 0, 2 admits layer 1, 3 admits
// both, and 0 or anything above 3 admits neither.
bool LayerAdmitted(u8 mask, i32 layer) {
  if (layer == 0) return mask == 1 || mask == 3;
  if (layer == 1) return mask == 2 || mask == 3;
  return false;
}

bool LandClass(u32 c) { return c <= 7; }

bool BridgeEndAt(u8 mode, i32 x, i32 y, i32 layer, i32 record) {
  return mode == kCursorModeWideBridge ? CanStartWideBridgeAt(x, y, layer, record)
                                       : CanStartNarrowBridgeAt(x, y, layer, record);
}

}  // namespace

// Sends the cell to the judge of the current mode. Each judge stores its verdict in result and
// moves the point that follows the mouse, and the shortcut below reads both on the next call.
bool CPlacementCursor::Evaluate(u16 x, u16 y, u16 layer, u32 ignored, u32 force, i32 playerIndex) {
  (void)ignored;
  if (!force) {
    // In these states the mouse still moves the first point, so position holds the last judged
    // cell. In the others position is fixed and secondPoint follows the mouse. An unforced call
    // for the same cell and layer returns the stored result without marking again.
    const bool firstPoint = state == 0 || state == 1 || state == 2 || state == 4 || state == 6 || state == 8 ||
                            state == 10;
    const CMapPos& stored = firstPoint ? position : secondPoint;
    if (stored.x == x && stored.y == y && stored.z == layer) return result != 0;
  }
  switch (mode) {
    case kCursorModeObjectType: return EvaluateObjectType(x, y, layer);
    case kCursorModeLine:
    case kCursorModePath: return EvaluateLine(x, y, layer);
    case kCursorModeWideBridge:
    case kCursorModeNarrowBridge: return EvaluateBridge(x, y, layer);
    case kCursorModeLayerLineA:
    case kCursorModeLayerLineB: return EvaluateLayerLine(x, y, layer);
    case kCursorModeMineArea: return EvaluateArea(x, y, layer);
    case kCursorModeObjectRecord: return EvaluateRecord(x, y, layer, playerIndex);
    default: return false;
  }
}

bool CPlacementCursor::EvaluateObjectType(u16 x, u16 y, u16 layer) {
  // The old marker must go while position still names its cell. Writing 0 also wipes what other
  // entries had marked there, so they are marked again.
  if (objectMarker != 0) {
    WriteCellMarker(position.x, position.y, position.z, 0);
    RemarkEntries();
  }
  position = CMapPos{x, y, layer};
  const CMarkWorld world = PlacementWorldOf(player);
  bool accepted = false;
  // The layer and map tests come before the cell word is read: they keep the index inside the map
  // and the shift below within the two layers' fields.
  if (!world.IsMasked(x, y, layer) && (ruleFlags & 0xC0) != 0 && layer <= 1 && IsCellOnMap(x, y)) {
    const u32 word = cellMaps.cellWords[CellIndex(x, y)];
    if (LandClass(CellKindOnLayer(word, layer))) {
      // Three bits per layer: bits 12 to 14 for layer 0, bits 15 to 17 for layer 1. With rule 0x40
      // just the value 4 holds the cell; without it every nonzero value does. A surface of 2 is
      // therefore free under 0x40 and held under 0x80 alone.
      const u32 surface = (word >> (12 + 3 * layer)) & 7;
      const bool surfaceHolds = (ruleFlags & 0x40) ? surface == 4 : surface != 0;
      accepted = !surfaceHolds;
      if (surfaceHolds) {
        CObjectRef<CMapObject> found;
        CMapObject* object = FindObjectAtCell(0, x, y, layer, found, nullptr);
        // A held cell is still accepted when the object found on it is invisible to the player.
        // With no object found, or no player, it is refused.
        accepted = object && player && object->IsVisibleTo(player->GetVisionMask()) == 0;
      }
    }
  }
  result = accepted ? 1 : 0;
  if (objectMarker != 0) WriteCellMarker(x, y, layer, accepted ? objectMarker : invalidMarker);
  return accepted;
}

// State 2 judges the start cell alone. State 3 redraws the line from position to the mouse: erase
// the old cells, trace, validate, mark.
bool CPlacementCursor::EvaluateLine(u16 x, u16 y, u16 layer) {
  const CMarkWorld world = PlacementWorldOf(player);
  if (state == 2) {
    position = CMapPos{x, y, layer};
    result = !world.IsMasked(x, y, layer) && LayerAdmitted(layerMask, layer) ? 1 : 0;
    return result != 0;
  }
  if (state != 3) return false;
  // cells still holds the previous line here, and it must be erased before TraceCellLine refills
  // the array. Marks go on and off at position.z, the start's layer, so a change of view layer
  // during the drag does not leave any behind.
  MarkLineCells(world, cells, position.z, 0, 0, false);
  RemarkEntries();
  secondPoint = CMapPos{x, y, layer};
  TraceCellLine(position.x, position.y, x, y, mode == kCursorModeLine ? 1 : 2, cells);
  ValidateLineCells(world, cells, position.z, ruleKind, ruleFlags);
  // On a layer that is not admitted the new line is traced but left unmarked.
  if (!LayerAdmitted(layerMask, layer)) {
    result = 0;
    return false;
  }
  MarkLineCells(world, cells, position.z, validMarker, invalidMarker, true);
  // The verdict rests on the end cell's mask. Cells that fail validation do not refuse the line
  // here.
  result = world.IsMasked(x, y, layer) ? 0 : 1;
  return result != 0;
}

void CPlacementCursor::FollowVisibleRect() {
  const CCellRect now = host->VisibleCellRect();
  if (now == visibleRect) return;
  // The candidates are erased over the old rectangle before it is replaced; the other way round,
  // marks that scrolled out of view would stay on the map.
  MarkBridgeCandidates(false);
  visibleRect = now;
  MarkBridgeCandidates(true);
}

// States 4 and 6 judge a first bridge end, states 5 and 7 the whole bridge from position to the
// mouse. Both bridge modes share this path and differ in the test they call.
bool CPlacementCursor::EvaluateBridge(u16 x, u16 y, u16 layer) {
  const CMarkWorld world = PlacementWorldOf(player);
  if (state == 4 || state == 6) {
    if (sessionState->IsGamePaused()) FollowVisibleRect();
    position = CMapPos{x, y, layer};
    result = !world.IsMasked(x, y, layer) && BridgeEndAt(mode, x, y, layer, recordId) ? 1 : 0;
    return result != 0;
  }
  if (state != 5 && state != 7) return false;
  // Erases the bridge of the previous call, whose cells the evaluation below replaces.
  MarkBridgeCells(world, cells, position.z, false);
  RemarkEntries();
  secondPoint = CMapPos{x, y, layer};
  // The evaluation has to return the deck heights, but the cursor does not use them.
  i32 deckZ = 0, deckTop = 0;
  const bool fits = mode == kCursorModeWideBridge
                        ? EvaluateWideBridge(position, secondPoint, recordId, cells, deckZ, deckTop)
                        : EvaluateNarrowBridge(position, secondPoint, recordId, cells, deckZ, deckTop);
  result = fits && !world.IsMasked(x, y, layer) ? 1 : 0;
  if (!LayerAdmitted(layerMask, layer)) return false;
  MarkBridgeCells(world, cells, position.z, true);
  return result != 0;
}

bool CPlacementCursor::EvaluateLayerLine(u16 x, u16 y, u16 layer) {
  const CMarkWorld world = PlacementWorldOf(player);
  if (state == 8 || state == 10) {
    position = CMapPos{x, y, layer};
    bool accepted = layerLines->CanStartLayerLine(x, y, layer);
    // A masked start cell is refused only if its neighbours at x - 1, x + 1 and y + 1 are masked
    // too; one unmasked cell among the four is enough to keep it.
    if (accepted && world.IsMasked(x, y, layer) && world.IsMasked(x - 1, y, layer) &&
        world.IsMasked(x + 1, y, layer) && world.IsMasked(x, y + 1, layer))
      accepted = false;
    result = accepted ? 1 : 0;
    return accepted;
  }
  if (state != 9 && state != 11) return false;
  MarkLayerLineCells(cells, position.z, false);
  RemarkEntries();
  secondPoint = CMapPos{x, y, layer};
  const bool accepted = mode == kCursorModeLayerLineA ? layerLines->TraceLayerLineA(position, secondPoint, cells)
                                                      : layerLines->TraceLayerLineB(position, secondPoint, cells);
  result = accepted ? 1 : 0;
  if (!LayerAdmitted(layerMask, layer)) return false;
  MarkLayerLineCells(cells, position.z, true);
  return accepted;
}

bool CPlacementCursor::EvaluateArea(u16 x, u16 y, u16 layer) {
  // The first corner is judged like a line's first point, through EvaluateLine's state 2.
  if (state == 2) return EvaluateLine(x, y, layer);
  if (state != 3) return false;
  const CMarkWorld world = PlacementWorldOf(player);
  // The area is not kept as a cell list but worked out from its two corners, so it has to be
  // erased before secondPoint moves.
  MarkAreaCells(world, position, secondPoint, position.z, ruleKind, ruleFlags, invalidMarker, validMarker, false);
  RemarkEntries();
  secondPoint = CMapPos{x, y, layer};
  if (!LayerAdmitted(layerMask, layer)) {
    result = 0;
    return false;
  }
  MarkAreaCells(world, position, secondPoint, position.z, ruleKind, ruleFlags, invalidMarker, validMarker, true);
  result = world.IsMasked(x, y, layer) ? 0 : 1;
  return result != 0;
}

// Judges the ghost object at the cell. Without a ghost it returns false and leaves result and
// position as they were.
bool CPlacementCursor::EvaluateRecord(u16 x, u16 y, u16 layer, i32 playerIndex) {
  CGeneric* object = ghost.Get();
  if (!object) return false;
  // The footprint is erased while position still has the old cell, then drawn at the new one
  // further down.
  MarkGhostFootprint(false);
  RemarkEntries();
  position = CMapPos{x, y, layer};
  const CMarkWorld world = PlacementWorldOf(player);
  i32 answer = 0;
  // A ghost without a mesh has no footprint to judge.
  CBuilding* building = object->GetMesh(0) ? AsBuilding(object) : nullptr;
  if (building && !world.IsMasked(x, y, layer)) {
    CObjectOwner* owner = building->player;
    // An index outside 0 to 15, such as the -1 Refresh passes, leaves the ghost with its own
    // owner.
    CGlobalPlayer* slot = playerIndex >= 0 && playerIndex < 16 ? GetSlot(playerIndex) : nullptr;
    CPlayer* stand = slot ? slot->GetWorldPlayer(0) : nullptr;
    // The owner is swapped for the judgement only: the ghost is in no list to move between.
    if (stand) building->player = stand;
    // Just the low byte counts, since result keeps the answer as a u8.
    answer = building->CanPlaceAt(CMapPos{x, y, layer}, facing, 0, 1) & 0xFF;
    // Outside the editor the player's own conditions come on top: the site must not be taken, and
    // it must be reachable from a production point.
    if (answer != 0 && sessionState->GameMode() != kGameModeEditor && player &&
        (player->IsSiteTaken(x, y, layer, footprintMask, footprintSecondMask, footprintX, footprintY) ||
         !player->CanReachFromProductionPoint(x, y, layer)))
      answer = 0;
    // Must run whatever the answer was, or the ghost would keep the borrowed owner after the call.
    if (stand) building->player = owner;
  }
  result = u8(answer);
  if (!LayerAdmitted(layerMask, layer)) return false;
  MarkGhostFootprint(true);
  return answer != 0;
}

// Marks or clears the cells of the visible rectangle where a bridge of the current mode can start.
// It works on layer 0 alone.
void CPlacementCursor::MarkBridgeCandidates(bool on) {
  const CCellRect& r = visibleRect;
  // The rectangle's far edges are inclusive, hence kMapSize - 1. A view reaching past the map is
  // cut to it.
  const i32 x0 = std::max(r.x0, 0), x1 = std::min(r.x1, kMapSize - 1);
  const i32 y0 = std::max(r.y0, 0), y1 = std::min(r.y1, kMapSize - 1);
  if (!on) {
    // Clears every cell in view, not just the candidates, so the entries' own marks go as well and
    // are put back afterwards.
    for (i32 y = y0; y <= y1; ++y)
      for (i32 x = x0; x <= x1; ++x) WriteCellMarker(x, y, 0, 0);
    RemarkEntries();
    return;
  }
  const CMarkWorld world = PlacementWorldOf(player);
  for (i32 y = y0; y <= y1; ++y)
    for (i32 x = x0; x <= x1; ++x)
      if (!world.IsMasked(x, y, 0) && BridgeEndAt(mode, x, y, 0, recordId)) WriteCellMarker(x, y, 0, 22);
}

// Judges the cursor again without a mouse move. While the first bridge end is being chosen it
// marks the candidates anew; before a final click it evaluates the cell under the mouse.
void CPlacementCursor::Refresh() {
  if (!IsAwaitingFinalClick()) {
    if ((mode == kCursorModeWideBridge && state == 4) || (mode == kCursorModeNarrowBridge && state == 6))
      MarkBridgeCandidates(true);
    return;
  }
  i32 x = 0, y = 0;
  if (!host->MouseCell(x, y) || !player || !player->world || !player->world->rect.Contains(x, y)) return;
  // Forced, because the cell is often the one judged last and the stored result would be returned
  // instead. Every nonzero view layer counts as layer 1.
  Evaluate(u16(x), u16(y), u16(host->ViewLayer() != 0 ? 1 : 0), 0, 1, -1);
}
