// The cursor over the game view: the table of cursor kinds by target category for the current
// selection, the kind of a cell or an object, the packed cursor value the frame draws, and the
// hover tooltip that names the object under the mouse.
#include "hud/game_interface_cursor_kinds.h"

#include <cstdio>

#include "buildings/building.h"
#include "core/translation.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "hud/game_interface.h"
#include "hud/interface_settings.h"
#include "hud/panel/rich_tooltips.h"
#include "hud/game_interface_selection.h"
#include "objects/cell_occupancy.h"
#include "objects/generic.h"
#include "objects/level_objects.h"
#include "objects/object_services.h"
#include "objects/owned_object.h"
#include "gamedata/mission_host.h"
#include "gamedata/record_entry.h"
#include "players/global_player.h"
#include "players/hidden_blocks.h"
#include "players/player.h"
#include "players/player_object_queries.h"
#include "terrain/terrain_core.h"
#include "ui/input_system.h"

namespace {

// Indexed by cursor kind, so the entries must stay in the order of the kind numbers; kind 4, for
// example, draws shape 10. A kind past the end gets the shape of kind 1. Each shape fills the low
// byte of the packed cursor value.
constexpr u8 kShapes[kCursorKindCount] = {4,  25, 5,  6,  10, 16, 12, 7,  14, 15, 11, 15, 11,
                                          10, 10, 13, 8,  16, 23, 16, 23, 24, 17, 17, 22, 18,
                                          21, 21, 21, 18, 20, 9,  10, 26, 26, 27, 27, 27, 5};
constexpr i32 kTooltipHoverLimit = 20;
// How far the mouse may move on either axis, from the stored position, before the hover count
// restarts or a shown name tooltip closes.
constexpr i32 kHoverDistance = 10;


constexpr i32 CFunctionKeyLimit = 300;

bool IsCellHiddenFrom(i32 x, i32 y, i32 layer, u16 bit) {
  // Off the map counts as hidden, which also keeps the lookup in bounds. The map holds one entry
  // per block of 4 by 4 cells with a bit per player, so cell (13, 6) reads row 1, column 3. All
  // layers above 0 share the second plane, and a zero bit, meaning no player, hides nothing on the
  // map.
  if (x < 0 || y < 0 || x >= 256 || y >= 256) return true;
  return (hiddenBlockMap[layer > 0 ? 1 : 0][y >> 2][x >> 2] & bit) != 0;
}

i32 CursorAbs(i32 v) { return v < 0 ? -v : v; }

// max + min / 2 of the axis distances, in 1/256 cells.
i32 Distance(i32 dx, i32 dy) {
  // An integer estimate without a square root: 300 and -400 give 400 + 150 = 550, where the true
  // distance is 500.
  const i32 ax = CursorAbs(dx), ay = CursorAbs(dy);
  return ax > ay ? ax + ay / 2 : ay + ax / 2;
}

// Production points are found in their capture mode, not as the assembly point's marker.
constexpr i32 kCapturedPointMode = 0;
constexpr u32 kCursorSetAssemblyPoint = 14;

// An own production point on the cell other than the one the player's units gather at now.
bool OffersAssemblyPoint(const CGameInterface& ui, i32 x, i32 y, i32 layer) {
  i32 ax = 0, ay = 0, alayer = 0;
  if (!ui.player || !ui.player->GetAssemblyPoint(ax, ay, alayer)) return false;
  CObjectRef<> found;
  if (!FindProductionPointObject(x, y, layer, found, kCapturedPointMode)) return false;
  CGeneric* point = AsGenericOrNull(found.Get());
  // The point found is tested against the present assembly cell, instead of comparing the two
  // cells, so hovering another cell of the same point offers nothing.
  return point && ui.IsOwn(point) && !static_cast<CMapObject*>(point)->OccupiesCell(ax, ay, alayer);
}

// True when a live member of the selection passes test(member).
template <class Test>
bool AnyLiveMember(CObjectRefArray* selection, Test test) {
  // Starts at -1 because NextLive moves on before each test. An empty selection gives false.
  for (i32 i = -1; NextLive(selection, i);)
    if (test(AsGeneric((*selection)[i].Get()))) return true;
  return false;
}

bool HasFreePlace(COwnedObject* holder) { return holder && holder->GetCrewCount() < holder->GetCrewCapacity(); }

// The kind of an object under the cursor while Shift is held: squads merge or split, an enemy
// squad is walked onto, the crew or passengers of a selected object get out.
u32 ShiftedObjectKind(CGameInterface& ui, CGeneric* object, u32 kind) {
  // Works on the kind GetObjectCursor has settled on, and the first matching rule wins. Without a
  // match the kind passes through, except that 20 becomes 19.
  COwnedObject* owned = OwnedOrNull(object);
  CObjectRefArray* selection = ui.GetCurrentSelection();
  const bool squad = IsObjectOf(object, kClassHumanSquad);
  const bool own = ui.IsOwn(object);
  // Merging needs free places on both sides: in the squad under the cursor and in another own
  // squad of the selection.
  if (kind == 2 && squad && own && HasFreePlace(owned) && AnyLiveMember(selection, [&](CGeneric* member) {
        return member != object && IsObjectOf(member, kClassHumanSquad) && ui.IsOwn(member) &&
               HasFreePlace(OwnedOrNull(member));
      }))
    return 21;
  const CObjectOwner* owner = object->GetPlayer();
  const CGlobalPlayer* global = ui.player ? ui.player->globalPlayer : nullptr;
  const bool enemy = owner && global && (global->enemyMask & owner->GetPlayerBit());
  // The selection must hold an own member that is not a squad; squads alone leave the kind as it
  // was.
  if ((kind == 2 || kind == 8) && squad && enemy && AnyLiveMember(selection, [&](CGeneric* member) {
        return ui.IsOwn(member) && !IsObjectOf(member, kClassHumanSquad);
      }))
    return 16;
  if (kind == 2 && owned && own && owned->IsSelected()) {
    // Getting out is offered only while commands 26 and 27 are both enabled. Dividing a squad does
    // not depend on them.
    const bool exits = ui.player && !ui.player->IsCommandDisabled(26) && !ui.player->IsCommandDisabled(27);
    if (IsObjectOf(object, kClassTransport) && owned->GetCrewCount() > 0 && exits) return 23;
    if (!squad && owned->IsManned() && exits) return 22;
    if (squad && owned->CanBeDivided()) return 24;
  }
  return kind == 20 ? 19 : kind;
}

}  // namespace

