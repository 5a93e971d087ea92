// What the lower libraries ask of the local interface: the scripts' groups and selection, their
// view and camera and the mission's result message, and what the session asks of the game: the
// delivery of interface packets, the player-left order, the network status line and the facts of
// the game's players.
#include "hud/game_interface.h"

#include "hud/briefing_dialog.h"
#include "hud/game_interface_command_dispatcher.h"
#include "hud/game_interface_console_texts.h"
#include "hud/interface_manager.h"
#include "hud/network_status.h"
#include "hud/script_camera.h"
#include "hud/side_colours.h"
#include "hud/status_text.h"
#include "hud/tabs/tab_bar.h"

#include "natives/script_interface.h"
#include "net/net_game_commands.h"
#include "objects/generic.h"
#include "players/computer_player.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"

namespace {

// A script may pass no text at all; it shows as the empty text.
CWideString ScriptText(const char16_t* text) { return CWideString(text != nullptr ? text : u""); }

// Answers the scripts' calls on the local interface and holds no state of its own. Calls that name
// a player go through Shown and do nothing unless that player is the one on this screen; calls
// that name a world go straight to the Script functions. Texts come in two forms, and the
// raw-pointer form passes through ScriptText first, so a null pointer never reaches those
// functions.
class CInterfaceScriptServer final : public IScriptInterface {
 public:
  // A script runs for a player who may not be the one shown here; for such a player the call is
  // dropped, so the local selection stays as it is.
  void SelectSingle(CPlayer& player, CGeneric* object) override {
    if (CGameInterface* local = Shown(player)) local->SelectSingle(object);
  }
  // The object joins the selection of the world now on screen, currentWorldIndex, whatever world
  // it stands in itself.
  void AddToSelection(CPlayer& player, CGeneric* object) override {
    if (CGameInterface* local = Shown(player)) local->AddToSelection(object, local->currentWorldIndex);
  }
  void AddObjectToGroup(CPlayer& player, CGeneric* object, i32 group) override {
    if (CGameInterface* local = Shown(player)) local->AddObjectToGroup(object, group);
  }
  void SetConsoleText(i32 world, i32 line, const char16_t* text) override {
    ScriptSetConsoleText(world, line, ScriptText(text));
  }
  void SetConsoleTextString(i32 world, i32 line, const CWideString& text) override {
    ScriptSetConsoleText(world, line, text);
  }
  void SetConsoleTextColor(i32 world, i32 line, i32 colour, const char16_t* text) override {
    ScriptSetConsoleTextColor(world, line, colour, ScriptText(text));
  }
  void SetConsoleTextColorString(i32 world, i32 line, i32 colour, const CWideString& text) override {
    ScriptSetConsoleTextColor(world, line, colour, text);
  }
  void SetToolbarText(i32 world, i32 slot, const char16_t* text) override {
    ScriptSetToolbarText(world, slot, ScriptText(text));
  }
  void SetToolbarTextString(i32 world, i32 slot, const CWideString& text) override {
    ScriptSetToolbarText(world, slot, text);
  }
  void SetToolbarTextColored(i32 world, i32 slot, i32 colour, const char16_t* text) override {
    ScriptSetToolbarTextColored(world, slot, colour, ScriptText(text));
  }
  // This form takes the colour before the slot, the reverse of the raw-text form above; the call
  // puts them back in the order the shared function expects. Keep the swap when touching either
  // one.
  void SetToolbarTextColoredString(i32 world, i32 colour, i32 slot, const CWideString& text) override {
    ScriptSetToolbarTextColored(world, slot, colour, text);
  }
  void SetToolbarTooltip(i32 world, i32 slot, const char16_t* text) override {
    ScriptSetToolbarTooltip(world, slot, ScriptText(text));
  }
  void SetToolbarTooltipString(i32 world, i32 slot, const CWideString& text) override {
    ScriptSetToolbarTooltip(world, slot, text);
  }
  i32 AddConsoleTextDisplay(i32 world, i32 row, i32 left, i32 width, u32 format) override {
    return ScriptAddConsoleTextDisplay(world, row, left, width, format);
  }
  void RemoveConsoleTextDisplay(i32 world, i32 index) override { ScriptRemoveConsoleTextDisplay(world, index); }
  i32 ShownWorld() override { return ScriptShownWorld(); }
  void ShowBriefing(i32 show) override { RequestBriefing(show); }
  void ShowWorld(i32 world) override { ScriptShowWorld(world); }
  // An empty text goes on as a null pointer rather than as an empty string. The leading :: is
  // needed, since the member of the same name would otherwise hide the free function.
  void ShowMissionResultMessage(const CWideString& text) override {
    ::ShowMissionResultMessage(text.IsEmpty() ? nullptr : text.Text());
  }
  // The two zeros are the ticks and the turn: a placement that takes no time.
  void SetCamera(i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display, i32 world) override {
    ScriptPlaceCamera(x, y, z, heading, angle, display, world, 0, 0);
  }
  // Ticks of zero or less become 1, because 0 is what SetCamera passes for a placement without
  // movement. A script asking for 0 ticks therefore gets a move of one tick, and 40 stays 40.
  void MoveCamera(i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display, i32 world, i32 ticks,
                  i32 turn) override {
    ScriptPlaceCamera(x, y, z, heading, angle, display, world, ticks > 0 ? ticks : 1, turn);
  }
  // The view comes first here but last in ScriptPlaceCamera, where the calls without a view leave
  // it to its default.
  void SetViewCamera(i32 view, i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display,
                     i32 world) override {
    ScriptPlaceCamera(x, y, z, heading, angle, display, world, 0, 0, view);
  }
  void MoveViewCamera(i32 view, i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display,
                      i32 world, i32 ticks, i32 turn) override {
    ScriptPlaceCamera(x, y, z, heading, angle, display, world, ticks > 0 ? ticks : 1, turn, view);
  }
  // Switches the named bits on or off and leaves the other bits of InterfaceState as they were.
  // Without a local interface nothing changes, the end picture flag included.
  void SetInterfaceStateBits(u32 bits, bool on) override {
    if (!LocalInterface()) return;
    // Read before the mask below, which removes this bit from the word.
    if (bits & kScriptEndPictureBit) ScriptEndPictureSet = on;
    // The global word's 0x200000 quits the program after the game: the end picture keeps its own.
    bits &= kScriptInputLockBit | kScriptKeysLockBit;
    // Only the two lock bits can get here, so a script cannot touch any other state of the
    // interface, whatever word it passes.
    InterfaceState = on ? InterfaceState | bits : InterfaceState & ~bits;
  }
  void SetInterfaceBarMode(i32 mode) override { SetScriptBarMode(mode); }
  void SelectInterfaceTab(i32 tab) override {
    if (CTabBar* bar = GetTabBar()) bar->SelectTab(tab);
  }
  void ShowMessageBox(const CWideString& text) override { QueueScriptMessage(text); }

