// The editor cursor's marks, its overlay frames and its two-corner placements.
#include "editor/editor_cursor.h"

#include <algorithm>

#include "gamedata/block_grid.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_values.h"
#include "hud/cursor/cell_marks.h"
#include "objects/footprints.h"
#include "objects/map_object.h"
#include "objects/object_mesh.h"
#include "terrain/terrain_core.h"

namespace {

// The bit in a cell word that says the surface overlay shows a tunnel mark there. It lies just
// below the marker fields, which start at bit 20.
constexpr u32 kTunnelCellBit = 1u << 19;
// The base cursor's layers for a building record: both.
constexpr u8 kBuildingLayers = 3;
// Passives with these record flags stand aside for other objects, except for their own kind.
constexpr u32 kYieldingPassiveFlags = 0x11400000;

// A negative id or a missing entry reads as 0, so callers can test class ids and flags without
// checking the record first.
u32 RecordWord(i32 recordId, i32 index) {
  const CRecordEntry* entry = recordId < 0 ? nullptr : GetRecordEntry(recordId);
  return entry ? entry->GetValue(index) : 0;
}

// Mode 1 counts as square for placing and erasing, although MoveTo lays only the cells of its
// brush mask.
bool IsSquareMode(i32 mode) { return mode == 1 || mode == 2 || mode == 8 || mode == 10 || mode == 12; }
bool IsFootprintMode(i32 mode) { return mode >= 3 && mode <= 7; }

u32 TextureFrame(i32 kind) {
  switch (kind) {
    case 0: case 7: return 33;
    case 1: case 2: return 28;
    case 3: case 4: return 32;
    case 5: return 34;
    case 6: return 35;
    default: return 0;
  }
}

CCellRect Clip(const CCellRect& r, const CCellRect& to) {
  return {std::max(r.x0, to.x0), std::max(r.y0, to.y0), std::min(r.x1, to.x1), std::min(r.y1, to.y1)};
}

}  // namespace

// In building mode the base cursor is hidden before the rectangle and margin change and is armed
// again afterwards. A null level keeps the previous rectangle and margin.
void CEditorCursor::SetWorld(CLevel* level) {
  if (InBuildingMode()) Hide();
  if (level) {
    world = level->rect;
    margin = level->borderWidth;
    DropWorldObjects(level);
  }
  if (InBuildingMode()) ArmBuildingRecord();
  InitPlacementMarkerTable();
}

void CEditorCursor::ArmBuildingRecord() {
  if (InBuildingMode()) SetModeObjectRecord(record, kBuildingLayers);
}

void CEditorCursor::Reset() {
  Hide();
  CPlacementCursor::Reset();
  if (flags & (kCursorTunnelCorners | kCursorBridgeCorners | kCursorBuildingRecord)) flags &= ~kCursorBuildingRecord;
}

void CEditorCursor::SetOverlayFrames(i32 mode, i32 shape) {
  u32 frames[3] = {0, 0, 0};
  switch (mode) {
    case 0: case 2: frames[0] = TextureFrame(shape); break;
    // Shapes 0 to 8 map to consecutive frames, so shape 3 gives 40; shape 10 gives 47, and other
    // shapes give 0.
    case 1: frames[0] = shape >= 0 && shape <= 8 ? u32(37 + shape) : shape == 10 ? 47 : 0; break;
    case 3: case 4: case 7: case 8: frames[0] = 57; frames[1] = 60; break;
    case 5: case 6: frames[0] = 57; frames[1] = 57; break;
    case 9: frames[0] = 25; frames[1] = 26; break;
    case 10: frames[0] = 55; break;
    case 11: frames[0] = 14; frames[1] = 13; frames[2] = 61; break;
    case 12: frames[0] = 54; break;
    default: return;
  }
  // All three frames are written, unused ones as 0, so nothing lingers from the previous mode:
  // going from mode 11 to mode 10 turns 14, 13, 61 into 55, 0, 0. An unlisted mode returns earlier
  // and keeps the old frames.
  for (u32 i = 0; i < 3; ++i) CTerrainX::SetOverlayFrame(i, frames[i]);
}

