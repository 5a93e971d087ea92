// Placing the palette's objects: one per click through the mission files' object line, so that
// an object placed in the editor is what loading the mission makes; many at random over the
// cursor's rectangle from a subgroup; and deleting what a click picks.
#include "editor/editor_interface.h"

#include <cstdio>

#include "aircraft/player_structure.h"
#include "buildings/passives/passive.h"
#include "editor/editor_object_walk.h"
#include "editor/editor_shell.h"
#include "effects/mine.h"
#include "gamedata/class_ids.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_values.h"
#include "hud/game_interface_selection.h"
#include "objects/object_creation.h"
#include "objects/owned_object.h"
#include "players/global_player.h"
#include "players/player_slots.h"
#include "players/player.h"
#include "projectiles/train.h"
#include "terrain/terrain_core.h"
#include "core/random.h"

namespace {

constexpr u32 kPassiveSingleBridge = 1u << 2;
constexpr u32 kPassiveLocomotive = 1u << 7;
constexpr u32 kPassiveEdgeOrCorner = 0x180000;
constexpr u32 kPassiveKeptByArea = 0x1000000;
constexpr i32 kTrainTypeWord = 86;
constexpr i32 kLocomotiveRouteParam = 600;

// A negative id or a missing entry gives 0xFFFFFFFF, which PlacePaletteObject tests before it
// places anything.
u32 RecordClassOf(i32 recordId) {
  const CRecordEntry* entry = recordId < 0 ? nullptr : GetRecordEntry(recordId);
  return entry ? entry->GetValue(kValueClassId) : 0xFFFFFFFFu;
}

// True at the first of seats 0 to 8 whose crew id is not -1.
bool RecordHasCrew(i32 recordId) {
  const u32* record = GetRecord(recordId);
  if (!record) return false;
  for (i32 seat = 0; seat < 9; ++seat)
    if (GetRecordCrewId(record, seat) != -1) return true;
  return false;
}

}  // namespace

CNarrowString CEditorInterface::MakeObjectLine(i32 p, i32 x, i32 y, i32 recordId) {
  // The crew field is -1 unless the record is an owned object with at least one crew seat filled.
  const i32 crew = IsOfClass(RecordClassOf(recordId), kClassOwnedObject) && RecordHasCrew(recordId) ? objectCrewPercent : -1;
  CNarrowString line;
  // The field order is the format that PlaceEditorObjectWithState reads: cell, direction, player,
  // hit points, 0, money percent, crew. The facing is scaled by 64, so 3 becomes 192. The closing
  // space separates the numbers from the entry's own text.
  FormatString(line, "%d, %d, %d, %d, %d, %d, %d, %d ", x, y, editorCursor.TakeFacing() * 64, p, objectHitPoints, 0,
               objectMoneyPercent, crew);
  line += palette.GetEntryText(paletteRace, paletteGroup, paletteEntry);
  return line;
}

