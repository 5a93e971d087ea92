// The paratrooper: its stream form, the descent with its poses, touch-down, the squad it
// joins or forms, and the hits that destroy its parachute.
#include "aircraft/paratrooper.h"

#include "buildings/building_player_links.h"
#include "core/transfer.h"
#include "gamedata/cell_word.h"
#include "gamedata/parameter_streams.h"
#include "gamedata/record_values.h"
#include "gamedata/terrain_queries.h"
#include "humans/human_squad.h"
#include "objects/cell_occupancy.h"
#include "objects/command_ids.h"
#include "objects/object_creation.h"
#include "objects/object_services.h"
#include "objects/order.h"
#include "players/player.h"
#include "projectiles/projectile.h"
#include "subobjects/weapon.h"

namespace {

constexpr u32 kLandingKinds = 0x00FF;
constexpr u32 kWalkablePassiveBits = 7;
constexpr i32 kGroundCategory = 1;

void TransferParatrooper(CTransfer& t, CParatrooper& p) {
  TransferRecordId(t, p.carriedRecord);
  t.U32(p.descentState).U32(p.poseStep).U32(p.endPose).U32(p.driftX).U32(p.driftY);
  t.U32(p.descentRate).U32(p.attackerPlayer).Position(p.targetCell).U32(p.paradropGroup);
  t.Position(p.landingCell);
}

// Puts an outside coordinate on the low edge of the border cell, not on its centre: with high 64,
// anything from 16384 on becomes 16128.
i32 ClampFineToCells(i32 fine, i32 low, i32 high) {
  const i32 cell = fine >> 8;
  if (cell < low) return low << 8;
  if (cell >= high) return (high << 8) - 256;
  return fine;
}

i32 PlayerNumberOf(CGeneric* object) {
  CObjectOwner* owner = object ? object->GetPlayer() : nullptr;
  return owner ? owner->GetIffNumber() : -1;
}

// The order holds its point as bytes, so the cell must be given in whole cells, not fine units.
// Without a cell the point is left as constructed.
void SendOrder(CHumanSquad& squad, u16 command, const CMapPos* cell) {
  CRefPtr<COrder> order;
  order.Attach(new COrder(command));
  if (!order) return;
  if (cell) {
    order->firstPoint[0] = u8(cell->x);
    order->firstPoint[1] = u8(cell->y);
    order->firstPoint[2] = u8(cell->z);
  }
  squad.ReceiveOrder(order.Get(), 0);
}

}  // namespace

CParatrooper* AsParatrooper(CGeneric* object) {
  return object && object->GetClassId() == kClassParatrooper ? static_cast<CParatrooper*>(object)
                                                             : nullptr;
}

bool CParatrooper::Save(CStream& stream) {
  if (!CAircraft::Save(stream)) return false;
  WriteForm(stream, *this, TransferParatrooper);
  return true;
}

bool CParatrooper::Load(CStream& stream) {
  if (!CAircraft::Load(stream)) return false;
  ReadForm(stream, *this, TransferParatrooper);
  return true;
}

u16 CParatrooper::GetCrewCount() {
  return descentState == kFalling || descentState == kLandedDead ? 0 : 1;
}

// A mesh that is missing or has no poses counts as having one, so pose 0 stays valid.
i32 CParatrooper::PoseLimit() {
  const CObjectMesh* mesh = GetMesh(0);
  const i32 count = mesh ? mesh->GetPoseCount() : 1;
  return count == 0 ? 1 : count;
}

