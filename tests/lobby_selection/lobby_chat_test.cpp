// The lobby chat's input line, case by case: what reaches the server, the local commands and
// the ignore list, the music switch and the nick change; and the chat display's 100 rows.
#include "lobby_selection/lobby_chat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound_system.h"
#include "frontend/player_profiles.h"
#include "lobby/lobby_window.h"
#include "lobby_selection/login_screen.h"
#include "lobby_selection/server_selection.h"
#include "lobby_screen_fixture.h"
#include "support/scoped_service.h"
#include "ui/list_box.h"

namespace lobby_chat_test {

// Types lines into the lobby chat and checks where each ends up: in the window's outgoing buffer,
// in the list box that serves as chat display, in the ignore list, in the stored profile or at the
// sound system. The fixture makes a lobby window active and sets the list box as chat target, both
// of which must happen before a line is processed. Sent and Shown drain what they read, so each
// call reports only what came since the one before.
class CRecordedMusicSwitch final : public ISoundSystem {
 public:
  // Keeps the argument instead of switching anything, so a test can compare the whole sequence of
  // calls.
  void EnableMusic(i32 enabled) override { switched.push_back(enabled); }
  std::vector<i32> switched;
};

class LobbyChatTest : public lobby_screen_fixture::LobbyScreenTest {
 protected:
  void SetUp() override {
    LobbyScreenTest::SetUp();
    window = new CLobbyWindow();
    SetActiveLobbyWindow(window);
    // This gives up the test's own reference. The raw pointer stays usable because the window
    // remains registered as the active one.
    window->Release();
    // A room's chat list stands in for the display: the server list of the selection screen.
    Open("DialogFF0E", &ServerSelectDialogProc);
    rows = dynamic_cast<CListBox*>(page->GetItem(kServerList));
    ASSERT_NE(rows, nullptr);
    // Rows that opening the dialog put into the list would otherwise turn up in the first call of
    // Shown.
    rows->ResetContent();
    ASSERT_EQ(SetLobbyChatTarget(rows), 1);
  }
  void TearDown() override {
    // The target is cleared first, so the chat does not keep pointing at a list box whose page is
    // torn down. The profiles are reset because the nick test writes to them.
    SetLobbyChatTarget(nullptr);
    LobbyScreenTest::TearDown();
    ResetPlayerProfiles();
  }
  // The lines queued for the server since the last call.
  std::vector<std::string> Sent() {
    std::vector<std::string> lines;
    std::string line;
    // Queued lines end in a zero byte, and a line is added only when that byte is met, so an
    // unterminated rest would be dropped.
    for (u32 i = 0; i < window->textOut.Length(); ++i) {
      const char c = char(window->textOut.Data()[i]);
      if (c == 0) {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    window->textOut.RemoveFront(window->textOut.Length());
    return lines;
  }
  std::vector<std::string> Shown() {
    std::vector<std::string> texts;
    for (i32 i = 0; i < rows->GetCount(); ++i) {
      CWideString text;
      rows->GetText(i, &text);
      texts.push_back(text.ToNarrow().Text());
    }
    rows->ResetContent();
    return texts;
  }

  CLobbyWindow* window = nullptr;
  // Belongs to the open page and must not be used once that page is released.
  CListBox* rows = nullptr;
};

struct ChatCase {
  const char16_t* typed;
  std::vector<std::string> sent;
  std::vector<std::string> shown;
};

TEST_F(LobbyChatTest, EachLineReachesTheServerOrTheIgnoreListAsItsCaseSays) {
  // The order matters, since the rows share one ignore list: bob is added, found again as Bob and
  // removed as BOB, so names match in any case, while the command /Ignore does not and goes to the
  // server. Commands keep their markup, but chat loses <ico=3> and has quotes and percent signs
  // escaped.
  const ChatCase cases[] = {
      {u"/ignore", {"/ignore"}, {}},
      {u"/ignore ", {"/ignore "}, {}},
      {u"/ignore  bob ", {}, {"You are now ignoring bob."}},
      {u"/ignore Bob", {}, {"You are already ignoring Bob."}},
      {u"/Ignore carl", {"/Ignore carl"}, {}},
      {u"/unignore x", {}, {"You are not ignoring x."}},
      {u"/unignoreall", {"/unignoreall"}, {}},
      {u"/unignoreall ", {"/unignoreall "}, {}},
      {u"/whois <ico=3>bob", {"/whois <ico=3>bob"}, {}},
      {u"/unignore BOB", {}, {"You no longer ignore BOB."}},
      {u"/ignore dan", {}, {"You are now ignoring dan."}},
      {u"/unignoreallxy", {}, {"You no longer ignore anybody."}},
      {u"hi <ico=3>there", {"/send \"hi there\""}, {}},
      {u"say \"x\" 50%", {"/send \"say %22x%22 50%25\""}, {}},
      {u"", {}, {}},
  };
  for (const ChatCase& c : cases) {
    const std::string typed = CWideString(c.typed).ToNarrow().Text();
    ProcessLobbyChatText(CWideString(c.typed), false);
    EXPECT_EQ(Sent(), c.sent) << typed;
    EXPECT_EQ(Shown(), c.shown) << typed;
  }
  // The row /unignoreallxy emptied the list, dan included; /unignoreall alone or with a blank
  // merely went to the server.
  EXPECT_EQ(window->ignoreList.GetSize(), 0);
  EXPECT_FALSE(window->IsIgnored(u"dan"));
}

TEST_F(LobbyChatTest, AWhisperGoesToTheTargetEvenWhenNoneWasChosen) {
  ProcessLobbyChatText(CWideString(u"psst"), true);
  window->whisperTarget = u"Bob";
  ProcessLobbyChatText(CWideString(u"psst"), true);
  // The first whisper is sent with an empty name rather than held back.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"/msg \"\" \"psst\"", "/msg \"Bob\" \"psst\""}));
}

TEST_F(LobbyChatTest, MusicSwitchesOnlyForOffAndOnWhateverTheSeventhCharacter) {
  CRecordedMusicSwitch music;
  testing_support::ScopedService<ISoundSystem> served(soundSystem, music);
  // The seventh character may be a blank or a hyphen. OFF, off and On call the switch with 0, 0
  // and 1, loud does nothing at all, and the bare /music is sent to the server like an ordinary
  // command.
  for (const char16_t* line : {u"/music OFF", u"/music-off", u"/music loud", u"/music On", u"/music"}) {
    ProcessLobbyChatText(CWideString(line), false);
  }
  EXPECT_EQ(music.switched, (std::vector<i32>{0, 0, 1}));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"/music"}));
  EXPECT_TRUE(Shown().empty());
}