u8 CursorShapeOfKind(u32 kind) { return kind < kCursorKindCount ? kShapes[kind] : kShapes[1]; }

// Fills the table that GetCellCursor and GetObjectCursor read by category. It has to run again
// whenever the selection, the interaction state, the command cursor or the placement evaluation
// changes, or the cursor goes on showing the old answers.
void CGameInterface::RefreshCursorKinds() {
  switch (interactionState) {
    case 0: {
      CGeneric* first = FirstSelected();
      // The first selected object alone decides between the two defaults.
      if (!first || !IsOwn(first)) {
        cursorKinds.SetInterfaceDefault();
        return;
      }
      cursorKinds.SetSelectionDefault();
      CObjectRefArray*& selection = GetCurrentSelection();
      for (i32 i = -1; NextLive(selection, i);) {
        COwnedObject* owned = OwnedOrNull(AsGeneric((*selection)[i].Get()));
        if (!owned) continue;
        // Each member fills a table of its own that starts from the default, so one member's
        // entries are not taken for the next one's before Merge combines them.
        CTargetCommandTable proposals;
        proposals.SetSelectionDefault();
        owned->FillCursorKinds(proposals);
        cursorKinds.Merge(proposals);
      }
      return;
    }
    case 1: cursorKinds.Fill(2); return;
    case 2:
    case 3: cursorKinds.Fill(commandCursor); return;
    // While the placement evaluates to 0, every category shows kind 1.
    case 4: cursorKinds.Fill(placementEvaluation == 0 ? 1 : commandCursor); return;
    // Any other state keeps the table as it was last filled.
    default: return;
  }
}