void CEditorCursor::SetTool(i32 mode, i32 shape, i32 size) {
  // Clearing comes first because it erases through the rectangle of the last move. It also zeroes
  // the brush rows, so mode 1 marks nothing until SetBrushRows supplies a mask again.
  ClearMarks();
  if (IsFootprintMode(mode)) {
    ArmBuildingRecord();
    range = 4;
  }
  if (mode == 12) range = 1;
  SetOverlayFrames(mode, shape);
  if (mode == 0 || mode == 1 || mode == 2 || mode == 8 || mode == 10) range = size;
  if (mode == 9 || mode == 11) {
    range = size;
    // The restart reads range to choose between narrow and wide, so range has to be set before it.
    RestartTwoCornerPlacement();
  }
  MoveTo(lastCell[0], lastCell[1], mode);
  MoveTo(lastCell[0], lastCell[1], mode);
}

void CEditorCursor::SetRange(i32 mode, i32 value) {
  if (IsFootprintMode(mode)) range = 4;
  else if (mode == 12) range = 1;
  else if (mode == 0 || mode == 1 || mode == 2 || mode == 8 || mode == 10 || mode == 9 || mode == 11) range = value;
  // No separate clearing is needed after a change of range: MoveTo erases through the old
  // clippedRect before it computes the new one.
  MoveTo(lastCell[0], lastCell[1], mode);
}

// This only stores the mask; the marks follow at the next MoveTo, which RequestRefresh brings
// about even if the mouse stays in its cell. Bit c of a row is column c, so a row of 5 marks
// columns 0 and 2.
void CEditorCursor::SetBrushRows(const u32 brushRows[kBrushRows]) {
  for (i32 i = 0; i < kBrushRows; ++i) rows[i] = brushRows[i];
}

i32 CEditorCursor::Follow(i32 cellX, i32 cellY, i32 mode) {
  const bool off = cellX < 0 || cellY < 0;
  // Without a refresh request, an unchanged or off-map cell leaves the marks alone and only Tick
  // runs. A pending request sends even (-1, -1) on to MoveTo.
  if (!(flags & kCursorRefresh) && (off || (cellX == lastCell[0] && cellY == lastCell[1]))) {
    if (off) flags |= kCursorOffMap;
    Tick();
    return 0;
  }
  MoveTo(cellX, cellY, mode);
  flags &= ~kCursorRefresh;
  return 1;
}

// Works on clippedRect as the last MoveTo left it, so erasing with kEditorMarkNone must happen
// before that rectangle or the layer changes.
void CEditorCursor::MarkClipped(u32 marker, i32 onLayer) {
  for (i32 y = clippedRect.y0; y < clippedRect.y1; ++y)
    for (i32 x = clippedRect.x0; x < clippedRect.x1; ++x) WriteCellMarker(x, y, onLayer, marker);
}

void CEditorCursor::ClearBothFields(const CCellRect& r) {
  // On layer 0 the cursor's marks share the surface field with the tunnel overlay, so erasing has
  // to put the tunnel marks back instead of writing none.
  const bool keepTunnels = (flags & kCursorTunnelOverlay) && layer == 0;
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) {
      const bool tunnel = keepTunnels && (cellMaps.cellWords[CellIndex(x, y)] & kTunnelCellBit);
      WriteCellMarker(x, y, 0, tunnel ? kEditorMarkTunnel : kEditorMarkNone);
      WriteCellMarker(x, y, 1, kEditorMarkNone);
    }
}

