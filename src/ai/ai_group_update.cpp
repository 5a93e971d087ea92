// The group's update: the checks on its tick counter, the advance along the sector route in a
// four-column block, the choice of new targets by mode, and the rules that send it back.
// Orders may run unit scripts that take members out of the group (and a group out of its
// list): walks hold the group and the member and read the size at each step.
#include "ai/ai_group.h"

#include "ai/ai_cells.h"
#include "ai/ai_orders.h"
#include "ai/ai_player.h"
#include "gamedata/route_search.h"
#include "objects/commandable_object.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "players/global_player.h"
#include "players/player.h"
#include "humans/human_squad.h"

namespace {

// Drives a group through Update, which spreads its checks over different remainders of
// tickCounter. GetValidTarget decides whether the stored target still counts; WorkOnTarget then
// keeps it, swaps it or sends the group back; Advance moves one route node closer or, near the
// goal, calls Attack. These steps share target and the destination fields with MoveTo and
// ReceiveOrder. Going back disbands the group, so a 0 from WorkOnTarget or a true from GiveUp
// tells the caller to stop.
constexpr u32 kGroupTicks = 1000;
constexpr i32 kBlockColumns = 4;
constexpr i32 kPassiveRings = 5;
constexpr i32 kDefenceReach = 20;
constexpr i32 kLastEvasionUpdate = 40;
constexpr i32 kMostIdleChecks = 5;
constexpr i32 kStuckChecks = 3;
constexpr i32 kEscortAnchorCategory = 9;

u16 AmmoOf(CGeneric* object) { return object ? object->GetAmmo() : 0; }

i32 CellX(CGeneric* object) { return object->GetCellX(); }
i32 CellY(CGeneric* object) { return object->GetCellY(); }

// Where a unit target is heading: its move's cell or the building it attacks; false when that
// says nothing.
bool HeadingOf(CGeneric* unit, i32& x, i32& y) {
  COrder* order = CurrentOrderOf(unit);
  if (!order) return false;
  if (order->commandId == kCommandMove) {
    x = order->firstPoint[0];
    y = order->firstPoint[1];
    return true;
  }
  CGeneric* attacked = order->commandId == kCommandAttack ? order->GetTarget() : nullptr;
  if (!IsOfClassPath(attacked, kClassBuilding)) return false;
  x = CellX(attacked);
  y = CellY(attacked);
  return true;
}

}  // namespace

CPlayer* CAIGroup::OwnPlayer() const { return ai ? ai->player : nullptr; }

// Owner numbers outside 0 to 15 are refused before the shift; owner 3 tests bit 0x8 of the friend
// mask.
bool CAIGroup::IsAllied(CGeneric* object) const {
  CPlayer* own = OwnPlayer();
  if (!own || !IsOfClassPath(object, kClassOwnedObject)) return false;
  const i32 number = OwnerNumberOf(object);
  return number >= 0 && number < 16 && (own->friendMask & (1u << number));
}

void CAIGroup::MoveMember(i32 index, i32 x, i32 y, bool control) {
  CGeneric* unit = GetMember(index);
  if (!unit) return;
  ClampCellToWorld(OwnPlayer(), x, y);
  CObjectRef<> held(unit);
  BeginAIOrder(unit, kCommandMove, {.x = x, .y = y});
  if (control) unit->SetScriptControlFlag(1);
}

// Lays out rows of four cells: member 6 gets offset (2, 1). Offsets go by index, so they must be
// set again once the membership has changed.
void CAIGroup::SetBlockOffsets() {
  for (i32 i = 0; i < members.GetSize(); ++i) {
    members[i].offset[0] = i16(i % kBlockColumns);
    members[i].offset[1] = i16(i / kBlockColumns);
    members[i].offset[2] = 0;
  }
}

