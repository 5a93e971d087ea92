// The login screen from the program's template: its two states, the characters and lengths the
// fields refuse, one request for two quick presses, a retype that differs, and what the
// profile file keeps of the login.
#include "lobby_selection/login_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/virtual_file.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/player_profile_store.h"
#include "lobby/lobby_window.h"
#include "lobby_selection/lobby_front_end.h"
#include "lobby_screen_fixture.h"
#include "support/golden_image.h"
#include "support/profile_folders.h"
#include "support/source_tree.h"
#include "support/scoped_service.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/control.h"
#include "ui/interface_sounds.h"
#include "ui/list_box.h"

namespace login_screen_test {

using lobby_screen_fixture::LetterKeyWord;

// The requests the screen makes of its lobby window; none reaches a server. The password is
// kept only as its length, so that no test output can show it.
class CRecordingWindow : public CLobbyWindow {
 public:
  // Returning 1 tells the screen that the request went out, and the screen then keeps its login
  // button disabled.
  i32 Login(const char16_t* user, const char16_t* passwordText) override {
    requests.push_back(std::string("login ") + CWideString(user).ToNarrow().Text() + " " +
                       std::to_string(CWideString(passwordText).Length()));
    return 1;
  }
  // The number is written as signed, so a value with all bits set reads as -1. Gender and age are
  // bytes, and 255 in them marks a value not given. The texts left unnamed here are not recorded.
  i32 CreateAccount(const char16_t* user, const char16_t* passwordText, const char16_t*, u32 number,
                    const char16_t*, u8 gender, u8 age, const char16_t*) override {
    requests.push_back(std::string("create ") + CWideString(user).ToNarrow().Text() + " " +
                       std::to_string(CWideString(passwordText).Length()) + " " + std::to_string(i32(number)) +
                       " " + std::to_string(gender) + " " + std::to_string(age));
    return 1;
  }
  std::vector<std::string> requests;
};

class CRecordedSounds final : public IInterfaceSounds {
 public:
  void PlayInterfaceSound(i32, const CNarrowString& name) override { played.push_back(name.Text()); }
  std::vector<std::string> played;
};

class LoginScreenTest : public lobby_screen_fixture::LobbyScreenTest {
 protected:
  void SetUp() override {
    LobbyScreenTest::SetUp();
    window = new CRecordingWindow();
    SetActiveLobbyWindow(window);
    window->Release();
    ResetPlayerProfiles();
  }
  void TearDown() override {
    // The page closes first, so whatever the screen does with the profile on closing is over
    // before the profiles are reset.
    LobbyScreenTest::TearDown();
    ResetPlayerProfiles();
  }
  void OpenLogin() { Open("DialogFF0B", &LoginDialogProc); }
  void TypeKeys(i32 id, const char* letters) {
    Focus(id);
    // The character travels in the high byte and the key in the low one. For a digit the low byte
    // is not its key: '4' gives 0x3414. The fields therefore have to read the character.
    for (const char* c = letters; *c != 0; ++c) Press(LetterKeyWord(*c));
  }
  // A combo box is switched through its edit.
  bool Enabled(i32 id) {
    CControl* item = Item(id);
    if (CComboBox* combo = dynamic_cast<CComboBox*>(item)) item = combo->GetEdit();
    // A missing control counts as disabled. The new-account test expects the same ids to be
    // enabled, so a control that is not there shows up in that test.
    return item != nullptr && (item->controlState & kControlDisabled) == 0;
  }
  bool Checked(i32 id) {
    CButton* button = dynamic_cast<CButton*>(page->GetItem(id));
    return button != nullptr && button->GetCheck() != 0;
  }
  // Goes straight to the page's procedure, past the button, so it arrives even when the button is
  // disabled.
  void Command(i32 id) { page->SendMessage(kDialogCommand, u32(id), 0); }

  CRecordingWindow* window = nullptr;
};

TEST_F(LoginScreenTest, ARememberedNameGivesTheExistingAccountWithAnEmptyPassword) {
  // The screen picks its state from the remembered name as it opens, so the profile is filled
  // before OpenLogin.
  PlayerProfile().onlineUserName = "Alice";
  PlayerProfile().onlinePassword = "kept-secret";
  OpenLogin();
  EXPECT_EQ(ActiveLobbyDialog(), page.Get());
  EXPECT_TRUE(Checked(kLoginExistingAccount));
  EXPECT_FALSE(Checked(kLoginNewAccount));
  EXPECT_EQ(TextOf(kLoginName), "Alice");
  // The profile does hold a password here, and the field must still come up empty.
  EXPECT_EQ(TextOf(kLoginPassword), "");
  for (i32 id : kNewAccountControls) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(kLoginName));
  // The gender rows come from the language table.
  CComboBox* gender = dynamic_cast<CComboBox*>(page->GetItem(kLoginGender));
  ASSERT_NE(gender, nullptr);
  ASSERT_EQ(gender->GetList()->GetCount(), 2);
}

