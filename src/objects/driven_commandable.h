// A commandable object that can act on its own: active, with its driver aboard.
#pragma once

#include "gamedata/class_ids.h"
#include "objects/commandable_object.h"

// The object as a commandable one that is active and has its driver, or null.
inline CCommandableObject* ActiveDrivenCommandable(CGeneric* object) {
  if (!object || !object->IsActive() || !IsOfClass(object->GetClassId(), kClassCommandableObject))
    return nullptr;
  auto* unit = static_cast<CCommandableObject*>(object);
  return (unit->crewFlags & kCrewCanDrive) ? unit : nullptr;
}
