// The building's tick: removal countdowns, the collapse, exits, and its kind's work; switching
// its work on and off.
#include "buildings/building.h"

#include "buildings/building_player_links.h"
#include "buildings/building_terrain.h"
#include "effects/attached_effect.h"
#include "core/random.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "players/player.h"
#include "players/player_interface.h"
#include "players/statistics_values.h"

namespace {

constexpr u8 kRootFlagWorking = 1u << 4;
constexpr u8 kRootFlagFrameBuilding = 1u << 5;
constexpr u16 kCellCentreBits = 0x7F;

// Never 0, because TickRemoval divides by it.
u32 TickRate() {
  const u32 rate = playerSession->TickRate();
  return rate ? rate : 1;
}

// Keeps the cell in the high byte and sets the low byte to its middle: 0x1234 becomes 0x1280.
u16 CellCentre(u16 fine) { return u16((fine & 0xFF00) | 0x80); }

bool OnCellCentre(const CMapPos& at) { return ((at.x | at.y) & kCellCentreBits) == 0; }

}  // namespace

// Lowers the building by its remaining height over timer, so 600 above ground with a timer of 30
// sinks 20 in this call. The bits under 0xE000 are in both heights and cancel out. A timer of 0
// skips the division.
void CBuilding::SinkAndShake() {
  const i32 layer = position.Layer();
  const i32 ground = (position.z & 0xE000) + GroundOf(position.CellX(), position.CellY(), layer);
  const i32 top = (position.z & 0xE000) + topPoint.Height();
  if (timer > 0 && top > ground) {
    const i32 z = i32(position.z) - (top - ground) / timer;
    position.z = u16(z < 0 ? 0 : z);
  }
  // The shake alternates: a centred building is pushed by -16 to 15 on each axis, and one off
  // centre is put back. The push is too small to leave the cell, so centring returns it to the
  // same place.
  if (OnCellCentre(position)) {
    const i32 dx = i32(RandomDraw(0) & 0x7FFF) % 32 - 16;
    const i32 dy = i32(RandomDraw(0) & 0x7FFF) % 32 - 16;
    position.x = u16(position.x + dx);
    position.y = u16(position.y + dy);
  } else {
    position.x = CellCentre(position.x);
    position.y = CellCentre(position.y);
  }
}

// Looks through the building's block for the passive object with its remains record on the same
// cell and layer. The first match ends the search, and a trigger passive is left unmarked.
void CBuilding::MarkRemainsCells() {
  const i32 remains = i32(RecordValue(*this, kValueRemains));
  CClassedObjectArray* list = blockGrid[BlockIndex(position.BlockX(), position.BlockY())];
  if (!list || remains == -1) return;
  for (i32 i = 0; i < list->GetSize(); ++i) {
    CGeneric* object = AsGeneric((*list)[i].Get());
    if (!object || !IsOfClass(object->GetClassId(), kClassPassive) || object->recordId != remains)
      continue;
    if (object->position.CellX() != position.CellX() ||
        object->position.CellY() != position.CellY() ||
        object->position.Layer() != position.Layer())
      continue;
    if (!IsOfClass(object->GetClassId(), kClassTriggerPassive))
      static_cast<CMapObject*>(object)->MarkCells(kMarkBuilding, -1, -1, -1, -1);
    return;
  }
}

void CBuilding::SelfDestruct() {
  CObjectOwner* owner = player;
  // The owner and its number are read before the damage, so the statistics do not depend on what
  // the damage leaves in player.
  const i32 number = owner ? owner->GetIffNumber() : -1;
  const i32 result = TakeDamage(position, CByte3{}, 0, 0x7FFF, 0, 0, 1, -1);
  if (owner && number >= 0) {
    // Bit 1 of the result reports the destruction and bits 8 to 15 the people killed: 0x0302
    // counts one building and 3 humans.
    if (result & 2) AddStatistic(owner, kStatisticBuildingsDestroyed, number, 1);
    if (const i32 killed = (result >> 8) & 0xFF)
      AddStatistic(owner, kStatisticHumansKilled, number, killed);
  }
  if (IsActive()) Remove(0, nullptr);
}

