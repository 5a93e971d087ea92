// Class records of the players' persistent classes.
#include "players/player_classes.h"

#include "core/class_registry.h"
#include "players/global_player.h"
#include "players/player.h"

namespace {

// Gives the class registry one static record for each of the four persistent player classes and
// takes them back in reverse order. Computer players are the only class registered here with its
// own creation function, which goes through computerPlayers, so that factory must be installed
// before one is created.
CClassRecord playerClass;
CClassRecord globalPlayerClass;
CClassRecord catalogClass;
CClassRecord computerPlayerClass;

CSerializable* CreateComputerPlayer() { return computerPlayers->Create(nullptr); }

}  // namespace

void RegisterPlayerClasses() {
  RegisterClassOf<CPlayer>(playerClass, kClassPlayer);
  RegisterClassOf<CGlobalPlayer>(globalPlayerClass, kClassGlobalPlayer);
  RegisterClassOf<CPlayerCatalog>(catalogClass, kClassPlayerCatalog);
  RegisterClassOf<CComputerPlayer>(computerPlayerClass, kClassAIPlayer, &CreateComputerPlayer);
}

void UnregisterPlayerClasses() {
  for (CClassRecord* record : {&computerPlayerClass, &catalogClass, &globalPlayerClass,
                               &playerClass})
    UnregisterClass(*record);
}
