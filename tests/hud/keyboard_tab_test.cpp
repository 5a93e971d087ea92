// The keyboard tab on a dialog with the names list 1335 and the keys list 1307: interface
// shortcuts take a key from each other, unit orders share keys with each other, rows that take
// any modifier store none, the editor lists its own rows, the walk over the rows with a key,
// and the binding texts.
#include "hud/keyboard_tab.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/translation.h"
#include "gamedata/session_state.h"
#include "support/scoped_service.h"
#include "ui/input_system.h"
#include "ui/list_box_fixture.h"

namespace {

using list_box_fixture::ListBoxTest;

// Rebinds shortcuts the way a player would: a row is put into capture, then a key press is handed
// to the tab, and the working copy and the two lists are checked. Two numberings are in play.
// Table rows index ShortcutTable and the copy's bindings, while list rows count only what the
// current mode lists, and ListedShortcutRow leads from the second to the first. The names and keys
// lists run in parallel, so one list row means the same shortcut in both.
constexpr i32 kRowSave = 10, kRowPause = 23, kRowAttack = 110, kRowStop = 113;
// These codes also index KeyStateTable. A binding stores them, not the virtual key that is passed
// beside them.
constexpr u32 kKeyA = 0x1E, kKeyF2 = 0x3C, kKeyF9 = 0x43, kKeyLeftAlt = 0x38, kKeyLeftCtrl = 0x1D;
constexpr u32 kAnyKey = 0x41;  // a virtual key that is neither Enter, Escape nor Backspace

struct TTabMode : ISessionState {
  i32 GameMode() override { return mode; }
  i32 mode = kGameModeSinglePlayer;
};

class KeyboardTabTest : public ListBoxTest {
 protected:
  void SetUp() override {
    ListBoxTest::SetUp();
    BuildDefaultCommandTable();
    // Both lists go on the dialog under their ids, because filling and resetting are given only
    // the dialog and the copy.
    for (i32 id : {kShortcutNamesList, kShortcutKeysList}) {
      auto* list = new CListBox;
      ASSERT_EQ(list->Create(list_box_fixture::kListShown | list_box_fixture::kListPixels,
                             {20, 20, 220, 20 + 4 + 5 * list_box_fixture::kRowHeight}, dialog, id, nullptr),
                1);
      (id == kShortcutNamesList ? names : keys) = list;
    }
    std::memset(KeyStateTable, 0, sizeof KeyStateTable);
    ResetShortcutsToDefaults(dialog, copy);
    // Cleared after the reset, so that a 1 seen later can only come from the test's own rebinding.
    copy.changed = 0;
  }
  void TearDown() override {
    std::memset(KeyStateTable, 0, sizeof KeyStateTable);
    ListBoxTest::TearDown();
  }
  // Captures the table row's list row and presses key, with a modifier held when given.
  void Rebind(i32 row, u32 key, u32 heldModifier = 0) {
    const i32 listRow = ListRowOf(row);
    ASSERT_GE(listRow, 0) << row;
    BeginKeyCapture(names, keys, listRow);
    ASSERT_TRUE(IsCapturingShortcut());
    // The modifier is not an argument of the key call but is read from the key table, so it must
    // be down before the call. It is let go afterwards so that the next Rebind does not inherit
    // it.
    if (heldModifier) KeyStateTable[heldModifier] = 0x80;
    OnKeyboardTabKey(dialog, copy, kAnyKey, key);
    if (heldModifier) KeyStateTable[heldModifier] = 0;
    EXPECT_FALSE(IsCapturingShortcut());
  }
  // Searches the listed rows until ListedShortcutRow turns negative at the end. The result is -1
  // for a table row that the current mode does not list.
  static i32 ListRowOf(i32 row) {
    for (i32 i = 0; ListedShortcutRow(i) >= 0; ++i)
      if (ListedShortcutRow(i) == row) return i;
    return -1;
  }
  std::u16string KeysText(i32 row) const {
    CWideString text;
    keys->GetText(ListRowOf(row), &text);
    return std::u16string(text.Text(), size_t(text.Length()));
  }