void CParatrooper::StartDescent(const CMapPos& at, u8 heading, i32 humanRecord,
                                const CMapPos& target) {
  // Rounds the heading to one of eight directions: 46 becomes 32, 47 becomes 64, and 250 wraps to
  // 0.
  const u8 h = u8((heading & 0xE0) + ((heading & 31) >= 15 ? 32 : 0));
  const u16 own = player ? player->GetPlayerBit() : 0;
  SetVisibleMask(u16(BlockPlayersAt(at) | own));
  PlaceAt(at, CByte3{{h, 0, 0}});
  descentState = kDescending;
  carriedRecord = humanRecord;
  targetCell = target;
  // The parachute takes as many hit points as the human it carries, and HitParachute counts them
  // down.
  hitPoints = u16(RecordWordOf(humanRecord, kHumanValueHitPoints, 0));
  const u32 tick = CurrentGameTick();
  const u32 cx = u32(at.CellX());
  const u32 cy = u32(at.CellY());
  // Tick and cell vary the drift without drawing a random number, so equal game states give equal
  // descents. Each drift lies in -3 to 2: tick 100 and column 10 give 110 % 6 - 3 = -1. The rate
  // lies between 2 below and 1 above the record's speed.
  driftX = i32((cx + tick) % 6) - 3;
  driftY = i32((u32(h) + tick + cy) % 6) - 3;
  descentRate = i32((tick + cx + cy) & 3) - 2 + i32(RecordValue(*this, kAircraftValueSpeed));
  const u32 first = RecordValue(*this, kTrooperValueOpening);
  const u32 last = RecordValue(*this, kTrooperValueOpening + 1);
  if (first < u32(PoseLimit())) animationFrame = u16(first);
  endPose = i32(last);
  poseStep = last < first ? -1 : 1;
}

// Each animation is a pair of record words, first and last pose, and runs backwards when the last
// is the smaller. A first pose the mesh does not have leaves the current one standing.
void CParatrooper::SetAnimation(i32 state) {
  i32 word = kTrooperValueDescent;
  if (state == kFalling) word = kTrooperValueFalling;
  else if (state == kLanding || state == kLanded) word = kTrooperValueLanding;
  else if (state == kCrashLanding || state == kLandedDead) word = kTrooperValueCrash;
  const u32 first = RecordValue(*this, word);
  const u32 last = RecordValue(*this, word + 1);
  if (first < u32(PoseLimit())) animationFrame = u16(first);
  endPose = i32(last);
  poseStep = last < first ? -1 : 1;
}

void CParatrooper::StepPose() {
  const i32 next = i32(animationFrame) + poseStep;
  if (next >= 0 && next < PoseLimit()) animationFrame = u16(next);
}

i32 CParatrooper::Tick(u32 tickFlags) {
  // The generic frame counter would run the poses on its own: the paratrooper steps them.
  const u16 pose = animationFrame;
  if (!COwnedObject::Tick(tickFlags)) return 0;
  animationFrame = pose;
  coverLevel = coverLevel >= 11 ? u8(coverLevel - 10) : 0;
  // Relies on the airborne states being numbered in one unbroken range; any other state goes to
  // the landing.
  if (descentState >= kDescending && descentState <= kCrashLanding)
    Descend();
  else
    FinishLanding();
  return 1;
}

// One tick of the way down: pose, fall and drift, then either touch-down or the start of the
// landing animation. The states with an open parachute have their own rate and drift; the others
// drop straight down at the record's free-fall speed.
void CParatrooper::Descend() {
  if (i32(animationFrame) == endPose) {
    // Descending and falling repeat their animation, while the two landing animations hold their
    // last pose until the ground is reached.
    if (descentState == kDescending || descentState == kFalling) SetAnimation(descentState);
  } else {
    StepPose();
  }
  const bool open = descentState == kDescending || descentState == kLanding;
  i32 fall = open ? descentRate : i32(RecordValue(*this, kTrooperValueFreeFall));
  // At least one unit a tick, so the trooper is sure to come down.
  if (fall < 1) fall = 1;
  const CCellRect rect = GetLevelRect();
  const i32 x = ClampFineToCells(i32(position.x) + (open ? driftX : 0), rect.x0, rect.x1);
  const i32 y = ClampFineToCells(i32(position.y) + (open ? driftY : 0), rect.y0, rect.y1);
  MoveTo(CMapPos{u16(x), u16(y), u16(i32(position.z) - fall)}, angles);
  const i32 ground = GetLandingHeight();
  const i32 z = position.z;
  // Touches down as soon as another step would end below the ground. At height 110, fall 12 and
  // ground 100, that step would reach 98, so the trooper lands now.
  if (z - fall < ground) {
    // The human dies here, on a bad cell or without its parachute: its one loss.
    const bool survives = open && IsLandingCellClear();
    descentState = survives ? kLanded : kLandedDead;
    if (!survives) CountLoss();
    return;
  }
  if (descentState != kDescending && descentState != kFalling) return;
  const bool descending = descentState == kDescending;
  const i32 first = i32(RecordValue(*this, descending ? kTrooperValueLanding : kTrooperValueCrash));
  const i32 touch =
      i32(RecordValue(*this, descending ? kTrooperValueTouchPose : kTrooperValueImpactPose));
  // The poses from the first one to the touch pose, one per tick, tell how early to begin. With
  // first 20, touch 26 and fall 8, the landing starts 48 above the ground, so that the touch pose
  // meets it. The 64-bit type keeps the product from overflowing.
  const i64 lead = first > touch ? i64(first) - touch : i64(touch) - first;
  if (z - lead * fall <= ground) {
    descentState = descending ? kLanding : kCrashLanding;
    SetAnimation(descentState);
  }
}