// The building the range rule measures from, or null when the rule does not apply.
CGeneric* CGameInterface::RangeReference() {
  // The commanded object comes first. If there is one and it is not an own building, the result is
  // null; the selection is not tried instead.
  CGeneric* reference = AsGenericOrNull(commandObject.Get());
  if (!reference) reference = GetSingleSelected();
  return reference && IsObjectOf(reference, kClassBuilding) && IsOwn(reference) ? reference : nullptr;
}

i32 CGameInterface::IsTargetInRange(CGeneric* building, i32 fineX, i32 fineY, i32 layer, i32 reach) {
  if (layer != building->GetLevel()) return 0;
  // Reach is in cells and positions are in 1/256 cells. With reach 5 the limit is 1280, so offsets
  // of 1024 and 512, measured as 1024 + 256 = 1280, are just in range.
  return Distance(fineX - building->GetFineX(), fineY - building->GetFineY()) <= reach * 256 ? 1 : 0;
}

i32 CGameInterface::CommandReach(CGeneric* building) {
  if (pendingCommand == 10) return building->GetRange();
  // A building's special action reaches as far as its record says.
  CBuilding* special = AsBuilding(building);
  // Zero for anything but a building, which leaves only distance 0 in range.
  return special != nullptr ? special->GetActionRange() : 0;
}

// The tests run from the strictest to the most general: playable area, assembly point, command
// range, hidden ground, and last the table entry for the cell's category. An earlier one overrides
// those after it.
u32 CGameInterface::GetCellCursor(i32 x, i32 y) {
  const CCellRect playable = GetPlayableRect();
  if (x < playable.x0 || x > playable.x1 || y < playable.y0 || y > playable.y1) return 1;
  const i32 layer = ViewLayer();
  // Offered only with nothing selected and nothing proposed for plain ground, so it never replaces
  // a command's cursor.
  if (!FirstSelected() && cursorKinds.commandCodes[0] == 0 && OffersAssemblyPoint(*this, x, y, layer))
    return kCursorSetAssemblyPoint;
  if (CGeneric* building = RangeReference(); building && CursorRangeCheck &&
      (pendingCommand == 10 || pendingCommand == 257 || pendingCommand == 258) &&
      !IsTargetInRange(building, x * 256, y * 256, layer, CommandReach(building)))
    return 1;
  const u16 bit = player ? player->GetPlayerBit() : 0;
  const bool hidden = IsCellHiddenFrom(x, y, layer, bit);
  // If kind 4 is offered for category 0 or 3, the whole hidden ground shows it, so the cursor does
  // not change with the unseen terrain beneath.
  if (hidden && (cursorKinds.commandCodes[0] == 4 || cursorKinds.commandCodes[3] == 4)) return 4;
  return cursorKinds.commandCodes[CellCategory(x, y, layer)];
}

// Gives categories 0 to 5; off the map is 1, like the blocked terrains. Above layer 0 only the
// floor bit counts: 0 with a floor, 1 without.
i32 CGameInterface::CellCategory(i32 x, i32 y, i32 layer) {
  if (x < 0 || y < 0 || x >= 256 || y >= 256) return 1;
  const u32 word = cellMaps.cellWords[CellIndex(x, y)];
  if (layer > 0) return (word & kCellLayer1Floor) ? 0 : 1;
  const u32 terrain = word & 0xF;
  switch (terrain) {
    case 6: return 2;
    case 8:
    case 10: return 3;
    case 9: return 4;
    case 5:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return 1;
    default: return cellMaps.cellValue[CellIndex(x, y)] ? 5 : 0;
  }
}

