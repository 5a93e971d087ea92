// The editor's mouse: painting while a button is held, the commit of a drag's dirty rectangle
// at the next click, the clicks of each tool, the selection of objects, and the two-corner
// tunnel line.
#include "editor/editor_interface.h"

#include "core/random.h"
#include "editor/editor_globals.h"
#include "buildings/passives/passive.h"
#include "gamedata/level.h"
#include "hud/game_interface_selection.h"
#include "gamedata/worlds.h"
#include "hud/game_views.h"
#include "objects/generic.h"
#include "ui/input_system.h"
#include "terrain/terrain_core.h"
#include "units/editor_bridges.h"
#include "units/editor_tunnels.h"

namespace {

// Mouse input becomes level edits chosen by the current tool mode. Held moves run the brush tools
// and, for heights, textures and water, gather the touched cells in editorGlobals.dirty.
// CommitDrag later finishes that rectangle, and ClickCell calls it before doing the click's own
// work. Bridges and tunnel lines instead wait until editorCursor has accepted both corners, then
// build between them. Clicks on objects change the selection, or delete while left Shift is held.
constexpr u32 kLeftShiftKey = 0x2A;
constexpr u32 kForceLimit = 0x200;
// The passive flag bits that pick a passive for the height command and for object placement.
constexpr u32 kPassiveHeightAdjusted = 1u << 2;
constexpr u32 kPassiveOtherPick = 1u << 7;

bool ShiftHeld() { return (KeyStateTable[kLeftShiftKey] & 0x80) != 0; }

// A surface-only step runs only while a current view shows the surface.
bool SurfaceViewShown(const CEditorInterface& editor) { return GetGameView(-1) && editor.ViewLayer() == 0; }

// The variant of a tunnel click: the n-th set bit of the mask, n drawn 1..16, counted round
// the sixteen bits; -1 for a mask without a set bit.
i32 DrawTunnelVariant(u32 mask) {
  mask &= 0xFFFF;
  if (mask == 0) return -1;
  u32& state = randomBank[kRandomEditor];
  // One step of a linear congruential generator whose state lives in the editor's own random bank
  // entry. Bits 16 to 19 of the new state, plus one, give n.
  state = state * 214013u + 2531011u;
  const i32 n = i32((state >> 16) & 15) + 1;
  // The count wraps, so n may exceed the number of set bits. With mask 0x0005 and n = 3, bit 0 is
  // the first hit, bit 2 the second, and bit 0 again the third, so 0 is returned. The zero-mask
  // return above is what guarantees that this loop ends.
  for (i32 seen = 0, bit = 0;; bit = (bit + 1) & 15)
    if ((mask >> bit & 1) && ++seen == n) return bit;
}

}  // namespace

// Cell rectangles exclude their far edge while the brush is handed the last cell, so x0 = 4, x1 =
// 7 paints columns 4 to 6. An empty rectangle is skipped, since subtracting one would put its end
// before its start.
void CEditorInterface::PaintUnderCursor(const CCellRect& r, bool shift) {
  if (!r.IsEmpty()) ApplyTextureBrush(r.x0, r.y0, r.x1 - 1, r.y1 - 1, shift ? 2 : 1);
}

i32 CEditorInterface::OnMouseMoveHeld(const CMapPos& position, u32 buttons) {
  (void)position;
  editorCursor.SetLayer(EditorLayer());
  // A held right button suppresses painting even when the left one is down too.
  if (editorCursor.IsOffMap() || (buttons & kInputRightButton) || !(buttons & kInputLeftButton)) return 1;
  const CCellRect world = currentWorld ? currentWorld->rect : CCellRect{};
  const bool shift = ShiftHeld();
  switch (toolMode) {
    case kToolAltitudes:
      if (!SurfaceViewShown(*this)) break;
      if (const CCellRect& r = editorCursor.GetCursorRect(); !r.IsEmpty())
        ApplyAltitudeBrush(r.x0, r.y0, r.x1 - 1, r.y1 - 1, shift ? 2 : 1);
      // Slopes are smoothed now and then during a drag instead of on each move. With a force of
      // 100 the sum passes 512 on the sixth move, at 600, and then starts again from zero.
      forceAccumulator += heightForce;
      if (forceAccumulator > i32(kForceLimit)) {
        NormalizeSlopes(editorGlobals.dirty, 1, kSlopeTolerance);
        forceAccumulator = 0;
      }
      // This move's cells join the rectangle after the slope pass above, so they wait for the next
      // pass or for CommitDrag.
      GrowDirtyRect(editorCursor.GetCursorRect(), world);
      break;
    case kToolTextures:
      // With the texture trash flag set, held painting goes on just while Shift is down.
      if (!SurfaceViewShown(*this) || ((editorGlobals.flags & kEditorTextureTrash) && !shift)) break;
      PaintUnderCursor(editorCursor.GetClippedRect(), shift);
      GrowDirtyRect(editorCursor.GetClippedRect(), world);
      break;
    case kToolAreaObjects:
      if (shift) {
        DeleteObjectsInRect(editorCursor.GetCursorRect(), EditorLayer(), kClearPassives);
        editorCursor.RequestRefresh();
      } else {
        ScatterPaletteObjects(editorCursor.GetClippedRect(), EditorLayer(), 0);
        modified = 1;
      }
      break;
    case kToolResources: {
      if (!SurfaceViewShown(*this)) break;
      const CCellRect& r = editorCursor.GetClippedRect();
      ApplyResourceBrush(r.x0, r.y0, r.x1, r.y1, shift ? 2 : 1);
      modified = 1;
      break;
    }
    case kToolTunnels: {
      // In two-corner mode dragging digs nothing; ClickCell takes the corners instead.
      if (editorGlobals.flags & kEditorTwoCornerPlacement) break;
      const CCellRect& r = editorCursor.GetClippedRect();
      ApplyTunnelBrush(r.x0, r.y0, r.x1, r.y1, shift ? 2 : 1);
      modified = 1;
      break;
    }
    case kToolWater: {
      const CCursorCell& cell = CTerrainX::CursorCell();
      const CFillBox box = ApplyWaterTool(cell.x, cell.y, shift ? 2 : 1);
      // The fill box includes its last cell, so one is added to get an excluded edge: a box from 3
      // to 5 becomes 3 to 6.
      GrowDirtyRect(CCellRect{box.x0, box.y0, box.x1 + 1, box.y1 + 1}, world);
      break;
    }
    default: break;
  }
  FlushEditorLighting();
  return 1;
}

