// The selections of the interface: the admission rules of an add, the primitives the mouse,
// commands, panels and scripts call, the frame and kind selections over the block lists, and
// the 16-tick upkeep that follows objects which died, hid, changed owner or turned into others.
#include "hud/game_interface_selection.h"

#include "objects/command_ids.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/object_list.h"
#include "core/random.h"
#include "core/trace_log.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "hud/cursor/placement_world.h"
#include "hud/game_interface.h"
#include "mesh/camera.h"
#include "objects/cell_line.h"
#include "objects/cell_occupancy.h"
#include "objects/generic.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "objects/top_objects.h"
#include "players/player.h"
#include "terrain/terrain_core.h"
#include "ui/input_system.h"

namespace {

// Keeps one array of selected objects per world, with a null pointer standing for an empty
// selection. Ordinary additions pass the rules of AdmitToSelection, while the upkeep puts
// replacement entries in directly. Frame and kind selections walk the block lists, use a shared
// visited set to take an object once, and hand it to FrameSelectObject. NoteOwnerChange collects
// the worlds that ApplyOwnerChanges later works through. The primitives that do not call
// OnSelectionChanged leave that to their caller, after the last change.
constexpr i32 kFrameRows = 256;
constexpr i32 kBlockRows = 64;

// The row spans the view-aligned frame covers; the frame semaphore keeps them to one caller.
struct CRowSpans {
  i32 cells[kFrameRows][2];
  i32 blocks[kBlockRows][2];
};
// One static buffer serves every call, so a second frame selection started before the first ends
// would overwrite its spans.
CRowSpans& Spans() {
  static CRowSpans spans;
  return spans;
}

COwnedObject* SelectedOwned(CObjectBase* object) { return OwnedOrNull(AsGenericOrNull(object)); }

bool SelectionIsOf(CGeneric* object, u32 classX) { return IsObjectOf(object, classX); }

bool BuildingOrTrain(CGeneric* object) {
  return SelectionIsOf(object, kClassBuilding) || SelectionIsOf(object, kClassTrain);
}

// The second mark is only ever set together with the first; unmarking clears both.
void Mark(CGeneric* object, bool on, u32 second) {
  if (COwnedObject* owned = SelectedOwned(object)) owned->SetSelected(on, on && second != 0);
}

// Unmarks and drops every entry; the array goes.
void EmptySelection(CObjectRefArray*& selection) {
  if (!selection) return;
  // Unmarking comes before the delete, because the array may hold the last references to these
  // objects.
  for (i32 i = -1; NextLive(selection, i);) Mark(AsGeneric((*selection)[i].Get()), false, 1);
  delete selection;
  selection = nullptr;
}

// Removes object's entry, unmarking it; an array that runs empty goes.
void RemoveFrom(CObjectRefArray*& selection, CGeneric* object) {
  if (!selection) return;
  for (i32 i = -1; NextLive(selection, i);) {
    if (AsGeneric((*selection)[i].Get()) != object) continue;
    Mark(object, false, 1);
    // The removal shifts later entries down, which does no harm here because the loop ends at
    // once. A caller that still needs the object must hold its own reference.
    selection->RemoveAt(i);
    break;
  }
  // Also reached when the object was not found. The pointer is tested again because NextLive
  // receives it by reference.
  if (selection && selection->GetSize() == 0) {
    delete selection;
    selection = nullptr;
  }
}

// An array with no live entry goes; answers the first live index, -1 for none.
i32 FirstLiveIndex(CObjectRefArray*& selection) {
  i32 i = -1;
  if (NextLive(selection, i)) return i;
  // The pointer may already be null, for which delete does nothing.
  delete selection;
  selection = nullptr;
  return -1;
}

// Record value 52's flag bits that the interface reads: attacks forbidden, not selectable.
constexpr u32 kRecordNoAttack = 1u << 3;
constexpr u32 kRecordNotSelectable = 1u << 4;

// Unit kinds 3..5 fly: bits 3-5 of the unit record's movement word.
i32 UnitKind(CGeneric* unit) { return i32((RecordValue(*unit, 20) >> 3) & 7); }

// Records that differ only in their low 16 bits share a group: 0x50012 and 0x50013 both give 5. A
// negative id stays -1, meaning no group.
i32 RecordGroup(i32 recordId) { return recordId < 0 ? -1 : recordId >> 16; }

i32 FirstWeaponGroup(CGeneric* object) {
  CGeneric* weapon = object->GetWeapon(0);
  return weapon ? RecordGroup(weapon->recordId) : -1;
}

i32 CrewGroup(CGeneric* squad) {
  COwnedObject* owned = SelectedOwned(squad);
  return owned ? RecordGroup(owned->GetMostAndLeastCommonCrew(false).mostId) : -1;
}

i32 Clamp(i32 v, i32 low, i32 high) { return v < low ? low : v > high ? high : v; }

}  // namespace

