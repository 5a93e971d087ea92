// The game view's keys through the key bindings: the camera keys held each frame, the edge
// grid's key, and key downs and ups over the game view turned into bound commands.
#include "hud/game_view_keys.h"

#include "gamedata/session_state.h"
#include "hud/game_interface_command_dispatcher.h"
#include "hud/game_interface.h"
#include "hud/interface_manager.h"
#include "hud/panel/main_command_panel.h"
#include "hud/shortcuts.h"
#include "hud/tabs/units_tab.h"
#include "ui/input_system.h"
#include "ui/ui_manager.h"

namespace {

bool IsKeyHeld(u32 key) { return key != 0 && key < 256 && (KeyStateTable[key] & 0x80) != 0; }

}  // namespace

bool ShortcutRowMatchesKey(i32 row, u32 key, bool down) {
  const CShortcutRow& shortcut = ShortcutTable[row];
  const CKeyBinding& binding = KeyBindings[row];
  if (binding.key == 0 || binding.key != key) return false;
  // The two campaigns of content tags 13 and 17 have a command set of their own.
  const bool special = interfaceShell->IsCampaignTag13() || interfaceShell->IsCampaignTag17();
  if (!(shortcut.flags & (special ? kShortcutSpecialCampaigns : kShortcutOtherGames))) return false;
  if (!(shortcut.flags & kShortcutAnyModifier)) {
    if (binding.modifier != 0 ? !IsKeyHeld(binding.modifier) : GetHeldModifierKey() != 0) return false;
  }
  return (shortcut.flags & (down ? kShortcutOnKeyDown : kShortcutOnKeyUp)) != 0;
}

namespace {

// The wall and the narrow bridge have no button on the command panel: their keys start them.
bool StartsFromItsKey(u32 command) {
  return command == u32(kRememberedCommands[0]) || command == u32(kRememberedCommands[1]);
}

// The interface's commands run at once, which their dispatcher does; an order needs its entry
// in the selection's command list, whose panel button starts it, or its key where it has none.
i32 DispatchShortcutKey(u32 key, bool down) {
  for (i32 row = 0; row < kShortcutRows; ++row) {
    if (!ShortcutRowMatchesKey(row, key, down)) continue;
    const u32 command = ShortcutTable[row].commandId;
    CGameInterface* local = LocalInterface();
    if (command >= kFirstInterfaceCommand && command <= kLastInterfaceCommand) {
      if (local) local->ExecuteCommand(command, down ? 1 : 0, 0);
      return 1;
    }
    if (!local) continue;
    // Over a units item of the tab bar these two set the standing option of the item's type.
    if (down && (command == kCommandHoldPosition || command == kCommandLights) && local->ToggleTypeCommandFlag(command))
      return 1;
    const i32 entry = local->commands.Find(command);
    if (entry < 0 || local->commands[entry].available == 0) continue;
    if (!down) return 1;
    if (CMainCommandPanel* panel = ObjectCommandPanel()) {
      panel->ExecuteEntryAt(entry);
    } else if (StartsFromItsKey(command)) {
      local->BeginCommand(local->commands[entry], entry, nullptr, 0);
    }
    return 1;
  }
  return 0;
}

}  // namespace

i32 IsCommandKeyDown(i32 command) {
  if (CUIManager::GetFocus() != nullptr || sessionState->GameMode() >= 4) return 0;
  const CKeyBinding* binding = FindKeyBinding(command);
  return binding && IsKeyHeld(binding->key) ? 1 : 0;
}

i32 IsEdgeGridKeyHeld() {
  const CKeyBinding* binding = FindKeyBinding(kCommandShowEdgeGrid);
  if (!binding || !IsKeyHeld(binding->key)) return 0;
  if (binding->modifier != 0) return IsKeyHeld(binding->modifier) ? 1 : 0;
  return GetHeldModifierKey() == 0 ? 1 : 0;
}

i32 OnGameViewKeyDown(u32 keyCode, u32 keyState) {
  if (keyState & kInputRepeat) return 0;
  if (CGameInterface* local = LocalInterface(); local && local->OnKeyDown(keyCode, keyState)) return 1;
  // Escape cancels the current action, whatever it is bound to.
  if (keyCode == kKeyEscape) {
    if (CGameInterface* local = LocalInterface()) local->CancelAction();
    return 1;
  }
  return DispatchShortcutKey(keyCode, true);
}

i32 OnGameViewKeyUp(u32 keyCode, u32 keyState) {
  (void)keyState;
  return DispatchShortcutKey(keyCode, false);
}
