// The mouse over the game view: pressing, dragging the selection frame, releasing, clicking
// and double-clicking on the map, and the step that turns a click into an order through the
// command pair of the cursor kind under it. Main thread, inside the frame semaphore.
#include "hud/panel/command_popup.h"
#include "hud/game_interface_view_mouse.h"

#include "core/trace_log.h"
#include "gamedata/level.h"
#include "hud/game_interface_command_start.h"
#include "hud/game_interface.h"
#include "hud/game_view_keys.h"
#include "hud/interface_settings.h"
#include "hud/game_interface_selection.h"
#include "mesh/camera.h"
#include "objects/cell_occupancy.h"
#include "objects/command_definitions.h"
#include "objects/command_ids.h"
#include "objects/generic.h"
#include "objects/object_services.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "players/player.h"
#include "players/hidden_blocks.h"
#include "terrain/terrain_core.h"
#include "ui/input_system.h"
#include "ui/ui_clock.h"

namespace {

// Stands in the table for "the command the player has already chosen". ClickObject and ClickCell
// replace it with pendingCommand, so it never goes out as an order itself.
constexpr u16 kPendingCommandPair = 62;

// By cursor kind: the command of a click on a cell and on an object.
constexpr u16 kCommandPairs[kCommandPairRows][2] = {
    {kCommandDefault, kCommandDefault}, {kCommandDefault, kCommandDefault}, {kCommandDefault, kCommandDefault}, {kCommandDefault, 12},    {7, 21},          {kCommandDefault, 21},
    {kCommandDefault, 15},    {14, kCommandDefault},    {11, 10},       {257, 257},     {258, 258},       {296, 296},
    {297, 297},     {294, kCommandDefault},   {293, kCommandDefault},   {289, kCommandDefault},   {kCommandDefault, 25},      {kCommandDefault, 41},
    {kCommandDefault, 42},    {kCommandDefault, 41},    {kCommandDefault, 42},    {kCommandDefault, 43},    {kCommandDefault, 27},      {kCommandDefault, 51},
    {kCommandDefault, 46},    {kCommandDefault, kCommandDefault}, {kCommandDefault, kCommandDefault}, {kCommandDefault, kCommandDefault}, {kCommandDefault, kCommandDefault},   {kCommandDefault, kCommandDefault},
    {kCommandDefault, kCommandDefault}, {kCommandDefault, kCommandDefault}, {256, kCommandDefault},   {kPendingCommandPair, kPendingCommandPair}, {kPendingCommandPair, kPendingCommandPair},
    {kPendingCommandPair, kPendingCommandPair}, {kPendingCommandPair, kPendingCommandPair}, {kPendingCommandPair, kPendingCommandPair}};


// The definition's value 1 admits layer 0, 2 admits layer 1 and 3 admits both. A command without a
// definition, or with any other value, is refused on both layers.
bool LayerAllowed(u32 command, i32 layer) {
  const CommandDefinition* definition = FindShortcut(i32(command));
  if (!definition) return false;
  const u8 allowed = definition->allowedLayers;
  return allowed == 3 || (allowed == 1 && layer == 0) || (allowed == 2 && layer == 1);
}

u32 FeedbackOf(u32 command) {
  if (command == 7 || command == 21) return kFeedbackMove;
  if (command == 10 || command == 11 || command == 257) return kFeedbackAttack;
  return kFeedbackOrder;
}

// SelectionOwnedForOrders lets these pass without asking who owns the selection.
bool IsStickyPlayerOrder(u32 command) {
  return command == 296 || command == 297 || command == 294 || command == 289 || command == 291;
}

// All four edges belong to the rectangle, unlike the world rectangle in OnMouseHover, whose far
// edges are outside. Callers also rely on this test before they use a cell as an index.
bool InPlayable(const CCellRect& r, i32 x, i32 y) { return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1; }

// The class test must come first, since the cast is valid only for a passive object.
bool IsBridgePassiveObject(CGeneric* object) {
  return IsObjectOf(object, kClassPassive) && passiveQueries->IsBridgePassive(*static_cast<CMapObject*>(object));
}

// A drag's frame as it stands, for whoever waits to look at it before the button comes up.
void TraceSelectionFrame(const CMapPos& a, const CMapPos& b) {
  WriteTraceLog("Selection frame from cell %d, %d to %d, %d\n", a.x, a.y, b.x, b.y);
}

}  // namespace

