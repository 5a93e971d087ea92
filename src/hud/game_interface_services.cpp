// What the lower libraries ask of the local interface: the scripts' groups and selection and
// the session's delivery of interface packets.
#include "hud/game_interface.h"

#include "natives/script_interface.h"
#include "net/net_game_commands.h"
#include "objects/generic.h"
#include "players/player.h"

namespace {

class CInterfaceScriptServer final : public IScriptInterface {
 public:
  void SelectSingle(CPlayer& player, CGeneric* object) override {
    if (CGameInterface* local = Shown(player)) local->SelectSingle(object);
  }
  void AddToSelection(CPlayer& player, CGeneric* object) override {
    if (CGameInterface* local = Shown(player)) local->AddToSelection(object, local->currentWorldIndex);
  }
  void AddObjectToGroup(CPlayer& player, CGeneric* object, i32 group) override {
    if (CGameInterface* local = Shown(player)) local->AddObjectToGroup(object, group);
  }

 private:
  // The local interface when it shows the player's slot.
  static CGameInterface* Shown(const CPlayer& player) {
    CGameInterface* local = LocalInterface();
    return local && local->player && local->player->playerNumber == player.playerNumber ? local
                                                                                         : nullptr;
  }
};

class CInterfaceGameMessages final : public IGameMessages {
 public:
  void ReceiveGameMessage(const u8* data, u32 length, i32 senderSlot) override {
    if (CGameInterface* local = LocalInterface()) local->ReceiveGameMessage(data, length, senderSlot);
  }
};

}  // namespace

void RegisterGameInterfaceServices(CGameInterface* const& localInterface) {
  static CInterfaceScriptServer scriptServer;
  static CInterfaceGameMessages messages;
  SetLocalInterfaceSlot(&localInterface);
  scriptInterface.Install(&scriptServer);
  gameMessages.Install(&messages);
}
