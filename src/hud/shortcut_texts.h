// Key bindings as text: the binding of a shortcut row as "Key: Alt + F2" for tooltips or
// "Alt + F2" for the keyboard options list, and the working copy of the bindings that the
// options dialog edits before it confirms them into KeyBindings.
#pragma once

#include "core/strings.h"
#include "hud/shortcuts.h"
#include "platform/types.h"

// The options dialog's copy of KeyBindings, in ShortcutTable order; changed is set when a
// binding changes or the defaults come back, and the dialog reads and clears it.
struct CShortcutWorkingCopy {
  CKeyBinding bindings[kShortcutRows] = {};
  u32 changed = 0;
};

// The text of binding (key, modifier) for ShortcutTable row: empty for key 0; the modifier's
// name (not for rows that take any modifier), " + ", the key's name; with withPrefix the
// translated prefix and a blank in front. A key without a name gives an empty key text.
void FormatShortcutText(i32 row, u32 key, u32 modifier, CWideString& out, i32 withPrefix);
