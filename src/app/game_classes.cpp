// Persistent game classes in registration order: lookups meet the last registered first.
#include "app/game_classes.h"

#include "core/class_registry.h"
#include "gamedata/level.h"

namespace {

CClassRecord levelClass;

}  // namespace

void RegisterGameClasses() {
  FillClassRecord<CLevel>(levelClass, kClassLevel);
  RegisterClass(levelClass);
}