// The last animation plays out first; the human then becomes part of a squad and the parachute is
// removed.
void CParatrooper::FinishLanding() {
  if (i32(animationFrame) != endPose) {
    StepPose();
    return;
  }
  // A death in state 5 was counted when it happened.
  if (descentState == kLanded) {
    // Checked again because the cell may have been taken since the touch-down.
    if (IsLandingCellClear())
      JoinOrFormSquad();
    else
      CountLoss();
  }
  Remove(0, nullptr);
}

// Comes down into a squad of the same player and drop standing in this cell, if it accepts the
// human; otherwise a new squad is made for this one human.
void CParatrooper::JoinOrFormSquad() {
  const i32 squadRecord = RecordWordOf(carriedRecord, kHumanValueSquadRecord, -1);
  if (squadRecord == -1) return;
  const u8 heading = angles.values[0];
  CObjectRefArray squads;
  CollectHumanSquadsInCell(0xFFFF, 0, GetCellX(), GetCellY(), GetLevel(), squads);
  for (CObjectRef<>& entry : squads) {
    auto* squad = static_cast<CHumanSquad*>(AsGeneric(entry.Get()));
    if (squad && squad->paradropGroup == paradropGroup && squad->player == player &&
        squad->JoinFromParachute(carriedRecord, position, heading))
      return;
  }
  squads.RemoveAll();
  CRefPtr<CGeneric> made;
  made.Attach(CreateObjectFromRecord(squadRecord, player, 1));
  if (!made || !IsOfClass(made->GetClassId(), kClassHumanSquad)) return;
  auto* squad = static_cast<CHumanSquad*>(made.Get());
  const bool landed = player && player->IsJobSettled(paradropGroup);
  squad->AddHumanFromRecord(position, heading, carriedRecord, landed ? 1 : 0);
  // Remembered when a new squad is formed, for FindLandedSquad to search.
  landingCell = CMapPos{u16(GetCellX()), u16(GetCellY()), u16(GetLevel())};
  squad->paradropGroup = paradropGroup;
  if (CPlayer* owner = AsPlayer(player)) owner->ApplyStandingOrders(*squad);
  // The join and move orders are sent between the begin and end commands, so these four calls must
  // keep their order. The target is already in whole cells, as SendOrder needs.
  SendOrder(*squad, kCommandBeginQuickRecord, nullptr);
  SendOrder(*squad, kCommandJoinDrop, nullptr);
  SendOrder(*squad, kCommandMove, &targetCell);
  SendOrder(*squad, kCommandEndQuickRecord, nullptr);
}

// Searches just the remembered cell, so a squad that has since walked on is not found and the
// result is null.
CHumanSquad* CParatrooper::FindLandedSquad() {
  if (landingCell.z == kNoLandingLevel) return nullptr;
  CObjectRefArray squads;
  CollectHumanSquadsInCell(0xFFFF, 0, landingCell.x, landingCell.y, landingCell.z, squads);
  for (CObjectRef<>& entry : squads) {
    auto* squad = static_cast<CHumanSquad*>(AsGeneric(entry.Get()));
    if (squad && squad->player == player && squad->paradropGroup == paradropGroup) return squad;
  }
  return nullptr;
}

