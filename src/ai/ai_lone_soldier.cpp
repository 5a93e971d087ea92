// The lone soldier: the one man of a one-man squad whom the computer player keeps in sound
// buildings of its base, takes out when the building is badly hit or after a while, splits off
// a larger squad, and takes out at once when a strike is aimed at his building.
#include "ai/ai_player.h"

#include "ai/ai_cells.h"
#include "ai/ai_orders.h"
#include "core/object_list.h"
#include "core/random.h"
#include "objects/generic.h"
#include "players/player.h"

namespace {

constexpr i32 kLastBaseSlot = 8;
constexpr i32 kBadlyHit = 39;      // health ratio at or below which he leaves
constexpr i32 kShelterSound = 40;  // a new shelter must be above it
constexpr i32 kLongestStay = 60;
constexpr i32 kShelterRadius = 9;

// Hit points x 256 / maximum; -1 without a maximum.
i32 HealthRatio(CGeneric& building) {
  const i32 most = building.GetMaxHitPoints();
  return most == 0 ? -1 : i32(building.GetHitPoints()) * 256 / most;
}

}  // namespace

CGeneric* CAIPlayer::LiveLoneSoldier() {
  auto* soldier = AsGenericOrNull(loneSoldier.Get());
  if (IsLiveObject(soldier)) return soldier;
  loneSoldier = CObjectRef<>();
  return nullptr;
}

i32 CAIPlayer::ManageLoneSoldier() {
  CGeneric* soldier = LiveLoneSoldier();
  if (!soldier || !soldier->container) return 1;
  CObjectRef<> held(soldier->container);
  CGeneric* container = soldier->container;
  if (IsOfClassPath(container, kClassBuilding)) {
    ++loneSoldierTimer;
    const i32 ratio = HealthRatio(*container);
    if ((ratio >= 0 && ratio <= kBadlyHit) || loneSoldierTimer > kLongestStay) {
      BeginAIOrder(container, kCommandExitCrew);
      loneSoldierTimer = 0;
    }
    return 1;
  }
  if (!IsOfClass(container->GetClassId(), kClassHumanSquad)) return 1;
  loneSoldierTimer = 0;
  const i32 crew = container->GetCrewCount();
  if (crew < 2) {
    if (!CurrentOrderOf(container)) SendLoneSoldierIntoBuilding();
    return 1;
  }
  if (container->flags & kAIFlagMoving) {
    BeginAIOrder(container, kCommandStop);
    return 1;
  }
  for (i32 seat = 0; seat < crew; ++seat) {
    if (container->GetCrewMember(seat) != soldier) continue;
    BeginAIOrder(container, kCommandSplitMember, {.parameter = u8(seat)});
    break;
  }
  return 1;
}

i32 CAIPlayer::SendLoneSoldierIntoBuilding() {
  CGeneric* soldier = LiveLoneSoldier();
  if (!soldier || !player) return 0;
  CAIObjectRefArray candidates;
  CObjectList& buildings = *player->GetBuildings();
  for (i32 i = -1; NextLive(buildings, i);) {
    auto* building = AsGenericOrNull((*buildings)[i].Get());
    if (!building) continue;
    const i32 slot = GetSlotOfRecord(building->recordId);
    if (slot >= 0 && slot <= kLastBaseSlot && HealthRatio(*building) > kShelterSound)
      candidates.Add(CObjectRef<>(building));
  }
  if (candidates.IsEmpty()) return 0;
  auto* shelter = static_cast<CGeneric*>(
      candidates[i32(RandomDraw(kRandomGame) % u32(candidates.GetSize()))].Get());
  if (shelter->GetCrewCapacity() <= shelter->GetCrewCount())
    BeginAIOrder(shelter, kCommandExitCrew);
  if (soldier->container)
    BeginAIOrder(soldier->container, kCommandEnterCrew, {.payload = shelter});
  return 1;
}

i32 CAIPlayer::EvacuateLoneSoldier(i32 x, i32 y) {
  CGeneric* soldier = LiveLoneSoldier();
  if (!soldier) return 0;
  CGeneric* container = soldier->container;
  if (!IsOfClassPath(container, kClassBuilding) || container->GetCellX() != x ||
      container->GetCellY() != y)
    return 0;
  i32 sx = 0, sy = 0;
  if (FindSlotBuildingNear(kAIShelterSlot, x, y, kShelterRadius, sx, sy)) return 0;
  BeginAIOrder(container, kCommandExitCrew);
  return 1;
}