u32 ClickFeedbackClock() { return UITickCount.load(); }

// Row by cursor kind, column by target: kind 4 gives 7 on a cell and 21 on an object. A kind past
// the table gives kCommandDefault, which both click methods take as "no order".
u32 CommandPairOf(u32 kind, bool object) { return kind < kCommandPairRows ? kCommandPairs[kind][object ? 1 : 0] : u32(kCommandDefault); }

// Any layer other than 0 counts as 1, so the result can index tables of two layers.
i32 CGameInterface::ViewLayer() const { return CurrentCamera.layer != 0 ? 1 : 0; }

// Returns to state 0 with no command waiting. The cursor is updated last, when it can no longer
// see the old state, and commandObject is released so that later orders go to the selection again.
void CGameInterface::ResetCommand() {
  interactionState = 0;
  pendingCommand = kCommandDefault;
  pendingParameter = 0;
  pendingRecord = -1;
  commandObject.Release();
  UpdateCursor();
}

// A start cell of -1 means that no frame has been begun. The marks are taken off with the same
// corners and angle they were set with.
void CGameInterface::EndSelectionFrame() {
  frameStartCell[0] = frameStartCell[1] = -1;
  placementCursor.MarkSelectionFrame(0, frameCornerA, frameCornerB, frameViewAngle, frameSelectMode);
}

// Matters only in state 4, while something is being placed: the spot under the mouse is evaluated
// again, and the cursor changes only when the result does. That spares an update on every mouse
// move.
i32 CGameInterface::OnMouseHover(u32 buttons) {
  if (interactionState != 4 || !player || !player->world) return 1;
  const CCursorCell& cell = CTerrainX::CursorCell();
  const CCellRect& r = player->world->rect;
  if (cell.x < r.x0 || cell.x >= r.x1 || cell.y < r.y0 || cell.y >= r.y1) return 1;
  const u32 evaluation = placementCursor.Evaluate(u16(cell.x), u16(cell.y), u16(ViewLayer()), buttons, 0, -1);
  if (evaluation != placementEvaluation) {
    placementEvaluation = evaluation;
    UpdateCursor();
  }
  return 1;
}

i32 CGameInterface::OnMouseMoveHeld(const CMapPos&, u32 buttons) { return OnMouseHover(buttons & 0xFF); }

// Only remembers where a frame could begin; the state stays as it is until the mouse is dragged,
// so a plain click still reaches HandleViewClick. A press while a frame is open or the right
// button is down is ignored.
i32 CGameInterface::OnLButtonDown(const CMapPos& position, u32) {
  if (interactionState == 1 || (InputKeyState & kInputRightButton)) return 1;
  const CCursorCell& cell = CTerrainX::CursorCell();
  frameStartCell[0] = cell.x;
  frameStartCell[1] = cell.y;
  // The press missed the terrain. The start cell stays at -1, and OnMouseDrag begins the frame at
  // the first cell the mouse reaches.
  if (cell.x == -1) return 1;
  frameCornerA = frameCornerB = CMapPos{u16(cell.x), u16(cell.y), position.z};
  frameViewAngle = u32(CurrentCamera.yawByte) & 0xFF;
  return 1;
}

