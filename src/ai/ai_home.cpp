// The computer player's home cell and its count of key buildings by slot.
#include "ai/ai_player.h"

#include "ai/ai_cells.h"
#include "ai/ai_behaviours.h"
#include "core/object_list.h"
#include "gamedata/level.h"
#include "objects/generic.h"
#include "players/player.h"

namespace {

// Slots whose buildings stand for the base, best first.
constexpr i32 kHomeSlots[] = {5, 0, 1, 2};

CGeneric* EntryAt(CObjectList list, i32 i) { return AsGenericOrNull((*list)[i].Get()); }

}  // namespace

// Takes the first source that yields a cell: the active production point, a building in one of the
// home slots, the first live building, the first live unit, then the start cell. It returns 0 for
// the start cell or without a player. homePosition is rewritten along with out, so calling this on
// another computer player updates that player's home too.
i32 CAIPlayer::GetBasePosition(CMapPos& out) {
  homePosition.x = homePosition.y = 0;
  out.x = out.y = 0;
  if (!player) return 0;
  i32 x = 0, y = 0, layer = 0;
  if (player->GetActiveProductionPoint(x, y, layer)) {
    homePosition = CMapPos{u16(x), u16(y), u16(layer)};
    out = homePosition;
    return 1;
  }
  auto settle = [&](CGeneric* object) {
    out = CMapPos{u16(object->GetCellX()), u16(object->GetCellY()), 0};
    homePosition = out;
  };
  CObjectList& buildings = *player->GetBuildings();
  // Slots are the outer loop, so a slot 5 building late in the list still beats a slot 0 building
  // at its front.
  for (i32 slot : kHomeSlots) {
    for (i32 i = -1; NextLive(buildings, i);) {
      CGeneric* building = EntryAt(buildings, i);
      if (building && GetSlotOfRecord(RecordOf(building)) == slot) {
        settle(building);
        return 1;
      }
    }
  }
  for (CObjectList* list : {&buildings, player->GetUnits()}) {
    enemyBuildings.RemoveAll();
    siteDistances.RemoveAll();
    for (i32 i = -1; NextLive(*list, i);) {
      if (CGeneric* object = EntryAt(*list, i)) {
        settle(object);
        AIBehaviours().MeasureSites(*this);
        return 1;
      }
    }
  }
  i32 startX = 0, startY = 0;
  if (player->StartCell(startX, startY)) {
    // The start cell is brought into 0 to 255 by the remainder: 300 becomes 44.
    out.x = u16(startX % 256);
    out.y = u16(startY % 256);
  }
  homePosition = out;
  AIBehaviours().MeasureSites(*this);
  return 0;
}

i32 CAIPlayer::CountBuildingsOfSlot(i32 slot) {
  if (!player) return 0;
  i32 count = 0;
  CObjectList& buildings = *player->GetBuildings();
  for (i32 i = -1; NextLive(buildings, i);)
    count += GetSlotOfRecord(RecordOf(EntryAt(buildings, i))) == slot;
  return count;
}
