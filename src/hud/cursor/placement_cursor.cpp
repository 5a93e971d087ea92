// The placement cursor's construction, modes and rules, click state machine, hiding,
// rotation, answers and the selection frame.
#include "hud/cursor/placement_cursor.h"

#include <algorithm>

#include "buildings/building.h"
#include "core/object_list.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "hud/cursor/cell_marks.h"
#include "hud/cursor/placement_world.h"
#include "hud/interface_settings.h"
#include "objects/generic.h"
#include "objects/object_creation.h"
#include "players/player.h"

// Runs the choice of a target as a state machine. A mode setter picks the cell rules, markers and
// first state, and HandleCellAction advances the state until it returns to 0, which means no
// choice is under way. States belong to modes: 1 for object type and record, 2 and 3 for line,
// path and mine area, 4 and 5 for the wide bridge, 6 and 7 for the narrow one, 8 to 11 for the two
// layer lines. Mode marks and entry marks share the map's cells, so erasing the former is followed
// by marking the entries again.
CServiceSlot<ILayerLines> layerLines("editor layer lines");

namespace {

IPlacementHost defaultHost;

}  // namespace

CPlacementCursor::CPlacementCursor() : host(&defaultHost) { InitPlacementMarkerTable(); }

CPlacementCursor::~CPlacementCursor() { ClearEntries(); }

// Null falls back to the default host, so host is never null and its calls need no check.
void CPlacementCursor::SetHost(IPlacementHost* embedding) { host = embedding ? embedding : &defaultHost; }

// Hide goes first because erasing a footprint still needs the ghost.
void CPlacementCursor::Reset() {
  if (state != 0) Hide();
  ReleaseGhost();
  ClearEntries();
}

void CPlacementCursor::ClearEntries() {
  entries.SetSize(0, -1, true);
}

void CPlacementCursor::ReleaseGhost() {
  ghost.Release();
  secondReference.Release();
}

void CPlacementCursor::SetPlainRules() {
  ruleKind = 0;
  ruleFlags = 1;
  validMarker = invalidMarker = 1;
}

// Starts from the plain rules, so a command not listed keeps marker 1 for both valid and invalid
// cells.
void CPlacementCursor::SetRulesOf(u32 command) {
  SetPlainRules();
  switch (command) {
    case 29: ruleKind = 1, ruleFlags = 0x18, validMarker = 18, invalidMarker = 19; break;
    case 30: ruleKind = 1, ruleFlags = 0x18, validMarker = 16, invalidMarker = 17; break;
    case 31: ruleKind = 1, ruleFlags = 0x11, validMarker = 20, invalidMarker = 21; break;
    case 32: ruleKind = 1, ruleFlags = 0x11, validMarker = 16, invalidMarker = 17; break;
    case 35:
    case 36:
    case 37:
    case 38:
      ruleKind = 1;
      // These flags are worked out once from the selection when the mode is set, not again for
      // each cell.
      ruleFlags = SelectedMinerFlags(host->CurrentSelection(), player);
      validMarker = 27;
      invalidMarker = 28;
      break;
    default: break;
  }
}

void CPlacementCursor::SetModeObjectType(u8 layers, u32 marker, u32 command) {
  mode = kCursorModeObjectType;
  layerMask = layers;
  objectMarker = marker;
  SetPlainRules();
  if (command == 294) ruleFlags = 0x40;
  if (command == 289) ruleFlags = 0x80;
  state = 1;
  // Entry marks are taken off whatever the overlay setting, and come back only when overlays are
  // on.
  MarkAllEntries(false);
  if (overlaysOn) MarkAllEntries(true);
}

// A negative command selects the plain rules; any other goes through SetRulesOf.
void CPlacementCursor::SetModeRuled(u8 newMode, u8 layers, i32 command, u8 firstState) {
  mode = newMode;
  layerMask = layers;
  if (command < 0) SetPlainRules();
  else SetRulesOf(u32(command));
  state = firstState;
}

