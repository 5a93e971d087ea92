// What the lower libraries ask of the local interface: the scripts' groups and selection, their
// view and camera and the mission's result message, and the session's delivery of interface
// packets.
#include "hud/game_interface.h"

#include "hud/script_camera.h"
#include "hud/status_text.h"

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
  i32 ShownWorld() override { return ScriptShownWorld(); }
  void ShowWorld(i32 world) override { ScriptShowWorld(world); }
  void ShowMissionResultMessage(const CWideString& text) override {
    ::ShowMissionResultMessage(text.IsEmpty() ? nullptr : text.Text());
  }
  void SetCamera(i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display, i32 world) override {
    ScriptPlaceCamera(x, y, z, heading, angle, display, world, 0, 0);
  }
  void MoveCamera(i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display, i32 world, i32 ticks,
                  i32 turn) override {
    ScriptPlaceCamera(x, y, z, heading, angle, display, world, ticks > 0 ? ticks : 1, turn);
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
