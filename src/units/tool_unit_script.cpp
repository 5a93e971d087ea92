// The tool unit's script methods (natives 228-237): the work point next to a target, the reach
// and target tests, the abilities and starting work.
#include "objects/owned_object.h"
#include "script/native_slots.h"
#include "units/kind_natives.h"
#include "units/place_near_object.h"
#include "units/supply_unit.h"
#include "units/tool_unit.h"

namespace {

// Shared by every tool unit: the X getter computes it, the Y and level getters read it.
CMapPos gToolWorkPoint;

// Binds a method to its native number at compile time. Each table row repeats the number here, and
// the two must agree.
template <i32 Index, auto Method>
constexpr NativeBody kTool = &KindNative<&AsToolUnit, Index, Method>;

using T = CToolUnit;

const CNamedNative kToolNatives[] = {
    {228, "GetWorkPositionLevel", kTool<228, &T::GetWorkPositionLevel>},
    {229, "GetWorkPositionY", kTool<229, &T::GetWorkPositionY>},
    {230, "GetWorkPositionX", kTool<230, &T::GetWorkPositionX>},
    {231, "CanWorkFrom", kTool<231, &T::CanWorkFrom>},
    {232, "IsAtWorkTarget", kTool<232, &T::IsAtWorkTarget>},
    {233, "CanWorkOn", kTool<233, &T::CanWorkOn>},
    {234, "HasBuildingAbility", kTool<234, &T::HasBuildingAbility>},
    {235, "HasRepairAbility", kTool<235, &T::HasRepairAbility>},
    {236, "IsWorking", kTool<236, &T::IsWorking>},
    {237, "StartWork", kTool<237, &T::StartWorkOn>},
};

// Installing and restoring walk the same table, so a row added there is covered by both.
bool InstallToolUnitNatives() { return InstallNamedNatives(kToolNatives); }
void UninstallToolUnitNatives() { RestoreNamedStandIns(kToolNatives); }

}  // namespace

void ResetToolWorkPoint() { gToolWorkPoint = {}; }

void RegisterToolUnitServices() {
  AddNativeInstaller({&InstallToolUnitNatives, &UninstallToolUnitNatives});
}

// The target is ignored, so a script must call GetWorkPositionX first; a call for another tool
// unit in between replaces the point.
i32 CToolUnit::GetWorkPositionLevel(CGeneric*) { return gToolWorkPoint.z; }
i32 CToolUnit::GetWorkPositionY(CGeneric*) { return gToolWorkPoint.y; }

i32 CToolUnit::GetWorkPositionX(CGeneric* target) {
  // The unit's own cell is the answer when the target is not active on the map.
  gToolWorkPoint = {u16(GetCellX()), u16(GetCellY()), u16(GetLevel())};
  if (!IsActiveOnMap(target)) return gToolWorkPoint.x;
  auto* placed = static_cast<CMapObject*>(target);
  gToolWorkPoint = {u16(placed->GetCellX()), u16(placed->GetCellY()), u16(placed->GetLevel())};
  CPlaceCell cell;
  // A ground unit gets a place near the target, and when none is found the target's own cell
  // stays. A flying unit keeps the target's cell, which fits ReachTest, where it must be over the
  // target.
  if (!IsFlyingClass() &&
      FindPlaceNearObject(*placed, position, GetMovementClassOfRecord(), nullptr, &cell))
    gToolWorkPoint = {u16(cell.x), u16(cell.y), u16(cell.level)};
  return gToolWorkPoint.x;
}

i32 CToolUnit::CanWorkFrom(CGeneric* target, i32 x, i32 y, i32 level) {
  // The cell comes from the caller here, unlike in IsAtTarget, so it is checked against the world
  // before the reach test uses it.
  if (!IsInsideWorld(x, y, level)) return 0;
  return ReachTest(target, x, y, level);
}
