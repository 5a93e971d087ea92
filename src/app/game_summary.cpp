// Objects counted over the worlds' blocks, grouped in a sorted table so the lines keep their
// order from run to run; the cells units entered, by player; the weather areas of each world.
#include "app/game_summary.h"

#include <map>
#include <set>
#include <string>
#include <utility>

#include "app/game_session.h"
#include "core/object_list.h"
#include "core/trace_log.h"
#include "effects/mine.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/worlds.h"
#include "hud/game_interface.h"
#include "humans/human.h"
#include "objects/battle_statistics.h"
#include "objects/free_objects.h"
#include "objects/map_object.h"
#include "objects/object_owner.h"
#include "objects/owned_object.h"
#include "objects/player_record.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"

namespace {

struct CGroupTotals {
  i32 count = 0;
  i64 hitPoints = 0;
  i64 maxHitPoints = 0;
};

// A mine is nobody's own object: it is listed under the player who laid it.
const CObjectOwner* ListedOwner(CGeneric& object) {
  if (IsOfClass(object.GetClassId(), kClassMine)) return static_cast<CMine&>(object).GetLayingPlayer();
  return object.GetPlayer();
}

// A squad has no hit points of its own: its members' are counted.
void AddHitPoints(CGeneric& object, CGroupTotals& totals) {
  if (!IsOfClass(object.GetClassId(), kClassHumanSquad)) {
    totals.hitPoints += object.GetHitPoints();
    totals.maxHitPoints += object.GetMaxHitPoints();
    return;
  }
  auto& squad = static_cast<COwnedObject&>(object);
  for (i32 seat = 0; seat < kCrewSeats; ++seat)
    if (CObjectHuman* member = squad.GetCrewHuman(seat)) {
      totals.hitPoints += member->GetHitPoints();
      totals.maxHitPoints += RecordValue(*member, kHumanValueHitPoints) & 0xFFFF;
    }
}

std::string RecordName(const CGeneric& object) {
  const CRecordEntry* record = GetRecordEntry(object.recordId);
  const char* name = record ? record->GetName() : nullptr;
  return name ? name : "?";
}

}  // namespace

CNarrowString FormatGameSummary() {
  std::map<std::pair<i32, std::string>, CGroupTotals> groups;
  std::set<const CGeneric*> seen;
  bool anyWorld = false;
  for (CLevel* world : worlds) {
    if (!world) continue;
    anyWorld = true;
    ForEachFreeObject(*world, [&](CGeneric& object) {
      if (!IsOfClass(object.GetClassId(), kClassMapObject) || !seen.insert(&object).second) return;
      const CObjectOwner* owner = ListedOwner(object);
      const i32 player = owner ? owner->GetIffNumber() : -1;
      CGroupTotals& totals = groups[{player, RecordName(object)}];
      ++totals.count;
      AddHitPoints(object, totals);
    });
  }
  if (!anyWorld) return CNarrowString();
  CNarrowString text;
  for (const auto& [key, totals] : groups) {
    CNarrowString line;
    if (key.first < 0)
      FormatString(line, "objects %s neutral: %d, hit points %lld/%lld\n", key.second.c_str(),
                   totals.count, (long long)totals.hitPoints, (long long)totals.maxHitPoints);
    else
      FormatString(line, "objects %s player %d: %d, hit points %lld/%lld\n", key.second.c_str(),
                   key.first, totals.count, (long long)totals.hitPoints,
                   (long long)totals.maxHitPoints);
    text.Append(line.Text());
  }
  for (i32 player = 0; player < kStatisticsPlayers; ++player) {
    if (!battleStatistics.cellsEntered[player]) continue;
    CNarrowString line;
    FormatString(line, "moved player %d: %u cells\n", player, battleStatistics.cellsEntered[player]);
    text.Append(line.Text());
  }
  // What each side paid for its purchases in the first world, so that a run can tell a computer
  // player bought without watching its production queues.
  for (i32 slot = 0; slot < kPlayerSlotCount; ++slot) {
    const CPlayer* side = globalPlayers[slot] ? globalPlayers[slot]->GetWorldPlayer(0) : nullptr;
    if (side == nullptr) continue;
    const u32 units = side->statistics.counters[kStatisticUnitsCost];
    const u32 buildings = side->statistics.counters[kStatisticBuildingsCost];
    if (units == 0 && buildings == 0) continue;
    CNarrowString line;
    FormatString(line, "bought player %d: units for %u, buildings for %u\n", side->GetIffNumber(), units, buildings);
    text.Append(line.Text());
  }
  // Each side's money and its purchases in flight, by record and progress, so that a run can
  // tell a loaded game gave them back.
  for (i32 slot = 0; slot < kPlayerSlotCount; ++slot) {
    const CPlayer* side = globalPlayers[slot] ? globalPlayers[slot]->GetWorldPlayer(0) : nullptr;
    if (side == nullptr) continue;
    CNarrowString line;
    FormatString(line, "money player %d: %d of %d, purchases", side->GetIffNumber(), side->GetMoney(),
                 side->GetMoneyCapacity());
    const auto addOrder = [&](const CPurchaseOrder& order) {
      const CRecordEntry* record = GetRecordEntry(order.recordId);
      CNarrowString item;
      FormatString(item, " %s %d", record && record->GetName() ? record->GetName() : "?", order.progress);
      line.Append(item.Text());
    };
    for (i32 q = 0; q < side->productionQueues.GetSize(); ++q) {
      const CPurchaseOrderArray& orders = side->productionQueues[q].orders;
      for (i32 n = 0; n < orders.GetSize(); ++n) addOrder(orders[n]);
    }
    for (i32 n = 0; n < side->deliveries.GetSize(); ++n) addOrder(side->deliveries[n]);
    line.Append("\n");
    text.Append(line.Text());
  }
  for (i32 index = 0; index < kWorldCount; ++index) {
    const CLevel* world = worlds[index];
    if (!world) continue;
    CNarrowString line;
    FormatString(line, "weather world %d: rain %d, snow %d\n", index,
                 world->weather.typeCounts[kWeatherRain], world->weather.typeCounts[kWeatherSnow]);
    text.Append(line.Text());
  }
  CNarrowString totalsLine;
  FormatString(totalsLine, "tick %u: hit points lost %llu, objects destroyed %u, shots fired %u\n",
               GameSession().tickCounter, (unsigned long long)battleStatistics.hitPointsLost,
               battleStatistics.objectsDestroyed, battleStatistics.shotsFired);
  text.Append(totalsLine.Text());
  // Where the local player's selection stands, for runs that order it about.
  CGameInterface* local = LocalInterface();
  if (CGeneric* first = local != nullptr ? local->FirstSelected() : nullptr) {
    CNarrowString line;
    FormatString(line, "selected %d objects, the first at %d, %d", local->CountSelected(), first->GetCellX(),
                 first->GetCellY());
    text.Append(line.Text());
    // The others follow in selection order, so a run that moves a group can check every member.
    CObjectRefArray* selection = local->GetCurrentSelection();
    for (i32 index = -1; NextLive(selection, index);) {
      CGeneric* object = AsGeneric((*selection)[index].Get());
      if (object == first) continue;
      FormatString(line, "; then at %d, %d", object->GetCellX(), object->GetCellY());
      text.Append(line.Text());
    }
    text.Append("\n");
  }
  return text;
}

i32 WriteGameSummary() {
  const CNarrowString text = FormatGameSummary();
  if (text.IsEmpty()) return 0;
  WriteTraceLog("%s", text.Text());
  return 1;
}
