// The create-game, join-game and create-channel dialogs from the program's templates: Tab
// between the two fields, Enter as the button, the 20-character limit, and what each sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby/lobby_front.h"
#include "lobby/lobby_window.h"
#include "lobby_selection/lobby_dialogs.h"
#include "lobby_screen_fixture.h"
#include "ui/dialog.h"

namespace lobby_dialogs_test {

using lobby_screen_fixture::kEnterKeyWord;
using lobby_screen_fixture::kTabKeyWord;
using lobby_screen_fixture::LetterKeyWord;

// The chat lines the dialogs add.
class CChatFront : public ILobbyFront {
 public:
  void AddChatLine(const CWideString& text) override { lines.push_back(text.ToNarrow().Text()); }
  std::vector<std::string> lines;
};

// Runs the dialogs against a real lobby window. The chat front goes in before the window exists
// and comes out before the base TearDown closes the page, so nothing reported during that closing
// lands in this test's lines.
class LobbyDialogsTest : public lobby_screen_fixture::LobbyScreenTest {
 protected:
  void SetUp() override {
    LobbyScreenTest::SetUp();
    previous = SetLobbyFront(&chat);
    window = new CLobbyWindow();
    SetActiveLobbyWindow(window);
    // The active-window slot keeps its own reference, so the raw pointer stays usable after this
    // release until the base TearDown drops the lobby windows.
    window->Release();
  }
  void TearDown() override {
    SetLobbyFront(previous);
    LobbyScreenTest::TearDown();
  }
  void TypeKeys(const char* letters) {
    for (const char* c = letters; *c != 0; ++c) Press(LetterKeyWord(*c));
  }

  CChatFront chat;
  ILobbyFront* previous = nullptr;
  CLobbyWindow* window = nullptr;
};

TEST_F(LobbyDialogsTest, TabMovesBetweenNameAndPasswordWithoutInsertingIt) {
  Open("#15537", &CreateGameDialogProc);
  EXPECT_EQ(TextOf(1), "Create the game");
  EXPECT_EQ(TextOf(1430), "Name of the game");
  Focus(kLobbyDialogName);
  TypeKeys("ab");
  Press(kTabKeyWord);
  EXPECT_TRUE(HasFocus(kLobbyDialogPassword));
  TypeKeys("pw");
  Press(kTabKeyWord);
  EXPECT_TRUE(HasFocus(kLobbyDialogName));
  // The Tab key word carries the character 0x09 above the key, so a field that took it as text
  // would hold more than "ab" here.
  EXPECT_EQ(TextOf(kLobbyDialogName), "ab");
  EXPECT_EQ(TextOf(kLobbyDialogPassword), "pw");
}

TEST_F(LobbyDialogsTest, EachFieldRefusesTheTwentyFirstCharacter) {
  Open("#15537", &CreateGameDialogProc);
  for (i32 id : {kLobbyDialogName, kLobbyDialogPassword}) {
    Focus(id);
    // Twenty-one letters, a to u: t is the twentieth and the last one kept.
    TypeKeys("abcdefghijklmnopqrstu");
    EXPECT_EQ(TextOf(id), "abcdefghijklmnopqrst") << id;
  }
}

TEST_F(LobbyDialogsTest, EnterInEitherFieldCreatesTheGameButNotWithoutAName) {
  Open("#15537", &CreateGameDialogProc);
  Focus(kLobbyDialogPassword);
  TypeKeys("pw");
  // With the name empty, Enter leaves the dialog open and the game state at 0. The password stays
  // in its field, and the second Enter below sends it.
  Press(kEnterKeyWord);
  EXPECT_TRUE(page->IsOpen());
  EXPECT_EQ(window->gameState, 0u);
  Focus(kLobbyDialogName);
  TypeKeys("duel");
  Focus(kLobbyDialogPassword);
  Press(kEnterKeyWord);
  EXPECT_FALSE(page->IsOpen());
  EXPECT_EQ(window->gameState, 21u);
  EXPECT_EQ(std::string(window->currentGame.name.ToNarrow().Text()), "duel");
  EXPECT_EQ(std::string(window->currentGame.password.ToNarrow().Text()), "pw");
}

TEST_F(LobbyDialogsTest, JoiningAnUnlistedGameSaysSoInTheChat) {
  // Set before Open, because the dialog takes the first text of its name field from the window.
  window->joinGameName = u"ghost";
  Open("#15537", &JoinGameDialogProc);
  EXPECT_EQ(TextOf(1), "Join the game");
  EXPECT_EQ(TextOf(kLobbyDialogName), "ghost");
  Focus(kLobbyDialogName);
  Press(kEnterKeyWord);
  EXPECT_FALSE(page->IsOpen());
  // No game was added to the window's list, and the dialog answers that with the wrong-password
  // line; no join is started, so the state stays 0.
  EXPECT_EQ(chat.lines, (std::vector<std::string>{"The password of the game ghost is wrong."}));
  EXPECT_EQ(window->gameState, 0u);
}

TEST_F(LobbyDialogsTest, TheChannelDialogWantsANameAndEnterActsAsItsButton) {
  Open("#15535", &CreateChannelDialogProc);
  EXPECT_EQ(TextOf(1430), "Name of the channel");
  EXPECT_EQ(TextOf(1), "Create the channel");
  Focus(kLobbyDialogName);
  Press(kEnterKeyWord);
  EXPECT_TRUE(page->IsOpen());
  // Typed without another Focus: the refused Enter leaves the focus in the name field.
  TypeKeys("news");
  Press(kEnterKeyWord);
  EXPECT_FALSE(page->IsOpen());
}

}  // namespace lobby_dialogs_test