// Categories are a base per object class plus offsets for relation, damage and boarding. Where
// boarding is offered it adds 1 to the same category without it, and GetObjectCursor relies on
// that to step back. A new category must keep the two side by side.
i32 CGameInterface::ObjectCategory(CGeneric* object) {
  if (IsObjectOf(object, kClassPassive)) return passiveQueries->IsBridgePassive(*static_cast<CMapObject*>(object)) ? 39 : 37;
  COwnedObject* owned = OwnedOrNull(object);
  if (!owned || IsObjectOf(object, kClassPlayerStructure)) return 37;
  const CGlobalPlayer* global = player ? player->globalPlayer : nullptr;
  CObjectOwner* owner = object->GetPlayer();
  const u16 ownerBit = owner ? owner->GetPlayerBit() : 0;
  const bool enemy = global && (global->enemyMask & ownerBit);
  // Enemy wins when a player's bit is in both masks.
  const bool neutral = !enemy && global && (global->neutralMask & ownerBit);
  // An enemy object captured from a friend of the player does not count as attackable. The 0 to 15
  // check keeps the shift inside the sixteen player bits.
  bool attackable = enemy && !RecordForbidsAttack(object) &&
                    !(owned->capturedFrom >= 0 && owned->capturedFrom < 16 && player &&
                      (player->friendMask & (1u << owned->capturedFrom)));
  // Out of the building's range, an enemy drops to relation 1. The three excluded commands have
  // their own range test in GetObjectCursor, made before the category is asked for.
  if (attackable && CursorRangeCheck && pendingCommand != 10 && pendingCommand != 257 && pendingCommand != 258) {
    CGeneric* building = RangeReference();
    const i32 reach = building ? building->GetRange() : 0;
    if (building && reach > 0 &&
        !IsTargetInRange(building, object->GetFineX(), object->GetFineY(), object->GetLevel(), reach))
      attackable = false;
  }
  const bool damaged = object->GetHitPoints() < object->GetMaxHitPoints();
  const i32 enter = player && owned->CanBeBoardedBy(player) ? 1 : 0;
  // 2 is an attackable enemy, 1 a neutral or an enemy that can't be attacked, 0 the rest,
  // including the case where no player is known.
  const i32 relation = enemy ? (attackable ? 2 : 1) : neutral ? 1 : 0;
  if (IsObjectOf(object, kClassAircraft)) return 28 + relation;
  if (IsObjectOf(object, kClassTrain)) return 31 + 2 * relation + enter;
  if (IsObjectOf(object, kClassBuilding)) {
    if (relation == 0) {
      const bool ordering = IsOwn(object) && playerObjectQueries->GetFunctionKind(*object) == kOrderingFunctionKind;
      // A damaged own building that can be boarded gives 16 + 2 + 1 = 19, or 24 + 2 + 1 = 27 if it
      // has the ordering function.
      return (ordering ? 24 : 16) + (damaged ? 2 : 0) + enter;
    }
    return (relation == 2 ? 22 : 20) + enter;
  }
  // A landed aircraft ignores damage and boarding, so it can never yield a boarding category.
  if (IsObjectOf(object, kClassUnit) && object->IsAircraft() && !object->IsFlying()) return relation == 0 ? 6 : relation == 1 ? 12 : 14;
  if (relation == 0) {
    // An own transport with free places has its own pair, 10 and 11, split by damage and not by
    // boarding.
    if (IsObjectOf(object, kClassTransport) && IsOwn(object) && owned->GetCrewCount() < owned->GetCrewCapacity())
      return damaged ? 11 : 10;
    return (damaged ? 8 : 6) + enter;
  }
  return (relation == 2 ? 14 : 12) + enter;
}