// Finishes what held moves left pending: heights are fitted first, then slopes are normalized or
// cells recomputed. With an empty rectangle it returns at once and leaves the modified mark alone.
void CEditorInterface::CommitDrag() {
  if (editorGlobals.dirty.IsEmpty()) return;
  FitHeightRange(0);
  // The short-circuit keeps slope normalization to the altitude tool. RecomputeCells is the
  // fallback, run for other tools and when normalization answers false.
  const bool normalized = toolMode == kToolAltitudes && NormalizeSlopes(editorGlobals.dirty, 1, kSlopeTolerance);
  if (toolMode == kToolAltitudes) forceAccumulator = 0;
  if (!normalized) RecomputeCells(editorGlobals.dirty, 0xFFFF);
  // Emptied last because the steps above still read it, and so that the next click does not
  // process the same cells again.
  editorGlobals.dirty = kEmptyDirtyRect;
  modified = 1;
}

void CEditorInterface::ClickCell(i32 x, i32 y) {
  editorCursor.SetLayer(EditorLayer());
  CommitDrag();
  const bool shift = ShiftHeld();
  // Deletion comes before the switch, whose object and marker cases return on Shift, so a deleting
  // click does not also place something.
  if (shift) {
    if (toolMode >= kToolStartPoints && toolMode <= kToolObjects) {
      DeleteObjectsInRect(CCellRect{x, y, x + 1, y + 1}, EditorLayer(), kClearObjects);
      editorCursor.RequestRefresh();
    } else if (toolMode == kToolAreaObjects) {
      DeleteObjectsInRect(editorCursor.GetCursorRect(), EditorLayer(), kClearPassives);
      editorCursor.RequestRefresh();
    }
  }
  const CCellRect world = currentWorld ? currentWorld->rect : CCellRect{};
  switch (toolMode) {
    case kToolTextures:
      if (!SurfaceViewShown(*this)) return;
      PaintUnderCursor(editorCursor.GetCursorRect(), shift);
      GrowDirtyRect(editorCursor.GetCursorRect(), world);
      modified = 1;
      return;
    case kToolStartPoints:
    case kToolProductionPoints:
    case kToolObjects:
      if (shift || !editorCursor.IsPlaceValid()) return;
      if (toolMode == kToolStartPoints) PlaceStartPoint(currentPlayer, x, y, EditorLayer());
      else if (toolMode == kToolProductionPoints) PlaceProductionPoint(currentPlayer, x, y, EditorLayer());
      else PlacePaletteObject(currentPlayer, x, y, EditorLayer());
      modified = 1;
      return;
    case kToolMarkPoints:
    case kToolLevelProductionPoints:
    case kToolAreaObjects:
      if (shift) return;
      if (toolMode == kToolMarkPoints) PlaceMarkPoint(currentMarkPoint, x, y, EditorLayer());
      else if (toolMode == kToolLevelProductionPoints) PlaceLevelProductionPoint(currentProductionPoint, x, y, EditorLayer());
      else ScatterPaletteObjects(editorCursor.GetClippedRect(), EditorLayer(), 1);
      modified = 1;
      return;
    case kToolBridges:
      if (!(editorGlobals.flags & kEditorTwoCornerPlacement) || !SurfaceViewShown(*this)) return;
      // The order matters: an invalid place must not use up a corner, and the bridge is laid only
      // once TakeCorner answers true.
      if (!editorCursor.IsPlaceValid() || !editorCursor.TakeCorner(x, y)) return;
      LayPaletteBridge();
      // Arms the cursor for a new pair of corners, so that another bridge can follow without
      // choosing the tool again.
      editorCursor.SetTwoCornerPlacement(1, kToolBridges, bridgeWidth);
      modified = 1;
      return;
    case kToolResources:
    case kToolTunnels: {
      if (!(editorGlobals.flags & kEditorTwoCornerPlacement)) return;
      // Unlike SurfaceViewShown, this test lets the click through when there is no view; it
      // refuses only a view showing a layer other than 1.
      if (GetGameView(-1) && ViewLayer() != 1) return;
      if (!editorCursor.IsPlaceValid() || !editorCursor.TakeCorner(x, y)) return;
      DigTunnelBetweenCorners();
      editorCursor.SetTwoCornerPlacement(1, kToolTunnels, tunnelSize);
      modified = 1;
      return;
    }
    default: return;
  }
}