// An allied target is dropped for good, while one that fails another test stays stored and can
// count again later, for example when a building is manned again.
CGeneric* CAIGroup::GetValidTarget() {
  auto* object = AsGenericOrNull(target.Get());
  if (!object) return nullptr;
  if (IsAllied(object)) {
    target = CObjectRef<>();
    return nullptr;
  }
  if (!IsLiveObject(object)) return nullptr;
  if (mode == kGroupCaptureForce) {
    if (!IsSiteBuilding(object)) return nullptr;
    for (i32 i = 0; i < members.GetSize(); ++i)
      if (IsBoardingSquad(GetMember(i))) return object;
    auto* owner = dynamic_cast<CPlayer*>(object->GetPlayer());
    if (!owner || !owner->globalPlayer || owner->globalPlayer->kind != kPlayerComputer ||
        !HasCrewAboard(object))
      return object;
    return nullptr;
  }
  CPlayer* enemy = ai ? ai->GetEnemyWorldPlayer() : nullptr;
  if (!enemy || object->GetPlayer() != enemy) return nullptr;
  if (IsOfClassPath(object, kClassBuilding) && !HasCrewAboard(object)) return nullptr;
  return object;
}

bool CAIGroup::IsBoardingSquad(CGeneric* object) {
  auto* squad = dynamic_cast<CCommandableObject*>(object);
  return squad && IsOfClassPath(object, kClassHumanSquad) &&
         squad->GetState() == kSquadStateBoarding;
}

// Refused during a fight, leaving target and destination as they were. Otherwise the destination
// is the block's corner, the cell of member 0, which Update compares with the leader's position.
i32 CAIGroup::MoveTo(i32 x, i32 y, i32 layer) {
  (void)layer;  // the group moves on the ground layer
  if (members.IsEmpty() || IsFighting()) return 0;
  CObjectRef<> self(this);
  target = CObjectRef<>();
  SetBlockOffsets();
  for (i32 i = 0; i < members.GetSize(); ++i)
    MoveMember(i, x + members[i].offset[0], y + members[i].offset[1], true);
  destinationX = u32(x);
  destinationY = u32(y);
  destinationLayer = 0;
  return 1;
}

i32 CAIGroup::RegroupOnLeader() {
  CGeneric* leader = GetMember(0);
  if (!leader) return 0;
  CObjectRef<> self(this);
  const i32 x = CellX(leader), y = CellY(leader);
  for (i32 i = 1; i < members.GetSize(); ++i)
    MoveMember(i, x + members[i].offset[0], y + members[i].offset[1], false);
  return 1;
}

i32 CAIGroup::ReceiveOrder(COrder* order) {
  if (members.IsEmpty() || !order) return 0;
  CObjectRef<> self(this);
  RegroupOnLeader();
  CGeneric* payload = order->GetTarget();
  if (order->commandId == kCommandMove || order->commandId == kCommandAttack) {
    if (!payload) return 0;
    target = CObjectRef<>(payload);
    destinationX = order->commandId == kCommandMove ? order->firstPoint[0] : u32(CellX(payload));
    destinationY = order->commandId == kCommandMove ? order->firstPoint[1] : u32(CellY(payload));
    destinationLayer = 0;
    SetFlag(kGroupAttack, true);
    SetFlag(kGroupBack, false);
  }
  Advance();
  return 1;
}