i32 CGameInterface::OnMouseDrag(const CMapPos&, const CMapPos& current, u32) {
  if (interactionState != 1) {
    if (InputKeyState & kInputRightButton) return 1;
    if (interactionState == 4) placementCursor.Hide();
    interactionState = 1;
    // The mode is read once, at the start of the drag: 1 with Control, 2 with Alt, otherwise 0.
    // Letting go of the key later does not change this frame.
    frameSelectMode = ControlKeyHeld() ? 1 : AltKeyHeld() ? 2 : 0;
    UpdateCursor();
  }
  const CCursorCell& cell = CTerrainX::CursorCell();
  if (frameStartCell[0] == -1) {
    if (cell.x == -1) return 1;
    frameStartCell[0] = cell.x;
    frameStartCell[1] = cell.y;
    frameCornerA = frameCornerB = CMapPos{u16(cell.x), u16(cell.y), current.z};
    frameViewAngle = u32(CurrentCamera.yawByte) & 0xFF;
    placementCursor.MarkSelectionFrame(1, frameCornerA, frameCornerB, frameViewAngle, frameSelectMode);
    TraceSelectionFrame(frameCornerA, frameCornerB);
    return 1;
  }
  // Redraws only when the corner has really moved. While the mouse is off the terrain, the frame
  // keeps its last corner.
  if (cell.x != -1 && (cell.x != frameCornerB.x || cell.y != frameCornerB.y || current.z != frameCornerB.z)) {
    // The old marks must go before the corner and angle are overwritten, because clearing them
    // needs the values they were drawn with.
    placementCursor.MarkSelectionFrame(0, frameCornerA, frameCornerB, frameViewAngle, frameSelectMode);
    frameCornerB = CMapPos{u16(cell.x), u16(cell.y), current.z};
    frameViewAngle = u32(CurrentCamera.yawByte) & 0xFF;
    placementCursor.MarkSelectionFrame(1, frameCornerA, frameCornerB, frameViewAngle, frameSelectMode);
    TraceSelectionFrame(frameCornerA, frameCornerB);
  }
  return 1;
}

i32 CGameInterface::OnLButtonUp(const CMapPos&, u32) {
  if (interactionState != 1) {
    HandleViewClick();
    return 1;
  }
  // Copied before CancelInteraction, so that the selection and the clearing of the marks below
  // work with the frame as the player drew it.
  const CMapPos a = frameCornerA, b = frameCornerB;
  const u8 mode = frameSelectMode;
  CancelInteraction(0);
  frameStartCell[0] = frameStartCell[1] = -1;
  // Type 0 selects in a rectangle of map cells; the other types also use the camera's angle, for a
  // frame that follows the view.
  if (SelectionType == 0) SelectInFrame(a.x, a.y, b.x, b.y, ViewLayer(), mode);
  else SelectInViewFrame(a.x, a.y, b.x, b.y, ViewLayer(), frameViewAngle, mode);
  placementCursor.MarkSelectionFrame(0, a, b, frameViewAngle, mode);
  OnSelectionChanged(1, 0, 0);
  TraceSelection();
  return 1;
}

// A click counts only if its press was seen here; OnRButtonClick uses the mark up, so one press
// gives one action at most.
i32 CGameInterface::OnRButtonDown(const CMapPos&, u32) {
  rightClickArmed = 1;
  return 1;
}

i32 CGameInterface::OnRButtonUp(const CMapPos&, u32) { return 1; }

i32 CGameInterface::OnRButtonClick(const CMapPos&, u32) {
  if (!rightClickArmed) return 1;
  rightClickArmed = 0;
  CGeneric* object = AsGenericOrNull(PickedObject.Get());
  CObjectRef<CMapObject> squad;
  const CCursorCell& cell = CTerrainX::CursorCell();
  const u16 bit = player ? player->GetPlayerBit() : 0;
  // With nothing picked under the mouse, an object standing in the cell is tried. The range test
  // must stay first, as it guards the table index: the map is kept in blocks of 4 by 4 cells, so
  // cell 13 lies in block 3. Hidden blocks and objects the player cannot see are passed over.
  if (!object && InPlayable(GetPlayableRect(), cell.x, cell.y) &&
      !(hiddenBlockMap[ViewLayer()][cell.y >> 2][cell.x >> 2] & bit) &&
      FindObjectAtCell(8, cell.x, cell.y, ViewLayer(), squad, nullptr) && squad->IsVisibleTo(bit))
    object = squad.Get();
  const bool panelObject = object && IsOwn(object) &&
                           (IsObjectOf(object, kClassBuilding) || IsObjectOf(object, kClassTrain) ||
                            IsObjectOf(object, kClassCommandableObject));
  // The Shift key is needed only if the setting asks for it. If any condition fails, the click
  // falls through to CancelAction.
  if (panelObject && RightClickOpensPanel && (!RightClickPanelKeyCheck || ShiftKeyHeld())) {
    OpenCommandPopup(object);
    return 1;
  }
  CancelAction();
  return 1;
}