bool IsObjectOf(CGeneric* object, u32 classX) { return object && IsOfClass(object->GetClassId(), classX); }

COwnedObject* OwnedOrNull(CGeneric* object) {
  return IsObjectOf(object, kClassOwnedObject) ? AsOwnedObject(object) : nullptr;
}

static_assert(sizeof(KeyStateTable) == 256);
bool IsSeenBy(CGeneric* object, u16 bit) {
  // Objects that are not map objects have no visibility to ask about and count as seen.
  if (!IsObjectOf(object, kClassMapObject)) return true;
  return static_cast<CMapObject*>(object)->IsVisibleTo(bit) != 0;
}

// The entries of both keys are combined, so bit 0x80 in either one is enough.
bool ShiftKeyHeld() { return ((KeyStateTable[0x2A] | KeyStateTable[0x36]) & 0x80) != 0; }
bool ControlKeyHeld() { return ((KeyStateTable[0x1D] | KeyStateTable[0x9D]) & 0x80) != 0; }
bool AltKeyHeld() { return ((KeyStateTable[0x38] | KeyStateTable[0xB8]) & 0x80) != 0; }

bool IsRecordSelectable(CGeneric* object) {
  return !(RecordValue(*object, kValueOwnedFlags) & kRecordNotSelectable);
}

bool RecordForbidsAttack(CGeneric* object) {
  return (RecordValue(*object, kValueOwnedFlags) & kRecordNoAttack) != 0;
}

bool IsFlyingUnitKind(CGeneric* unit) {
  const i32 kind = UnitKind(unit);
  return kind >= 3 && kind <= 5;
}

bool CGameInterface::IsOwn(CGeneric* object) const {
  if (!object || !player) return false;
  // Compares numbers and not pointers, so a different owner object with the same number also
  // counts as own.
  CObjectOwner* owner = object->GetPlayer();
  return owner && owner->GetIffNumber() == player->GetIffNumber();
}

CGeneric* CGameInterface::FirstSelected() {
  CObjectRefArray*& selection = GetCurrentSelection();
  // Looking for the first entry deletes an array without live ones, so even this query can change
  // the selection pointer to null.
  const i32 i = FirstLiveIndex(selection);
  return i < 0 ? nullptr : AsGeneric((*selection)[i].Get());
}

i32 CGameInterface::AddToSelection(CGeneric* object, i32 world, u32 mark) {
  return AdmitToSelection(object, world, mark, false);
}

