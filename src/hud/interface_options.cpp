// The interface options' least forms and the shown player's race.
#include "hud/interface_options.h"

#include "frontend/player_profiles.h"
#include "hud/game_interface.h"
#include "hud/minimap.h"
#include "players/player.h"

namespace {

i32 interfaceOptionA = 0;
i32 interfaceOptionB = 0;
i32 turnMap = 0;

class CShownPlayerRace final : public IShownPlayerRace {
 public:
  explicit CShownPlayerRace(CGameInterface* const& slot) : slot_(slot) {}
  i32 ShownPlayerRace() override {
    return slot_ && slot_->player ? slot_->player->GetRace() : -1;
  }

 private:
  CGameInterface* const& slot_;
};

}  // namespace

i32 ShowCommandTooltips = 1;
i32 OnlyRequiredTooltips = 0;
i32 ShowDescriptionsAsTooltips = 1;
i32 ShowHPProgress = 1;
i32 ShowBuildBuildingTooltipsEx = 1;
i32 ShowGroupsDialog = 1;

i32 GetInterfaceOptionA() { return interfaceOptionA; }
void SetInterfaceOptionA(i32 value) { interfaceOptionA = value; }
i32 GetInterfaceOptionB() { return interfaceOptionB; }
void SetInterfaceOptionB(i32 value) { interfaceOptionB = value; }
i32 GetTurnMap() { return turnMap; }
void SetTurnMap(i32 value) {
  turnMap = value;
  CMapView::SetRotateWithCamera(value);
}
void RequestNetVoice(i32 on) {
  // The others exclude a player whose voice is off from what they send; they learn of the
  // switch by the voice order, as they learnt of the first state from the player info.
  if (CGameInterface* local = LocalInterface()) local->AnnounceVoiceSwitch(on ? 1 : 0);
}

void RegisterShownPlayerRace(CGameInterface* const& localInterface) {
  static CShownPlayerRace server(localInterface);
  shownPlayerRace.Install(&server);
}
