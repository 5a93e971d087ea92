// CPlacementCursor: lets the player (and the level editor) choose a cell, line, path, area,
// bridge span or building site, judges the choice cell by cell and shows it, with the orders,
// works and planned buildings of the player's units, as markers in the cell map.
//
// It draws nothing itself: markers go into the six-bit marker fields of the cell words and the
// terrain draws a frame for each through the table the cursor installs. Both the main thread
// (mouse) and the logic thread (Tick) reach it, always under the frame semaphore.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/object_ref_array.h"
#include "core/service.h"
#include "gamedata/cell_maps.h"
#include "hud/cursor/cursor_entries.h"
#include "platform/types.h"

class CGeneric;
class CLevel;
class CPlayer;

// What the cursor asks of whoever embeds it: the selection it marks, the view it serves.
class IPlacementHost {
 public:
  virtual ~IPlacementHost() = default;
  // The current selection; callers drop entries no longer initialised as they walk it.
  virtual CObjectRefArray** CurrentSelection() { return nullptr; }
  virtual CCellRect VisibleCellRect() { return {}; }
  // 1 when the current game view shows height layer 1.
  virtual i32 ViewLayer() { return 0; }
  // The cell under the mouse; false when the mouse is not over the terrain.
  virtual bool MouseCell(i32& x, i32& y) {
    (void)x, (void)y;
    return false;
  }
};

// The level editor's layer-1 lines (modes 5 and 6); the editor serves them, until then no
// line starts.
class ILayerLines {
 public:
  virtual ~ILayerLines() = default;
  virtual bool CanStartLayerLine(i32 x, i32 y, i32 layer) {
    (void)x, (void)y, (void)layer;
    return false;
  }
  // Refill cells (state 1 or 2 in the third value) and answer whether the line is accepted.
  virtual bool TraceLayerLineA(const CMapPos& from, const CMapPos& to, CMapPosArray& cells) {
    (void)from, (void)to;
    cells.RemoveAll();
    return false;
  }
  virtual bool TraceLayerLineB(const CMapPos& from, const CMapPos& to, CMapPosArray& cells) {
    (void)from, (void)to;
    cells.RemoveAll();
    return false;
  }
};
extern CServiceSlot<ILayerLines> layerLines;

class COrder;

// The cursor's modes and states.
enum : u8 {
  kCursorModeObjectType = 0,
  kCursorModeLine = 1,
  kCursorModePath = 2,
  kCursorModeWideBridge = 3,
  kCursorModeNarrowBridge = 4,
  kCursorModeLayerLineA = 5,
  kCursorModeLayerLineB = 6,
  kCursorModeMineArea = 7,
  kCursorModeObjectRecord = 8,
  kCursorModeLast = 8,
};
inline constexpr u8 kCursorStateLast = 11;

class CPlacementCursor {
 public:
  CPlacementCursor();
  ~CPlacementCursor();
  CPlacementCursor(const CPlacementCursor&) = delete;
  CPlacementCursor& operator=(const CPlacementCursor&) = delete;

  void SetHost(IPlacementHost* embedding);
  void Reset();
  void SetPlayer(CPlayer* shown);
  // A loaded cursor's player, not saved with it: its entries, marks and cells stay as loaded.
  void AttachLoadedPlayer(CPlayer* shown) { player = shown; }
  CPlayer* GetPlayer() const { return player; }
  // Lets go of every object of level (the ghost, entries of its objects, marks on them).
  void DropWorldObjects(CLevel* level);

  // Mode setters; none takes the marks of the previous mode off, callers Hide first.
  void SetModeObjectType(u8 layers, u32 marker, u32 command);
  void SetModeLine(u8 layers, u32 command);
  void SetModePath(u8 layers, u32 command);
  void SetModeWideBridge(i32 record, u8 layers);
  void SetModeNarrowBridge(i32 record, u8 layers);
  void SetMode5(u8 layers);
  void SetMode6(u8 layers);
  void SetModeMineArea(u8 layers, u32 command);
  void SetModeObjectRecord(i32 record, u8 layers);

  // Judges the cell for the mode and state, marks the answer and keeps it as the result.
  // Without force, the cell judged last in this state answers the stored result at once.
  bool Evaluate(u16 x, u16 y, u16 layer, u32 ignored, u32 force, i32 playerIndex);
  // A click at the cell: 1 when the target is complete (or there was nothing to do).
  u32 HandleCellAction(u16 x, u16 y, u16 layer);
  // Takes every mark of the current mode off the map; state 0.
  void Hide();
  u32 RotateObject();
  u32 RotateObjectBack();
  bool IsAwaitingFinalClick() const;
  void GetCell(CMapPos& out) const { out = position; }
  void GetCorners(CMapPos& first, CMapPos& second) const;
  // The record, cell and (mode 8) facing; lets go of the ghost, so it is asked once.
  void GetPosition(i32& record, CMapPos& cell, i32& outFacing);
  // Marks (or unmarks) the drag frame between the corners on the ground.
  void MarkSelectionFrame(u32 mark, const CMapPos& a, const CMapPos& b, u32 angle, u8 kind);
  void Refresh();
  void MarkBridgeCandidates(bool on);

