// The fixture of the online screens' tests: the demo data's interface in the viewer, the
// program's templates, and one screen or dialog open at a time, with keys pressed into it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/file_system.h"
#include "core/translation.h"
#include "demo_data/demo_interface.h"
#include "hud/background_screens.h"
#include "lobby/lobby_window.h"
#include "lobby_selection/server_selection.h"
#include "support/demo_data_install.h"
#include "support/demo_interface_view.h"
#include "support/interface_fonts.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui_view/ui_view_scene.h"

void RegisterProgramResources();

namespace lobby_screen_fixture {

// Key words as the input system makes them: the character above the virtual key.
inline constexpr u32 kTabKeyWord = 0x0909;
inline constexpr u32 kEnterKeyWord = 0x0D0D;
inline u32 LetterKeyWord(char letter) { return (u32(u8(letter)) << 8) | u32(u8(letter & ~0x20)); }

class LobbyScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process writes the demo data once; each test gets a copy of its own.
    ASSERT_TRUE(testing_support::StartDemoInterface(view, data.Host()));
    RegisterProgramResources();
  }
  void TearDown() override {
    if (page) page->EndDialog(0);
    page.Release();
    // The screens the front end opened for the lobby go with the test.
    CloseBackgroundScreens();
    ReleaseLobbyWindows();
    LobbyConnecting = 0;
    lobbyServerPort = kLobbyServerPort;
    ClearTranslationTable();
    ResetVirtualFileSystem();
  }
  void Open(const char* name, DialogProc procedure) {
    page.Attach(new CDialog);
    ASSERT_NE(page->LoadFromResource(name, nullptr), 0u);
    ASSERT_EQ(page->Run(procedure, 0, 0, 0), 1);
  }
  CControl* Item(i32 id) { return dynamic_cast<CControl*>(page->GetItem(id)); }
  void Type(i32 id, const char16_t* text) {
    if (CControl* field = Item(id)) field->SetText(CWideString(text));
  }
  std::string TextOf(i32 id) {
    CControl* item = Item(id);
    return item != nullptr ? item->GetTextChars().ToNarrow().Text() : std::string("(none)");
  }
  // A key pressed and released on the page, which hands it to the control with the focus.
  void Press(u32 keyWord) {
    page->OnKeyDown(keyWord, 0);
    page->OnKeyUp(keyWord, 0);
  }
  void Focus(i32 id) {
    if (CControl* field = Item(id)) field->SetFocus(0);
  }
  bool HasFocus(i32 id) { return page->GetFocusedChild(nullptr) == page->GetItem(id); }

  testing_support::TempFolder data;
  ui_view::CUIView view;
  CRefPtr<CDialog> page;
};

}  // namespace lobby_screen_fixture
