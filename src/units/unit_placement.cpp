// A unit entering and leaving the map: the ground test, placement with its marks and reset
// movement state, the marks rebuilt after a load, and removal with its give-way links undone.
#include "buildings/building.h"
#include "gamedata/cell_maps.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"
#include "units/step_queue.h"
#include "units/unit.h"
#include "units/unit_airspace.h"
#include "units/unit_record.h"

namespace {

// Ground kind to ground class; 0xFF: no class.
constexpr u8 kGroundClassOfKind[16] = {0, 2, 0, 2, 1, 1, 3, 2, 4, 5, 5, 255, 255, 255, 255, 255};

// Layer 0 has its kind in the low four bits. Layer 1 has only bit 19: set gives kind 0, clear
// gives 15, which has no class. The cell must be on the map, as nothing here checks it.
u32 KindOfLayer(i32 x, i32 y, i32 layer) {
  const u32 word = cellMaps.cellWords[CellIndex(x, y)];
  if (layer == 0) return word & 15;
  return (word >> (18 + layer)) & 1 ? 0 : 15;
}

}  // namespace

i32 GroundClassOfKind(u32 kind) { return kGroundClassOfKind[kind & 15]; }

i32 GroundClassOfCell(i32 x, i32 y, i32 layer) {
  if (!IsCellOnMap(x, y) || layer < 0 || layer > 1) return 0xFF;
  return kGroundClassOfKind[KindOfLayer(x, y, layer)];
}

// The class test comes before the access table because 0xFF would index past its classes.
// kMoveEveryGround overrides the table, but not an occupied cell or ground without a class.
bool CUnit::PassesGroundTest(i32 x, i32 y, i32 layer) {
  if (!IsCellOnMap(x, y) || layer < 0 || layer > 1) return false;
  if (GetOccupancyKind(x, y, layer) != 0) return false;
  const i32 groundClass = GroundClassOfCell(x, y, layer);
  if (groundClass == 0xFF) return false;
  return GetTerrainAccess()[groundClass] != 0 || (GetMovementWord() & kMoveEveryGround);
}

// The floor maps hold the ground or what stands on it: a cell passes when nothing raises it
// above the plain ground. Layer 1 always has its floor raised, so it never passes.
i32 CUnit::CanStandAt(i32 x, i32 y, i32 layer) {
  if (!PassesGroundTest(x, y, layer) || layer != 0) return 0;
  const i32 cell = CellIndex(x, y);
  return cellMaps.floor[0][cell] <= cellMaps.altitude[cell] ? 1 : 0;
}

i32 CUnit::PlaceAtCell(i32 x, i32 y, i32 layer, u8 facing, i32 markFlags) {
  return PlaceAtCellEx(x, y, layer, facing, markFlags, 0, 1, 0);
}

// Returns 0 with the unit untouched when the ground test fails, and force skips that test. A list
// code of 0 places the unit without adding it to its player, and only code 2 can bring a talk
// event.
i32 CUnit::PlaceAtCellEx(i32 x, i32 y, i32 layer, u8 facing, i32 markFlags, i32 force,
                         i32 listCode, i32 talk) {
  if (!force && !PassesGroundTest(x, y, layer)) return 0;
  PlaceOnMap(x, y, layer, facing, markFlags);
  if (listCode != 0 && player) {
    player->AddUnit(this, listCode, 0);
    // The flag records that the player lists the unit. NotifyFromObject checks it to avoid a
    // second entry, and Remove to take out only a unit that is listed.
    flags |= kUnitListed;
    if (listCode == 2 && talk) PlayTalkEventAt(3, position, 0);
  }
  CrushSquadsUnderneath();
  return 1;
}

// A unit stands as high as its body with the part in its first weapon slot on top, which
// the cell's height, the shots over it and its eye take in.
u16 CUnit::BodyHeightWithFirstWeapon() {
  CObjectMesh* body = GetMesh(0);
  CGeneric* weapon = GetWeapon(0);
  CObjectMesh* part = weapon ? weapon->GetMesh(0) : nullptr;
  return u16((body ? body->GetHeight() : 0) + (part ? part->GetHeight() : 0));
}

