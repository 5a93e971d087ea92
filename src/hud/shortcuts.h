// The keyboard shortcuts of the in-game interface: the 156 key-bindable commands with their
// default keys, the live key bindings, the index from command id to shortcut row, and the
// names of the keys for the keyboard layout. Key codes are DirectInput key codes.
//
// All tables are global, built once at start-up (BuildDefaultCommandTable, then LoadKeyNames
// once the language tables are loaded); afterwards only KeyBindings changes.
#pragma once

#include "core/service.h"
#include "platform/types.h"

inline constexpr i32 kShortcutRows = 156;
inline constexpr i32 kShortcutIndexIds = 371;  // command ids 0..370
inline constexpr i32 kKeyNameRows = 144;

// Flags of a shortcut row.
inline constexpr u32 kShortcutOnKeyDown = 0x01;
inline constexpr u32 kShortcutOnKeyUp = 0x02;
inline constexpr u32 kShortcutInterface = 0x04;
inline constexpr u32 kShortcutAnyModifier = 0x08;
inline constexpr u32 kShortcutSpecialCampaigns = 0x10;
inline constexpr u32 kShortcutOtherGames = 0x20;
inline constexpr u32 kShortcutEditor = 0x40;

struct CShortcutRow {
  u32 commandId;
  u32 flags;
  const char* nameKey;  // "translateShortcut..."
  u32 defaultKey;
  u32 defaultModifier;  // 0 none
};

// Key 0: unbound; modifier 0: none.
struct CKeyBinding {
  u32 key = 0;
  u32 modifier = 0;
};

extern const CShortcutRow ShortcutTable[kShortcutRows];
extern CKeyBinding KeyBindings[kShortcutRows];
// The shortcut row of each command id, -1 for none.
extern i32 ShortcutIndex[kShortcutIndexIds];

// The command definitions and slot index, ShortcutIndex, and every key binding set to its
// row's default (a profile's bindings replace them when it loads).
void BuildDefaultCommandTable();
// The locale key of every key name for the keyboard layout's language
// (platform::GetKeyboardLanguageId), where the language tables have one.
void LoadKeyNames();
// The translation key of the key's name ("translateKeyUP", or the layout's own key); null for
// a key code without a name.
const char* GetKeyName(u32 key);
// The first held modifier (left Alt, right Alt, left Ctrl, right Ctrl, left Shift, right
// Shift), or 0.
u32 GetHeldModifierKey();
// 1 for the keys that cannot be bound (Backspace, Escape, SysRq, Return, Alt, Ctrl, Shift,
// the Windows keys), else 0.
i32 IsReservedKey(u32 key);
// The binding of a command id; null for a command without a shortcut row.
const CKeyBinding* FindKeyBinding(i32 commandId);

// The start-up calls of the game shell; tests watch them here.
class IShortcutTable {
 public:
  virtual ~IShortcutTable() = default;
  virtual void BuildDefaultCommandTable() { ::BuildDefaultCommandTable(); }
  virtual void LoadKeyNames() { ::LoadKeyNames(); }
};
extern CServiceSlot<IShortcutTable> shortcutTable;