// Limits come first, then the table, then corrections that need the object itself. Shift is
// applied last, because its rules build on the corrected kind.
u32 CGameInterface::GetObjectCursor(CGeneric* object) {
  if (!object) return 1;
  const CLevel* level = player ? player->world : nullptr;
  if (level && level->missionHost) {
    const CGameRect limit = level->missionHost->GetGameRect();
    const CCursorCell& cell = CTerrainX::CursorCell();
    // A right or bottom of 0 or less means no limit on that axis. Both are exclusive, unlike the
    // playable rectangle in GetCellCursor. The cell tested is the one under the cursor, not the
    // object's own.
    if ((limit.right > 0 && (cell.x < limit.left || cell.x >= limit.right)) ||
        (limit.bottom > 0 && (cell.y < limit.top || cell.y >= limit.bottom)))
      return 1;
  }
  if (CGeneric* building = RangeReference(); building && CursorRangeCheck &&
      (pendingCommand == 10 || pendingCommand == 257 || pendingCommand == 258) &&
      !IsTargetInRange(building, object->GetFineX(), object->GetFineY(), object->GetLevel(), CommandReach(building)))
    return 1;
  const i32 category = ObjectCategory(object);
  u32 kind = cursorKinds.commandCodes[category];
  const u16 bit = player ? player->GetPlayerBit() : 0;
  // A passive object on hidden ground answers like the hidden cell in GetCellCursor, so moving
  // over it does not give it away.
  if (kind == 1 && IsObjectOf(object, kClassPassive) &&
      IsCellHiddenFrom(object->GetCellX(), object->GetCellY(), object->GetLevel(), bit) &&
      (cursorKinds.commandCodes[0] == 4 || cursorKinds.commandCodes[3] == 4))
    kind = 4;
  if (kind == 2 && !IsRecordSelectable(object)) kind = 1;
  COwnedObject* owned = OwnedOrNull(object);
  CObjectRefArray* selection = GetCurrentSelection();
  // Kinds 17 and 18 need a selected squad that can board this very object. Otherwise the category
  // just below is used, so 17 falls back to 16, the same building without boarding. The test for a
  // category above 0 keeps the index from going negative.
  if ((kind == 17 || kind == 18) && category > 0 &&
      !(owned && AnyLiveMember(selection, [&](CGeneric* member) {
          return IsObjectOf(member, kClassHumanSquad) && owned->CanSquadBoard(AsOwnedObject(member));
        })))
    kind = cursorKinds.commandCodes[category - 1];
  // A selected tool unit is picked out of the selection unless another one is there to act.
  if (kind == 6 && owned && owned->IsSelected() && IsObjectOf(object, kClassToolUnit) &&
      !AnyLiveMember(selection, [&](CGeneric* member) { return member != object && IsObjectOf(member, kClassToolUnit); }))
    kind = 2;
  return ShiftKeyHeld() ? ShiftedObjectKind(*this, object, kind) : kind;
}


// The shape lies in the lowest byte, up to two overlays in the next two and the click feedback in
// the top byte. With a commanded object only the building overlay is considered; the recording
// mark and the formation shapes are left out.
u32 CGameInterface::PackCursorValue(u32 kind) {
  u32 value = CursorShapeOfKind(kind);
  CGeneric* commanded = AsGenericOrNull(commandObject.Get());
  if (!commanded) {
    u32 overlay = 8;
    auto addOverlay = [&](u32 image) {
      // A third overlay would start at bit 24 and run into the click feedback, so it is dropped.
      if (overlay > 16) return;
      value |= image << overlay;
      overlay += 8;
    };
    if (recordingState) addOverlay(kOverlayRecording);
    CGeneric* single = GetSingleSelected();
    if (single && IsObjectOf(single, kClassBuilding)) addOverlay(kOverlayBuilding);
    // Replaces just the shape byte and keeps the overlays already added.
    if (FirstSelected() && kind == 4)
      value = (value & ~0xFFu) | (formationSetting == 3 ? 0x13u : formationSetting == 2 ? 0x1Bu : 0x1Eu);
  } else if (IsObjectOf(commanded, kClassBuilding)) {
    value |= kOverlayBuilding << 8;
  }
  return value | (clickFeedbackKind & 0xFF) << 24;
}