void CUnit::PlaceOnMap(i32 x, i32 y, i32 layer, u8 facing, i32 markFlags) {
  height = BodyHeightWithFirstWeapon();
  bank = 0;
  CMapObject::PlaceAtCell(x, y, layer, facing, markFlags);
  SettleOnTerrain();
  // Without bit 0 the unit stands on the map but marks no cells and does not show on the minimap.
  if (markFlags & 1) {
    MarkCells(flags & (kUnitBusy | kUnitHeld) ? kCellBusyUnit : kCellIdleUnit, x, y, layer, 1);
    ShowOnMiniMap(1);
  }
  // This comes after the unit has settled, because the step end is copied from its final position.
  ResetMovementState(x, y, facing, layer);
}

// Makes the unit stand still: the step ends where it already is, all deltas are zero, and goal and
// route goal are its own cell.
void CUnit::ResetMovementState(i32 x, i32 y, u8 facing, i32 layer) {
  stepEndX = position.x;
  stepEndY = position.y;
  stepEndZ = u16(position.Height());
  goalX = routeGoalX = u8(x);
  goalY = routeGoalY = u8(y);
  stepEndDir = facing;
  stepCurve = kStraightCurve;
  goalFlags = u16(0xFF0F | facing);
  if (IsFlyingClass()) {
    flags |= kUnitLanded;
  } else {
    // The low two bits hold the layer. With facing 2 the word is 0xFF0F, which becomes 0xFF0C on
    // layer 0 and stays 0xFF0F on layer 1.
    goalFlags = u16((goalFlags & ~3) | (layer != 0 ? 3 : 0));
  }
  stepCountdown = stepDuration = stepEndPose = 0;
  animPhase = stepArcEnd = 0;
  animSpeed = 0;
  stepEndPitch = 0;
  stepDeltaPitch = stepArcDelta = stepDeltaDir = 0;
  stepDeltaZ = stepDeltaX = stepDeltaY = stepDeltaPose = 0;
  // This clears only the unit's own record of its levels. Bits it holds in the flier map must be
  // given back before, as ReleaseAirspace works out their range from airLevels.
  airLevels = pathSteps = savedPathSteps = 0;
  routeRegions.RemoveAll();
  routeToRebuild = false;
  flags &= ~(kUnitMoving | kUnitStepping);
  makeWayStamp = 0;
  makeWayCost = 0;
  waitDirs = 0;
  waitTicks = 0;
}

// A moving unit marks its cell as reserved, and a stepping one also reserves the cell ahead. If a
// guided unit steps into a structure, that cell keeps the structure's mark.
void CUnit::MarkGroundCells(i32 x, i32 y, i32 layer) {
  const u32 kind = (flags & kUnitMoving)                ? kCellReserved
                   : (flags & (kUnitBusy | kUnitHeld)) ? kCellBusyUnit
                                                        : kCellIdleUnit;
  MarkCells(kind, x, y, layer, 1);
  if (flags & kUnitStepping) {
    const i32 d = StepDirection();
    const i32 nx = x + kDirDx[d];
    const i32 ny = y + kDirDy[d];
    if (!((flags & kUnitGuided) && HasCellOccupancy(kCellStructure, nx, ny, layer)))
      MarkCells(kCellReserved, nx, ny, layer, 0);
  }
}

void CUnit::MarkStandingCellsAgain() {
  if (!(flags & kUnitOnMap)) return;
  const i32 x = GetCellX(), y = GetCellY(), layer = GetLevel();
  if ((flags & kUnitGuided) && HasCellOccupancy(kCellStructure, x, y, layer)) return;
  // A flyer in the air holds levels instead of ground cells, so it marks the ground only when
  // guided, landed or lifting off.
  if (!IsFlyingClass() || (flags & (kUnitGuided | kUnitLanded | kUnitLiftingOff))) MarkGroundCells(x, y, layer);
}