// Buildings, trains, units and mines go through an object line, because they need a player and
// starting values; passives are created and placed directly. Any other class returns without a
// cursor refresh.
void CEditorInterface::PlacePaletteObject(i32 p, i32 x, i32 y, i32 layer) {
  if (!HasPaletteEntry()) return;
  const i32 recordId = palette.GetEntryRecordId(paletteRace, paletteGroup, paletteEntry, -1);
  const u32 classId = RecordClassOf(recordId);
  if (recordId == -1 || classId == 0xFFFFFFFFu) return;
  const bool owned = IsOfClass(classId, kClassBuilding) || IsOfClass(classId, kClassTrain) ||
                     IsOfClass(classId, kClassUnit) || IsOfClass(classId, kClassMine);
  // Buildings are refused on layer 1.
  if (IsOfClass(classId, kClassBuilding) && layer == 1) return;
  if (owned) {
    // The player has to exist before the line that names it is placed; if it cannot be made,
    // nothing is placed.
    if (!EnsurePlayer(p, 1)) return;
    CGeneric* object = editorShell->PlaceEditorObjectWithState(MakeObjectLine(p, x, y, recordId).Text());
    if (object) {
      if (auto* placed = dynamic_cast<CMapObject*>(object)) placed->SetVisibleMask(0xFFFF);
      // Only a train with bit 0x80 set in this record word becomes the selected object and takes
      // the current locomotive mode.
      if (IsOfClass(classId, kClassTrain) && (RecordValueOf(recordId, kTrainTypeWord) & 0x80)) {
        selectedOtherObject.Reset(object);
        if (auto* train = dynamic_cast<CTrain*>(object)) train->SetRouteParams(locomotiveMode, kLocomotiveRouteParam, -1, -1);
      }
      // A mine gets its player set separately, or null when the slot has no global player.
      if (CMine* mine = AsMine(object)) mine->SetPlayer(globalPlayers[p] ? globalPlayers[p]->GetWorldPlayer(0) : nullptr);
    }
  } else if (IsOfClass(classId, kClassPassive)) {
    // The reference from creation is held through placing and given back by the Release at the
    // end.
    CGeneric* object = CreateObjectFromRecord(recordId, nullptr, 1);
    if (!object) return;
    if (auto* placed = dynamic_cast<CMapObject*>(object)) placed->SetVisibleMask(0xFFFF);
    const u32 flags = RecordValueOf(recordId, kValuePassiveFlags);
    const u8 direction = u8(editorCursor.TakeFacing() * 64);
    CPassive* passive = AsPassive(object);
    // The tests run in order, so a passive with several of these flags takes the first match. Only
    // the edge and corner branch uses edgeOrientation, and only the bridge and locomotive branches
    // change a selection.
    if ((flags & kPassiveEdgeOrCorner) && passive) {
      passive->PlaceCornerOrEdge(x, y, layer, direction, i8(edgeOrientation));
    } else if (flags & kPassiveSingleBridge) {
      selectedPassive.Reset(object);
      object->PlaceAtCell(x, y, layer, direction, 1);
    } else if (flags & kPassiveLocomotive) {
      selectedOtherObject.Reset(object);
      object->PlaceAtCell(x, y, layer, direction, 1);
      if (auto* train = dynamic_cast<CPassiveTrain*>(object))
        train->SetRouteParams(locomotiveMode, kLocomotiveRouteParam, -1, -1);
    } else {
      object->PlaceAtCell(x, y, layer, direction, 1);
    }
    object->Release();
  } else {
    return;
  }
  // Reached also when the object line produced no object; the early returns above skip it.
  editorCursor.RequestRefresh();
  editorCursor.Follow(x, y, toolMode);
}

// A missing record reads as 0, so flag tests on it come out false.
u32 CEditorInterface::RecordValueOf(i32 recordId, i32 index) {
  const CRecordEntry* entry = recordId < 0 ? nullptr : GetRecordEntry(recordId);
  return entry ? entry->GetValue(index) : 0;
}

void CEditorInterface::DeleteObject(CGeneric* object) {
  // Keeps the object alive to the end of the function, since the next line gives up the caller's
  // reference.
  CObjectRef<CGeneric> held(object);
  if (object) object->Release();  // the caller's reference passes to this call
  if (!object) return;
  // A selection still pointing at the object would keep holding it after its removal.
  for (CObjectRef<CGeneric>* selection : {&selectedObject, &selectedPassive, &selectedOtherObject})
    if (selection->Get() == object) selection->Release();
  if (IsObjectOf(object, kClassPlayerStructure)) {
    // Markers kept in the players' start and production point tables are not deleted this way: the
    // call returns with the marker in place.
    for (i32 p = 0; p < 16; ++p)
      if (startPointMarkers[p].Get() == object || productionPointMarkers[p].Get() == object) return;
    auto* marker = static_cast<CPlayerStructure*>(object);
    // Mark points and level production points are removed through their own lists rather than by
    // Remove on the marker. A player structure of another marker kind is left standing.
    if (marker->GetMarkerKind() == kMarkerMarkPoint) {
      object->AddRef();
      RemoveMarkPointByMarker(object);
    } else if (marker->GetMarkerKind() == kMarkerProductionPoint) {
      object->AddRef();
      RemoveLevelProductionPointByMarker(object);
    }
  } else {
    object->Remove(0, nullptr);
  }
  editorCursor.RequestRefresh();
  const CCursorCell& cell = CTerrainX::CursorCell();
  editorCursor.Follow(cell.x, cell.y, toolMode);
}