  CShortcutWorkingCopy copy;
  CListBox* names = nullptr;
  CListBox* keys = nullptr;
  TTabMode mode;
  // As a member, the slot is in place before SetUp runs, so the lists are already filled for the
  // mode set here.
  testing_support::ScopedService<ISessionState> modeSlot{sessionState, mode};
};

TEST_F(KeyboardTabTest, AnInterfaceShortcutTakesItsKeyFromAnotherOne) {
  // Checks the default first: without this binding on the save row, the rebinding below would have
  // no conflict to settle.
  ASSERT_EQ((std::pair{copy.bindings[kRowSave].key, copy.bindings[kRowSave].modifier}), (std::pair{kKeyF2, kKeyLeftAlt}));
  Rebind(kRowPause, kKeyF2, kKeyLeftAlt);
  EXPECT_EQ((std::pair{copy.bindings[kRowPause].key, copy.bindings[kRowPause].modifier}), (std::pair{kKeyF2, kKeyLeftAlt}));
  EXPECT_EQ(copy.bindings[kRowSave].key, 0u);
  EXPECT_EQ(KeysText(kRowSave), u"");
  EXPECT_EQ(copy.changed, 1u);
}

TEST_F(KeyboardTabTest, UnitOrdersShareKeysAndCameraRowsStoreNoModifier) {
  Rebind(kRowStop, kKeyA);
  EXPECT_EQ(copy.bindings[kRowStop].key, kKeyA);
  EXPECT_EQ(copy.bindings[kRowAttack].key, kKeyA);
  Rebind(kRowStop, kKeyF9);
  EXPECT_EQ(copy.bindings[kRowStop].key, kKeyF9);

  i32 cameraRow = -1;
  // Finds the first row with this command by its id, so the test does not depend on the row's
  // place in the table.
  for (i32 row = 0; row < kShortcutRows && cameraRow < 0; ++row)
    if (ShortcutTable[row].commandId == 136) cameraRow = row;
  ASSERT_GE(cameraRow, 0);
  Rebind(cameraRow, kKeyF9, kKeyLeftCtrl);
  EXPECT_EQ((std::pair{copy.bindings[cameraRow].key, copy.bindings[cameraRow].modifier}), (std::pair{kKeyF9, 0u}));
}

TEST_F(KeyboardTabTest, TheEditorListsOnlyItsOwnRowsAndNoRowShowsARawKey) {
  for (i32 gameMode : {kGameModeSinglePlayer, kGameModeEditor}) {
    mode.mode = gameMode;
    // Changing the mode does not touch lists already filled, so they are filled again for each
    // mode.
    FillShortcutLists(dialog, copy);
    ASSERT_GT(names->GetCount(), 0);
    ASSERT_EQ(names->GetCount(), keys->GetCount());
    for (i32 i = 0; i < names->GetCount(); ++i) {
      const i32 row = ListedShortcutRow(i);
      EXPECT_NE(row, 140);
      EXPECT_NE(row, 150);
      EXPECT_NE(row, 153);
      if (gameMode == kGameModeEditor) {
        EXPECT_TRUE(ShortcutTable[row].flags & kShortcutEditor) << row;
      }
      CWideString name;
      names->GetText(i, &name);
      EXPECT_EQ(name, Translate(ShortcutTable[row].nameKey)) << row;
    }
  }
}

TEST_F(KeyboardTabTest, TheWalkOverRowsWithAKeyEndsOnTheLastRowVisited) {
  for (i32 i = 0; ListedShortcutRow(i) >= 0; ++i) copy.bindings[ListedShortcutRow(i)] = CKeyBinding{};
  copy.bindings[ListedShortcutRow(3)] = CKeyBinding{kKeyF9, 0};
  copy.bindings[ListedShortcutRow(8)] = CKeyBinding{kKeyF9, 0};
  // From row 5, a walk that goes down and wraps round meets row 8 first and row 3 last, which is
  // why 3 stays selected. A plain scan from the top would end on 8.
  names->SetCurSel(5);
  SelectRowsWithKey(names, keys, copy, kKeyF9, 0);
  EXPECT_EQ(names->GetCurSel(), 3);
  EXPECT_EQ(keys->GetCurSel(), 3);
  // A key no row has leaves the selection.
  OnKeyboardTabKey(dialog, copy, kAnyKey, kKeyA + 1);
  // No capture is running, so the press only looks for rows and binds nothing.
  EXPECT_EQ(names->GetCurSel(), 3);
}

TEST_F(KeyboardTabTest, ABindingReadsModifierPlusKeyWithThePrefixForTooltips) {
  // The expected texts are put together from the same translations, so the test holds in whatever
  // language is loaded.
  const CWideString alt = Translate(GetKeyName(kKeyLeftAlt));
  const CWideString f2 = Translate(GetKeyName(kKeyF2));
  const CWideString prefix = Translate("translateShortcutKeyPrefix");
  CWideString text;
  FormatShortcutText(kRowSave, kKeyF2, kKeyLeftAlt, text, 1);
  EXPECT_EQ(std::u16string(text.Text()),
            std::u16string(prefix.Text()) + u" " + alt.Text() + u" + " + f2.Text());
  FormatShortcutText(kRowSave, kKeyF2, kKeyLeftAlt, text, 0);
  EXPECT_EQ(std::u16string(text.Text()), std::u16string(alt.Text()) + u" + " + f2.Text());
  // Without a key there is no binding to show: the modifier and the prefix are left out too, and
  // the text from the call before is cleared.
  FormatShortcutText(kRowSave, 0, kKeyLeftAlt, text, 1);
  EXPECT_TRUE(text.IsEmpty());
}

}  // namespace