// Rebuilds from the saved state what the maps need: ground marks first, then airspace. A guided
// unit inside a structure returns early, since the cell belongs to the structure.
void CUnit::Register() {
  COwnedObject::RegisterSlot();
  if (!(flags & kUnitOnMap)) {
    makeWayStamp = 0;
    return;
  }
  ShowOnMiniMap(1);
  const i32 x = GetCellX();
  const i32 y = GetCellY();
  const i32 layer = GetLevel();
  if ((flags & kUnitGuided) && HasCellOccupancy(kCellStructure, x, y, layer)) return;
  const bool flying = IsFlyingClass();
  const bool grounded = !flying || (flags & (kUnitGuided | kUnitLanded | kUnitLiftingOff));
  if (grounded) MarkGroundCells(x, y, layer);
  // A damaged saved plan is cut to the own cell, which is then marked like any other.
  if (!IsAirPlanWellFormed(airLevels)) airLevels &= 0xFF;
  // What a save writes until the unit ticks: the file's route, a damaged plan mended.
  loadedRoute.held = true;
  // Copied before the plan and steps are cut below. The second copy at the end holds the result
  // after the cuts.
  loadedRoute.read[0] = pathSteps, loadedRoute.read[1] = savedPathSteps, loadedRoute.read[2] = airLevels;
  // A landed flyer that is not stepping holds no levels, so it marks none.
  if (flying && (!grounded || ((flags & (kUnitLanded | kUnitLiftingOff)) &&
                               (flags & kUnitStepping))))
    MarkAirspaceAfterLoad();
  // Each byte describes one cell. Only the own cell and the next are kept, the same two that
  // MarkAirspaceAfterLoad marks.
  airLevels &= 0xFFFF;
  makeWayStamp = 0;
  if (airLevels >= 0x100) {
    // A second byte means levels are held in the next cell, so the steps must still lead there.
    // Six bits keep two directions of three bits each, and the count is set to one queued step.
    pathSteps = (pathSteps & 0x3F) | (1ull << kStepCountShift) | kStepsRouteAmended;
  } else if (QueuedStepCount(pathSteps) > 0 && flying) {
    // Only queued steps follow the region route, which is not saved; a unit without them keeps
    // its flags, and the copy no movement decision reads stays as saved, so the loaded game goes
    // on as the unsaved one.
    pathSteps = (pathSteps & 7) | kStepsRouteAmended;
  } else if (QueuedStepCount(pathSteps) > 0) {
    // A ground unit keeps its queued steps and gets its region route back, planned again from
    // where it stands at its next step choice: the same nodes the unsaved game still holds ahead
    // of it, so the loaded game neither cuts its steps nor plans a route the unsaved one does not.
    routeToRebuild = true;
  }
  loadedRoute.marked[0] = pathSteps, loadedRoute.marked[1] = savedPathSteps, loadedRoute.marked[2] = airLevels;
}

void CUnit::MarkAirspaceAfterLoad() {
  i32 x = GetCellX();
  i32 y = GetCellY();
  const i32 margin = GetAirspaceMargin();
  // A value below 16 has no high nibble, and the levels run up from the ground: elevation 2 with
  // airLevels 5 marks 2 to 4.
  if (airLevels != 0 && airLevels < 16) {
    MarkAirspaceLevels(1, x, y, i32(GetElevationStep(x, y)), i32(airLevels) - 1, margin);
    return;
  }
  u64 steps = pathSteps;
  for (i32 k = 0; k < 2; ++k) {
    // In each byte the low nibble is the first level plus 1 and the high nibble the last plus 1,
    // so 0x75 marks levels 4 to 6.
    const u32 levels = u32((airLevels >> (8 * k)) & 0xFF);
    if (k > 0) {
      const i32 d = i32(steps & 7);
      x += kDirDx[d];
      y += kDirDy[d];
      steps >>= 3;
    }
    // The position has already moved on by then, so an empty byte skips the marks but not the
    // step.
    if (levels == 0) continue;
    MarkAirspaceLevels(1, x, y, i32(levels & 15) - 1, i32(levels >> 4) - 1, margin);
  }
}

// Clears the ranges that marking set, with the same margin and the same split at 16. The two must
// stay in step, or bits would remain held with no flyer there.
void CUnit::ReleaseAirspace() {
  const i32 x = GetCellX();
  const i32 y = GetCellY();
  const i32 margin = GetAirspaceMargin();
  if (airLevels < 16) {
    MarkAirspaceLevels(0, x, y, i32(GetElevationStep(x, y)), i32(airLevels) - 1, margin);
    return;
  }
  ReleaseAirspacePlan(*this, x, y, margin);
  MarkAirspaceLevels(0, x, y, i32(airLevels & 15) - 1, i32((airLevels >> 4) & 15) - 1, margin);
}