TEST_F(LoginScreenTest, NoRememberedNameGivesTheNewAccountWithItsThirteenControls) {
  // SetUp has reset the profiles, so no name is remembered.
  OpenLogin();
  EXPECT_TRUE(Checked(kLoginNewAccount));
  EXPECT_FALSE(Checked(kLoginExistingAccount));
  for (i32 id : kNewAccountControls) EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_EQ(TextOf(kLoginName), "");
}

TEST_F(LoginScreenTest, SwitchingStatesRefillsOrEmptiesTheFields) {
  PlayerProfile().onlineUserName = "Alice";
  OpenLogin();
  TypeKeys(kLoginPassword, "pw");
  // Going to the new account empties all three fields, including the remembered name.
  Command(kLoginNewAccount);
  for (i32 id : {kLoginName, kLoginPassword, kLoginRetype}) EXPECT_EQ(TextOf(id), "") << id;
  TypeKeys(kLoginName, "bob");
  TypeKeys(kLoginPassword, "pw");
  TypeKeys(kLoginRetype, "pw");
  Command(kLoginExistingAccount);
  // The name comes back from the profile, so the typed "bob" is gone. The password is emptied,
  // while the retype field keeps its text and is only disabled.
  EXPECT_EQ(TextOf(kLoginName), "Alice");
  EXPECT_EQ(TextOf(kLoginPassword), "");
  EXPECT_EQ(TextOf(kLoginRetype), "pw");
  EXPECT_FALSE(Enabled(kLoginRetype));
}

TEST_F(LoginScreenTest, QuoteAndAngleBracketAreRefusedInTheNameWithTheClickOnly) {
  CRecordedSounds sounds;
  // Puts the recorder in the place of the game's sounds for the length of this test.
  testing_support::ScopedService<IInterfaceSounds> served(interfaceSounds, sounds);
  OpenLogin();
  TypeKeys(kLoginName, "a\"<b");
  EXPECT_EQ(TextOf(kLoginName), "ab");
  // One click for each refused character, the quote and the bracket; the accepted letters make no
  // sound.
  EXPECT_EQ(sounds.played, (std::vector<std::string>{"ButtonLC", "ButtonLC"}));
  TypeKeys(kLoginPassword, "a\"<b");
  // The password field takes all four characters, and the count of sounds stays at 2.
  EXPECT_EQ(CWideString(dynamic_cast<CControl*>(page->GetItem(kLoginPassword))->GetTextChars()).Length(), 4);
  EXPECT_EQ(sounds.played.size(), 2u);
}

TEST_F(LoginScreenTest, FieldsStopAtTheirLengths) {
  OpenLogin();
  struct Case {
    i32 id;
    const char* typed;
    i32 kept;
  };
  // The letters a to t are twenty, one more than the fields hold. The cases run in order on one
  // screen: the last types into an age field already filled with "12", which must stay as it is.
  for (const Case& c : {Case{kLoginName, "abcdefghijklmnopqrst", 19}, Case{kLoginPassword, "abcdefghijklmnopqrst", 19},
                        Case{kLoginRetype, "abcdefghijklmnopqrst", 19}, Case{kLoginAge, "123", 2},
                        Case{kLoginAge, "x", 2}}) {
    TypeKeys(c.id, c.typed);
    EXPECT_EQ(dynamic_cast<CControl*>(page->GetItem(c.id))->GetTextChars().Length(), c.kept) << c.id;
  }
  EXPECT_EQ(TextOf(kLoginAge), "12");
}

TEST_F(LoginScreenTest, TabFollowsTheOrderAndWrapsWithoutInsertingItself) {
  OpenLogin();
  Focus(kLoginName);
  // The screen opens as a new account, so all these fields are enabled. The gender box is not a
  // stop on the way, and the description leads back to the name.
  for (i32 next : {kLoginPassword, kLoginRetype, kLoginEmail, kLoginLocation, kLoginAge, kLoginDescription,
                   kLoginName}) {
    Press(lobby_screen_fixture::kTabKeyWord);
    EXPECT_TRUE(HasFocus(next)) << next;
  }
  EXPECT_EQ(TextOf(kLoginName), "");
}

TEST_F(LoginScreenTest, TwoQuickPressesSendOneLoginAndAnEmptyNameNone) {
  PlayerProfile().onlineUserName = "Alice";
  OpenLogin();
  Type(kLoginName, u"");
  Command(kLoginButton);
  EXPECT_TRUE(window->requests.empty());
  // The spaces are trimmed for the request, which reads "bob"; the 2 after it is the password's
  // length.
  TypeKeys(kLoginName, "  bob ");
  TypeKeys(kLoginPassword, "pw");
  Command(kLoginButton);
  // The command reaches the page although the button is already disabled, so the procedure itself
  // has to turn down the second press.
  Command(kLoginButton);
  EXPECT_EQ(window->requests, (std::vector<std::string>{"login bob 2"}));
  EXPECT_FALSE(Enabled(kLoginButton));
  // Remembered as typed, not trimmed.
  EXPECT_TRUE(PlayerProfile().onlineUserName == "  bob ");
}

