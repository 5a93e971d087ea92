/*
 * Sorts the objects a shot meets by class id, passive flags and current state. The tests build on
 * one another: a blast target must first pass as hittable, which proves it a map object, and only
 * then is it cast and asked whether it can be hit. Nothing is stored here, so an answer holds only
 * for the moment of the call.
 */
#include "projectiles/shot_targets.h"

#include "buildings/passives/passive.h"
#include "objects/object_services.h"

namespace {

constexpr u32 kPassiveEdgeLow = 1u << 19;
constexpr u32 kPassiveEdgeHigh = 1u << 20;

bool IsPassive(CGeneric& object) { return IsOfClass(object.GetClassId(), kClassPassive); }

}  // namespace

bool IsHittable(CGeneric& object) {
  const u32 id = object.GetClassId();
  if (!IsOfClass(id, kClassMapObject) || id == kClassObjectAttachment) return false;
  if (IsOfClass(id, kClassEffectObject)) return false;
  return !(IsPassive(object) && passiveQueries->HasPassiveFlags(object, kPassiveNotSolid));
}

bool IsAirborneFlier(CGeneric& object) {
  return object.IsAircraft() != 0 && !unitQueries->HasLanded(object);
}

bool IsEdgeObject(CGeneric& object) {
  return IsPassive(object) && (passiveQueries->HasPassiveFlags(object, kPassiveEdgeLow) ||
                               passiveQueries->HasPassiveFlags(object, kPassiveEdgeHigh));
}

bool IsBridgePiece(CGeneric& object) {
  if (!IsPassive(object)) return false;
  // Tries the masks 1, 2 and 4 in turn; one match is enough.
  for (u32 bit = 0; bit < 3; ++bit)
    if (passiveQueries->HasPassiveFlags(object, 1u << bit)) return true;
  return false;
}

bool IsBlastTarget(CGeneric& object) {
  return IsHittable(object) && static_cast<CMapObject&>(object).CanBeHit();
}

CMapObject* TopMapObject(CObjectBase* entry) {
  // A null entry stays null through both steps and ends in the null return.
  CGeneric* generic = entry ? AsGeneric(entry) : nullptr;
  CGeneric* top = generic ? generic->GetTopObject() : nullptr;
  if (!top || !IsOfClass(top->GetClassId(), kClassMapObject) ||
      top->GetClassId() == kClassObjectAttachment)
    return nullptr;
  return static_cast<CMapObject*>(top);
}

i32 PlayerNumberOf(CGeneric& object) {
  CObjectOwner* player = object.GetPlayer();
  return player ? player->GetIffNumber() : -1;
}

u8 WarnOfIncoming(CMapObject& target, i32 mode) { return target.WarnOfIncoming(mode); }