i32 CAIGroup::Advance() {
  CGeneric* goal = GetValidTarget();
  if (!goal || IsFighting()) return 0;
  CObjectRef<> self(this);
  CObjectRef<> heldGoal(goal);
  // A defence force goes to where a unit is heading instead of chasing its cell; when the heading
  // is unknown the old destination stands.
  if (mode == kGroupDefenceForce && IsOfClassPath(goal, kClassUnit)) {
    i32 x = 0, y = 0;
    if (HeadingOf(goal, x, y)) {
      destinationX = u32(x);
      destinationY = u32(y);
    }
  } else {
    destinationX = u32(CellX(goal));
    destinationY = u32(CellY(goal));
  }
  CGeneric* leader = GetMember(0);
  if (!leader) return 0;
  CRegionRoute route;
  const i32 found = FindSectorRoute(CellX(leader), CellY(leader), 0, i32(destinationX),
                                    i32(destinationY), 0, 0, route);
  // A failed search counts as 0 nodes, which falls under the short-route case below and attacks
  // straight away.
  const i32 nodes = found > 0 ? route.GetSize() : 0;
  if (nodes > 2 && (groupFlags & kGroupCheckRoute) &&
      (mode == kGroupAttackForce || mode == kGroupCaptureForce)) {
    CAIObjectRefArray found;
    i32 c11 = 0, c12 = 0, c13 = 0;
    ai->SurveyRoute(route[2]->x, route[2]->y, i32(destinationX), i32(destinationY), found, c11, c12,
                    c13);
    // A sum of 1 is already enough to turn back an attack force with no category 9 member.
    if (mode == kGroupAttackForce && c12 + c13 > 0 && !HasMemberOfCategory(kEscortAnchorCategory)) {
      ReturnToGathering();
      return 0;
    }
  }
  // Three nodes or fewer mean a direct attack; with four the group moves to route[1], and the next
  // call searches the route afresh.
  if (nodes < 4) {
    Attack(goal);
    return 1;
  }
  SetBlockOffsets();
  const i32 x = route[1]->x, y = route[1]->y;
  for (i32 i = 0; i < members.GetSize(); ++i)
    MoveMember(i, x + members[i].offset[0], y + members[i].offset[1], true);
  return 1;
}

bool CAIGroup::HasMemberOfCategory(i32 category) const {
  for (i32 i = 0; i < members.GetSize(); ++i)
    if (ai->GetTypeCategory(RecordOf(members[i].unit.Get())) == category) return true;
  return false;
}

bool CAIGroup::HasMemberWithFlags(u32 mask) const {
  for (i32 i = 0; i < members.GetSize(); ++i)
    if (ai->HasClassificationFlags(members[i].unit.Get(), mask)) return true;
  return false;
}

// MoveTo comes before DisbandGroup, which clears the script control flags MoveTo sets and puts the
// members back in the pools. A fighting group gets no move, yet is disbanded all the same. The
// held reference keeps the group alive once its list entry is gone.
i32 CAIGroup::ReturnToGathering() {
  CObjectRef<> self(this);
  const CMapPos gathering = ai->gatheringPosition;
  MoveTo(gathering.x, gathering.y, 0);
  SetFlag(kGroupAttack, false);
  SetFlag(kGroupBack, true);
  target = CObjectRef<>();
  ai->DisbandGroup(this);
  return 0;
}

// Recent attackers of the members come first, and each one found is given to the whole group
// through Attack. If there was none, the group joins what its members' weapons are already aimed
// at.
i32 CAIGroup::StrikeBack() {
  CObjectRef<> self(this);
  bool struck = false;
  for (i32 i = 0; i < members.GetSize(); ++i) {
    auto* member = dynamic_cast<COwnedObject*>(GetMember(i));
    CGeneric* attacker = member ? member->GetRecentAttacker(0) : nullptr;
    if (!IsOfClassPath(attacker, kClassOwnedObject) || !IsLiveObject(attacker) ||
        IsAllied(attacker))
      continue;
    CObjectRef<> held(attacker);
    Attack(attacker);
    struck = true;
  }
  if (struck) return 1;
  for (i32 i = 0; i < members.GetSize(); ++i) {
    CGeneric* fought = WeaponTargetOf(GetMember(i));
    if (!IsLiveObject(fought)) continue;
    CObjectRef<> held(fought);
    Attack(fought);
  }
  return 1;
}

// The first member with a passive target in range decides for the group: members with ammunition
// are sent at that one object, busy ones included.
i32 CAIGroup::AttackNearbyPassive() {
  CObjectRef<> self(this);
  for (i32 i = 0; i < members.GetSize(); ++i) {
    CGeneric* member = GetMember(i);
    if (!member) continue;
    CGeneric* passive = ai->FindPassiveTargetNear(CellX(member), CellY(member), kPassiveRings);
    if (!passive) continue;
    CObjectRef<> held(passive);
    for (i32 j = 0; j < members.GetSize(); ++j)
      if (AmmoOf(GetMember(j)) != 0)
        BeginAIOrder(GetMember(j), kCommandAttack, {.payload = passive});
    return 1;
  }
  return 0;
}