u32 CGameInterface::CursorValueAtCell(i32 x, i32 y) {
  // Released before the search, so a cell outside the playable area or on hidden ground leaves no
  // object from the last call behind.
  cursorObject.Release();
  const CCellRect playable = GetPlayableRect();
  const u16 bit = player ? player->GetPlayerBit() : 0;
  const i32 layer = ViewLayer();
  const bool inside = x >= playable.x0 && x <= playable.x1 && y >= playable.y0 && y <= playable.y1;
  if (inside && !IsCellHiddenFrom(x, y, layer, bit)) {
    CObjectRef<CMapObject> found, bridge;
    // The object of category 4 is looked up first but used only when the loop below finds nothing
    // else.
    if (FindObjectAtCell(4, x, y, layer, bridge, nullptr) && !bridge->IsVisibleTo(bit)) bridge.Release();
    // The order is the priority: the first visible and accepted object wins. A rejected one is
    // released, so that found is empty if the loop runs out.
    for (i32 category : {5, 3, 0, 8}) {
      if (!FindObjectAtCell(category, x, y, layer, found, nullptr)) continue;
      if (found->IsVisibleTo(bit) && AcceptsAsCursorObject(found.Get())) break;
      found.Release();
    }
    if (found) cursorObject.Reset(found.Get());
    else if (bridge) cursorObject.Reset(bridge.Get());
  }
  CGeneric* object = AsGenericOrNull(cursorObject.Get());
  if (!object) {
    HideCursorTooltip();
    return PackCursorValue(GetCellCursor(x, y));
  }
  // Leaving for another object closes the old tooltip at once and clears the hover count, so the
  // new object starts from zero.
  if (tooltipObject.Get() && tooltipObject.Get() != object) HideCursorTooltip();
  // Only owned objects go through the tooltip handling; the others just get their cursor value.
  if (IsObjectOf(object, kClassOwnedObject)) return CursorValueForObject(object);
  return PackCursorValue(GetObjectCursor(object));
}

bool CGameInterface::AcceptsAsCursorObject(CGeneric* object) {
  if (IsObjectOf(object, kClassBuilding) || IsObjectOf(object, kClassTrain) || IsObjectOf(object, kClassPlayerStructure))
    return true;
  if (!IsObjectOf(object, kClassUnit)) return false;
  // Flying kinds with the flag set are refused, and the search goes on to the next category.
  return !IsFlyingUnitKind(object) || !(object->flags & kFlagUnitClassBit);
}

// Also drives the tooltip, so each call counts as one step of hovering. The value is worked out
// first and does not depend on the tooltip.
u32 CGameInterface::CursorValueForObject(CGeneric* object) {
  if (!object) return PackCursorValue(1);
  cursorObject.Reset(object);
  const u32 value = PackCursorValue(GetObjectCursor(object));
  if (!ShowCursorObjectTooltips) return value;
  // Normally only own units and buildings are named; with cursorTooltipMode any owned object is.
  const bool candidate = IsObjectOf(object, kClassOwnedObject) &&
                         ((IsOwn(object) && (IsObjectOf(object, kClassUnit) || IsObjectOf(object, kClassBuilding))) ||
                          cursorTooltipMode);
  const i32 mx = CInputSystem::GetCursorX(), my = CInputSystem::GetCursorY();
  const auto beyond = [&] { return CursorAbs(mx - tooltipMouse[0]) > kHoverDistance || CursorAbs(my - tooltipMouse[1]) > kHoverDistance; };
  if (!candidate) {
    HideCursorTooltip();
  } else if (tooltipObject.Get() == object) {
    // Measured from where the mouse was when the tooltip appeared. In cursorTooltipMode the
    // tooltip stays however far the mouse moves over the object.
    if (!cursorTooltipMode && beyond()) HideCursorTooltip();
  } else if (!tooltipObject) {
    const i32 limit = cursorTooltipMode ? 0 : kTooltipHoverLimit;
    if (tooltipHoverCount == 0) {
      tooltipMouse[0] = mx;
      tooltipMouse[1] = my;
    }
    // The first call stores the mouse position and makes the count 1, so with a limit of 20 the
    // tooltip opens on the 21st call, provided the mouse stays near. With the limit 0 it opens on
    // the first.
    if (tooltipHoverCount >= limit) {
      tooltipObject.Reset(object);
      ShowCursorTooltip();
      tooltipMouse[0] = mx;
      tooltipMouse[1] = my;
    } else if (tooltipHoverCount > 0 && beyond()) {
      // Restarts at 1, not 0, because this call has already stored the new position.
      tooltipHoverCount = 1;
      tooltipMouse[0] = mx;
      tooltipMouse[1] = my;
    } else {
      ++tooltipHoverCount;
    }
  }
  return value;
}