// Finds the unit this one waits for from the low nibble of waitDirs: 0 to 7 is a neighbour cell, 8
// the own cell, 9 to 11 a level above, and more than that nobody.
CUnit* CUnit::FindWaitPartner() {
  const i32 nibble = waitDirs & 15;
  const i32 x = GetCellX();
  const i32 y = GetCellY();
  const i32 layer = GetLevel();
  CObjectRef<CMapObject> found;
  if (nibble < 8) return AsUnit(FindObjectAtCell(5, x + kDirDx[nibble], y + kDirDy[nibble], layer, found, this));
  if (nibble == 8) return AsUnit(FindObjectAtCell(5, x, y, layer, found, this));
  if (nibble <= 11) {
    const i32 rise = airLevels ? nibble - 9 : 0;
    // The same level EvaluateMakeWayInAir asked for: code 10 at altitude 5 with margin 1 gives 5 +
    // 1 + 1 = 7.
    const i32 altitude = i32(airLevels & 15) + rise + GetAirspaceMargin();
    return AsUnit(FindObjectAtCell(6, x, y, altitude, found, this));
  }
  return nullptr;
}

// Hands the place this unit gives up to the one waiting for it. The high nibble of waitDirs tells
// where the waiter is, in the same codes, and 12 or more means there is none.
void CUnit::ReleaseWaiter() {
  const i32 h = waitDirs >> 4;
  const i32 x = GetCellX();
  const i32 y = GetCellY();
  const i32 layer = GetLevel();
  CObjectRef<CMapObject> found;
  CUnit* waiter = nullptr;
  if (h < 8) {
    // The waiter wants to move in direction h into this cell, so it stands one cell back. The cell
    // is reserved for it at once, unless a structure holds it.
    const i32 d = kDirOpposite[h];
    waiter = AsUnit(FindObjectAtCell(5, x + kDirDx[d], y + kDirDy[d], layer, found, this));
    if (waiter && !HasCellOccupancy(kCellStructure, x, y, layer))
      waiter->SetCellOccupancy(kCellReserved, x, y, layer);
  } else if (h == 8) {
    // The waiter is above this cell and wants the ground, so the ground cells are reserved for it.
    waiter = AsUnit(FindObjectAtCell(6, x, y, i32(GetElevationStep(x, y)), found, this));
    if (waiter) waiter->MarkCells(kCellReserved, x, y, layer, 1);
  } else if (h <= 11) {
    const i32 m = GetAirspaceMargin();
    const i32 n = i32(airLevels & 15);
    // With margin 1, altitude 6 looks for a flyer at level 3. At altitude 4 no such gap is left,
    // so the ground is searched first and then the lowest level.
    if (m + 2 < n - 1) {
      waiter = AsUnit(FindObjectAtCell(6, x, y, n - m - 2, found, this));
    } else {
      waiter = AsUnit(FindObjectAtCell(5, x, y, 0, found, this));
      if (!waiter) waiter = AsUnit(FindObjectAtCell(6, x, y, i32(GetElevationStep(x, y)), found, this));
    }
    if (waiter && waiter->IsFlyingClass() && IsCellOnMap(x, y)) {
      u16& airspace = cellMaps.flier[CellIndex(x, y)];
      if (!(waiter->flags & kUnitLanded)) {
        // The waiter gets one more level: at altitude 3 with margin 1 bit 4 is set, and 0x33
        // becomes 0x43. Map and airLevels must change together.
        airspace = u16(airspace | (1u << ((m + i32(waiter->airLevels & 15)) & 15)));
        waiter->airLevels += 0x10;
      } else {
        // A landed waiter gets the two lowest levels, the same take-off state that
        // ExecuteMakeWayInAir sets.
        airspace |= 3;
        waiter->airLevels = 0x11;
        waiter->flags |= kUnitTakeOffReserved;
      }
    }
  }
  if (!waiter) return;
  const i32 kind = waiter->GetAnimationKind();
  // A waiter with nothing in motion starts on its next tick instead of sitting out the long wait.
  // One still moving keeps its countdown, though a turn or pose change that belongs to its
  // animation does not count.
  if (waiter->stepDeltaX == 0 && waiter->stepDeltaY == 0 && waiter->stepDeltaZ == 0 &&
      waiter->stepArcDelta == 0 && (waiter->stepDeltaDir == 0 || kind == kAnimTurnWhileMoving) &&
      (waiter->stepDeltaPose == 0 || kind == kAnimRotor))
    waiter->stepCountdown = 1;
  // The waiter is now released too, so it will free its own waiter in turn and a whole chain moves
  // on.
  waiter->flags = (waiter->flags | kUnitStepping | kUnitReleased) & ~kUnitWaiting;
}

