// Persistent game classes in registration order: lookups meet the last registered first.
#include "app/game_classes.h"

#include "core/class_registry.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "objects/block_attachments.h"
#include "objects/generic.h"
#include "objects/map_object.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "script/script_code.h"
#include "subobjects/platoon.h"

namespace {

CClassRecord genericClass;
CClassRecord mapObjectClass;
CClassRecord levelClass;
CClassRecord missionHostClass;
CClassRecord orderClass;
CClassRecord attachmentClass;
CClassRecord ownedObjectClass;
CClassRecord platoonClass;

}  // namespace

void RegisterGameClasses() {
  FillClassRecord<CGeneric>(genericClass, kClassGeneric);
  RegisterClass(genericClass);
  FillClassRecord<CMapObject>(mapObjectClass, kClassMapObject);
  RegisterClass(mapObjectClass);
  FillClassRecord<CMissionScriptHost>(missionHostClass, kClassMissionScriptHost);
  RegisterClass(missionHostClass);
  FillClassRecord<CLevel>(levelClass, kClassLevel);
  RegisterClass(levelClass);
  RegisterScriptCodeClass();
  FillClassRecord<COrder>(orderClass, kClassOrder, &CreatePooledOrder);
  RegisterClass(orderClass);
  FillClassRecord<CObjectAttachment>(attachmentClass, kClassObjectAttachment,
                                     &CreatePooledAttachment);
  RegisterClass(attachmentClass);
  FillClassRecord<COwnedObject>(ownedObjectClass, kClassOwnedObject);
  RegisterClass(ownedObjectClass);
  FillClassRecord<CPlatoon>(platoonClass, kClassPlatoon);
  RegisterClass(platoonClass);
}
