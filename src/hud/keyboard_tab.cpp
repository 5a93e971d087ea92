// The keyboard tab's lists, capture and conflict rules.
#include "hud/keyboard_tab.h"

#include <vector>

#include "core/translation.h"
#include "gamedata/session_state.h"
#include "hud/interface_manager.h"
#include "ui/dialog.h"
#include "ui/list_box.h"

namespace {

// Runs the keyboard tab: it lists the shortcuts of the current context, captures a new key for one
// row and settles clashes between bindings. FillShortcutLists builds the row map that ties list
// rows to ShortcutTable rows, and the other functions depend on it, so it has to run first.
// OnKeyboardTabKey takes each key and either starts a capture, searches for the key, or ends a
// running capture with a new, cleared or unchanged binding. Edits go to the working copy passed
// in, and its changed flag is set with them.
constexpr u32 kContextSpecialCampaigns = kShortcutSpecialCampaigns;
constexpr u32 kContextOtherGames = kShortcutOtherGames;
constexpr u32 kContextEditor = kShortcutEditor;
constexpr u32 kContextBits = kContextSpecialCampaigns | kContextOtherGames | kContextEditor;

// The row map and the capture, shared by all functions here. captureRow indexes ShortcutTable
// while captureListRow is the position in the lists; mixing them up would edit the wrong binding.
// Both are -1 when no capture runs.
struct CKeyboardTabState {
  std::vector<i32> rowMap;  // list row -> ShortcutTable row
  bool capturing = false;
  i32 captureRow = -1;
  i32 captureListRow = -1;
};
CKeyboardTabState tab;

// Gives the kind of game even while the editor is open; ListContextMask puts the editor first.
u32 GameContextMask() {
  return interfaceShell->IsCampaignTag17() ? kContextSpecialCampaigns : kContextOtherGames;
}
u32 ListContextMask() { return sessionState->GameMode() == kGameModeEditor ? kContextEditor : GameContextMask(); }

// Gives null for a missing dialog, a missing item or an item that is no list box, so callers test
// the result before use.
CListBox* ListOf(CDialog* dialog, i32 id) { return dialog ? dynamic_cast<CListBox*>(dialog->GetItem(id)) : nullptr; }

// A row flagged for any modifier matches whatever is held, so it clashes with the same key under
// every modifier.
bool ModifierMatches(i32 row, const CKeyBinding& binding, u32 modifier) {
  return binding.modifier == modifier || (ShortcutTable[row].flags & kShortcutAnyModifier);
}
bool BoundTo(const CShortcutWorkingCopy& state, i32 row, u32 key, u32 modifier) {
  return state.bindings[row].key == key && ModifierMatches(row, state.bindings[row], modifier);
}

CWideString BindingText(const CShortcutWorkingCopy& state, i32 row) {
  CWideString text;
  FormatShortcutText(row, state.bindings[row].key, state.bindings[row].modifier, text, 0);
  return text;
}

// The text is changed by deleting the row and inserting it again, which can disturb the selection
// and scroll position; callers set both again afterwards.
void ReplaceRowText(CListBox* list, i32 listRow, const CWideString& text) {
  if (!list || listRow < 0 || listRow >= list->GetCount()) return;
  list->DeleteItem(listRow);
  list->InsertItem(listRow, text, 0);
}

i32 ListRowOf(i32 row) {
  for (size_t i = 0; i < tab.rowMap.size(); ++i)
    if (tab.rowMap[i] == row) return i32(i);
  return -1;
}

void EndCapture() {
  tab.capturing = false;
  tab.captureRow = tab.captureListRow = -1;
}

}  // namespace

i32 ListedShortcutRow(i32 listRow) {
  return listRow >= 0 && listRow < i32(tab.rowMap.size()) ? tab.rowMap[size_t(listRow)] : -1;
}
bool IsCapturingShortcut() { return tab.capturing; }