i32 CGameInterface::AdmitToSelection(CGeneric* object, i32 world, u32 mark, bool knownAbsent) {
  // Refusals answer 1 just as successes do; the result does not tell whether the object was added.
  if (!object || world < 0 || world >= kInterfaceWorlds) return 1;
  if (!(object->flags & kFlagInBlockGrid) || !SelectionIsOf(object, kClassOwnedObject)) return 1;
  CObjectOwner* owner = object->GetPlayer();
  // An object without an owner is taken to be in the current world. The test uses
  // currentWorldIndex and not the argument, so callers pass the current world.
  const i32 objectWorld = owner ? owner->GetWorldIndex() : currentWorldIndex;
  if (objectWorld != currentWorldIndex || !IsRecordSelectable(object)) return 1;
  CObjectRefArray*& selection = selections[world];
  // Addresses compare as the members' base: asking each member its class would cost a call each.
  const CObjectBase* self = object;
  // knownAbsent spares the search for duplicates. Filling a selection with 100 objects would
  // otherwise take 0 + 1 + ... + 99 = 4950 comparisons.
  for (i32 i = -1; !knownAbsent && NextLive(selection, i);)
    if ((*selection)[i].Get() == self) return 1;
  if (SelectionIsOf(object, kClassAircraft)) return 1;
  const i32 first = FirstLiveIndex(selection);
  if (first >= 0) {
    // Only own objects that are neither buildings nor trains may join others; everything else can
    // only be selected alone.
    if (!IsOwn(object) || BuildingOrTrain(object)) return 1;
    CGeneric* head = AsGeneric((*selection)[first].Get());
    // A building, a train or a foreign object at the head gives way to the newcomer.
    // EmptySelection leaves the pointer null, so the next step makes a new array.
    if (BuildingOrTrain(head) || (head->GetPlayer() && !IsOwn(head))) EmptySelection(selection);
  }
  if (!selection) selection = new CObjectRefArray;
  selection->Add(CObjectRef<>(object));
  Mark(object, true, mark);
  COwnedObject* owned = SelectedOwned(object);
  // The range test must come before the shift, which is undefined for a negative count. A
  // capturedFrom of 3 tests mask 0x8; if that bit is among the allies, the selection also issues a
  // return order carrying the number 3.
  if (owned && player && owned->capturedFrom >= 0 && owned->capturedFrom < 16 &&
      (player->GetAllyMask() & (1u << owned->capturedFrom))) {
    if (CObjectRef<COrder> order = NewOrderOrTrace(kOrderReturnMarked)) {
      order->firstPoint[0] = u8(owned->capturedFrom);
      IssueOrder(order.Get(), object);
    }
  }
  return 1;
}

i32 CGameInterface::SelectSingle(CGeneric* object) {
  CancelInteraction(0);
  EmptySelection(GetCurrentSelection());
  i32 result = 1;
  // A null object just leaves the selection empty; the change is reported all the same.
  if (object) result = AddToSelection(object, currentWorldIndex, 1);
  OnSelectionChanged(1, 0, 0);
  return result;
}

i32 CGameInterface::SelectAdd(CGeneric* object) {
  CancelInteraction(0);
  const i32 result = AddToSelection(object, currentWorldIndex, 1);
  OnSelectionChanged(1, 0, 0);
  return result;
}

i32 CGameInterface::SelectSingleQuiet(CGeneric* object, u32 mark) {
  // Neither cancels the interaction nor reports the change, so a caller that needs either must do
  // it. Null empties the selection and answers 0, unlike SelectSingle, which answers 1.
  EmptySelection(GetCurrentSelection());
  return object ? AddToSelection(object, currentWorldIndex, mark) : 0;
}

i32 CGameInterface::Deselect(CGeneric* object) {
  CObjectRefArray*& selection = GetCurrentSelection();
  // Null means the whole selection. The answer is 1 even if the object was not selected, and no
  // change is reported.
  if (!object) {
    EmptySelection(selection);
    return 1;
  }
  RemoveFrom(selection, object);
  return 1;
}

CGeneric* CGameInterface::GetSingleSelected() {
  CObjectRefArray*& selection = GetCurrentSelection();
  const i32 first = FirstLiveIndex(selection);
  if (first < 0) return nullptr;
  CObjectRef<> head = (*selection)[first];
  // Dropping the entries before the head moves it to index 0, so the search from 0 looks only at
  // what follows it. With first at 2, two removals do this. Any further live entry means the
  // selection is not single.
  for (i32 i = 0; i < first; ++i) selection->RemoveAt(0);
  i32 i = 0;
  if (NextLive(selection, i)) return nullptr;
  return AsGeneric(head.Get());
}