  // Overlays (cursor_entries.cpp).
  void ToggleOverlays();
  void ToggleOrderOverlays();
  void SyncSelectionEntries(u32 changed);
  void AddRobotEntry(CGeneric* robot);
  void RemoveRobotEntry(CGeneric* robot);
  void MarkAllEntries(bool mark);

  // Tick and stream form (cursor_tick.cpp, cursor_form.cpp).
  void ForceTick() { tickCountdown = 0; }
  void Tick();
  void RestoreMarks();
  bool Save(CStream& stream) const;
  bool Load(CStream& stream);

  // The fields, in stream order.
  i32 tickCountdown = 0;
  u8 mode = 0;
  u8 layerMask = 0;
  u32 objectMarker = 0;
  u32 ruleKind = 0;
  u8 ruleFlags = 1;
  u32 validMarker = 1;
  u32 invalidMarker = 1;
  u8 state = 0;
  CMapPosArray cells;
  CMapPos position{};
  CMapPos secondPoint{};
  u8 result = 0;
  i32 recordId = -1;
  u32 spareWord = 0;
  CObjectRef<CGeneric> ghost;
  i32 facing = 0;
  u64 footprintMask = 0;
  u64 footprintSecondMask = 0;
  i32 footprintX = 0;
  i32 footprintY = 0;
  CObjectRef<> secondReference;
  CCellRect visibleRect{};  // inclusive corners (x0, y0, x1, y1)
  u32 overlaysOn = 1;
  u32 orderOverlaysOn = 1;
  CCursorEntryArray entries;
  i32 plannedCount = 0;

 private:
  void SetRulesOf(u32 command);
  // The mode, its layers, the command's cell rules (-1: the plain ones) and its first state.
  void SetModeRuled(u8 newMode, u8 layers, i32 command, u8 firstState);
  void SetModeBridge(u8 newMode, i32 record, u8 layers);
  void SetPlainRules();
  void ReleaseGhost();
  void ComputeFootprintMasks();
  void MarkGhostFootprint(bool mark);
  void RemarkEntries();
  void UnmarkModeCells();
  // Draws what the mode shows in its state from the stored cells, points and result.
  void DrawModeMarks();
  bool EvaluateObjectType(u16 x, u16 y, u16 layer);
  bool EvaluateLine(u16 x, u16 y, u16 layer);
  bool EvaluateBridge(u16 x, u16 y, u16 layer);
  bool EvaluateLayerLine(u16 x, u16 y, u16 layer);
  bool EvaluateArea(u16 x, u16 y, u16 layer);
  bool EvaluateRecord(u16 x, u16 y, u16 layer, i32 playerIndex);
  void FollowVisibleRect();
  u32 Rotate(i32 step);
  void ClearEntries();

  // Entries (cursor_entries.cpp).
  void DrawMark(CCursorMark& mark, bool on, bool isRobotEntry);
  void MarkEntry(CCursorEntry& entry, bool on);
  bool MarkFromOrder(CGeneric* object, COrder& order, bool isCurrent, CCursorMark& mark);
  bool MarkFromBuildOrder(CGeneric* object, COrder& order, bool isCurrent, CCursorMark& mark);
  bool MarkFromMineOrder(CGeneric* object, COrder& order, bool isCurrent, CCursorMark& mark);
  void AppendMarkFrom(CCursorEntry& entry, CGeneric* object, COrder* order, bool isCurrent);
  void AddUnitLinkMarks(CGeneric* object, CCursorEntry& entry);
  void FillUnitEntry(CGeneric* object, CCursorEntry& entry, u32 kind);
  void FillPlannedEntry(CCursorEntry& entry);
  bool EnsurePlannedEntry();
  bool CollectRobotEntries();
  void ApplyEntryChanges(u32 bits);

  // Tick (cursor_tick.cpp).
  u32 UpdatePlannedEntry(CCursorEntry& entry);
  u32 UpdateUnitEntry(CCursorEntry& entry);
  u32 UpdateBuildingEntry(CCursorEntry& entry);

  CPlayer* player = nullptr;  // not counted
  IPlacementHost* host = nullptr;
};