// Answers 1 while the countdown runs and 0 on the tick that finds it at 0, when the removal is
// carried out. Dismantled or packed buildings get no further step here unless they are also
// collapsing or selling.
i32 CBuilding::TickRemoval(u32 tickFlags) {
  TickReduced(tickFlags);
  if (!enabled || !active) SetLights(0);
  if (countdown > 0) {
    if (removalMode & kRemovalCollapsing) {
      // Equality lets the remains appear on one tick of the countdown, the one where the sinking
      // starts.
      if (countdown == u32(timer) &&
          !(removalMode & (kRemovalSelfDestruct | kRemovalUnused1 | kRemovalDismantled | kRemovalPacking)))
        SpawnRemains(levelStep & 0xFFFF);
      if (i32(countdown) <= timer || timer <= 0) SinkAndShake();
    }
    const u32 rate = TickRate();
    const u32 before = countdown / rate;
    --countdown;
    // The texts are refreshed only when the whole number of seconds changes: at 20 ticks a second,
    // going from 100 to 99 turns 5 into 4.
    if (countdown / rate != before) flags |= kFlagTextsChanged;
    return 1;
  }
  // Keeps the building alive to the end of this call, since its position is still read after
  // Remove.
  CRefPtr<CBuilding> hold(this);
  if (removalMode & kRemovalCollapsing) {
    position.x = CellCentre(position.x);
    position.y = CellCentre(position.y);
    Remove(0, nullptr);
    MarkRemainsCells();
  } else if (removalMode & kRemovalSelling) {
    FinishSale();
  } else if (!(removalMode & (kRemovalDismantled | kRemovalPacking))) {
    SelfDestruct();
  }
  return 0;
}

i32 CBuilding::Tick(u32 tickFlags) {
  if (removalMode & kRemovalRunning) return TickRemoval(tickFlags);
  if (animationFlags) StepJoinAnimations();
  // An exit stays marked for clearing only as long as MakeRoomAtExit answers 1.
  for (i32 exit = 0; exit < 2; ++exit)
    if (clearExit[exit] && MakeRoomAtExit(exit) != 1) clearExit[exit] = 0;
  // Taken once before the base tick, so the kind's step below follows the state the tick began
  // with.
  const bool working = enabled && active;
  if (working) {
    if (!COwnedObject::Tick(tickFlags)) return 0;
  } else {
    if (!TickReduced(tickFlags)) return 0;
    if (lightsLevel != 0) SetLights(0);
  }
  if (working && (crewFlags & kCrewCanDrive)) (this->*kindStep)();
  return 1;
}

// Switching on needs a crew that can drive; switching off does not. A call that would change
// nothing returns early, so effects are not resumed or held twice.
void CBuilding::SetActive(i32 on) {
  const bool frameBuilding = kind == kBuildingFrame && state == u32(kFrameBuilding);
  if (on) {
    if (active || !(crewFlags & kCrewCanDrive)) return;
    active = u32(on);
    SetFlagByte(u8(kRootFlagWorking | (frameBuilding ? kRootFlagFrameBuilding : 0)));
    controlFlag = 1;
    for (CRefPtr<CAttachedEffect>& effect : attachedEffects)
      if (effect) effect->Resume();
    // The link bit records that the player has counted this building, which keeps
    // AddWorkingBuilding and LowerWorkingBuilding in pairs. Frames are not counted.
    if (!(playerLinks & kLinkWorking) && GetRecordKind() != kBuildingFrame) {
      AddWorkingBuilding(player, *this);
      playerLinks |= kLinkWorking;
    }
    return;
  }
  if (!active) return;
  active = 0;
  RemoveWeaponEffects();
  ClearFlagByte(u8(kRootFlagWorking | (frameBuilding ? kRootFlagFrameBuilding : 0)));
  controlFlag = 0;
  SetLights(0);
  for (CRefPtr<CAttachedEffect>& effect : attachedEffects)
    if (effect) effect->Hold();
  if ((playerLinks & kLinkWorking) && GetRecordKind() != kBuildingFrame) {
    LowerWorkingBuilding(player, *this);
    playerLinks &= u8(~kLinkWorking);
    HandRequestsToPlayer();
  }
}