 private:
  // The local interface when it shows the player's slot.
  static CGameInterface* Shown(const CPlayer& player) {
    // The player numbers are compared, not the pointers, because one player slot has a separate
    // CPlayer for each world. A script that holds the player's object of another world still
    // reaches the interface.
    CGameInterface* local = LocalInterface();
    return local && local->player && local->player->playerNumber == player.playerNumber ? local
                                                                                         : nullptr;
  }
};

// The game players are the player slots; the local one is the slot the local interface shows.
class CInterfaceGameMessages final : public IGameMessages {
 public:
  // A packet that arrives while there is no local interface is dropped, not kept for later.
  void ReceiveGameMessage(const u8* data, u32 length, i32 senderSlot) override {
    if (CGameInterface* local = LocalInterface()) local->ReceiveGameMessage(data, length, senderSlot);
  }
  void IssuePlayerLeftOrder(i32 gamePlayer) override {
    if (CGameInterface* local = LocalInterface()) local->AnnouncePlayerLeft(gamePlayer);
  }
  void SetNetworkStatusText(const CWideString& text) override { ::SetNetworkStatusText(text); }
  // Gives -1 without a local interface, a number that Slot turns into null, so the result can be
  // passed back to the other methods here.
  i32 LocalGamePlayer() override {
    const CGameInterface* local = LocalInterface();
    return local ? local->playerNumber : -1;
  }
  bool HasGamePlayer(i32 gamePlayer) override { return Slot(gamePlayer) != nullptr; }
  // True only for a computer player whose in-game bit is clear, looked up in the world of the
  // locally shown player. People, computer players with the bit set, unused slots and a missing
  // local interface or player all give false.
  bool KeepsOutOfPlayerLeft(i32 gamePlayer) override {
    const CGameInterface* local = LocalInterface();
    const CGlobalPlayer* slot = Slot(gamePlayer);
    if (!local || !local->player || !slot) return false;
    const CPlayer* inLocalWorld = slot->GetWorldPlayer(local->player->GetWorldIndex());
    const CComputerPlayer* computer = inLocalWorld ? inLocalWorld->GetAIPlayer() : nullptr;
    return computer && !(computer->featureWord & kAIInGameBit);
  }
  // An unused or out-of-range slot gives the empty text. Otherwise the stored name is copied first
  // and then adjusted in that copy with the slot's race, so the slot keeps its own name.
  CWideString GamePlayerName(i32 gamePlayer) override {
    CWideString name;
    if (const CGlobalPlayer* slot = Slot(gamePlayer)) {
      slot->CopyName(name);
      GetPlayerDisplayName(name, slot->race);
    }
    return name;
  }
  // The colour follows the slot's position field, not its number, so the two may differ. A number
  // without a slot falls back to the answer of the base class.
  u32 GamePlayerColour(i32 gamePlayer) override {
    const CGlobalPlayer* slot = Slot(gamePlayer);
    return slot ? SideColour(slot->position) : IGameMessages::GamePlayerColour(gamePlayer);
  }

 private:
  // The range is tested before the table is read, so any number may be asked for. Null means
  // either out of range or an empty slot, and HasGamePlayer makes no difference between them.
  static const CGlobalPlayer* Slot(i32 gamePlayer) {
    return gamePlayer >= 0 && gamePlayer < kPlayerSlotCount ? globalPlayers[gamePlayer] : nullptr;
  }
};

}  // namespace

// Takes the pointer by reference because its address is handed on, not its value: the caller's
// variable must outlive every use of the services, and a temporary must not be passed. The two
// servers are function statics, so they last until the program ends and a second call installs the
// same objects again.
void RegisterGameInterfaceServices(CGameInterface* const& localInterface) {
  static CInterfaceScriptServer scriptServer;
  static CInterfaceGameMessages messages;
  SetLocalInterfaceSlot(&localInterface);
  scriptInterface.Install(&scriptServer);
  gameMessages.Install(&messages);
}
