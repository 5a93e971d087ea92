// CEditorCursor: the editor's placement cursor. It shows where the current tool acts by
// writing marker values into the cell words (surface bits 20-25, tunnel bits 26-31), which
// the terrain draws as overlay frames: the height brush's mask, the square of the texture,
// area, resource and water tools, an object's footprint with the cell in front of it, and the
// two-corner placement of tunnels and bridges, which the base cursor runs. It also says
// whether the place under the mouse is valid and keeps the facing of placed objects.
#pragma once

#include "gamedata/cell_maps.h"
#include "hud/cursor/placement_cursor.h"
#include "platform/types.h"

class CLevel;

// Marker values.
inline constexpr u32 kEditorMarkNone = 0;
inline constexpr u32 kEditorMarkValid = 1;
inline constexpr u32 kEditorMarkInvalid = 2;
inline constexpr u32 kEditorMarkTunnel = 3;
inline constexpr u32 kEditorMarkFront = 11;  // + facing
inline constexpr u32 kEditorMarkBridge = 22;

// Cursor flag bits.
inline constexpr u32 kCursorOffMap = 1u << 0;
inline constexpr u32 kCursorRefresh = 1u << 1;
inline constexpr u32 kCursorValid = 1u << 2;
inline constexpr u32 kCursorTunnelOverlay = 1u << 3;
inline constexpr u32 kCursorTunnelCorners = 1u << 4;
inline constexpr u32 kCursorBridgeCorners = 1u << 5;
inline constexpr u32 kCursorBuildingRecord = 1u << 6;
inline constexpr u32 kCursorBorderTest = 1u << 7;
inline constexpr u32 kCursorCornersArmed = 1u << 8;

inline constexpr i32 kBrushRows = 24;

class CEditorCursor : public CPlacementCursor {
 public:
  // The world whose rectangle clips the marks, its margin, and the layer marks go to (1 for
  // a tunnel view or no view).
  void SetWorld(CLevel* level);
  void SetLayer(i32 value) { layer = value; }
  i32 Layer() const { return layer; }

  void Reset();
  void SetTool(i32 mode, i32 shape, i32 size);
  void SetRange(i32 mode, i32 value);
  static void SetOverlayFrames(i32 mode, i32 shape);
  void SetBrushRows(const u32 brushRows[kBrushRows]);
  // Per tick: the cell under the mouse ((-1, -1) off the map); 1 when the marks moved.
  i32 Follow(i32 cellX, i32 cellY, i32 mode);
  void MoveTo(i32 cellX, i32 cellY, i32 mode);
  void SetTunnelOverlay(i32 on);
  void ApplyOverlay(const CCellRect& r);
  // A record to place (-1 none): a building is placed by the base cursor (building mode),
  // anything else by its mesh's footprint for the facing; units and player structures keep
  // out of the level's border.
  void SetObjectRecord(i32 newRecord);
  void LoadFootprint(i32 recordId, i32 facing);
  // A quarter turn of the object to place, then the marks again at the last cell.
  void RotateRight();
  void RotateLeft();
  void ClearMarks();
  bool IsOffMap() const { return (flags & kCursorOffMap) != 0; }
  bool IsPlaceValid() const { return (flags & kCursorValid) != 0; }
  void RequestRefresh() { flags |= kCursorRefresh; }
  const CCellRect& GetCursorRect() const { return cursorRect; }
  const CCellRect& GetClippedRect() const { return clippedRect; }
  bool IsCellFree(i32 x, i32 y, i32 onLayer) const;
  // Tunnels (mode 11, bit 4) and bridges (mode 9, bit 5).
  void SetTwoCornerPlacement(i32 on, i32 mode, i32 size);
  // The base cursor's click at the cell: non-zero when it was the second corner.
  u32 TakeCorner(i32 x, i32 y);
  void RestartTwoCornerPlacement();
  bool IsInBorder(i32 x, i32 y) const;
  void SetCursorPlayer(i32 p) { playerSlot = p; }
  // The facing (0..3) a placed object takes; in building mode the base cursor's own, taken
  // by its click at the last cell, and the building record armed again.
  i32 TakeFacing();

  CCellRect cursorRect{};
  CCellRect clippedRect{};
  u32 flags = 0;
  i32 record = -1;
  u32 footprintCode = 0;
  u32 rows[kBrushRows] = {};
  i32 range = 1;
  i32 objectFacing = 0;
  i32 playerSlot = 0;
  i32 lastCell[2] = {-1, -1};
  i32 frontCell[2] = {0, 0};

 private:
  i32 EvaluateFootprint(i32 x, i32 y);
  bool InBuildingMode() const { return (flags & kCursorBuildingRecord) != 0; }
  void ArmBuildingRecord();
  void Rotate(i32 step);
  void MarkClipped(u32 marker, i32 onLayer);
  void ClearBothFields(const CCellRect& r);

  CCellRect world{0, 0, 0, 0};
  i32 margin = 0;
  i32 layer = 0;
};