i32 CGameInterface::OnLButtonDblClk(const CMapPos&, u32) {
  CGeneric* object = AsGenericOrNull(PickedObject.Get());
  if (!object) object = AsGenericOrNull(cursorObject.Get());
  // Only the player's own unit under cursor kind 2, the one ClickObject selects with, widens the
  // selection to its kind; anything else returns 0 and leaves the selection alone.
  if (!object || !IsObjectOf(object, kClassUnit) || !IsOwn(object) || GetObjectCursor(object) != 2) return 0;
  const i32 mode = ControlKeyHeld() ? 1 : AltKeyHeld() ? 2 : 0;
  CancelInteraction(0);
  if (SelectByKind(7, mode, object)) {
    clickFeedbackKind = kFeedbackSelect;
    clickFeedbackTime = ClickFeedbackClock();
  }
  OnSelectionChanged(1, 0, 0);
  TraceSelection();
  return 1;
}

// Finds what the click meant, then lets interactionState decide. States 0 and 3 click and stay,
// state 2 clicks once and resets, state 4 places something, and any other state ignores the click.
// A target goes before the bare cell, except while placing, where only the cell counts.
void CGameInterface::HandleViewClick() {
  if (InputKeyState & kInputRightButton) return;
  CGeneric* target = AsGenericOrNull(PickedObject.Get());
  const CCellRect playable = GetPlayableRect();
  const CCursorCell& cursor = CTerrainX::CursorCell();
  CObjectRef<CMapObject> standing;
  // On a bridge the player usually means what stands on it, so the click is passed on to that
  // object if there is a suitable one; otherwise the bridge remains the target.
  if (IsBridgePassiveObject(target)) {
    CMapObject* passive = static_cast<CMapObject*>(target);
    const bool oneCell = passive->IsOneCell();
    const i32 x = oneCell ? target->GetCellX() : cursor.x;
    const i32 y = oneCell ? target->GetCellY() : cursor.y;
    const i32 layer = oneCell ? target->GetLevel() : ViewLayer();
    CObjectRef<CMapObject> check;
    // A larger bridge can be picked at a cell it does not cover, so the cell under the cursor must
    // really hold it. A bridge of one cell uses its own cell and needs no such check.
    const bool cellOk = InPlayable(playable, x, y) &&
                        (oneCell || (FindObjectAtCell(4, x, y, layer, check, nullptr) && check.Get() == passive));
    if (cellOk) {
      if (!FindObjectAtCell(0, x, y, layer, standing, passive)) FindObjectAtCell(8, x, y, layer, standing, passive);
      CGeneric* found = standing.Get();
      const u16 bit = player ? player->GetPlayerBit() : 0;
      // The object must be visible to the player. Flying units with the class flag set are left
      // out, so a click on the bridge below them still means the bridge.
      if (found && IsSeenBy(found, bit) &&
          (IsObjectOf(found, kClassBuilding) || IsObjectOf(found, kClassTrain) || IsObjectOf(found, kClassPlayerStructure) ||
           (IsObjectOf(found, kClassUnit) && (!IsFlyingUnitKind(found) || !(found->flags & kFlagUnitClassBit)))))
        target = found;
    }
  }
  if (!target) target = AsGenericOrNull(cursorObject.Get());
  bool placement = false;
  if (target) {
    switch (interactionState) {
      case 0:
      case 3: ClickObject(target); return;
      case 2: ClickObject(target); ResetCommand(); return;
      case 4: placement = true; break;
      default: return;
    }
  }
  if (!InPlayable(playable, cursor.x, cursor.y)) return;
  if (!placement) {
    switch (interactionState) {
      case 0:
      case 3: ClickCell(cursor.x, cursor.y); return;
      case 2: ClickCell(cursor.x, cursor.y); ResetCommand(); return;
      case 4: break;
      default: return;
    }
  }
  // Cell cursor kind 1 refuses the placement; the player stays in state 4 and can try another
  // cell.
  if (GetCellCursor(cursor.x, cursor.y) == 1) return;
  clickFeedbackKind = kFeedbackOrder;
  clickFeedbackTime = ClickFeedbackClock();
  // Taken before the click: a completed placement resets the cursor.
  const bool recordPlacement = placementKind == kPlacementRecord;
  const i32 record = placementCursor.recordId;
  // A false result keeps the placement going for further clicks, with no order sent and the state
  // unchanged.
  if (placementCursor.HandleCellAction(u16(cursor.x), u16(cursor.y), u16(ViewLayer()))) {
    IssuePlacementOrder();
    ResetCommand();
  }
  // Holding the quick-record key places the same record again, click after click, whether
  // or not this click finished the placement.
  if (recordPlacement && IsCommandKeyDown(kCommandQuickRecord)) BeginRecordPlacement(record);
}

