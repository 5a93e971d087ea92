/*
 * Restores hit points or ammunition by handing a list callback to the area walk, which calls it
 * once per visited block. The callbacks check each entry's class before downcasting. Unlike the
 * kill and damage actions, they do not test whether an object is still active.
 */
#include "players/area_regeneration.h"

#include "gamedata/class_ids.h"
#include "objects/map_object.h"
#include "objects/owned_object.h"
#include "players/area_operations.h"

void RegenerateHPOfList(CObjectRefArray& objects, i32) {
  for (i32 i = 0; i < objects.GetSize(); ++i) {
    CGeneric* object = AsGenericOrNull(objects[i].Get());
    // A missing object is tested as class 0, so the cast is only reached through the class test.
    if (IsOfClass(object ? object->GetClassId() : 0, kClassMapObject))
      static_cast<CMapObject*>(object)->RestoreHitPoints();
  }
}

void RegenerateAmmoOfList(CObjectRefArray& objects, i32) {
  for (i32 i = 0; i < objects.GetSize(); ++i) {
    CGeneric* object = AsGenericOrNull(objects[i].Get());
    if (IsOfClass(object ? object->GetClassId() : 0, kClassOwnedObject))
      static_cast<COwnedObject*>(object)->RegenerateAmmo(false);
  }
}

u32 RegenerateHPInArea(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius) {
  return ForEachObjectInArea(world, playerMask, x, y, layer, radius, 0, RegenerateHPOfList);
}

u32 RegenerateAmmoInArea(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius) {
  return ForEachObjectInArea(world, playerMask, x, y, layer, radius, 0, RegenerateAmmoOfList);
}