i32 CGameInterface::CountSelected() {
  CObjectRefArray*& selection = GetCurrentSelection();
  i32 count = 0;
  for (i32 i = -1; NextLive(selection, i);) ++count;
  return count;
}

i32 CGameInterface::IsOwnUnitSelected() {
  CGeneric* first = FirstSelected();
  return first && IsOwn(first) && SelectionIsOf(first, kClassUnit) ? 1 : 0;
}

// The shared step of the frame and kind selections for one qualifying object.
void CGameInterface::FrameSelectObject(CGeneric* object, i32 mode, bool& first) {
  // Mode 0 replaces the selection, 2 removes from it and any other adds to it. Emptying waits for
  // the first qualifying object, so a frame that catches nothing leaves the old selection alone.
  const bool emptied = mode == 0;
  if (first && emptied) EmptySelection(GetCurrentSelection());
  first = false;
  // In mode 0 the selection was emptied and the visited set lets each object through once, so
  // admission can skip its duplicate search.
  if (mode == 2) RemoveFrom(GetCurrentSelection(), object);
  else AdmitToSelection(object, currentWorldIndex, 1, emptied);
}

template <class InFrame, class Columns>
void CGameInterface::SelectInBlocks(i32 top, i32 bottom, InFrame inFrame, i32 layer, i32 mode, Columns columns) {
  CSelectionVisits& visited = SelectionVisits();
  // The set is shared between selections, so visits left from an earlier one would hide objects
  // from this one.
  visited.Clear();
  const u16 bit = player ? player->GetPlayerBit() : 0;
  bool first = true;
  // A block is 4 cells wide: cell rows 5 to 10 lie in block rows 1 and 2. Those blocks also hold
  // rows 4 and 11, which is why inFrame tests each object's own cell.
  for (i32 by = top >> 2; by <= bottom >> 2; ++by) {
    if (by < 0 || by >= kBlockMapSize) continue;
    const auto [left, right] = columns(by);
    if (left < 0) continue;
    for (i32 bx = left; bx <= right; ++bx) {
      if (bx < 0 || bx >= kBlockMapSize) continue;
      WalkTopObjectsOfClass(BlockIndex(bx, by), kClassOwnedObject, [&](CMapObject& top) {
        CGeneric* object = &top;
        // Insert both tests and records, so it stands last: only an object that passed all other
        // tests is recorded, and one listed in several blocks is handled once.
        if (!IsRecordSelectable(object) || !inFrame(object, object->GetCellX(), object->GetCellY()) ||
            object->GetLevel() != layer || !top.IsVisibleTo(bit) || !visited.Insert(object))
          return false;
        FrameSelectObject(object, mode, first);
        return false;
      });
    }
  }
}

i32 CGameInterface::SelectInFrame(i32 x1, i32 y1, i32 x2, i32 y2, i32 layer, i32 mode) {
  // The corners may come in any order. Both ends count as inside, so equal corners still cover one
  // cell.
  const i32 xa = x1 < x2 ? x1 : x2, xb = x1 < x2 ? x2 : x1;
  const i32 ya = y1 < y2 ? y1 : y2, yb = y1 < y2 ? y2 : y1;
  SelectInBlocks(ya, yb, [&](CGeneric*, i32 cx, i32 cy) { return cx >= xa && cx <= xb && cy >= ya && cy <= yb; },
                 layer, mode, [xa, xb](i32) { return std::pair<i32, i32>(xa >> 2, xb >> 2); });
  return 1;
}

