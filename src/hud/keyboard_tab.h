// The keyboard tab of the options dialog: the names list (item 1335) and the keys list (item
// 1307) side by side, filled from the dialog's working copy of the bindings, a row captured
// for a new key, conflicts between interface shortcuts resolved, and the defaults (button
// 1336). Nothing here touches KeyBindings; the dialog confirms the working copy.
#pragma once

#include "hud/shortcut_texts.h"
#include "platform/types.h"

class CDialog;
class CListBox;

inline constexpr i32 kShortcutNamesList = 1335;
inline constexpr i32 kShortcutKeysList = 1307;
inline constexpr i32 kShortcutDefaultsButton = 1336;

// Virtual-key codes the tab acts on.
inline constexpr u32 kVirtualKeyBackspace = 8;
inline constexpr u32 kVirtualKeyEnter = 13;
inline constexpr u32 kVirtualKeyEscape = 27;

// Both lists anew with the rows of the current context (the editor's, the special campaigns'
// or the other games'); any capture ends.
void FillShortcutLists(CDialog* dialog, CShortcutWorkingCopy& state);
void ResetShortcutsToDefaults(CDialog* dialog, CShortcutWorkingCopy& state);
// A key released while the tab is shown: virtualKey is the message's virtual key, key its
// keyboard key code (the dialog procedure takes both from the same message).
void OnKeyboardTabKey(CDialog* dialog, CShortcutWorkingCopy& state, u32 virtualKey, u32 key);
void BeginKeyCapture(CListBox* names, CListBox* keys, i32 listRow);
void RefreshShortcutRow(CListBox* names, CListBox* keys, CShortcutWorkingCopy& state, i32 row, i32 listRow);
void SelectRowsWithKey(CListBox* names, CListBox* keys, CShortcutWorkingCopy& state, u32 key, u32 modifier);
void UnbindConflictingShortcuts(CListBox* names, CListBox* keys, CShortcutWorkingCopy& state, u32 key, u32 modifier,
                                i32 row);

// The table row a list row shows, -1 for none; whether a capture runs, and for which row.
i32 ListedShortcutRow(i32 listRow);
bool IsCapturingShortcut();