void FillShortcutLists(CDialog* dialog, CShortcutWorkingCopy& state) {
  CListBox* names = ListOf(dialog, kShortcutNamesList);
  CListBox* keys = ListOf(dialog, kShortcutKeysList);
  tab.rowMap.clear();
  if (names) names->ResetContent();
  if (keys) keys->ResetContent();
  const u32 mask = ListContextMask();
  for (i32 row = 0; row < kShortcutRows; ++row) {
    if (!(ShortcutTable[row].flags & mask)) continue;
    // The map grows in the same pass as the two lists, so one index fits all three. If table rows
    // 0, 2 and 5 pass the mask, list row 1 stands for table row 2.
    tab.rowMap.push_back(row);
    if (names) names->AddString(Translate(ShortcutTable[row].nameKey), 0);
    if (keys) keys->AddString(BindingText(state, row), 0);
  }
  EndCapture();
}

void ResetShortcutsToDefaults(CDialog* dialog, CShortcutWorkingCopy& state) {
  // Every table row is reset, including those the current context does not list.
  for (i32 row = 0; row < kShortcutRows; ++row)
    state.bindings[row] = CKeyBinding{ShortcutTable[row].defaultKey, ShortcutTable[row].defaultModifier};
  state.changed = 1;
  CListBox* names = ListOf(dialog, kShortcutNamesList);
  CListBox* keys = ListOf(dialog, kShortcutKeysList);
  // Selection and scroll position are read before the refill, because emptying the lists loses
  // them.
  const i32 selected = keys ? keys->GetCurSel() : -1;
  const i32 top = keys ? keys->GetTopIndex() : 0;
  FillShortcutLists(dialog, state);
  for (CListBox* list : {names, keys}) {
    if (!list) continue;
    list->SetTopIndex(top);
    list->SetCurSel(selected);
  }
}

void BeginKeyCapture(CListBox* names, CListBox* keys, i32 listRow) {
  if (listRow < 0 || listRow >= i32(tab.rowMap.size())) return;
  tab.capturing = true;
  tab.captureListRow = listRow;
  tab.captureRow = tab.rowMap[size_t(listRow)];
  // Only the shown text changes here. The binding stays in the working copy, so a cancelled
  // capture can bring the old text back.
  ReplaceRowText(keys, listRow, Translate("translateKeyNone"));
  if (keys) {
    keys->SetCurSel(listRow);
    if (names) keys->SetTopIndex(names->GetTopIndex());
  }
}

void RefreshShortcutRow(CListBox* names, CListBox* keys, CShortcutWorkingCopy& state, i32 row, i32 listRow) {
  if (row < 0 || row >= kShortcutRows) return;
  ReplaceRowText(keys, listRow, BindingText(state, row));
  if (!keys || !names) return;
  if (names->GetCurSel() == listRow) keys->SetCurSel(listRow);
  keys->SetTopIndex(names->GetTopIndex());
}

void SelectRowsWithKey(CListBox* names, CListBox* keys, CShortcutWorkingCopy& state, u32 key, u32 modifier) {
  const i32 count = i32(tab.rowMap.size());
  if (count == 0 || key == 0) return;
  const i32 selected = names ? names->GetCurSel() : -1;
  // The search starts below the selected row and wraps round. With 5 rows and row 3 selected it
  // looks at 4, 0, 1 and 2, then stops before testing row 3 itself.
  const i32 start = selected < 0 ? 0 : selected + 1;
  for (i32 step = 0; step < count; ++step) {
    const i32 listRow = (start + step) % count;
    if (listRow == selected && step == count - 1 && selected >= 0) break;
    if (!BoundTo(state, tab.rowMap[size_t(listRow)], key, modifier)) continue;
    for (CListBox* list : {names, keys})
      if (list) list->SetCurSel(listRow);
  }
}