// Works in three steps whose order matters: erase the old marks through the old rectangle, move
// and clip the rectangle, then lay the new marks. Off the map the last step is skipped, so the old
// marks go and none replace them.
void CEditorCursor::MoveTo(i32 cellX, i32 cellY, i32 mode) {
  if (IsSquareMode(mode)) {
    MarkClipped(kEditorMarkNone, layer);
  } else if (IsFootprintMode(mode) && !(flags & kCursorBuildingRecord)) {
    MarkClipped(kEditorMarkNone, layer);
    // The front cell is a step outside the footprint and may lie beyond the 4 by 4 square, so
    // MarkClipped can miss it.
    WriteCellMarker(frontCell[0], frontCell[1], layer, kEditorMarkNone);
  } else if (mode == 11 && (!(flags & kCursorTunnelCorners) || (flags & kCursorCornersArmed))) {
    ClearBothFields(clippedRect);
  } else if (mode == 9 && (flags & kCursorCornersArmed)) {
    MarkClipped(kEditorMarkNone, 0);
  }

  if (IsFootprintMode(mode)) {
    // The top two bits of the code give the column of the cell under the mouse within the 4 by 4
    // square, the next two its row. With column 1 and row 2, a mouse at (10, 10) puts the corner
    // at (9, 8).
    cursorRect.x0 = cellX - i32(footprintCode >> 30);
    cursorRect.y0 = cellY - i32((footprintCode >> 28) & 3);
  } else if (IsSquareMode(mode) || mode == 9 || mode == 11) {
    // Centres the square, with the spare cell of an even range on the far side: at cell 10, range
    // 3 covers 9 to 11 and range 4 covers 9 to 12.
    cursorRect.x0 = cellX - ((range - 1) >> 1);
    cursorRect.y0 = cellY - ((range - 1) >> 1);
  }
  cursorRect.x1 = cursorRect.x0 + range;
  cursorRect.y1 = cursorRect.y0 + range;
  if (cellX < 0 || cellY < 0) flags |= kCursorOffMap;
  else flags &= ~kCursorOffMap;
  clippedRect = Clip(cursorRect, mode == 8 ? world.Grown(-1) : world);

  if (!IsOffMap()) {
    if (mode == 1) {
      for (i32 y = clippedRect.y0; y < clippedRect.y1; ++y) {
        const i32 row = y - cursorRect.y0;
        for (i32 x = clippedRect.x0; x < clippedRect.x1; ++x) {
          const i32 column = x - cursorRect.x0;
          // Row and column count from the unclipped corner, so the mask stays aligned at the map's
          // edge: with x0 = -2, cell 0 tests column 2. The limits keep the index inside rows and
          // the shift below 32.
          if (row < kBrushRows && column < 32 && (rows[row] >> column & 1)) WriteCellMarker(x, y, layer, kEditorMarkValid);
        }
      }
    } else if (IsSquareMode(mode)) {
      MarkClipped(kEditorMarkValid, layer);
    } else if (IsFootprintMode(mode)) {
      // EvaluateFootprint also writes the marks while it tests; for a building the base cursor's
      // Evaluate is asked instead.
      const bool valid = InBuildingMode() ? Evaluate(u16(cellX), u16(cellY), u16(layer), 0, 0, playerSlot)
                                          : EvaluateFootprint(cellX, cellY) != 0;
      flags = valid ? flags | kCursorValid : flags & ~kCursorValid;
    } else if (mode == 11) {
      bool valid = false;
      // Until a two-corner placement is switched on, a tunnel place is valid anywhere outside the
      // border; after that the base cursor decides.
      if (!(flags & kCursorTunnelCorners))
        valid = !IsInBorder(cellX, cellY);
      else
        valid = Evaluate(u16(cellX), u16(cellY), u16(layer), 0, 0, playerSlot);
      flags = valid ? flags | kCursorValid : flags & ~kCursorValid;
      if (!(flags & kCursorTunnelCorners) || (flags & kCursorCornersArmed))
        MarkClipped(valid ? kEditorMarkValid : kEditorMarkInvalid, layer);
    } else if (mode == 9 && (flags & kCursorBridgeCorners)) {
      const bool valid = Evaluate(u16(cellX), u16(cellY), 0, 0, 0, playerSlot);
      flags = valid ? flags | kCursorValid : flags & ~kCursorValid;
      if (flags & kCursorCornersArmed) MarkClipped(valid ? kEditorMarkValid : kEditorMarkInvalid, 0);
    }
  }
  lastCell[0] = cellX;
  lastCell[1] = cellY;
}