namespace {

void CloseCursorTooltip(CRefPtr<CCursorTooltip>& tooltip) {
  if (tooltip && tooltip->IsOpen()) tooltip->Close();
  tooltip.Release();
}

}  // namespace

void CGameInterface::HideCursorTooltip() {
  // This is called for every cell without an object, so it returns early when there is nothing to
  // undo.
  if (tooltipHoverCount <= 0 && tooltipText.IsEmpty() && !tooltipObject && !cursorTooltip) return;
  tooltipHoverCount = 0;
  tooltipObject.Release();
  tooltipText = CWideString();
  CloseCursorTooltip(cursorTooltip);
}

void CGameInterface::ShowCursorTooltip() {
  CloseCursorTooltip(cursorTooltip);
  FindCursorTooltipText();
  // tooltipObject stays set, so the text is not looked up again while the mouse remains on the
  // same object.
  if (tooltipText.IsEmpty()) return;
  // The window stack takes over the new element's reference once it is shown.
  CCursorTooltip* made = new CCursorTooltip;
  // From here there are two references: the one from creation and the one cursorTooltip holds.
  cursorTooltip.Reset(made);
  if (cursorTooltip->ShowAtCursor(tooltipText) != 0) return;
  // When showing fails nobody takes over the creation reference, so both are given up here;
  // leaving out the second release would leak the element.
  cursorTooltip.Release();
  made->Release();
}

void CGameInterface::FindCursorTooltipText() {
  tooltipText = CWideString();
  CGeneric* object = AsGenericOrNull(tooltipObject.Get());
  if (!object) return;
  // Translated at the first call and kept for the rest of the run.
  static const CWideString nameFormat = Translate("translateCursorObjectTooltipNameFormat");
  static const CWideString enemyPrefix = Translate("translateCursorObjectTooltipEnemyPrefix");
  const CRecordEntry* record = object->GetRecordEntry();
  const char* recordName = record && record->GetName() ? record->GetName() : "";
  char key[CFunctionKeyLimit];
  if (cursorTooltipMode && *recordName) {
    // A name too long for the buffer is cut off by snprintf, and the lookup then uses the
    // shortened key.
    std::snprintf(key, sizeof key, "translateDescription%s", recordName);
    // Without a translated description the code goes on to the plain name, so cursorTooltipMode
    // still has something to show.
    if (HasTranslation(key)) {
      CObjectOwner* owner = object->GetPlayer();
      const bool friendly = owner && player && (player->friendMask & owner->GetPlayerBit());
      const CWideString description = Translate(key);
      // The prefix goes before everything not owned by a friend, which includes neutral objects
      // and those without an owner.
      tooltipText = friendly ? description : enemyPrefix.Concat(description);
      return;
    }
  }
  std::snprintf(key, sizeof key, "translate%s", recordName);
  // An object without a record name puts an empty name into the format, instead of looking up the
  // bare key.
  const CWideString name = *recordName ? Translate(key) : CWideString();
  FormatString(tooltipText, nameFormat.Text(), name.Text());
}
