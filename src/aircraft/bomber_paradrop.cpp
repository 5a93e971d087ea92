// The carrier's drop: its start, the jumps over the target area one per cell flown, and the
// bomber's destruction with the troops lost aboard and its crew bailing out.
#include "aircraft/bomber.h"

#include "aircraft/paratrooper.h"
#include "core/random.h"
#include "gamedata/parameter_database.h"
#include "objects/object_creation.h"
#include "subobjects/weapon.h"

namespace {

constexpr i32 kBailOutSpacing = 128;

}  // namespace

void CBomber::StartParadrop(const CMapPos& start, const CMapPos& aim, i32 troops, u32 purchase) {
  // Must be set before EnterStraightRun, which aims the run at it.
  target = aim;
  purchaseFlag = purchase;
  projectileRecord = -1;
  bombsLeft = 0;
  paradrop = 1;
  troopRecord = troops;
  troopCount = CountRecordCrewSeats(troops >= 0 ? GetRecord(troops) : nullptr);
  // Counts occupied seats, not seat numbers; -1 means nobody is left to jump.
  nextTroop = troopCount < 1 ? -1 : 0;
  EnterStraightRun(start);
  runWidth = 0;
  echelonOffset = 0;
  releaseInterval = -1;
  flightState = kFlightApproach;
}

// FlyStraight calls this in place of its bomb logic, so releaseInterval is free to count the ticks
// to the next jump. It stays -1 until the first one.
void CBomber::UpdateParadrop() {
  const i32 dist = EuclideanFineDistance(position, target);
  const i32 speed = GetSpeed();
  // Below three quarters of its hit points, the carrier starts dropping at once wherever it is.
  const bool damaged = i32(GetHitPoints()) < i32(GetMaxHitPoints()) * 3 / 4;
  if (troopCount > 0 && nextTroop >= 0) {
    if (troopCount == 1) {
      if (dist < speed || damaged) DropParatrooper();
    } else {
      bool jump = false;
      if (releaseInterval >= 0)
        jump = --releaseInterval <= 0;
      else
        jump = dist <= (troopCount / 2) * 256 || damaged;
      if (jump) {
        DropParatrooper();
        // One cell of flight between jumps: speed 40 gives 6 ticks.
        releaseInterval = i32(256u / u32(speed));
      }
    }
  }
  if (flightState == kFlightLeaving &&
      dist > i32(RecordValue(*this, kBomberValueApproach)) * 256 - echelonOffset)
    Remove(0, nullptr);
}

// Empty seats are skipped in the numbering. With humans in seats 0, 2 and 3 and nextTroop 1, seat
// 2 jumps and seat 3 shows that more remain.
void CBomber::DropParatrooper() {
  const u32* troops = troopRecord >= 0 ? GetRecord(troopRecord) : nullptr;
  i32 chosen = -1;
  bool more = false;
  i32 number = 0;
  for (i32 seat = 0; seat < kCrewSeats; ++seat) {
    const i32 crew = GetRecordCrewId(troops, seat);
    if (crew == -1) continue;
    if (number == nextTroop) chosen = crew;
    if (number > nextTroop) more = true;
    ++number;
  }
  // Advanced before the launch, so a jump that fails is not tried again.
  nextTroop = more ? nextTroop + 1 : -1;
  if (chosen == -1) return;
  LaunchParatrooper(chosen, CMapPos{u16(target.CellX()), u16(target.CellY()), u16(target.Layer())},
                    0, purchaseFlag);
}

bool CBomber::LaunchParatrooper(i32 humanRecord, const CMapPos& targetCell, i32 k, u32 purchase) {
  const i32 trooperRecord = RecordWordOf(humanRecord, kHumanValueParatrooper, -1);
  if (trooperRecord == -1) return false;
  CRefPtr<CGeneric> made;
  made.Attach(CreateObjectFromRecord(trooperRecord, player, 1));
  CParatrooper* trooper = AsParatrooper(made.Get());
  if (!trooper) return false;
  const u8 heading = angles.values[0];
  CMapPos at = position;
  if (CObjectMesh* mesh = GetMesh(0)) {
    const CMeshPoint slot = mesh->GetPoint(kBomberDropSlot, heading);
    if (slot.x != kUndefinedMeshPoint)
      at = CMapPos{u16(at.x + slot.x), u16(at.y + slot.y), u16(at.z + slot.z)};
  }
  // Moves the k-th parachute k half cells along the mirrored heading, so those of a crew do not
  // open in one spot.
  if (k > 0) {
    const u8 aside = u8(256 - heading);
    volatile double x = double(at.x) + double(kBailOutSpacing * k) * double(Sine(aside));
    volatile double y = double(at.y) - double(kBailOutSpacing * k) * double(Cosine(aside));
    at.x = u16(i32(x));
    at.y = u16(i32(y));
  }
  trooper->StartDescent(at, heading, humanRecord, targetCell);
  // The group returned is passed in again at the next jump. Troopers carrying the same group can
  // join one squad after landing.
  if (player) paradropGroup = player->AddJobObject(this, trooper, paradropGroup, i32(purchase));
  trooper->paradropGroup = paradropGroup;
  return true;
}

void CBomber::NotifyDestroyed(i32 report, CObjectOwner* argument) {
  COwnedObject::NotifyDestroyed(report, argument);
  // Those still aboard are lost: with 8 troops and nextTroop 3, five are counted.
  if (paradrop && troopCount > 0 && nextTroop >= 0 && player)
    for (i32 lost = troopCount - nextTroop; lost > 0; --lost) player->CountHumanLost(0);
  const i32 crewRecord = i32(RecordValue(*this, kBomberValueCrewRecord));
  const u32* crew = crewRecord >= 0 ? GetRecord(crewRecord) : nullptr;
  // Half the time the crew goes down with the bomber. Without a crew record no random number is
  // drawn.
  if (!crew || (RandomDraw(kRandomGame) & 1) == 0) return;
  const CMapPos here{u16(GetCellX()), u16(GetCellY()), u16(GetLevel())};
  i32 k = 0;
  for (i32 seat = 0; seat < kCrewSeats; ++seat) {
    const i32 member = GetRecordCrewId(crew, seat);
    // Only a successful launch advances k, which leaves no gaps in the row.
    if (member != -1 && LaunchParatrooper(member, here, k, 0)) ++k;
  }
}
