// The tool unit: its tool, its target, the stream form and the work states.
#include "units/tool_unit.h"

#include "core/transfer.h"
#include "objects/footprints.h"
#include "objects/world_links.h"
#include "units/supply_unit.h"
#include "units/tool_animation.h"

namespace {

// Keeps a unit's tool and work target, and turns commands and events into the work states that
// Behave then carries out. ContinueCommand picks between StartWork, which accepts or refuses a new
// target, and StopWork, which winds down what has begun. Accepts judges a target by owner, damage
// and ability, while ReachTest judges it by position alone. One transfer function serves both Save
// and Load, so the order of its calls is the stream format.
void TransferToolUnit(CTransfer& t, CToolUnit& unit) {
  t.Ref(unit.tool, kClassTool).Ref(unit.workTarget, kClassOwnedObject);
  t.U8(unit.workEngaged).U32(unit.workCountdown).Position(unit.targetCell);
  t.U8(unit.aimDirection).U32(unit.reaimNeeded);
}

// An aircraft that is not a unit has no landing state to ask and counts as landed.
bool IsLandedAircraft(CGeneric* object) {
  if (!object->IsAircraft()) return false;
  CUnit* unit = AsUnit(object);
  return unit ? unit->IsLanded() != 0 : true;
}

bool IsDamaged(CGeneric* object) { return object->GetHitPoints() < object->GetMaxHitPoints(); }

}  // namespace

CToolUnit* AsToolUnit(CGeneric* object) {
  if (!object || !IsOfClass(object->GetClassId(), kClassToolUnit)) return nullptr;
  return static_cast<CToolUnit*>(object);
}

CToolUnit::CToolUnit() { armedFlags |= kKindToolUnit; }

CToolUnit::~CToolUnit() {
  workTarget.Reset(nullptr);
  tool.Reset(nullptr);
}

bool CToolUnit::Save(CStream& stream) {
  if (!CUnit::Save(stream)) return false;
  WriteForm(stream, *this, TransferToolUnit);
  return true;
}

bool CToolUnit::Load(CStream& stream) {
  if (!CUnit::Load(stream)) return false;
  ReadForm(stream, *this, TransferToolUnit);
  return true;
}

void CToolUnit::FinishCreation() {
  FindTool();
  CUnit::FinishCreation();
}

void CToolUnit::FindTool() {
  for (i32 i = 0; i < 4; ++i) {
    CGeneric* part = GetWeapon(i);
    if (!part) continue;
    // A slot holding something other than a tool is searched one level down, with the slot's own
    // index.
    if (!IsOfClass(part->GetClassId(), kClassTool)) part = part->GetWeapon(i);
    if (part && IsOfClass(part->GetClassId(), kClassTool)) {
      tool.Reset(static_cast<CTool*>(part));
      return;
    }
  }
}

void CToolUnit::ReleaseLinks(i32 reason) {
  workTarget.Reset(nullptr);
  CUnit::ReleaseLinks(reason);
}

void CToolUnit::ReleaseLinksToWorld(CLevel* world) {
  CUnit::ReleaseLinksToWorld(world);
  if (BelongsToWorld(workTarget.Get(), world)) workTarget.Reset(nullptr);
}

void CToolUnit::FillInterfaceTable(u32* table) {
  CUnit::FillInterfaceTable(table);
  // A deployed unit keeps the table as the base class filled it. Entries are shifted by one in the
  // table, so entry 8 is written to table[9].
  if (IsDeployed()) return;
  auto set = [&](i32 entry) { table[entry + 1] = 6; };
  if (HasRepair())
    for (i32 entry : {8, 9, 11}) set(entry);
  if (HasBuildingRepair())
    for (i32 entry : {18, 19, 26, 27}) set(entry);
}

void CToolUnit::ChangePlayer(CObjectOwner* newPlayer, i32 reason) {
  // This has to run before the base call, while player still names the old owner whose friendMask
  // is tested. A missing owner on either side ends the work too.
  if (!newPlayer || !player || !(player->friendMask & newPlayer->GetPlayerBit())) StopWork(1);
  CUnit::ChangePlayer(newPlayer, reason);
}

// Passing 0 winds the state down but leaves workEngaged as it was.
void CToolUnit::OnDriverLost() { StopWork(0); }

i32 CToolUnit::IsCommandAvailable(i32 command) {
  if (command == kCommandLand) return IsFlyingClass() ? 1 : 0;
  if (command == kCommandToolRepair || command == kCommandToolSecond)
    return HasRepair() || HasBuildingRepair() ? 1 : 0;
  return CUnit::IsCommandAvailable(command);
}