// The point a defence force compares with: where its unit target heads, else its destination;
// a target that is not a unit is its own cell. False for a unit with no current order.
bool CAIGroup::DefencePoint(CGeneric* goal, i32& x, i32& y) const {
  if (!IsOfClassPath(goal, kClassUnit)) {
    x = CellX(goal);
    y = CellY(goal);
    return true;
  }
  if (!CurrentOrderOf(goal)) return false;
  if (!HeadingOf(goal, x, y)) {
    x = i32(destinationX);
    y = i32(destinationY);
  }
  return true;
}

// A new target for an attack force: the nearest enemy target, then one that is no site.
i32 CAIGroup::ChooseNewTarget(bool sitesToo) {
  i32 distance = 0;
  CGeneric* next = sitesToo ? ai->ChooseNearestEnemyTarget(distance) : nullptr;
  // With sitesToo both passes may run; without it the loop starts at pass 1. GetValidTarget tests
  // each candidate by the group's current mode, so a mode change has to come before this call.
  for (i32 pass = sitesToo ? 0 : 1; pass < 2; ++pass) {
    if (pass == 1) next = ai->ChooseNearestEnemyTargetNoSite(distance);
    target = CObjectRef<>(next);
    if (next) {
      destinationX = u32(CellX(next));
      destinationY = u32(CellY(next));
    }
    if (GetValidTarget()) {
      SetFlag(kGroupAttack, true);
      SetFlag(kGroupBack, false);
      return 1;
    }
  }
  return 0;
}

// Sends the group back unless it fights; true when it went.
bool CAIGroup::GiveUp() {
  if (IsFighting()) return false;
  ReturnToGathering();
  return true;
}

// Returns 0 when the group has gone back and been disbanded, 1 when it carries on, which includes
// a group that would have gone but is still fighting.
i32 CAIGroup::WorkOnTarget(CGeneric* goal) {
  if (mode == kGroupDefenceForce && goal) {
    i32 px = 0, py = 0;
    bool outOfReach = false;
    // Out of reach needs both: the members are not all within reach of the point, and the
    // destination is not either. An unknown point counts as within reach.
    if (DefencePoint(goal, px, py))
      outOfReach = !AllWithin(px, py, kDefenceReach) &&
                   !InSquare(i32(destinationX), i32(destinationY), px, py, kDefenceReach);
    const CMapPos home = ai->homePosition;
    const i32 fromHome = ai->GetRouteDistance(i32(destinationX), i32(destinationY), home.x, home.y);
    i32 fromEnemy = -1;
    if (CAIPlayer* enemyAI = ai->GetEnemyAI()) {
      CMapPos enemyHome = enemyAI->homePosition;
      enemyAI->GetBasePosition(enemyHome);
      fromEnemy =
          ai->GetRouteDistance(i32(destinationX), i32(destinationY), enemyHome.x, enemyHome.y);
    }
    // The destination may lie up to twice as far from home as from the enemy's base: with 20 to
    // the enemy, 40 from home is accepted, while 41 sends the group back unless it fights.
    if ((fromHome > 2 * fromEnemy || outOfReach) && GiveUp()) return 0;
    return 1;
  }
  if (mode == kGroupAttackForce && goal && IsOfClassPath(goal, kClassBuilding)) {
    const bool siteForces = HasMemberWithFlags(0x0F00);
    const bool buildingForces = HasMemberWithFlags(0x00F0);
    if (IsSiteBuilding(goal)) {
      if (siteForces || !buildingForces) return 1;
      // Forces that can only hurt buildings leave the site for the nearest other target.
      if (ChooseNewTarget(false)) return 1;
      return GiveUp() ? 0 : 1;
    }
    if (!siteForces && !buildingForces) {
      ReturnToGathering();
      return 0;
    }
    return 1;
  }
  if (mode == kGroupCaptureForce && !goal) {
    // The mode must change first, because ChooseNewTarget validates by it; in capture mode a
    // target that is no site would be refused.
    ai->SetGroupMode(this, kGroupAttackForce);
    if (ChooseNewTarget(false)) return 1;
    return GiveUp() ? 0 : 1;
  }
  if (mode == kGroupAttackForce && !goal) {
    if (ChooseNewTarget(true)) return 1;
    return GiveUp() ? 0 : 1;
  }
  if (mode == kGroupDefenceForce && !goal) {
    if (IsFighting()) {
      noTargetCounter = 0;
      return 1;
    }
    target = CObjectRef<>();
    // Update also raises this counter on each tick once it is above 0. The first idle check sets
    // 1; ten updates later it stands at 11, becomes 12 here and sends the group back.
    if (++noTargetCounter > kMostIdleChecks) {
      ReturnToGathering();
      return 0;
    }
  }
  return 1;
}