void CPlacementCursor::SetModeLine(u8 layers, u32 command) { SetModeRuled(kCursorModeLine, layers, i32(command), 2); }

void CPlacementCursor::SetModePath(u8 layers, u32 command) { SetModeRuled(kCursorModePath, layers, i32(command), 2); }

void CPlacementCursor::SetModeMineArea(u8 layers, u32 command) {
  SetModeRuled(kCursorModeMineArea, layers, i32(command), 2);
}

void CPlacementCursor::SetModeBridge(u8 newMode, i32 record, u8 layers) {
  recordId = record;
  SetModeRuled(newMode, layers, -1, newMode == kCursorModeWideBridge ? 4 : 6);
  // The layer and visible rectangle are stored before the candidates are marked on the last line.
  position.z = u16(host->ViewLayer() != 0 ? 1 : 0);
  visibleRect = host->VisibleCellRect();
  MarkBridgeCandidates(true);
}

void CPlacementCursor::SetModeWideBridge(i32 record, u8 layers) { SetModeBridge(kCursorModeWideBridge, record, layers); }

void CPlacementCursor::SetModeNarrowBridge(i32 record, u8 layers) {
  SetModeBridge(kCursorModeNarrowBridge, record, layers);
}

void CPlacementCursor::SetMode5(u8 layers) { SetModeRuled(kCursorModeLayerLineA, layers, -1, 8); }

void CPlacementCursor::SetMode6(u8 layers) { SetModeRuled(kCursorModeLayerLineB, layers, -1, 10); }

// Facing is not reset, so a new ghost starts with the rotation used last.
void CPlacementCursor::SetModeObjectRecord(i32 record, u8 layers) {
  mode = kCursorModeObjectRecord;
  layerMask = layers;
  SetPlainRules();
  state = 1;
  recordId = record;
  CGeneric* made = CreateObjectFromRecord(record, player, 0);
  ghost.Release();
  secondReference.Release();
  ghost.Attach(made);
  position.x = position.y = 0;
  ComputeFootprintMasks();
}