void CEditorInterface::DigTunnelBetweenCorners() {
  CMapPos first{}, second{};
  editorCursor.GetCorners(first, second);
  const i32 variant = DrawTunnelVariant(tunnelVariantMask);
  // No variant may be drawn: nothing is dug.
  if (variant < 0) return;
  // The variant fills the low four bits and the kind the bits above: variant 5 of kind 2 gives 37.
  const u8 tile = u8(variant + 16 * tunnelKind);
  // The placement cursor keeps its corners as cells.
  if (tunnelSize < 2)
    DigNarrowTunnelLine(first.x, first.y, second.x, second.y, tile);
  else
    DigWideTunnelLine(first.x, first.y, second.x, second.y, tile);
}

void CEditorInterface::LayPaletteBridge() {
  if (!HasPaletteEntry()) return;
  CMapPos first{}, second{};
  editorCursor.GetCorners(first, second);
  // Variant -1 lets the palette draw a line at random when the entry is a subgroup, so repeated
  // bridges from one entry may use different records.
  const i32 recordId = palette.GetEntryRecordId(paletteRace, paletteGroup, paletteEntry, -1);
  if (bridgeWidth < 2)
    BuildNarrowBridgeInstantly(first.x, first.y, second.x, second.y, recordId);
  else
    BuildWideBridgeInstantly(first.x, first.y, second.x, second.y, recordId);
}

void CEditorInterface::ClickObject(CGeneric* object) {
  CObjectRef<CGeneric> held(object);
  if (!object) return;
  if (ShiftHeld()) {
    if ((toolMode >= kToolStartPoints && toolMode <= kToolObjects) || toolMode == kToolBridges) {
      object->AddRef();
      DeleteObject(object);
      editorCursor.RequestRefresh();
    } else if (toolMode == kToolAreaObjects) {
      DeleteObjectsInRect(editorCursor.GetCursorRect(), EditorLayer(), kClearPassives);
      editorCursor.RequestRefresh();
    }
    return;
  }
  if (IsObjectOf(object, kClassOwnedObject)) {
    // Clicking the object that is already selected clears the selection, so a second click acts as
    // a toggle.
    if (selectedObject.Get() == object) {
      SelectSingleQuiet(nullptr, 1);
      selectedObject.Release();
    } else {
      SelectSingleQuiet(object, 1);
      selectedObject.Reset(object);
    }
  } else if (IsObjectOf(object, kClassPassive)) {
    if (toolMode == kToolAreaObjects) {
      ScatterPaletteObjects(editorCursor.GetClippedRect(), EditorLayer(), 1);
      return;
    }
    auto* passive = dynamic_cast<CPassive*>(object);
    const u32 passiveFlags = passive ? passive->GetPassiveFlags() : 0;
    // The two flags are tested independently, so one passive can fill both slots. A failed cast
    // leaves the flags at zero and both slots as they were.
    if (passiveFlags & kPassiveHeightAdjusted) selectedPassive.Reset(object);
    if (passiveFlags & kPassiveOtherPick) selectedOtherObject.Reset(object);
  }
}

// Acts for the objects tool alone, placing or deleting on the single cell under the position, and
// answers 1 on every path. It does not call CommitDrag, so a pending dirty rectangle stays
// pending.
i32 CEditorInterface::OnLButtonDown(const CMapPos& position, u32 flags) {
  (void)flags;
  if (toolMode != kToolObjects) return 1;
  const i32 x = position.CellX(), y = position.CellY();
  if (!editorCursor.IsInBorder(x, y)) return 1;
  if (ShiftHeld()) {
    DeleteObjectsInRect(CCellRect{x, y, x + 1, y + 1}, EditorLayer(), kClearObjects);
    editorCursor.RequestRefresh();
  } else if (editorCursor.IsPlaceValid()) {
    PlacePaletteObject(currentPlayer, x, y, EditorLayer());
    modified = 1;
  }
  return 1;
}