// Reads cursorRect and clippedRect, not its arguments, so MoveTo must have placed both first.
i32 CEditorCursor::EvaluateFootprint(i32 x, i32 y) {
  (void)x, (void)y;
  bool any = false;
  // The low 16 bits hold four rows of four, row 0 in bits 12 to 15 and column 0 as the highest bit
  // of each. A code ending in 0x00C0 sets columns 0 and 1 of row 2.
  for (i32 r = 0; r < 4 && !any; ++r) any = (footprintCode >> (12 - 4 * r) & 0xF) != 0;
  if (any) {
    // The front cell: the first set cell in the scan order of the facing, stepped outwards.
    static constexpr i32 kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const i32 f = objectFacing & 3;
    bool found = false;
    for (i32 i = 0; i < 4 && !found; ++i) {
      // The scan starts at the top left for facing 0, top right for 1, bottom right for 2 and
      // bottom left for 3. The step from the first hit therefore never lands on the footprint
      // itself: with 0x00C0 and facing 1 the hit is column 1, and the front cell is column 2.
      const i32 r = f < 2 ? i : 3 - i;
      for (i32 j = 0; j < 4 && !found; ++j) {
        const i32 c = (f == 0 || f == 3) ? j : 3 - j;
        if (!(footprintCode >> (12 - 4 * r) & (8u >> c))) continue;
        found = true;
        const i32 fx = cursorRect.x0 + c + kStep[f][0], fy = cursorRect.y0 + r + kStep[f][1];
        if (world.Contains(fx, fy)) {
          frontCell[0] = fx;
          frontCell[1] = fy;
          WriteCellMarker(fx, fy, layer, kEditorMarkFront + u32(f));
        } else {
          // (0, 0) stands for no front cell, which is what Rotate and ClearMarks test before they
          // erase it.
          frontCell[0] = frontCell[1] = 0;
        }
      }
    }
  }
  bool allFree = true;
  for (i32 r = 0; r < 4; ++r)
    for (i32 c = 0; c < 4; ++c) {
      if (!(footprintCode >> (12 - 4 * r) & (8u >> c))) continue;
      const i32 cx = cursorRect.x0 + c, cy = cursorRect.y0 + r;
      if (!clippedRect.Contains(cx, cy)) continue;
      const bool free = IsCellFree(cx, cy, layer);
      // The test runs before the two are combined, so cells after a taken one are still examined
      // and marked.
      allFree = allFree && free;
      WriteCellMarker(cx, cy, layer, free ? kEditorMarkValid : kEditorMarkInvalid);
    }
  return allFree ? 1 : 0;
}

bool CEditorCursor::IsCellFree(i32 x, i32 y, i32 onLayer) const {
  if ((flags & kCursorBorderTest) && IsInBorder(x, y)) return false;
  if (!IsCellOnMap(x, y)) return false;
  // Three occupancy bits per layer: bits 12 to 14 for the surface, 15 to 17 for layer 1. The map
  // test above has to come first, since it guards the index.
  const u32 occupancy = cellMaps.cellWords[CellIndex(x, y)] >> (12 + 3 * onLayer) & 7;
  if (occupancy != 0) return false;
  bool taken = false;
  WalkBlockList(BlockIndex(x / kBlockSize, y / kBlockSize), [&](CObjectBase* entry) {
    CGeneric* object = AsGeneric(entry);
    CGeneric* top = object ? object->GetTopObject() : nullptr;
    if (!top) return false;
    auto* standing = dynamic_cast<CMapObject*>(top);
    // An object counts as here if its own cell and layer match or if its footprint covers the
    // cell.
    const bool here = (top->GetCellX() == x && top->GetCellY() == y && top->GetLevel() == onLayer) ||
                      (standing && standing->OccupiesCell(x, y, onLayer));
    const u32 classId = top->GetClassId();
    if (!here || IsOfClass(classId, kClassPlayerStructure)) return false;
    if (IsOfClass(classId, kClassPassive))
      taken = !(RecordWord(top->recordId, kValuePassiveFlags) & kYieldingPassiveFlags) || top->recordId == record;
    else
      taken = true;
    return taken;
  });
  return !taken;
}