// The masks stay zero when the ghost is not a building. Otherwise they are asked for at the middle
// of the player's rectangle, not at the cursor, so they depend on facing but not on position.
void CPlacementCursor::ComputeFootprintMasks() {
  footprintMask = footprintSecondMask = 0;
  footprintX = footprintY = 0;
  CBuilding* building = AsBuilding(ghost.Get());
  if (!building) return;
  const CCellRect rect = PlacementWorldOf(player).rect;
  // Facing 0 to 3 becomes a direction of 0, 64, 128 or 192, which fits in a u8.
  building->GetFootprintMask((rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2, u8(facing * 64),
                                       footprintMask, footprintSecondMask, footprintX, footprintY);
}

// Uses the current position, facing and result, so unmark before changing the ghost, position or
// facing, or the old footprint cannot be found again.
void CPlacementCursor::MarkGhostFootprint(bool mark) {
  MarkObjectFootprint(PlacementWorldOf(player).rect, ghost.Get(), position, facing, result, mark);
}

void CPlacementCursor::RemarkEntries() {
  if (overlaysOn) MarkAllEntries(true);
}

// True when the next click would be the last one. A line in state 2 still lacks its start and
// gives false; in state 3 it gives true.
bool CPlacementCursor::IsAwaitingFinalClick() const {
  if (state == 0) return false;
  switch (mode) {
    case kCursorModeObjectType:
    case kCursorModeObjectRecord: return true;
    case kCursorModeLine:
    case kCursorModePath:
    case kCursorModeMineArea: return state != 2;
    case kCursorModeWideBridge: return state != 4;
    case kCursorModeNarrowBridge: return state != 6;
    case kCursorModeLayerLineA: return state != 8;
    case kCursorModeLayerLineB: return state != 10;
    default: return false;
  }
}

// Finds what to erase from the stored cells and points, so it must run before they change. The
// object type and record modes are not handled here; their callers erase those marks themselves.
void CPlacementCursor::UnmarkModeCells() {
  const CMarkWorld world = PlacementWorldOf(player);
  switch (mode) {
    case kCursorModeLine:
    case kCursorModePath: MarkLineCells(world, cells, position.z, 0, 0, false); break;
    case kCursorModeMineArea:
      MarkAreaCells(world, position, secondPoint, position.z, ruleKind, ruleFlags, 0, 0, false);
      break;
    case kCursorModeWideBridge:
    case kCursorModeNarrowBridge: MarkBridgeCells(world, cells, position.z, false); break;
    case kCursorModeLayerLineA:
    case kCursorModeLayerLineB: MarkLayerLineCells(cells, position.z, false); break;
    default: break;
  }
}

void CPlacementCursor::DrawModeMarks() {
  if (state == 0) return;
  const CMarkWorld world = PlacementWorldOf(player);
  switch (mode) {
    case kCursorModeObjectType:
      // The command's own marker shows a valid cell and invalidMarker a refused one; an
      // objectMarker of 0 shows neither.
      if (objectMarker != 0) WriteCellMarker(position.x, position.y, position.z, result ? objectMarker : invalidMarker);
      break;
    case kCursorModeLine:
    case kCursorModePath:
      if (state == 3) MarkLineCells(world, cells, position.z, validMarker, invalidMarker, true);
      break;
    case kCursorModeMineArea:
      if (state == 3)
        MarkAreaCells(world, position, secondPoint, position.z, ruleKind, ruleFlags, invalidMarker, validMarker, true);
      break;
    case kCursorModeWideBridge:
    case kCursorModeNarrowBridge:
      // States 4 and 6 have no start cell yet, so the candidates are shown instead of a span.
      if (state == 4 || state == 6) MarkBridgeCandidates(true);
      else MarkBridgeCells(world, cells, position.z, true);
      break;
    case kCursorModeLayerLineA:
    case kCursorModeLayerLineB:
      if (state == 9 || state == 11) MarkLayerLineCells(cells, position.z, true);
      break;
    case kCursorModeObjectRecord: MarkGhostFootprint(true); break;
    default: break;
  }
}

u32 CPlacementCursor::HandleCellAction(u16 x, u16 y, u16 layer) {
  const CMapPos at{x, y, layer};
  switch (state) {
    case 1:
      if (mode == kCursorModeObjectRecord) {
        // A refused cell leaves the state and ghost alone, so the player can click elsewhere.
        if (result == 0) return 0;
        MarkGhostFootprint(false);
        MarkAllEntries(true);
        // Only the object goes; recordId, position and facing stay for GetPosition to report.
        ReleaseGhost();
      } else if (mode == kCursorModeObjectType) {
        if (result == 0) return 0;
        if (objectMarker != 0) {
          WriteCellMarker(position.x, position.y, position.z, 0);
          RemarkEntries();
        }
      } else {
        return 1;
      }
      state = 0;
      return 1;
    case 2:
      // The first click fixes the start and waits for a second one.
      position = at;
      state = 3;
      return 0;
    case 3:
      UnmarkModeCells();
      RemarkEntries();
      state = 0;
      return 1;
    case 4:
    case 6:
      // The candidates come off before position, including its layer, is replaced by the clicked
      // cell.
      MarkBridgeCandidates(false);
      position = at;
      // Each first state is followed by its own second state: 4 becomes 5 and 6 becomes 7.
      state = u8(state + 1);
      return 0;
    case 5:
    case 7:
    case 9:
    case 11:
      UnmarkModeCells();
      MarkAllEntries(true);
      state = 0;
      return 1;
    case 8:
    case 10:
      position = at;
      state = u8(state + 1);
      return 0;
    default: return 1;
  }
}

// Erases only what the mode shows in its present state: a line in state 2, for instance, has no
// marks yet. With state 0 just the ghost is released.
void CPlacementCursor::Hide() {
  if (state == 0) {
    ReleaseGhost();
    return;
  }
  switch (mode) {
    case kCursorModeObjectType:
      if (objectMarker != 0) WriteCellMarker(position.x, position.y, position.z, 0);
      break;
    case kCursorModeWideBridge:
    case kCursorModeNarrowBridge:
      if (state == 4 || state == 6) MarkBridgeCandidates(false);
      else UnmarkModeCells();
      break;
    case kCursorModeLine:
    case kCursorModePath:
    case kCursorModeMineArea:
      if (state == 3) UnmarkModeCells();
      break;
    case kCursorModeLayerLineA:
    case kCursorModeLayerLineB:
      if (state == 9 || state == 11) UnmarkModeCells();
      break;
    case kCursorModeObjectRecord:
      MarkGhostFootprint(false);
      // The ghost is released only after unmarking, which reads its footprint.
      ReleaseGhost();
      break;
    default: break;
  }
  state = 0;
  // Erasing wrote 0 into cells that entries may also use, so their marks are put back.
  RemarkEntries();
}

u32 CPlacementCursor::Rotate(i32 step) {
  if (mode != kCursorModeObjectRecord || state != 1 || !ghost) return 0;
  // The footprint is erased with the old facing, before the next lines change it.
  MarkGhostFootprint(false);
  RemarkEntries();
  // Adding 4 keeps the sum from going negative: 0 with step -1 gives 3, and 3 with step 1 wraps to
  // 0.
  facing = (facing + step + 4) & 3;
  ComputeFootprintMasks();
  // Force is 1 because the cell has not moved, and Evaluate would otherwise return the result
  // stored for the old facing.
  Evaluate(position.x, position.y, position.z, 0, 1, -1);
  return 1;
}

u32 CPlacementCursor::RotateObject() { return Rotate(1); }

u32 CPlacementCursor::RotateObjectBack() { return Rotate(-1); }

void CPlacementCursor::GetCorners(CMapPos& first, CMapPos& second) const {
  first = position;
  second = secondPoint;
}

void CPlacementCursor::GetPosition(i32& record, CMapPos& cell, i32& outFacing) {
  record = recordId;
  cell = position;
  // The mode outlives the final click, so facing can still be reported after the state has gone to
  // 0.
  outFacing = mode == kCursorModeObjectRecord ? facing : 0;
  ReleaseGhost();
}

void CPlacementCursor::MarkSelectionFrame(u32 mark, const CMapPos& a, const CMapPos& b, u32 angle, u8 kind) {
  // Unmarking writes 0; otherwise kind 1 gives marker 2, kind 2 gives marker 3 and any other kind
  // gives 1.
  const u32 marker = mark == 0 ? 0 : kind == 1 ? 2 : kind == 2 ? 3 : 1;
  const i32 layer = host->ViewLayer() != 0 ? 1 : 0;
  if (GetSelectionType() == 0) {
    // Sorting the coordinates lets the drag run in any direction; cells at or beyond kMapSize are
    // skipped.
    const i32 x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const i32 y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    for (i32 y = y0; y <= y1 && y < kMapSize; ++y)
      for (i32 x = x0; x <= x1 && x < kMapSize; ++x) WriteCellMarker(x, y, layer, marker);
  } else {
    // Each row holds its first and last x, both included; a negative first x marks a row the frame
    // does not touch.
    i32 rows[kMapSize][2];
    ComputeFrameRows(PlacementWorldOf(player).rect, a.x, a.y, b.x, b.y, angle, rows);
    for (i32 y = 0; y < kMapSize; ++y)
      for (i32 x = rows[y][0]; rows[y][0] >= 0 && x <= rows[y][1]; ++x) WriteCellMarker(x, y, layer, marker);
  }
  // Clearing the frame also wiped entry markers beneath it, so they are written again.
  if (mark == 0) RemarkEntries();
}