void CEditorInterface::ScatterPaletteObjects(const CCellRect& r, i32 layer, i32 always) {
  if (!HasPaletteEntry() || r.IsEmpty()) return;
  // A cell is passed over when its draw is above this. With always set and an area size of 1 it is
  // 32767; otherwise it is areaValue eighths of that, so 4 gives 131068 / 8 = 16383.
  const i32 threshold = always && areaSize == 1 ? 32767 : areaValue * 32767 / 8;
  const i32 count = palette.GetItemCount(paletteRace, paletteGroup, paletteEntry);
  // Starts where the last call stopped and is stored back at the end, so repeated strokes go on
  // through the subgroup's items.
  i32 counter = paletteCounter;
  for (i32 by = r.y0 / kBlockSize; by <= (r.y1 - 1) / kBlockSize; ++by)
    for (i32 bx = r.x0 / kBlockSize; bx <= (r.x1 - 1) / kBlockSize; ++bx) {
      // The block's cells are clipped to the rectangle, whose x1 and y1 are exclusive.
      const i32 y0 = std::max(r.y0, by * kBlockSize), y1 = std::min(r.y1, (by + 1) * kBlockSize);
      const i32 x0 = std::max(r.x0, bx * kBlockSize), x1 = std::min(r.x1, (bx + 1) * kBlockSize);
      for (i32 y = y0; y < y1; ++y)
        for (i32 x = x0; x < x1; ++x) {
          if (i32(StepRandom(areaBrushRandom)) > threshold) continue;
          bool skipped = false;
          // Clears passives from the cell and finds out whether something else blocks it. The
          // callback returns true only after a removal that took the object out of the block grid.
          ForEachObjectInBlocks(CCellRect{x, y, x + 1, y + 1}, [&](CGeneric& object) {
            if (skipped || !StandsOnCell(object, x, y, layer)) return false;
            const u32 id = object.GetClassId();
            if (IsOfClass(id, kClassPassive)) {
              const CPassive* passive = AsPassive(&object);
              // Trigger passives and those flagged to be kept stay, and the cell gets no new
              // object.
              if (IsOfClass(id, kClassTriggerPassive) || (passive && (passive->GetPassiveFlags() & kPassiveKeptByArea))) {
                skipped = true;
                return false;
              }
              object.Remove(0, nullptr);
              auto* placed = dynamic_cast<CMapObject*>(&object);
              return placed && !placed->IsInBlockGrid();
            }
            if (IsOfClass(id, kClassBuilding) || IsOfClass(id, kClassUnit) || IsOfClass(id, kClassTrain)) skipped = true;
            return false;
          });
          if (skipped) continue;
          // The stored counter may come from an entry with more items, so it is checked before use
          // as well as after. With 3 items the picks run 0, 1, 2, 0; skipped cells don't advance
          // it.
          if (counter >= count) counter = 0;
          const i32 recordId = palette.GetEntryRecordId(paletteRace, paletteGroup, paletteEntry, counter);
          if (++counter >= count) counter = 0;
          CGeneric* object = CreateObjectFromRecord(recordId, nullptr, 1);
          if (!object) continue;
          object->PlaceAtCell(x, y, layer, 0, 1);
          object->Release();
        }
    }
  paletteCounter = counter;
}

// The object must be on the same layer. A one-cell object is compared by its own cell, a larger
// one by whether it occupies the given cell.
bool CEditorInterface::StandsOnCell(CGeneric& object, i32 x, i32 y, i32 layer) {
  auto* placed = dynamic_cast<CMapObject*>(&object);
  if (!placed || placed->GetLevel() != layer) return false;
  if (placed->IsOneCell()) return placed->GetCellX() == x && placed->GetCellY() == y;
  return placed->OccupiesCell(x, y, layer);
}