// Decides by one object: the command's own object if set, else the first one selected. With
// neither, or for an object without an owner, the order is allowed; otherwise the owner must share
// the player's bit.
bool CGameInterface::SelectionOwnedForOrders() {
  if (IsStickyPlayerOrder(pendingCommand)) return true;
  CGeneric* reference = AsGenericOrNull(commandObject.Get());
  if (!reference) reference = FirstSelected();
  if (!reference) return true;
  CObjectOwner* owner = reference->GetPlayer();
  return !owner || !player || (owner->GetPlayerBit() & player->GetPlayerBit()) != 0;
}

// The receiver is alone if given, else commandObject, else null, which stands for the whole
// selection. The feedback is set before the order is made, so the click shows even when the pool
// is exhausted.
void CGameInterface::IssueClickOrder(u32 command, i32 x, i32 y, i32 layer, CGeneric* target, CGeneric* alone) {
  clickFeedbackKind = FeedbackOf(command);
  clickFeedbackTime = ClickFeedbackClock();
  CObjectRef<COrder> order = NewOrderOrTrace(u16(command));
  if (!order) return;
  // The point is stored in bytes, so cell coordinates have to lie within 0 to 255.
  order->firstPoint[0] = u8(x);
  order->firstPoint[1] = u8(y);
  order->firstPoint[2] = u8(layer);
  if (target) order->SetTarget(target);
  // The parameter has two meanings: the formation for a move, the waiting command's own value for
  // 296 and 297. Other orders keep what the new order came with.
  if (command == kCommandMove) order->parameter = formationSetting;
  else if (pendingCommand == 296 || pendingCommand == 297) order->parameter = pendingParameter;
  if (pendingCommand == 289) order->firstRecordId = pendingRecord;
  CGeneric* receiver = alone ? alone : AsGenericOrNull(commandObject.Get());
  WriteTraceLog("Order %u at %d, %d for %d objects\n", command, x, y, receiver ? 1 : CountSelected());
  IssueOrder(order.Get(), receiver);
}

void CGameInterface::TraceSelection() { WriteTraceLog("Selected %d objects\n", CountSelected()); }

void CGameInterface::ClickObject(CGeneric* object) {
  // Holds the object for the whole call, as cancelling and changing the selection could otherwise
  // release the last reference to it.
  CObjectRef<> held(object);
  const u32 kind = GetObjectCursor(object);
  if (kind <= 1) return;
  if (kind == 2) {
    if (!IsObjectOf(object, kClassOwnedObject)) return;
    COwnedObject* owned = AsOwnedObject(object);
    CancelInteraction(0);
    // Control adds the object, Alt removes it, and a plain click replaces the whole selection with
    // it.
    if (ControlKeyHeld()) {
      if (!owned->IsSelected()) {
        clickFeedbackKind = kFeedbackSelect;
        AddToSelection(object, currentWorldIndex, 1);
      }
    } else if (AltKeyHeld()) {
      if (owned->IsSelected()) {
        clickFeedbackKind = kFeedbackSelect;
        Deselect(object);
      }
    } else {
      clickFeedbackKind = kFeedbackSelect;
      Deselect(nullptr);
      AddToSelection(object, currentWorldIndex, 1);
    }
    clickFeedbackTime = ClickFeedbackClock();
    OnSelectionChanged(1, 0, 0);
    TraceSelection();
    return;
  }
  // From here on the click is an order, so a selection that belongs to someone else stops it.
  if (!SelectionOwnedForOrders()) return;
  const i32 x = object->GetCellX(), y = object->GetCellY(), layer = object->GetLevel();
  u32 command = CommandPairOf(kind, true);
  if (command == kPendingCommandPair) command = pendingCommand;
  if (command == kCommandDefault || !LayerAllowed(command, layer)) return;
  const CCursorCell& cursor = CTerrainX::CursorCell();
  CObjectRef<CMapObject> check;
  // Command 21 on the bridge itself becomes a plain move to the cell under the cursor. Without
  // this the units would be sent to the object's own cell, which on a long bridge can be far from
  // the click.
  if (command == 21 && IsBridgePassiveObject(object) && InPlayable(GetPlayableRect(), cursor.x, cursor.y) &&
      FindObjectAtCell(4, cursor.x, cursor.y, ViewLayer(), check, nullptr) && check.Get() == object) {
    IssueClickOrder(kCommandMove, cursor.x, cursor.y, ViewLayer(), nullptr, nullptr);
    return;
  }
  // These kinds (commands 27, 51 and 46) are orders to the clicked object itself: it becomes the
  // only receiver and no target is set. It must be selected and the player's own, or the click
  // does nothing.
  if (kind >= 22 && kind <= 24) {
    COwnedObject* owned = IsObjectOf(object, kClassOwnedObject) ? AsOwnedObject(object) : nullptr;
    if (owned && owned->IsSelected() && IsOwn(object)) IssueClickOrder(command, x, y, layer, nullptr, object);
    return;
  }
  IssueClickOrder(command, x, y, layer, object, nullptr);
}

