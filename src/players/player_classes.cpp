// Class records of the players' persistent classes.
#include "players/player_classes.h"

#include "core/class_registry.h"
#include "players/global_player.h"
#include "players/player.h"

namespace {

CClassRecord playerClass;
CClassRecord globalPlayerClass;
CClassRecord catalogClass;
CClassRecord computerPlayerClass;

CSerializable* CreateComputerPlayer() { return computerPlayers->Create(nullptr); }

}  // namespace

void RegisterPlayerClasses() {
  FillClassRecord<CPlayer>(playerClass, kClassPlayer);
  RegisterClass(playerClass);
  FillClassRecord<CGlobalPlayer>(globalPlayerClass, kClassGlobalPlayer);
  RegisterClass(globalPlayerClass);
  FillClassRecord<CPlayerCatalog>(catalogClass, kClassPlayerCatalog);
  RegisterClass(catalogClass);
  FillClassRecord<CComputerPlayer>(computerPlayerClass, kClassAIPlayer, &CreateComputerPlayer);
  RegisterClass(computerPlayerClass);
}

void UnregisterPlayerClasses() {
  for (CClassRecord* record : {&computerPlayerClass, &catalogClass, &globalPlayerClass,
                               &playerClass})
    UnregisterClass(*record);
}