TEST_F(LobbyChatTest, NickClearsTheRememberedLoginAndIsSent) {
  // Both fields are filled beforehand, so finding them empty proves that the command cleared them.
  PlayerProfile().onlineUserName = "Alice";
  PlayerProfile().onlinePassword = "kept-secret";
  ProcessLobbyChatText(CWideString(u"/nick x"), false);
  EXPECT_TRUE(PlayerProfile().onlineUserName.IsEmpty());
  EXPECT_TRUE(PlayerProfile().onlinePassword.IsEmpty());
  EXPECT_EQ(Sent(), (std::vector<std::string>{"/nick x"}));
}

TEST_F(LobbyChatTest, TheHundredAndFirstRowPushesTheOldestOut) {
  // Rows 0 to 100 make 101, one more than the display keeps, so row 0 goes and row 1 becomes the
  // first.
  for (i32 i = 0; i < 101; ++i) {
    EXPECT_EQ(AddLobbyChatLine(CNarrowString(("row " + std::to_string(i)).c_str()).ToWide().Text()), 1);
  }
  ASSERT_EQ(rows->GetCount(), kLobbyChatMaxRows);
  CWideString first;
  rows->GetText(0, &first);
  EXPECT_EQ(std::string(first.ToNarrow().Text()), "row 1");
  // A text that wraps comes in row by row, and the oldest go until 100 remain.
  std::u16string longText;
  for (i32 i = 0; i < 60; ++i) longText += u"wrapping words ";
  EXPECT_EQ(AddLobbyChatLine(longText.c_str()), 1);
  EXPECT_EQ(rows->GetCount(), kLobbyChatMaxRows);
  CWideString last;
  rows->GetText(kLobbyChatMaxRows - 1, &last);
  // A last row shorter than the whole 900 characters shows that the text was split over several
  // rows.
  EXPECT_LT(last.Length(), i32(longText.size()));
  rows->GetText(0, &first);
  EXPECT_NE(std::string(first.ToNarrow().Text()), "row 1");
}

TEST_F(LobbyChatTest, WithoutTargetTheLoginScreenShowsNoChat) {
  ASSERT_EQ(SetLobbyChatTarget(nullptr), 0);
  page->EndDialog(0);
  page.Release();
  Open("DialogFF0B", &LoginDialogProc);
  // With neither a target nor a chat display on this screen, the line is not added and the result
  // is 0 instead of 1.
  EXPECT_EQ(AddLobbyChatLine(u"hello"), 0);
  EXPECT_EQ(SetLobbyChatTarget(nullptr), 0);
}

}  // namespace lobby_chat_test
