// Special-weapon strikes: planned at the head of the request queue with a strike code in place
// of a record, fired when the queue is served, and the warning that makes computer players
// move their units out of an announced strike.
#include "ai/ai_player.h"

#include <cstdlib>

#include "ai/ai_cells.h"
#include "ai/ai_group.h"
#include "ai/ai_orders.h"
#include "buildings/building.h"
#include "buildings/building_player_links.h"
#include "core/object_list.h"
#include "objects/generic.h"
#include "players/player.h"

namespace {

constexpr u32 kSlot4StrikeBit = 1u << 17;
constexpr u32 kSlot6StrikeBit = 1u << 18;
constexpr u32 kEvadeStrikesBit = 1u << 19;
// Compared with the firing building's action cost. Below it, OnStrikeAnnounced has the computer
// players evacuate their lone soldier, whatever their feature bits say.
constexpr i32 kCheapStrike = 4000;
constexpr i32 kStrikeReach = 4;  // units nearer than this on both axes move
constexpr i32 kEvasionStep = 6;
constexpr i32 kLowestProductionMode = -2;

// One row per strike code. The member pointer lets the single FireStrike body reset whichever
// counter belongs to the strike.
struct CStrikeKind {
  i32 code;
  i32 slot;
  u16 command;
  bool paid;
  u32 CAIPlayer::*counter;  // null: no counter to reset
};

// The strikes of slots 5 and 6 share secondStrikeCounter, so firing either one also restarts the
// wait that Think keeps for slot 6. The slot 8 strike is not checked against the player's money,
// and without a counter it also skips the strikeTargets cleanup in FireStrike.
const CStrikeKind kStrikeKinds[] = {
    {kAIStrikeSlot5, 5, kCommandSpyFlight, true, &CAIPlayer::secondStrikeCounter},
    {kAIStrikeSlot6, 6, kCommandStrike, true, &CAIPlayer::secondStrikeCounter},
    {kAIStrikeSlot4, 4, kCommandStrike, true, &CAIPlayer::firstStrikeCounter},
    {kAIStrikeSlot8, 8, kCommandStrike, false, nullptr},
};

// The cell 6 further away from the strike on each axis, kept on the world.
void EvadeCell(const CPlayer* player, i32 ux, i32 uy, i32 x, i32 y, i32& outX, i32& outY) {
  // The step is measured from the strike cell, not from the unit. With the strike at x 50, a unit
  // at 52 is sent to 56 and a unit at 49 to 44. A unit level with the strike goes to the lower
  // side, so the target differs from the strike cell on both axes before clamping.
  outX = ux > x ? x + kEvasionStep : x - kEvasionStep;
  outY = uy > y ? y + kEvasionStep : y - kEvasionStep;
  ClampCellToWorld(player, outX, outY);
}

}  // namespace

CBuilding* CAIPlayer::FirstBuildingOfSlot(i32 slot) {
  // An unfilled slot gives -1 and must be refused here, or it could match a building whose own
  // recordId is -1.
  const i32 record = GetSlotRecord(slot);
  if (!player || record < 0) return nullptr;
  CObjectList& buildings = *player->GetBuildings();
  for (i32 i = -1; NextLive(buildings, i);) {
    auto* building = dynamic_cast<CBuilding*>((*buildings)[i].Get());
    if (building && building->recordId == record) return building;
  }
  return nullptr;
}

// Returns 1 when the strike is in the queue afterwards, including when it was already there, and 0
// when nothing could be planned. The queue is searched before the building's state is asked, so a
// waiting strike still counts while its building is not ready.
i32 CAIPlayer::PlanStrike(i32 slot, i32 code, StrikeTargetChooser choose) {
  if (!IsEnemyPresent()) return 0;
  CBuilding* building = FirstBuildingOfSlot(slot);
  if (!building) return 0;
  for (const CAIRequest& request : requestQueue)
    if (request.recordId == code) return 1;
  // Only the first building of the slot is asked.
  if (!building->IsStateReady()) return 0;
  i32 x = 0, y = 0;
  // The chooser fills x and y. A cell already in strikeTargets is refused, which keeps two planned
  // strikes off the same cell.
  if (!(this->*choose)(x, y) || FindStrikeTarget(x, y) >= 0) return 0;
  const CMapPos cell{u16(x), u16(y), 0};
  strikeTargets.Add(cell);
  // The head position matters: FireStrike takes its cell from entry 0 and removes entry 0 without
  // searching for its code.
  requestQueue.InsertAt(0, CAIRequest{cell, code, 0});
  return 1;
}

i32 CAIPlayer::PlanSlot4Strike() {
  if (!(featureWord3 & kSlot4StrikeBit)) return 0;
  return PlanStrike(4, kAIStrikeSlot4, &CAIPlayer::ChooseUnitStrikeTarget);
}

i32 CAIPlayer::PlanSlot5Strike() {
  return PlanStrike(5, kAIStrikeSlot5, &CAIPlayer::ChooseStrikeTarget);
}