void CUnit::NotifyFromObject(CGeneric* from, i32 code) {
  (void)from;
  if (code != 2 || !player || (flags & kUnitListed)) return;
  player->AddUnit(this, 2, 0);
  flags |= kUnitListed;
}

void CUnit::Remove(i32 reason, CObjectOwner* killer) {
  // Keeps the unit alive until the end, even if the calls below drop other references to it.
  CObjectRef<CUnit> hold(this);
  const i32 x = GetCellX();
  const i32 y = GetCellY();
  const i32 layer = GetLevel();
  const i32 d = StepDirection();
  const bool onStructure = (flags & kUnitGuided) && HasCellOccupancy(kCellStructure, x, y, layer);
  if ((flags & kUnitGuided) && reason != 1 && reason != 2) {
    CObjectRef<CMapObject> found;
    CMapObject* guide = nullptr;
    if (onStructure) {
      guide = FindObjectAtCell(2, x, y, layer, found, this);
    } else {
      // With kStepsOnTarget the building lies ahead in the step direction, otherwise behind the
      // unit.
      const i32 gd = (pathSteps & kStepsOnTarget) ? d : kDirOpposite[d];
      guide = FindObjectAtCell(2, x + kDirDx[gd], y + kDirDy[gd], layer, found, this);
    }
    if (CBuilding* building = AsBuilding(guide)) building->AcceptOutgoingUnit(this);
  }
  if ((flags & kUnitOnMap) && !onStructure) {
    ShowOnMiniMap(0);
    // A flyer with levels gives those back and any other unit its ground cells. The cell ahead is
    // freed below, unless it belongs to a structure.
    if (IsFlyingClass() && airLevels != 0) {
      ReleaseAirspace();
    } else {
      MarkCells(0, x, y, layer, 1);
    }
    SetPosition(position, angles, 2);
    if (flags & kUnitStepping) {
      const i32 nx = x + kDirDx[d];
      const i32 ny = y + kDirDy[d];
      if (!IsFlyingClass() &&
          !((flags & kUnitGuided) && HasCellOccupancy(kCellStructure, nx, ny, layer)))
        MarkCells(0, nx, ny, layer, 0);
      flags &= ~kUnitStepping;
    }
  }
  if (flags & kUnitMoving) {
    flags &= ~kUnitMoving;
    BeginMove();
    ClearFlagByte(0x10);
    SetStandingFlag();
  }
  AttachEffectPair(0, -1);
  AttachEffectPair(1, -1);
  if (flags & kUnitWaiting) {
    CUnit* partner = (waitDirs & 15) != kNoWaitDir ? FindWaitPartner() : nullptr;
    // Code 15 tells the partner that nobody waits any more: 0x93 becomes 0xF3. Its later
    // ReleaseWaiter then looks for no one.
    if (partner) partner->waitDirs = u8(partner->waitDirs | 0xF0);
    flags |= kUnitReleased;
  }
  // This must follow the freeing of cells and levels above, which would otherwise wipe out the
  // marks just set for the waiter.
  if (flags & kUnitReleased) ReleaseWaiter();
  flags &= ~(kUnitWaiting | kUnitYielded | kUnitReleased | kUnitSquadRequest | kUnitSquadPush);
  // For other reasons the unit stays in its player's list and keeps the flag, so it is not added
  // twice.
  if ((reason == 0 || reason == 2) && (flags & kUnitListed)) {
    if (player) player->RemoveUnit(this, reason == 0 ? 1 : 4, killer ? killer->GetIffNumber() : -1);
    flags &= ~kUnitListed;
  }
  COwnedObject::Remove(reason, killer);
}

void CUnit::ReleaseLinks(i32 reason) {
  AttachEffectPair(0, -1);
  AttachEffectPair(1, -1);
  linkedObject.Release();
  CCommandableObject::ReleaseLinks(reason);
}

void CUnit::ReleaseLinksToWorld(CLevel* world) {
  CCommandableObject::ReleaseLinksToWorld(world);
  // Only a linked object whose owner belongs to the given world is dropped. One without an owner
  // has index -1 and stays linked.
  CObjectOwner* owner = linkedObject ? linkedObject->GetPlayer() : nullptr;
  const i32 index = owner ? owner->GetWorldIndex() : -1;
  if (world && index >= 0 && index < kWorldCount && worlds[index] == world) linkedObject.Release();
}