i32 CGameInterface::SelectInViewFrame(i32 x1, i32 y1, i32 x2, i32 y2, i32 layer, u32 angle, i32 mode) {
  CRowSpans& spans = Spans();
  const CLevel* level = player ? player->world : nullptr;
  const CCellRect rect = level ? level->rect : CCellRect{0, 0, 256, 256};
  ComputeFrameRows(rect, x1, y1, x2, y2, angle, spans.cells);
  // -1 marks a block row the frame does not touch, which SelectInBlocks then skips.
  for (auto& row : spans.blocks) row[0] = row[1] = -1;
  i32 top = kFrameRows, bottom = -1;
  for (i32 y = 0; y < kFrameRows; ++y) {
    const i32* span = spans.cells[y];
    if (span[0] < 0) continue;
    top = y < top ? y : top;
    bottom = y;
    // A block row takes the widest reach of its four cell rows: spans 5 to 9 and 13 to 18 in rows
    // 8 and 9 give block columns 1 to 4. This only narrows the walk; the exact span of the row
    // decides later.
    i32* block = spans.blocks[y >> 2];
    if (block[0] < 0 || span[0] / 4 < block[0]) block[0] = span[0] / 4;
    if (span[1] / 4 > block[1]) block[1] = span[1] / 4;
  }
  // Returns before any object is met, so a frame outside the level changes nothing even in mode 0.
  if (bottom < 0) return 1;
  SelectInBlocks(top, bottom,
                 [&](CGeneric*, i32 x, i32 y) {
                   // Guards the table index, since the row comes from the object and not from the
                   // frame.
                   if (y < 0 || y >= kFrameRows) return false;
                   const i32* span = spans.cells[y];
                   return span[0] >= 0 && x >= span[0] && x <= span[1];
                 },
                 layer, mode, [&](i32 by) { return std::pair<i32, i32>(spans.blocks[by][0], spans.blocks[by][1]); });
  return 1;
}

i32 CGameInterface::SelectByKind(i32 kind, i32 mode, CGeneric* reference) {
  i32 typeKey = -1, weaponKey = -1;
  if (kind == 7 && reference) {
    typeKey = RecordGroup(reference->recordId);
    weaponKey = FirstWeaponGroup(reference);
    // A squad without a weapon group is keyed by its crew group, the value squads are compared by
    // in case 7.
    if (weaponKey < 0 && SelectionIsOf(reference, kClassHumanSquad)) weaponKey = CrewGroup(reference);
  }
  const i32 layer = ViewLayer();
  i32 rect[4];
  GetVisibleBlockRect(rect);
  CSelectionVisits& visited = SelectionVisits();
  visited.Clear();
  bool first = true;
  for (i32 by = rect[1]; by <= rect[3]; ++by) {
    for (i32 bx = rect[0]; bx <= rect[2]; ++bx) {
      // A cheap test that drops whole blocks; the object's own cell is tested again below, as a
      // visible block may have hidden cells.
      if (bx < 0 || by < 0 || bx >= kBlockMapSize || by >= kBlockMapSize || !IsBlockVisible(bx, by)) continue;
      WalkTopObjectsOfClass(BlockIndex(bx, by), kClassUnit, [&](CMapObject& top) {
        CGeneric* object = &top;
        if (!IsOwn(object) || !IsRecordSelectable(object)) return false;
        const bool squad = SelectionIsOf(object, kClassHumanSquad);
        const i32 unitKind = UnitKind(object);
        const bool flying = unitKind >= 3 && unitKind <= 5;
        COwnedObject* owned = SelectedOwned(object);
        bool pass = false;
        switch (kind) {
          case 0: pass = true; break;
          case 1: pass = !flying; break;
          case 2: pass = flying; break;
          case 3: pass = (owned->GetArmedFlags() & 1) != 0; break;
          case 4: pass = (owned->GetArmedFlags() & 1) == 0; break;
          case 5: pass = !squad; break;
          case 6: pass = squad; break;
          case 7:
            // Squads match by crew alone. Other units need the same record group and the same
            // first weapon group, or no weapon at all if the reference has none.
            if (squad) pass = CrewGroup(object) == weaponKey;
            else pass = RecordGroup(object->recordId) == typeKey &&
                        (weaponKey == -1 ? object->GetWeapon(0) == nullptr : FirstWeaponGroup(object) == weaponKey);
            break;
          default: break;
        }
        if (!pass || !CTerrainX::IsCellVisible(object->GetCellX(), object->GetCellY()) ||
            object->GetLevel() != layer || !visited.Insert(object))
          return false;
        FrameSelectObject(object, mode, first);
        return false;
      });
    }
  }
  // first is still true when no object qualified, so 0 means that the selection was left
  // untouched.
  return first ? 0 : 1;
}