i32 CAIPlayer::PlanSlot6Strike() {
  if (!(featureWord3 & kSlot6StrikeBit)) return 0;
  return PlanStrike(6, kAIStrikeSlot6, &CAIPlayer::ChooseStrikeTarget);
}

bool CAIPlayer::IsStrikeCode(i32 recordId) {
  // A range test, so it depends on the numeric order of the codes: slot 5 has to stay the lowest
  // and slot 8 the highest, with no other record value between them.
  return recordId >= kAIStrikeSlot5 && recordId <= kAIStrikeSlot8;
}

// Expects the strike to be at the head of the queue. A missing building drops the request, while
// too little money or a refused order returns 0 and leaves it queued for another attempt.
i32 CAIPlayer::FireStrike(i32 code) {
  const CStrikeKind* kind = nullptr;
  for (const CStrikeKind& candidate : kStrikeKinds)
    if (candidate.code == code) kind = &candidate;
  if (!kind || requestQueue.IsEmpty()) return 0;
  // The slot 8 strike needs a slot 6 building standing as well as its own.
  CBuilding* building =
      code == kAIStrikeSlot8 && !FirstBuildingOfSlot(6) ? nullptr : FirstBuildingOfSlot(kind->slot);
  if (!building) {
    requestQueue.RemoveAt(0);
    return 0;
  }
  const CMapPos cell = requestQueue[0].cell;
  // Only compares the money with the cost; nothing is deducted here. An exact match is enough.
  if (kind->paid && GetMoney(player) < building->GetActionCost()) return 0;
  if (!BeginAIOrder(building, kind->command, {.x = cell.x, .y = cell.y})) return 0;
  if (kind->counter) {
    const i32 index = FindStrikeTarget(cell.x, cell.y);
    if (index >= 0) strikeTargets.RemoveAt(index);
    this->*(kind->counter) = 0;
  }
  requestQueue.RemoveAt(0);
  // Each fired strike lowers the mode by one, and passing -2 wraps it to 1. From 0 the next three
  // strikes give -1, -2 and 1. Think serves the queue only at 0 or below, so the wrap hands the
  // turn to planned construction.
  if (--productionMode < kLowestProductionMode) productionMode = 1;
  return 1;
}

i32 CAIPlayer::OnStrikeAnnounced(CGeneric* building, i32 x, i32 y) {
  auto* firing = dynamic_cast<CBuilding*>(building);
  // The firing building's owner decides the world. This player's own world is the fallback when
  // there is no building or it has no player as owner.
  CLevel* world = player ? player->world : nullptr;
  if (firing) {
    auto* owner = dynamic_cast<CPlayer*>(firing->GetPlayer());
    if (owner) world = owner->world;
  }
  CAIPlayer* computers[kPlayerSlotCount];
  const i32 count = ComputerPlayersOfWorld(world, computers);
  for (i32 i = 0; i < count; ++i) {
    CAIPlayer& ai = *computers[i];
    if (firing && firing->GetActionCost() < kCheapStrike) ai.EvacuateLoneSoldier(x, y);
    if (ai.featureWord3 & kEvadeStrikesBit) ai.EvadeStrike(x, y);
  }
  return 1;
}

// True means the unit was within reach, not that the move order was accepted. For a strike at (50,
// 50) a unit at (53, 47) is moved, but one at (54, 50) stays because a single axis at distance 4
// is enough to exclude it.
bool CAIPlayer::EvadeWithUnit(CGeneric* unit, i32 x, i32 y) {
  if (!unit) return false;
  const i32 ux = unit->GetCellX(), uy = unit->GetCellY();
  if (std::abs(ux - x) >= kStrikeReach || std::abs(uy - y) >= kStrikeReach) return false;
  i32 tx = 0, ty = 0;
  EvadeCell(player, ux, uy, x, y, tx, ty);
  BeginAIOrder(unit, kCommandMove, {.x = tx, .y = ty});
  return true;
}

void CAIPlayer::EvadeStrike(i32 x, i32 y) {
  // The last pool is left out of this pass.
  for (i32 category = 0; category < kAIPoolCount - 1; ++category) {
    CAIUnitPool& pool = Pool(category);
    // An order may change the pool: index by index, each unit held.
    for (i32 i = 0; i < pool.GetSize(); ++i) {
      CObjectRef<> held(pool[i].Get());
      EvadeWithUnit(AsGenericOrNull(held.Get()), x, y);
    }
  }
  EvadeStrikeWithGroups(x, y);
}

void CAIPlayer::EvadeStrikeWithGroups(i32 x, i32 y) {
  for (i32 type = 0; type < 4; ++type) {
    CAIGroupList& list = groupLists[type];
    for (i32 g = 0; g < list.GetSize(); ++g) {
      // The reference keeps the group alive while its members receive orders, and the list size is
      // read again on every turn because those orders may change the list.
      CObjectRef<> held(list[g].Get());
      auto* group = static_cast<CAIGroup*>(held.Get());
      for (i32 i = 0; i < group->GetMemberCount(); ++i)
        if (EvadeWithUnit(group->GetMember(i), x, y)) group->evasionCounter = 1;
    }
  }
}