i32 CToolUnit::ReachTest(CGeneric* target, i32 x, i32 y, i32 level) {
  if (!IsActiveOnMap(target) || IsLandedAircraft(target)) return 0;
  auto* placed = static_cast<CMapObject*>(target);
  // A flying unit has to be over one of the target's own cells, a ground unit beside the target.
  if (IsFlyingClass()) return placed->OccupiesCell(x, y, level) ? 1 : 0;
  return IsCellNextToObject(*placed, x, y, level) ? 1 : 0;
}

i32 CToolUnit::IsAtTarget(CGeneric* target) {
  return ReachTest(target, GetCellX(), GetCellY(), GetLevel());
}

bool CToolUnit::Accepts(CGeneric* target) {
  if (!target || target == this || !IsOfClass(target->GetClassId(), kClassOwnedObject)) return false;
  CObjectOwner* owner = static_cast<COwnedObject*>(target)->player;
  // Only this unit's owner is asked: its friendMask must hold the bit of the target's owner.
  if (!owner || !player || !(player->friendMask & owner->GetPlayerBit())) return false;
  if (!IsDamaged(target)) return false;
  const bool building = IsOfClass(target->GetClassId(), kClassBuilding);
  // The building ability counts for buildings only, while the repair ability covers every target
  // that got this far, buildings included.
  return (building && HasBuildingRepair()) || HasRepair();
}

i32 CToolUnit::CanWorkOn(CGeneric* target) {
  return IsActiveOnMap(target) && Accepts(target) ? 1 : 0;
}

i32 CToolUnit::IsWorking() {
  const i32 state = GetState();
  // The range is 15 to 22; kToolEnd, 23, no longer counts as working.
  return workEngaged == 1 && state >= kToolApproach && state <= kToolReturnThenApproach ? 1 : 0;
}

void CToolUnit::StartWork() {
  CCommandBlock block;
  CRefPtr<CGeneric> target;
  TakeCommand(&block, &target);
  if (block.command != kCommandToolWork) return;
  const i32 state = GetState();
  // In states 19 to 22 the tool has left its rest pose, so the return animation must play out
  // before a new approach or idling.
  const bool toolOut = state >= kToolStarting && state <= kToolReturnThenApproach;
  if (Accepts(target.Get()) && IsAtTarget(target.Get())) {
    SetIdle(0);
    if (toolOut) {
      // The start animation is played only while engaged, so without that there is nothing to play
      // back.
      if (workEngaged == 1 && tool) BeginToolReturnAnimation(*tool);
      SetState(kToolReturnThenApproach);
    } else {
      SetState(kToolApproach);
    }
    workTarget.Reset(static_cast<COwnedObject*>(target.Get()));
    workEngaged = 1;
    return;
  }
  if (tool) SetToolResting(*tool);
  if (toolOut) {
    if (workEngaged == 1 && tool) BeginToolReturnAnimation(*tool);
    SetIdle(0);
    SetState(kToolReturnThenIdle);
  } else {
    SetIdle(1);
    SetState(kStateIdle);
  }
  workEngaged = 0;
}

void CToolUnit::StopWork(i32 reset) {
  if (tool) SetToolResting(*tool);
  // Each state moves to the one that undoes what has begun: 15 and 18 end directly, 16 finishes
  // its turn as 17, 19 and 20 play the return as 21, and 22 becomes 21 with its animation running
  // on. States 17, 21 and 23 are already winding down and stay.
  switch (GetState()) {
    case kToolApproach:
    case kToolAim:
      SetState(kToolEnd);
      break;
    case kToolTurnThenAim:
      SetState(kToolTurnThenIdle);
      break;
    case kToolStarting:
    case kToolWorking:
      if (workEngaged == 1 && tool) BeginToolReturnAnimation(*tool);
      SetState(kToolReturnThenIdle);
      break;
    case kToolReturnThenApproach:
      SetState(kToolReturnThenIdle);
      break;
    default:
      break;
  }
  if (reset) workEngaged = 0;
}

void CToolUnit::ContinueCommand() {
  const i32 state = GetState();
  const bool working = state >= kToolApproach && state <= kToolEnd;
  // Command 17 is accepted in the middle of work, so a new target can replace the current one. Any
  // other command first winds the work down, and reaches the base class only when a later call
  // finds the unit outside states 15 to 23.
  if (GetCommandId() == kCommandToolWork) {
    if (state == kStateIdle || working)
      StartWork();
    else
      CUnit::ContinueCommand();
    return;
  }
  if (working)
    StopWork(0);
  else
    CUnit::ContinueCommand();
}

void CToolUnit::StopCommand() {
  CUnit::StopCommand();
  StopWork(1);
  workTarget.Reset(nullptr);
}