void CGameInterface::ClampCellToLevel(i32 out[4]) {
  i32 x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  CTerrainX::GetVABRect(&x0, &x1, &y0, &y1);
  const CLevel* level = player ? player->world : nullptr;
  const CCellRect rect = level ? level->rect : CCellRect{0, 0, 256, 256};
  // The level's upper bounds are exclusive: with a rectangle of 0 to 256 the last cell is 255.
  x0 = Clamp(x0, rect.x0, rect.x1 - 1);
  x1 = Clamp(x1, rect.x0, rect.x1 - 1);
  y0 = Clamp(y0, rect.y0, rect.y1 - 1);
  y1 = Clamp(y1, rect.y0, rect.y1 - 1);
  // Sorted after clamping, so the result reads left, top, right, bottom with both ends included.
  out[0] = x0 < x1 ? x0 : x1;
  out[1] = y0 < y1 ? y0 : y1;
  out[2] = x0 < x1 ? x1 : x0;
  out[3] = y0 < y1 ? y1 : y0;
}

void CGameInterface::GetVisibleBlockRect(i32 out[4]) {
  ClampCellToLevel(out);
  // Four cells make a block, so cells 10 to 255 become blocks 2 to 63, the last one included.
  for (i32 k = 0; k < 4; ++k) out[k] >>= 2;
}

i32 CGameInterface::IsBlockVisible(i32 bx, i32 by) {
  // One visible cell of the sixteen is enough; block column 3 covers cells 12 to 15.
  for (i32 y = 4 * by; y < 4 * by + 4; ++y)
    for (i32 x = 4 * bx; x < 4 * bx + 4; ++x)
      if (CTerrainX::IsCellVisible(x, y)) return 1;
  return 0;
}

namespace {

// A building and its deployable unit turn into each other; the selection follows the one the
// other became. Each form names the other through its link, so an object that only stands
// on the same cell is never taken for it.
CGeneric* FindFormReplacement(COwnedObject& gone, u16 bit) {
  const i32 x = gone.GetCellX(), y = gone.GetCellY(), layer = gone.GetLevel();
  CObjectRef<CMapObject> atCell;
  CGeneric* building = FindObjectAtCell(3, x, y, layer, atCell, &gone);
  COwnedObject* standing = SelectedOwned(building);
  if (SelectionIsOf(&gone, kClassBuilding)) {
    // A deployed form gives way to what stands in its place: the building it set down.
    if (gone.IsDeployedForm()) return building;
    // The link must point back at the vanished object, so an unrelated deployed form on the cell
    // is passed over.
    if (standing && standing->IsDeployedForm() && standing->GetFormLink() == &gone) return building;
    CObjectRef<CMapObject> unitAtCell;
    COwnedObject* unit = SelectedOwned(FindObjectAtCell(5, x, y, layer, unitAtCell, &gone));
    if (unit && SelectionIsOf(unit, kClassMovingBuilding) && unit->IsVisibleTo(bit) &&
        unit->GetFormLink() == &gone)
      return unit;
    return nullptr;
  }
  // A unit without a record is ruled out first; otherwise its -1 would match a building that
  // answers -1 for its mobile form.
  if (!standing || gone.recordId == -1 || standing->GetMobileFormRecord() != gone.recordId) return nullptr;
  // Clears marks left from an earlier selection; ValidateSelections then marks the object again
  // without the second mark.
  if (standing->IsSelected()) Mark(standing, false, 1);
  return standing;
}

// What a hidden or changed selected object turned into, or null.
CGeneric* FindReplacement(CGameInterface& gameInterface, CGeneric* gone, bool selectionEmpty) {
  COwnedObject* owned = SelectedOwned(gone);
  if (!owned) return nullptr;
  const u16 bit = gameInterface.player ? gameInterface.player->GetPlayerBit() : 0;
  if (SelectionIsOf(gone, kClassBuilding) || SelectionIsOf(gone, kClassMovingBuilding))
    return FindFormReplacement(*owned, bit);
  // A squad is followed into the one that absorbed it only if nothing else remains selected;
  // otherwise the rest simply stays.
  if (SelectionIsOf(gone, kClassHumanSquad) && selectionEmpty) return owned->GetAbsorbingSquad();
  return nullptr;
}

}  // namespace

