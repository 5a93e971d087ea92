// What the humans serve to the libraries below them.
#include "humans/human_services.h"

#include "objects/object_services.h"
#include "script/native_slots.h"
#include "humans/human.h"
#include "humans/human_natives.h"
#include "humans/human_squad.h"
#include "humans/platoon_natives.h"
#include "humans/squad_natives.h"

namespace {

// A cell search finds a squad's members where it stands, in seat order.
class CSquadMemberList final : public ISquadMembers {
 public:
  void CollectSquadMembers(CGeneric& squad, CObjectRefArray& out) override {
    if (!IsOfClass(squad.GetClassId(), kClassHumanSquad)) {
      ISquadMembers::CollectSquadMembers(squad, out);
      return;
    }
    CHumanSquad& members = static_cast<CHumanSquad&>(squad);
    for (i32 seat = 0; seat < kCrewSeats; ++seat)
      if (CHuman* member = members.GetMember(seat)) out.Add(CObjectRef<>(member));
  }
};

CSquadMemberList squadMemberList;

}  // namespace

ISquadMembers& HumanSquadMembers() { return squadMemberList; }

void RegisterHumanServices() {
  AddNativeInstaller({&InstallHumanNatives, &UninstallHumanNatives});
  AddNativeInstaller({&InstallPlatoonNatives, &UninstallPlatoonNatives});
  AddNativeInstaller({&InstallSquadNatives, &UninstallSquadNatives});
  squadMembers.Install(&squadMemberList);
}