void CEditorCursor::SetTunnelOverlay(i32 on) {
  flags = on ? flags | kCursorTunnelOverlay : flags & ~kCursorTunnelOverlay;
  // The whole surface field is rewritten, so cursor marks on layer 0 vanish too until the next
  // MoveTo lays them again.
  ApplyOverlay(world);
}

void CEditorCursor::ApplyOverlay(const CCellRect& r) {
  const CCellRect clipped = ClampToMap(r);
  for (i32 y = clipped.y0; y < clipped.y1; ++y)
    for (i32 x = clipped.x0; x < clipped.x1; ++x) {
      const bool tunnel = (flags & kCursorTunnelOverlay) && (cellMaps.cellWords[CellIndex(x, y)] & kTunnelCellBit);
      WriteCellMarker(x, y, 0, tunnel ? kEditorMarkTunnel : kEditorMarkNone);
    }
}

void CEditorCursor::SetObjectRecord(i32 newRecord) {
  record = newRecord;
  flags &= ~(kCursorBuildingRecord | kCursorBorderTest);
  if (newRecord < 0) {
    // A code of 0 has no set cells, so EvaluateFootprint lays no marks for it.
    footprintCode = 0;
    for (i32 r = 0; r < 4; ++r) rows[r] = 0;
    return;
  }
  const u32 classId = RecordWord(newRecord, kValueClassId);
  if (IsOfClass(classId, kClassBuilding)) {
    Hide();
    // The flag must be set, and record stored, before arming: ArmBuildingRecord does nothing
    // without the flag and passes on the record.
    flags |= kCursorBuildingRecord;
    ArmBuildingRecord();
    return;
  }
  LoadFootprint(newRecord, objectFacing);
  if (IsOfClass(classId, kClassUnit) || IsOfClass(classId, kClassPlayerStructure)) flags |= kCursorBorderTest;
}

void CEditorCursor::LoadFootprint(i32 recordId, i32 facing) {
  const CRecordEntry* entry = recordId < 0 ? nullptr : GetRecordEntry(recordId);
  const char* meshName = entry ? entry->GetString(kValueFirstMesh) : nullptr;
  CObjectMesh* mesh = meshName && *meshName ? meshSource->GetMesh(meshName) : nullptr;
  // A record without a mesh stands on its hot cell alone.
  footprintCode = mesh ? mesh->GetFootprintCode(facing & 3) : kOneCellFootprint;
  // Only the code is kept, so the mesh reference taken above is given back at once.
  if (mesh) mesh->Release();
  for (i32 r = 0; r < 4; ++r) rows[r] = footprintCode >> (12 - 4 * r) & 0xF;
}

void CEditorCursor::Rotate(i32 step) {
  // The mask wraps both ways: 3 + 1 gives 0, and 0 - 1 gives 3.
  objectFacing = (objectFacing + step) & 3;
  if (InBuildingMode()) {
    if (step > 0) RotateObject();
    else RotateObjectBack();
  } else {
    // The old footprint's marks are erased before LoadFootprint replaces the code.
    MarkClipped(kEditorMarkNone, layer);
    if (frontCell[0] || frontCell[1]) WriteCellMarker(frontCell[0], frontCell[1], layer, kEditorMarkNone);
    LoadFootprint(record, objectFacing);
  }
  // MoveTo treats modes 3 to 7 alike, so 7 serves here for whichever footprint tool is active.
  MoveTo(lastCell[0], lastCell[1], 7);
}