void CGameInterface::ValidateSelections() {
  bool changed = false;
  CGeneric* commanded = AsGenericOrNull(commandObject.Get());
  if (commanded && ((commanded->flags & (kFlagActive | kFlagInBlockGrid)) != (kFlagActive | kFlagInBlockGrid) ||
                    commanded->GetPlayer() != player)) {
    commandObject.Release();
    changed = true;
  }
  const u16 bit = player ? player->GetPlayerBit() : 0;
  for (i32 w = 0; w < kInterfaceWorlds; ++w) {
    CObjectRefArray*& selection = selections[w];
    for (i32 i = -1; NextLive(selection, i);) {
      // Holds the object past RemoveAt, since its owner and its replacement are still looked up
      // afterwards.
      CObjectRef<> held = (*selection)[i];
      CGeneric* object = AsGeneric(held.Get());
      CObjectOwner* owner = object->GetPlayer();
      const bool visible = IsSeenBy(object, bit);
      const bool placed = (object->flags & (kFlagActive | kFlagInBlockGrid)) == (kFlagActive | kFlagInBlockGrid);
      if (placed && visible && owner && owner->GetWorldIndex() == w) continue;
      Mark(object, false, 1);
      // The next entry slides into the freed slot, so the index steps back to meet it: after
      // removing slot 2 the search goes on from 1 and looks at 2 again.
      selection->RemoveAt(i--);
      if (w == currentWorldIndex) changed = true;
      // An object that went out of sight or to another world leaves without a successor.
      if (!visible || (owner && owner->GetWorldIndex() != w)) continue;
      CGeneric* replacement = FindReplacement(*this, object, selection == nullptr || selection->GetSize() == 0);
      if (!replacement) continue;
      // The successor takes over the whole selection, including entries not yet checked. The array
      // is a new one, so the loop has to end here instead of going on with the old index.
      EmptySelection(selection);
      selection = new CObjectRefArray;
      selection->Add(CObjectRef<>(replacement));
      Mark(replacement, true, 0);
      break;
    }
    if (selection && selection->GetSize() == 0) {
      delete selection;
      selection = nullptr;
    }
  }
  // Changes in other worlds are made silently; only the current world or a dropped command object
  // is reported.
  if (changed) OnSelectionChanged(0, 0, 1);
}

