// The area regeneration callbacks. Objects that are no map objects are left alone.
#include "natives/mission/area_regeneration.h"

#include "gamedata/class_ids.h"
#include "objects/generic.h"
#include "objects/map_object.h"
#include "objects/owned_object.h"

// The class test must come before the static_cast, which checks nothing itself. The unnamed
// argument is there only to fit the callback's signature.
void RegenerateHPOfList(CObjectRefArray& objects, i32) {
  for (i32 i = 0; i < objects.GetSize(); ++i) {
    CGeneric* object = AsGenericOrNull(objects[i].Get());
    if (object && IsOfClass(object->GetClassId(), kClassMapObject))
      static_cast<CMapObject*>(object)->RestoreHitPoints();
  }
}

// Tests for the owned object class, not the map object class as above, because RegenerateAmmo is
// called through COwnedObject.
void RegenerateAmmoOfList(CObjectRefArray& objects, i32) {
  for (i32 i = 0; i < objects.GetSize(); ++i) {
    CGeneric* object = AsGenericOrNull(objects[i].Get());
    if (object && IsOfClass(object->GetClassId(), kClassOwnedObject))
      static_cast<COwnedObject*>(object)->RegenerateAmmo(false);
  }
}