// A floor above the cell's own altitude is used as it is. Otherwise the height is worked out at
// the exact fine position within the cell.
u16 CParatrooper::GetLandingHeight() {
  const i32 x = GetCellX();
  const i32 y = GetCellY();
  const u16 surface = GetCellFloorHeight(x, y, 0);
  const u16 altitude = IsCellOnMap(x, y) ? u16(cellMaps.altitude[CellIndex(x, y)] & kHeightMask) : 0;
  if (surface > altitude) return surface;
  CMapPos at{position.x, position.y, 0};
  return ComputeGroundHeight(at);
}

u32 CParatrooper::IsLandingCellClear() {
  const i32 x = GetCellX();
  const i32 y = GetCellY();
  if (!IsCellOnMap(x, y)) return 0;
  const u32 kind = CellKind(cellMaps.cellWords[CellIndex(x, y)]);
  // Each cell kind is one bit of the mask, so kinds 0 to 7 pass and kind 8 does not.
  if (!(kLandingKinds & (1u << kind))) return 0;
  CObjectRef<CMapObject> found;
  if (!FindObjectAtCell(kGroundCategory, x, y, 0, found, this)) return 1;
  // An object in the cell blocks the landing unless it is a passive one with at least one of the
  // three lowest flag bits set.
  return IsOfClass(found->GetClassId(), kClassPassive) &&
                 (RecordValue(*found, kValuePassiveFlags) & kWalkablePassiveBits) != 0
             ? 1
             : 0;
}

void CParatrooper::CountLoss() {
  if (player) player->CountHumanLost(0);
}

void CParatrooper::NotifyDestroyed(i32 report, CObjectOwner* argument) {
  COwnedObject::NotifyDestroyed(report, argument);
  CountLoss();
}

// Damage equal to the remaining hit points already destroys the parachute. What follows depends on
// how far the descent has come.
i32 CParatrooper::HitParachute(i32 damage, i32 attacker) {
  if (damage < i32(hitPoints)) {
    hitPoints = u16(hitPoints - damage);
    return 0;
  }
  hitPoints = 0;
  // Both flags must be set, and the active one is cleared next, so a parachute is destroyed once
  // and later hits return 0.
  if ((flags & (kFlagActive | kFlagInBlockGrid)) != (kFlagActive | kFlagInBlockGrid)) return 0;
  flags &= ~kFlagActive;
  attackerPlayer = attacker;
  // In the air the human's loss is left to Descend at touch-down. A human already landed is past
  // that point, and FinishLanding counts nothing for a dead one, so its loss is counted here.
  if (descentState == kDescending) {
    descentState = kFalling;
    SetAnimation(kFalling);
  } else if (descentState == kLanding) {
    // The animation is not restarted, so the landing poses already begun run on.
    descentState = kCrashLanding;
  } else if (descentState == kLanded) {
    descentState = kLandedDead;
    CountLoss();
  }
  return kParachuteDestroyed;
}

i32 CParatrooper::TakeDamage(const CMapPos&, const CByte3&, i32, i32, i32 crewDamage, i32, i32,
                             i32) {
  // Of all the damage values only the crew's counts, and no attacker is known here.
  return HitParachute(crewDamage, -1);
}

i32 CParatrooper::TakeDamageFrom(CGeneric* attacker, const CMapPos&, const CByte3&, i32, i32,
                                 i32 crewDamage, i32, i32, i32) {
  i32 number = -1;
  if (attacker && IsOfClass(attacker->GetClassId(), kClassProjectile)) {
    auto* shot = static_cast<CProjectile*>(attacker);
    // The shooter's owner gets the hit; if the shooter is gone or has no owner, the projectile's
    // own player does. Attackers other than projectiles leave the number at -1.
    number = PlayerNumberOf(shot->GetShooter());
    if (number < 0) number = PlayerNumberOf(shot);
  }
  return HitParachute(crewDamage, number);
}