void CGameInterface::MaintainGroups() {
  for (i32 g = 0; g < groups.GetSize(); ++g) {
    CUnitGroup& group = groups[g];
    if (group.world < 0) continue;
    auto gone = [&](CGeneric* object) {
      CObjectOwner* owner = object->GetPlayer();
      return !(object->flags & kFlagActive) || !owner || owner->GetWorldIndex() != group.world;
    };
    // Runs backwards so that RemoveAt moves only entries that were already checked.
    for (i32 i = group.members.GetSize() - 1; i >= 0; --i) {
      CGeneric* object = AsGenericOrNull(group.members[i].Get());
      COwnedObject* owned = SelectedOwned(object);
      if (!owned || !object->IsInitialized() || gone(object)) {
        if (owned) owned->groupNumber = 0xFF;
        group.members.RemoveAt(i);
      } else if (!IsOwn(object)) {
        owned->groupNumber = 0xFF;
        // A member that changed owner but stayed in the group's world is set aside, and the loop
        // below takes it back once it is own again. It is added here before its old entry goes.
        group.lostMembers.Add(group.members[i]);
        group.members.RemoveAt(i);
      }
    }
    // Without members the group forgets its lost ones as well: a group whose only member is
    // captured ends in this same pass and does not come back with it.
    if (group.members.GetSize() == 0) {
      if (IsLastRecalledGroup(g)) lastRecalledGroup = -1;
      group.lostMembers.RemoveAll();
    }
    for (i32 i = group.lostMembers.GetSize() - 1; i >= 0; --i) {
      CGeneric* object = AsGenericOrNull(group.lostMembers[i].Get());
      COwnedObject* owned = SelectedOwned(object);
      if (!owned || !object->IsInitialized() || gone(object)) {
        group.lostMembers.RemoveAt(i);
      } else if (IsOwn(object)) {
        // Groups are numbered from 1 on the object, so index 0 is stored as 1; 0xFF stands for no
        // group.
        owned->groupNumber = u8(g + 1);
        group.members.Add(group.lostMembers[i]);
        group.lostMembers.RemoveAt(i);
      }
    }
  }
}

void CGameInterface::NoteOwnerChange(CGeneric* object) {
  ownerChangePending = 1;
  CObjectOwner* owner = object ? object->GetPlayer() : nullptr;
  const i32 world = owner ? owner->GetWorldIndex() : -1;
  // Each world has its own bit, so several changes gather in one mask: worlds 0 and 2 give 0x5.
  // Without a valid world only the pending flag is set.
  if (world >= 0 && world < kInterfaceWorlds) ownerChangeWorlds |= 1u << world;
}

void CGameInterface::ApplyOwnerChanges() {
  for (i32 w = 0; w < kInterfaceWorlds; ++w) {
    CObjectRefArray*& selection = selections[w];
    if (!(ownerChangeWorlds & (1u << w)) || !selection) continue;
    // A single object stays selected whoever owns it now. It is taken out and put back with a
    // report after each step, so that listeners see an empty selection in between. The held
    // reference keeps the object alive meanwhile.
    if (selection->GetSize() < 2) {
      const i32 first = FirstLiveIndex(selection);
      if (first < 0 || w != currentWorldIndex) continue;
      CObjectRef<> held = (*selection)[first];
      CGeneric* object = AsGeneric(held.Get());
      CancelInteraction(0);
      RemoveFrom(selection, object);
      OnSelectionChanged(1, 0, 0);
      CancelInteraction(0);
      // RemoveFrom deleted the array when its only entry went. The object goes in directly because
      // its new owner could make admission refuse it.
      if (!selection) selection = new CObjectRefArray;
      Mark(object, true, 1);
      selection->Add(held);
      OnSelectionChanged(1, 0, 0);
      continue;
    }
    bool ended = false;
    for (i32 i = -1; NextLive(selection, i);) {
      CGeneric* object = AsGeneric((*selection)[i].Get());
      if (IsOwn(object)) continue;
      // The interaction is cancelled once, before the first foreign object leaves; ended also
      // records that the change must be reported afterwards.
      if (w == currentWorldIndex && !ended) {
        CancelInteraction(0);
        ended = true;
      }
      Mark(object, false, 1);
      selection->RemoveAt(i--);
    }
    if (selection && selection->GetSize() == 0) {
      delete selection;
      selection = nullptr;
    }
    if (ended) OnSelectionChanged(1, 0, 0);
  }
}

CSelectionVisits& SelectionVisits() {
  static CSelectionVisits visits;
  // Frame and kind selections share this set and clear it at their start, so one must not begin
  // while another is still walking.
  return visits;
}

CObjectRef<COrder> NewOrderOrTrace(u16 command) {
  CObjectRef<COrder> order;
  order.Attach(new COrder(command));
  // The caller receives the empty reference and must test it before filling in the order.
  if (!order) WriteTraceLog("Order %u not given: the order pool is exhausted\n", u32(command));
  return order;
}
