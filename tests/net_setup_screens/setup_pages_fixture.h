// The multiplayer setup pages on the front end's test screen: the process's session on the
// in-process loop transport (its hub advances with the real clock), the setup's texts in the
// language table, and the session and setup state put back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "core/memory_stream.h"
#include "core/registry_settings.h"
#include "core/translation.h"
#include "frontend_screens/front_end_fixture.h"
#include "hud/screen_switcher.h"
#include "net/net_session.h"
#include "net_setup/game_room.h"
#include "net_setup/setup_state.h"
#include "net_setup_screens/room_screen_view.h"
#include "net_setup_screens/setup_pages.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/threads.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"
#include "ui/combo_box.h"
#include "ui/list_box.h"

namespace setup_pages_test {

// Tests drive the shown page through its dialog procedure and read the outcome back from its
// controls. The constructor clears the setup step and fills the language table before a test body
// runs; the destructor undoes this and closes the room and session. The helpers act on whatever
// Screen() returns at that moment, so a page has to be shown first. Results that depend on network
// traffic are awaited with StepUntil, which runs the network frame step between checks.
class SetupPagesTest : public front_end_test::FrontEndTest {
 protected:
  SetupPagesTest() {
    setenv("ORVANTA_NET", "loop", 1);
    SetupState = 0;
    ClearTranslationTable();
    testing_support::OwnedBuffer buffer(testing_support::LanguageFile(
        {{"translateListenForConnection", u"Listen for connection"},
         {"translateNetworkOnlineService", u"Palivex"},
         {"translateNetworkLoadSessionFromFile", u"Load session from file"},
         {"translateInvalidPassword", u"Wrong password"},
         {"translateConnectionFailed", u"Connection failed"},
         {"translateNetwork2Milliseconds", u"ms"},
         {"translateNetwork2SessionStarted", u"session started"},
         {"translateNetwork2Initializing", u"initializing"},
         {"translateInterfacePlayerNone", u"Open"},
         {"translateMultiplayerSlotClosed", u"Closed"},
         {"translateDownoading", u"Downloading..."},
         {"translateDownloadingFile", u"Downloading file"},
         {"translateMultiplayerStartSession", u"The game starts"},
         {"translateEditorNewSmall", u"Small"},
         {"translateEditorNewMedium", u"Medium"},
         {"translateEditorNewLarge", u"Large"},
         {"translateEditorNewExtraLarge", u"Extra large"}}));
    // The stream works on the buffer's own data and size, so the buffer is declared first and
    // outlives it.
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    EXPECT_TRUE(LoadLanguageFile(stream));
  }
  ~SetupPagesTest() override {
    // Windows go before the room and session they display, and the room closes while its session
    // is still open.
    DestroyInterfaceWindows(0);
    CloseRoom(NetSession());
    SetupRoomView().ReleaseSlotControls();
    CloseNetSession();
    SetCurrentSetupPage(nullptr);
    FoundSessionList().RemoveAll();
    SetupState = 0;
    ClearTranslationTable();
    unsetenv("ORVANTA_NET");
  }

  static std::string WizardKey() { return GetProductKeyPath() + "\\" + kWizardKey; }
  static void ShowProviderPage() {
    frontEndState.store(0xFF04);
    ShowFrontEndScreen(0xFF04);
  }
  template <class T>
  static T* Item(i32 id) {
    // Null covers no screen, no such item and an item of another type alike.
    return Screen() != nullptr ? dynamic_cast<T*>(Screen()->GetItem(id)) : nullptr;
  }
  static std::u16string RowText(CListBox* list, i32 row) {
    CWideString text;
    // A null list or a failed read gives the same empty string as an empty row.
    return list != nullptr && list->GetText(row, &text) >= 0 ? std::u16string(text.Text()) : u"";
  }
  static bool IsEnabled(i32 id) {
    CControl* item = Item<CControl>(id);
    // A missing item counts as not enabled, so false alone doesn't prove that the item exists.
    return item != nullptr && !(item->controlState & kControlDisabled);
  }
  static i32 Send(u32 message, u32 wParam, u32 lParam = 0) {
    return MainMenuDialogProc(Screen(), message, wParam, lParam);
  }
  static void SetItemText(i32 id, const char16_t* text) {
    CControl* item = Item<CControl>(id);
    // A fatal failure here leaves just this helper; the calling test carries on.
    ASSERT_NE(item, nullptr) << id;
    item->SetText(CWideString(text));
  }
  // Runs the frame step until the condition holds or the time is up.
  template <class Condition>
  static bool StepUntil(Condition done, u32 milliseconds) {
    const u64 end = platform::GetTickCountMs() + milliseconds;
    // The condition is tested before the clock, so one that already holds succeeds without a step,
    // even with 0 milliseconds.
    while (!done()) {
      if (platform::GetTickCountMs() > end) return false;
      NetworkFrameStep();
      platform::Sleep(10);
    }
    return true;
  }
};

}  // namespace setup_pages_test