i32 CAIGroup::Update(u32 argument) {
  (void)argument;
  if (!ai || ai->enemyPlayer < 0 || !ai->GetEnemyWorldPlayer()) return 0;
  CObjectRef<> self(this);
  if (members.IsEmpty()) {
    ai->DisbandGroup(this);
    return 0;
  }
  i32 empty = 0;
  for (i32 i = 0; i < members.GetSize(); ++i) empty += AmmoOf(GetMember(i)) == 0;
  // Half is enough: with 4 members 2 dry ones give 4 >= 4 and the group leaves, with 5 it takes 3.
  if (2 * empty >= members.GetSize()) return ReturnToGathering();
  // 1000 is a multiple of 5, 10 and 20, so those checks keep their spacing across the wrap; the
  // check on 6 fires at 999 and again at 3.
  tickCounter = (tickCounter + 1) % kGroupTicks;
  if (noTargetCounter) ++noTargetCounter;
  if (stuckCounter) ++stuckCounter;
  CGeneric* goal = GetValidTarget();
  CObjectRef<> heldGoal(goal);
  if (tickCounter % 6 == 3 && mode == kGroupCaptureForce) {
    CPlayer* enemy = ai->GetEnemyWorldPlayer();
    const bool defended = goal && goal->GetPlayer() == enemy &&
                          IsOfClassPath(goal, kClassBuilding) && HasCrewAboard(goal) &&
                          !HasMemberWithFlags(0x0F00);
    if ((!goal || defended) && GiveUp()) return 0;
  }
  CGeneric* leader = GetMember(0);
  if (tickCounter % 20 == 0 && goal && CurrentCommandOf(leader) == kCommandAttack &&
      !HasEngagedWeapon(leader) && AmmoOf(leader) != 0) {
    // Started here at 1, the counter grows by 1 each update and stands at 21 at the next of these
    // checks, past the limit of 3. An engaged leader's weapon resets it in between.
    if (stuckCounter == 0)
      stuckCounter = 1;
    else if (stuckCounter > kStuckChecks)
      AttackNearbyPassive();
  }
  if (tickCounter % 10 == 2 && HasEngagedWeapon(GetMember(0))) stuckCounter = 0;
  if (tickCounter % 10 == 4 && !WorkOnTarget(goal)) return 0;
  // A running evasion holds back striking back and advancing. From 1, the counter reaches 41 on
  // the 40th update and is cleared, so both can resume in that same update.
  if (evasionCounter != 0 && ++evasionCounter > kLastEvasionUpdate) evasionCounter = 0;
  if (evasionCounter == 0 && !members.IsEmpty()) {
    if (tickCounter % 10 == 8) StrikeBack();
    // Read again, since the orders above may have run scripts that removed the old leader.
    leader = GetMember(0);
    if (tickCounter % 5 == 1 && !members.IsEmpty() && !IsBusy() && leader &&
        !(u32(CellX(leader)) == destinationX && u32(CellY(leader)) == destinationY))
      Advance();
  }
  return 1;
}