void UnbindConflictingShortcuts(CListBox* names, CListBox* keys, CShortcutWorkingCopy& state, u32 key, u32 modifier,
                                i32 row) {
  // Listed rows are handled first, as their text must be redrawn along with the cleared binding.
  // They share the current context with the re-bound row, so each clash loses its key.
  for (size_t i = 0; i < tab.rowMap.size(); ++i) {
    const i32 other = tab.rowMap[i];
    if (other == row || !BoundTo(state, other, key, modifier)) continue;
    state.bindings[other] = CKeyBinding{};
    RefreshShortcutRow(names, keys, state, other, i32(i));
  }
  const u32 rowContexts = ShortcutTable[row].flags & kContextBits;
  // The second pass covers rows that are not in the lists, where only the binding needs clearing.
  for (i32 other = 0; other < kShortcutRows; ++other) {
    if (other == row || ListRowOf(other) >= 0 || !BoundTo(state, other, key, modifier)) continue;
    // Only a row whose context bits are each the opposite of the re-bound row's keeps its key.
    if (((ShortcutTable[other].flags & kContextBits) ^ rowContexts) == kContextBits) continue;
    state.bindings[other] = CKeyBinding{};
  }
}

void OnKeyboardTabKey(CDialog* dialog, CShortcutWorkingCopy& state, u32 virtualKey, u32 key) {
  CListBox* names = ListOf(dialog, kShortcutNamesList);
  CListBox* keys = ListOf(dialog, kShortcutKeysList);
  const u32 modifier = GetHeldModifierKey();
  if (!tab.capturing) {
    if (virtualKey == kVirtualKeyEnter) {
      if (names && names->GetCurSel() >= 0) BeginKeyCapture(names, keys, names->GetCurSel());
      return;
    }
    SelectRowsWithKey(names, keys, state, key, modifier);
    return;
  }
  const i32 row = tab.captureRow, listRow = tab.captureListRow;
  // Escape leaves the binding alone and puts its text back over the placeholder.
  if (virtualKey == kVirtualKeyEscape) {
    RefreshShortcutRow(names, keys, state, row, listRow);
    EndCapture();
    return;
  }
  if (virtualKey == kVirtualKeyBackspace) {
    state.bindings[row] = CKeyBinding{};
    RefreshShortcutRow(names, keys, state, row, listRow);
    EndCapture();
    state.changed = 1;
    return;
  }
  // A reserved key is ignored and the capture goes on waiting for another.
  if (IsReservedKey(key)) return;
  const u32 flags = ShortcutTable[row].flags;
  // Rows that accept any modifier store 0, so a modifier that happens to be held does not become
  // part of the binding.
  const CKeyBinding binding{key, (flags & kShortcutAnyModifier) ? 0u : modifier};
  // An interface shortcut takes the key from the rows that clash with it. Any other shortcut gives
  // way to an interface shortcut instead, and may be refused.
  if (flags & kShortcutInterface) {
    UnbindConflictingShortcuts(names, keys, state, binding.key, binding.modifier, row);
    state.bindings[row] = binding;
    state.changed = 1;
  } else {
    i32 conflict = -1;
    for (i32 other = 0; other < kShortcutRows && conflict < 0; ++other)
      if ((ShortcutTable[other].flags & kShortcutInterface) && BoundTo(state, other, binding.key, binding.modifier))
        conflict = other;
    const u32 context = kContextSpecialCampaigns | kContextOtherGames;
    const bool rowAvailable = (flags & context & GameContextMask()) != 0;
    const bool conflictAvailable = conflict >= 0 && (ShortcutTable[conflict].flags & context & GameContextMask()) != 0;
    // A clash is tolerated when this row works in the current kind of game and the interface row
    // does not. In a special campaign, a row flagged for it may share a key with an interface row
    // flagged only for other games.
    if (conflict < 0 || (rowAvailable && !conflictAvailable)) {
      state.bindings[row] = binding;
      state.changed = 1;
    }
  }
  // Redraws the row from the working copy, which shows the new key or, after a refusal, the old
  // one.
  RefreshShortcutRow(names, keys, state, row, listRow);
  EndCapture();
}
