// The game view's keys: the camera keys held each frame, the edge grid's key, and key downs and
// ups over the game view.
#include "hud/game_view_keys.h"

#include "gamedata/session_state.h"
#include "ui/input_system.h"
#include "ui/ui_manager.h"

namespace {

struct CKeyBinding {
  i32 command = 0;
  u32 key = 0;
  u32 modifier = 0;
};

// The default keys of the commands read while held, until a player's bindings replace them.
constexpr CKeyBinding kHeldKeyBindings[] = {
    {kCommandCameraLeft, 0xCB, 0},        {kCommandCameraRight, 0xCD, 0},
    {kCommandCameraUp, 0xC8, 0},          {kCommandCameraDown, 0xD0, 0},
    {kCommandCameraZoomIn, 0xD1, 0},      {kCommandCameraZoomOut, 0xC9, 0},
    {kCommandCameraAngleUp, 0xC7, 0},     {kCommandCameraAngleDown, 0xCF, 0},
    {kCommandCameraRotateLeft, 0xD3, 0},  {kCommandCameraRotateRight, 0xD2, 0},
    {kCommandShowEdgeGrid, 0x22, 0x38},
};

// Tested in this order: the left and right Alt, Control and Shift.
constexpr u8 kModifierKeys[] = {0x38, 0xB8, 0x1D, 0x9D, 0x2A, 0x36};

bool IsKeyHeld(u32 key) { return key < 256 && (KeyStateTable[key] & 0x80) != 0; }

u32 HeldModifierKey() {
  for (u8 key : kModifierKeys)
    if (IsKeyHeld(key)) return key;
  return 0;
}

const CKeyBinding* FindHeldKeyBinding(i32 command) {
  for (const CKeyBinding& binding : kHeldKeyBindings)
    if (binding.command == command) return &binding;
  return nullptr;
}

}  // namespace

i32 IsCommandKeyDown(i32 command) {
  if (CUIManager::GetFocus() != nullptr || sessionState->GameMode() >= 4) return 0;
  const CKeyBinding* binding = FindHeldKeyBinding(command);
  if (!binding || binding->key == 0) return 0;
  return IsKeyHeld(binding->key) ? 1 : 0;
}

i32 IsEdgeGridKeyHeld() {
  const CKeyBinding* binding = FindHeldKeyBinding(kCommandShowEdgeGrid);
  if (!binding || !IsKeyHeld(binding->key)) return 0;
  if (binding->modifier != 0) return IsKeyHeld(binding->modifier) ? 1 : 0;
  return HeldModifierKey() == 0 ? 1 : 0;
}

i32 OnGameViewKeyDown(u32 keyCode, u32 keyState) {
  if (keyState & kInputRepeat) return 0;
  // Escape cancels the current action; the actions and the bound commands come with the
  // interface's selection and commands.
  if (keyCode == kKeyEscape) return 1;
  return 0;
}

i32 OnGameViewKeyUp(u32 keyCode, u32 keyState) {
  (void)keyCode, (void)keyState;
  return 0;
}