// Enter in any of the three fields logs in as the button does, and inserts nothing.
TEST_F(LoginScreenTest, EnterInTheNameOrAPasswordFieldSendsTheRequest) {
  for (i32 field : {kLoginName, kLoginPassword, kLoginRetype}) {
    SCOPED_TRACE(field);
    // A new account each time: the login before remembered its name.
    ResetPlayerProfiles();
    OpenLogin();
    TypeKeys(kLoginName, "dave");
    TypeKeys(kLoginPassword, "pw12");
    TypeKeys(kLoginRetype, "pw12");
    // Typing has left the focus in the retype field, so it is moved to the field under test before
    // Enter.
    Focus(field);
    Press(lobby_screen_fixture::kEnterKeyWord);
    ASSERT_EQ(window->requests.size(), 1u);
    // Finding the text at position 0 means that the request starts with it; the 4 is the length of
    // "pw12".
    EXPECT_EQ(window->requests[0].rfind("create dave 4 ", 0), 0u) << window->requests[0];
    EXPECT_EQ(TextOf(kLoginName), "dave");
    window->requests.clear();
    // The page is ended and released as TearDown would do it, because each round opens a new one.
    page->EndDialog(0);
    page.Release();
  }
}

TEST_F(LoginScreenTest, ARetypeThatDiffersEmptiesNameAndPasswordAndSendsNothing) {
  OpenLogin();
  TypeKeys(kLoginName, "carol");
  TypeKeys(kLoginPassword, "abcd");
  // Only the last letter differs. The button stays enabled for another try, and the profile must
  // not have taken the name.
  TypeKeys(kLoginRetype, "abce");
  Command(kLoginButton);
  EXPECT_TRUE(window->requests.empty());
  EXPECT_EQ(TextOf(kLoginName), "");
  EXPECT_EQ(TextOf(kLoginPassword), "");
  EXPECT_TRUE(Enabled(kLoginButton));
  EXPECT_TRUE(PlayerProfile().onlineUserName.IsEmpty());
}

TEST_F(LoginScreenTest, ANewAccountIsCreatedWithoutExtrasAndTheFileKeepsNoPassword) {
  // Locals go in reverse order: the service is put back first, then the store goes, and the
  // folders it writes to last.
  testing_support::ProfileFolders folders;
  CPlayerProfileStore store;
  ASSERT_TRUE(store.CreatePlayerProfile(u"Carol"));
  ASSERT_TRUE(store.SelectPlayerProfile(u"Carol"));
  testing_support::ScopedService<IPlayerProfiles> served(playerProfiles, store);
  OpenLogin();
  const char* secret = "Zq7pLw3xR";
  TypeKeys(kLoginName, "carol");
  TypeKeys(kLoginPassword, secret);
  TypeKeys(kLoginRetype, secret);
  TypeKeys(kLoginAge, "42");
  Command(kLoginButton);
  // The 9 is the password's length. The age of 42 was typed, yet the request carries 255: the
  // extra details are not passed on.
  EXPECT_EQ(window->requests, (std::vector<std::string>{"create carol 9 -1 255 255"}));
  // The file is opened in its deflate mode, so the search below runs over the unpacked text; in
  // packed bytes a missing password would prove nothing.
  CVirtualFile file(FindPlayerProfile(u"Carol").Text(), kModeRead | kModeDeflate6);
  ASSERT_TRUE(file.IsOpen());
  std::string body;
  u8 chunk[4096];
  // A read that fills the chunk means there may be more, and a shorter one ends the loop. Starting
  // at the full size lets the first round in, and setting the count to 0 before each read makes a
  // failed one add nothing.
  for (u32 got = sizeof chunk; file.IsGood() && got == sizeof chunk;) {
    got = 0;
    file.ReadCounted(chunk, sizeof chunk, &got);
    body.append(reinterpret_cast<const char*>(chunk), got);
  }
  // Shows that the text was really read, which gives the search for the password its meaning. The
  // small c matches the login name and not the profile's "Carol".
  EXPECT_NE(body.find("carol"), std::string::npos);
  // Not the whole password, and no three of its characters in a row either.
  const std::string password(secret);
  bool found = false;
  // Nine characters give seven pieces of three, from "Zq7" to "3xR". Adding 3 on the left keeps
  // the unsigned size from going below zero for a short text.
  for (size_t i = 0; i + 3 <= password.size(); ++i) found = found || body.find(password.substr(i, 3)) != std::string::npos;
  EXPECT_FALSE(found) << "the profile file holds a piece of the password";
}

TEST_F(LoginScreenTest, TheLoginScreenOfANewAccount) {
  OpenLogin();
  TypeKeys(kLoginName, "carol");
  TypeKeys(kLoginPassword, "secret");
  view.DrawFrame(false);
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(
      testing_support::SourceTreePath("tests/lobby_selection/goldens/login_screen.png"), view.Capture()));
}

}  // namespace login_screen_test