void CEditorCursor::RotateRight() { Rotate(1); }
void CEditorCursor::RotateLeft() { Rotate(-1); }

i32 CEditorCursor::TakeFacing() {
  if (InBuildingMode()) {
    HandleCellAction(u16(lastCell[0]), u16(lastCell[1]), u16(layer));
    i32 placed = record, facing = objectFacing;
    CMapPos cell;
    GetPosition(placed, cell, facing);
    objectFacing = facing & 3;
    ArmBuildingRecord();
  }
  return objectFacing & 3;
}

// Erases on the current layer only. SetLayer merely stores its value, so marks have to be cleared
// before the layer is switched.
void CEditorCursor::ClearMarks() {
  MarkClipped(kEditorMarkNone, layer);
  if (flags & kCursorBuildingRecord) Hide();
  if (frontCell[0] || frontCell[1]) WriteCellMarker(frontCell[0], frontCell[1], layer, kEditorMarkNone);
  for (u32& row : rows) row = 0;
}

void CEditorCursor::SetTwoCornerPlacement(i32 on, i32 mode, i32 size) {
  const u32 bit = mode == 9 ? kCursorBridgeCorners : kCursorTunnelCorners;
  if (!on) {
    if (!(flags & bit)) return;
    Hide();
    // With its bit gone, the restart below no longer starts this kind of placement; it acts only
    // if the other kind's bit is set.
    flags &= ~(bit | kCursorCornersArmed);
    ClearMarks();
    SetOverlayFrames(mode, 0);
    range = size;
    RestartTwoCornerPlacement();
    MoveTo(lastCell[0], lastCell[1], mode);
    MoveTo(lastCell[0], lastCell[1], mode);
    return;
  }
  // A placement already on is left as it is, including its range.
  if (flags & bit) return;
  range = size;
  if (mode == 9) {
    if (size < 2) SetModeNarrowBridge(record, 1);
    else SetModeWideBridge(record, 1);
  } else if (size < 2) {
    SetMode6(2);
  } else {
    SetMode5(2);
  }
  flags |= bit | kCursorCornersArmed;
}

u32 CEditorCursor::TakeCorner(i32 x, i32 y) {
  const u32 done = HandleCellAction(u16(x), u16(y), u16(layer));
  if (done) {
    flags &= ~(kCursorTunnelCorners | kCursorBridgeCorners);
    return done;
  }
  // After the first corner the armed flag is dropped, so MoveTo stops laying its own square and
  // only asks the base cursor whether the place is valid.
  flags &= ~kCursorCornersArmed;
  ClearMarks();
  return 0;
}

void CEditorCursor::RestartTwoCornerPlacement() {
  i32 mode = 0;
  if (flags & kCursorTunnelCorners) {
    Hide();
    if (range < 2) SetMode6(2);
    else SetMode5(2);
    mode = 11;
  } else if (flags & kCursorBridgeCorners) {
    Hide();
    if (range < 2) SetModeNarrowBridge(record, 1);
    else SetModeWideBridge(record, 1);
    mode = 9;
  } else {
    return;
  }
  // Armed before the move, since MoveTo marks the square only with this flag set. The mode comes
  // from the corner flag, not from the caller.
  flags |= kCursorCornersArmed;
  MoveTo(lastCell[0], lastCell[1], mode);
}

// The border is one cell wider than the margin on each side: for a world of 0 to 64 and a margin
// of 4, cells 5 to 58 lie outside it.
bool CEditorCursor::IsInBorder(i32 x, i32 y) const {
  return x <= world.x0 + margin || y <= world.y0 + margin || x >= world.x1 - margin - 1 ||
         y >= world.y1 - margin - 1;
}
