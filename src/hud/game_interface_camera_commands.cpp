// The commands that move the camera or mark the map: the last talk events, following a unit,
// the ten camera markers, stepping through the player's units, north up, a building's order
// point and the map sign sent to the allies.
#include <bit>
#include <cmath>

#include "buildings/building.h"
#include "core/trace_log.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "hud/game_interface_command_dispatcher.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "hud/game_interface_selection.h"
#include "mesh/camera.h"
#include "objects/command_definitions.h"
#include "objects/command_ids.h"
#include "objects/order.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_object_queries.h"

namespace {

// A look at a cell glides there over this many camera steps.
constexpr i32 kLookAtSteps = 8;
// Passed only with a sign placed locally. The order that SendMapSignToAllies sends under session
// control does not carry it.
constexpr i32 kMapSignTime = 1200;

// Looked up anew on each call, so a switch of the shown view takes effect at once. The result can
// be null, and the callers here check it before use.
CCamera* ShownCamera() { return ViewCamera(CurrentViewIndex); }

bool SameCell(const CMapPos& a, const CMapPos& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Steps one slot back in the ring of alert positions. Index 0, and a negative one as well, wraps
// to the last slot, so the result is a valid index for any start within the ring.
i32 PreviousRingIndex(i32 index) { return index <= 0 ? kAlertPositions - 1 : index - 1; }

// The view goes to the level holding the cell when another one is shown; false when it cannot.
bool ShowLevelOfCell(const CPlayer* shown, i32 x, i32 y) {
  CLevel* level = FindLevelAt(x, y);
  if (!level) return false;
  // Without a shown player there is nothing to compare with, so the switch below is tried even if
  // the level is already on screen.
  if (shown && level == shown->world) return true;
  return SwitchViewToWorld(level, -1, 0) != 0;
}

}  // namespace

// Glides the shown view to the middle of a cell: cell 10 gives 10.5, where 10.0 would be its edge.
// It does not change the level, so LookAtObject and ShowLastTalkEvent switch first and call this
// afterwards.
void CGameInterface::LookAtCell(i32 x, i32 y) {
  const CCamera* camera = ShownCamera();
  if (!camera) return;
  const float dx = float(x) + 0.5f - camera->x, dy = float(y) + 0.5f - camera->y;
  WriteTraceLog("View glides to cell %d, %d, %d cells away\n", x, y, i32(std::sqrt(dx * dx + dy * dy)));
  CCamera::MoveViewCamera(kLookAtSteps, float(x) + 0.5f, float(y) + 0.5f, -1.0f, -1.0f, -1.0f, 0,
                          CurrentViewIndex);
}

// Works only for a single selected building of the player's own with the ordering function; any
// other selection leaves the view where it is.
void CGameInterface::LookAtOrderPoint() {
  CGeneric* single = GetSingleSelected();
  if (!single || !IsOwn(single) || !IsObjectOf(single, kClassBuilding) ||
      playerObjectQueries->GetFunctionKind(*single) != kOrderingFunctionKind)
    return;
  auto* building = dynamic_cast<CBuilding*>(single);
  if (!building) return;
  CMapPos point{};
  building->GetOrderPoint(&point);
  // The order point already counts in cells and is passed on unshifted, unlike object positions,
  // which need a shift by 8.
  LookAtCell(point.x, point.y);
}

void CGameInterface::LookAtObject(CGeneric* object) {
  if (!object || !object->IsInitialized()) return;
  const CObjectOwner* owner = object->GetPlayer();
  // An object without an owner gets -1. No level switch is tried for it, and the view glides
  // within the level already shown.
  const i32 world = owner ? owner->GetWorldIndex() : -1;
  const CCamera* camera = ShownCamera();
  // The index is checked against the range before it reads the worlds array. When the switch is
  // needed but refused, the view stays put, because the same cell in the old level would show the
  // wrong place.
  if (world >= 0 && world < kWorldCount && worlds[world] && camera && camera->world != world &&
      !SwitchViewToWorld(worlds[world], -1, 0))
    return;
  // Positions count 256 steps to a cell, so the shift drops the fraction: 2600 >> 8 is cell 10.
  LookAtCell(object->position.x >> 8, object->position.y >> 8);
}

// Jumps to the newest entry of the alert ring, and on repeated presses to older ones. With
// alertIndex 3 the first press shows slot 2, the next slot 1, then slot 0, then the ring's last
// slot, passing over empty ones.
void CGameInterface::ShowLastTalkEvent() {
  if (!player || !player->globalPlayer) return;
  const CMapPos* ring = player->globalPlayer->alertPositions;
  const i32 newest = PreviousRingIndex(player->globalPlayer->alertIndex);
  if (ring[newest].z == kNoAlertLayer) return;
  CMapPos target = ring[newest];
  // lastEventJumpCell keeps the newest event's position while the presses step back, so this stays
  // true until an event at another position arrives. That event is then shown first and the
  // stepping starts over from it.
  if (SameCell(target, lastEventJumpCell)) {
    // Repeated presses step back through the older events.
    i32 index = lastEventJumpIndex < 0 ? newest : PreviousRingIndex(lastEventJumpIndex);
    // The count of tries ends the search after one round. The newest slot is known to be filled,
    // so the search comes back to it at the latest.
    for (i32 tries = 0; tries < kAlertPositions && ring[index].z == kNoAlertLayer; ++tries)
      index = PreviousRingIndex(index);
    lastEventJumpIndex = index;
    target = ring[index];
  } else {
    lastEventJumpIndex = newest;
    lastEventJumpCell = target;
  }
  if (target.z == kNoAlertLayer) return;
  const i32 x = target.x >> 8, y = target.y >> 8;
  CLevel* level = FindLevelAt(x, y);
  if (level && level != player->world) SwitchViewToWorld(level, -1, 0);
  LookAtCell(x, y);
}

// A press while something is followed only lets go, whatever is selected, so following another
// object takes a second press. Buildings are not followed.
void CGameInterface::ToggleFollow() {
  CCamera* camera = ShownCamera();
  if (!camera) return;
  if (camera->followedObject) {
    CCamera::SetFollowedObject(*camera, nullptr);
    WriteTraceLog("View follows nothing\n");
    return;
  }
  CGeneric* first = FirstSelected();
  if (!first || IsObjectOf(first, kClassBuilding)) return;
  CCamera::SetFollowedObject(*camera, first);
  WriteTraceLog("View follows the object at cell %d, %d\n", first->position.x >> 8, first->position.y >> 8);
}

void CGameInterface::GoToNextUnit() {
  // The world index is checked here because it picks the slot of nextUnitIndex below.
  if (!player || currentWorldIndex < 0 || currentWorldIndex >= kInterfaceWorlds) return;
  CObjectList& units = *player->GetUnits();
  // A reference, so the place reached in the unit list is kept for each world between presses.
  i32& index = nextUnitIndex[currentWorldIndex];
  // Past the last live unit the search starts once more from the front. If that finds nothing
  // either, the player has no live unit and the index goes back to -1.
  if (!NextLive(units, index)) {
    index = -1;
    if (!NextLive(units, index)) {
      index = -1;
      return;
    }
  }
  CGeneric* unit = AsGeneric((*units)[index].Get());
  const CObjectOwner* owner = unit->GetPlayer();
  // The index has already moved on here. An inactive unit, or one in another world, uses up this
  // press without moving the view, and the next press tries the unit after it.
  if (!unit->IsActive() || !owner || owner->GetWorldIndex() != player->worldIndex) return;
  LookAtCell(unit->position.x >> 8, unit->position.y >> 8);
}

// Stores the shown view in slot n, replacing an earlier marker there. The position is cut to whole
// cells, so a view at 10.7 is stored as 10.
void CGameInterface::CreateMarker(i32 n) {
  const CCamera* camera = ShownCamera();
  if (n < 0 || n >= kInterfaceGroups || !camera) return;
  float x = 0, y = 0, distance = 0, yaw = 0, pitch = 0;
  CCamera::GetViewPosition(x, y, distance, yaw, pitch, -1);
  if (viewMarks.GetSize() < n + 1) viewMarks.SetSize(n + 1);
  CViewMark& mark = viewMarks[n];
  mark.used = 1;
  mark.position = CMapPos{u16(x), u16(y), u16(camera->layer ? 1 : 0)};
  // The float's bits are stored, not its converted value: 1.5 comes back from SelectMarker as
  // exactly 1.5, while a conversion to u32 would leave 1.
  mark.view[0] = std::bit_cast<u32>(distance);
  mark.view[1] = std::bit_cast<u32>(yaw);
  mark.view[2] = std::bit_cast<u32>(pitch);
}

void CGameInterface::SelectMarker(i32 n) {
  if (n < 0 || n >= viewMarks.GetSize() || !viewMarks[n].used) return;
  const CViewMark& mark = viewMarks[n];
  // The level must be right before the position is set, so a marker whose level cannot be shown
  // leaves the view unchanged.
  if (!ShowLevelOfCell(player, mark.position.x, mark.position.y)) return;
  CCamera::SetViewPosition(float(mark.position.x), float(mark.position.y),
                           std::bit_cast<float>(mark.view[0]), std::bit_cast<float>(mark.view[1]),
                           std::bit_cast<float>(mark.view[2]), -1, 1);
}

void CGameInterface::ShowNorth() {
  if (InterfaceState & kStateNoRotationAndZoom) return;
  // Only the yaw, the fourth value, is given a real setting; 0 faces north.
  CCamera::SetViewPosition(-1.0f, -1.0f, -1.0f, 0.0f, -1.0f, -1, 1);
}

void CGameInterface::SendMapSignToAllies() {
  const CCamera* camera = ShownCamera();
  if (!camera || !player) return;
  float fx = 0, fy = 0, distance = 0, yaw = 0, pitch = 0;
  CCamera::GetViewPosition(fx, fy, distance, yaw, pitch, -1);
  const i32 x = i32(fx), y = i32(fy), layer = camera->layer ? 1 : 0;
  if (!IsSessionControlled()) {
    // The mask keeps the low byte of each coordinate, just as the u8 casts do for the order below,
    // so both ways mark the same cell.
    if (player->world) player->world->AddWorldMapSign(x & 0xFF, y & 0xFF, layer, 0, kMapSignTime);
    return;
  }
  CObjectRef<COrder> order;
  order.Attach(new COrder(kCommandMapSign));
  if (!order) return;
  order->firstPoint[0] = u8(x);
  order->firstPoint[1] = u8(y);
  order->firstPoint[2] = u8(layer);
  // The order names the player who placed the sign.
  order->parameter = u32(player->playerNumber);
  IssueOrder(order.Get(), nullptr);
}

void CGameInterface::StartAssemblyPointCommand() {
  i32 x = 0, y = 0, layer = 0;
  if (!player || !player->GetAssemblyPoint(x, y, layer)) return;
  // A second press while the command is still armed shows the present assembly point and ends the
  // mode instead of arming it again.
  if (pendingCommand == kOrderSetAssemblyPoint) {
    LookAtCell(x, y);
    CancelAction();
    return;
  }
  const CommandDefinition* definition = FindShortcut(i32(kOrderSetAssemblyPoint));
  if (!definition) return;
  // The selection frame or the old placement has to end before interactionState is overwritten,
  // since that state is the only sign here of which one is active.
  if (interactionState == 1) EndSelectionFrame();
  else if (interactionState == kPlacingState) placementCursor.Hide();
  interactionState = kPlacingState;
  // Kind 0 makes IssuePlacementOrder read a single cell from the placement cursor.
  placementKind = 0;
  pendingCommand = kOrderSetAssemblyPoint;
  pendingParameter = 0;
  pendingRecord = -1;
  commandObject.Release();
  commandCursor = definition->cursorId;
  placementCursor.SetModeObjectType(definition->allowedLayers, definition->placementValue & 0xFF,
                                    kOrderSetAssemblyPoint);
  UpdateCursor();
}