// The counterpart of ClickObject for bare ground: kinds 0 to 2 carry no order, and the layer is
// the one in view, since there is no object to take it from.
void CGameInterface::ClickCell(i32 x, i32 y) {
  const u32 kind = GetCellCursor(x, y);
  if (kind <= 2 || !SelectionOwnedForOrders()) return;
  u32 command = CommandPairOf(kind, false);
  if (command == kPendingCommandPair) command = pendingCommand;
  if (command == kCommandDefault || !LayerAllowed(command, ViewLayer())) return;
  IssueClickOrder(command, x, y, ViewLayer(), nullptr, nullptr);
}

// Takes its cell from the given position, not from the cursor. It returns 1 only when a move order
// was issued; a waiting command carried out through ClickCell still returns 0.
i32 CGameInterface::IssueMoveOrder(const CMapPos& position, u32) {
  const i32 x = position.CellX(), y = position.CellY();
  if (!InPlayable(GetPlayableRect(), x, y)) return 0;
  if (commands.Contains(kCommandMove)) {
    CObjectRef<COrder> order = NewOrderOrTrace(kCommandMove);
    if (!order) return 0;
    order->firstPoint[0] = u8(x);
    order->firstPoint[1] = u8(y);
    order->firstPoint[2] = u8(ViewLayer());
    order->parameter = formationSetting;
    WriteTraceLog("Order %u at %d, %d from the map for %d objects\n", kCommandMove, x, y, CountSelected());
    IssueOrder(order.Get(), nullptr);
    return 1;
  }
  // Remembered here because pendingCommand is cleared below, while the choice of what else to
  // clear still depends on it.
  const u32 pending = pendingCommand;
  if (pending == 296 || pending == 297 || pending == 294 || pending == 257 || pending == 258) {
    ClickCell(x, y);
    if (interactionState == 2) {
      interactionState = 0;
      pendingCommand = kCommandDefault;
      commandObject.Release();
      // After 257 and 258 the parameter and the record are left standing, so this is not quite the
      // same as ResetCommand.
      if (pending != 257 && pending != 258) {
        pendingParameter = 0;
        pendingRecord = -1;
      }
      UpdateCursor();
    }
  }
  return 0;
}

// Undoes one step, depending on the state: an open frame, a chosen command or a placement is
// dropped first, and the selection stays. Only in state 0 does the next cancel reach the
// selection.
void CGameInterface::CancelAction() {
  switch (interactionState) {
    case 0:
      if (recordingState == 0) {
        CancelInteraction(0);
        Deselect(nullptr);
        OnSelectionChanged(1, 0, 0);
      } else {
        // A recording under way is ended before the selection is touched: state 1 with order 251,
        // any other with 254. It takes a second cancel to deselect.
        IssuePlayerOrder(recordingState == 1 ? 251 : 254);
        recordingState = 0;
      }
      return;
    case 1:
      EndSelectionFrame();
      ResetCommand();
      return;
    case 2:
    case 3: ResetCommand(); return;
    case 4:
      // The placement is hidden while state 4 still holds; ResetCommand then clears the state and
      // the command.
      placementCursor.Hide();
      ResetCommand();
      return;
    default: return;
  }
}
