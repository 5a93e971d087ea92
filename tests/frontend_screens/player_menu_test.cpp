// The player menu on the real profile store: a typed name selects an existing profile or creates
// one and the main menu follows; refused names answer with the box; an empty field takes the
// selected row; the deletion asked about is the one carried out, even when the row moved.
#include "frontend_screens/player_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "front_end_fixture.h"
#include "hud/screen_switcher.h"
#include "ui/list_box.h"
#include "ui/message_box.h"

namespace player_menu_test {

// Drives the player menu through MainMenuDialogProc with its real control ids and checks the
// outcome in three places: the current player name, the profiles the store lists and the screen
// code, 0 for the player menu and 1 for the main menu. A test creates profiles through the
// inherited store first and then calls ShowPlayerMenu, so the list box is filled from them. It
// then types a name or selects a row, sends a command, answers a box where one comes up, and reads
// the result. The helpers fetch the controls from the current screen on each call, so they stay
// usable after the menu is shown again.
class PlayerMenuTest : public front_end_test::FrontEndTest {
 protected:
  // The state goes back to 0 first because tests call this again after Enter has led to the main
  // menu. A failed ASSERT here leaves only this helper; the test itself runs on.
  void ShowPlayerMenu() {
    frontEndState.store(0);
    ShowFrontEndScreen(0);
    ASSERT_NE(Screen(), nullptr);
  }
  // Yields null if the item is no CListBox, and the callers use the result unchecked, so call it
  // only while the player menu is up.
  static CListBox* List() { return dynamic_cast<CListBox*>(Screen()->GetItem(kPlayerMenuList)); }
  static void Type(const char16_t* name) {
    CControl* edit = dynamic_cast<CControl*>(Screen()->GetItem(kPlayerMenuEdit));
    ASSERT_NE(edit, nullptr);
    edit->SetText(CWideString(name));
  }
  static i32 PressEnter() { return MainMenuDialogProc(Screen(), kDialogCommand, kPlayerMenuEnter, 0); }
  static std::u16string Current() { return std::u16string(GetCurrentPlayerName().Text()); }
  // Counts through the store rather than the list box, so profiles made or deleted since the
  // screen was shown are seen too.
  static i32 ProfileCount() {
    CWideStringArray names;
    ListProfileNames(names);
    return names.GetSize();
  }
};

TEST_F(PlayerMenuTest, ATypedNameSelectsOrCreatesItsProfileAndTheMainMenuFollows) {
  ASSERT_TRUE(store.CreatePlayerProfile(u"Anna"));
  ShowPlayerMenu();
  ASSERT_EQ(List()->GetCount(), 1);
  Type(u"Anna");
  PressEnter();
  EXPECT_EQ(Current(), u"Anna");
  EXPECT_EQ(ProfileCount(), 1) << "no new file for an existing name";
  EXPECT_EQ(ScreenCode(), 1u);
  EXPECT_NE(Screen()->GetItem(0x0317), nullptr) << "the main menu";

  ShowPlayerMenu();
  Type(u"B#ob");
  // The field's Enter sends the enter command as the field's own.
  EXPECT_EQ(MainMenuDialogProc(Screen(), 0x501, kPlayerMenuEdit, 1), 0);
  EXPECT_EQ(Current(), u"B#ob") << "'#' after the first character is allowed";
  EXPECT_EQ(ProfileCount(), 2);
  EXPECT_EQ(ScreenCode(), 1u);
}

TEST_F(PlayerMenuTest, RefusedNamesAnswerWithTheMessageAndTheScreenStays) {
  for (const char16_t* name : {u"#Bob", u"$Bob", u"%Bob", u"@Bob", u"Bo<b"}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(name)));
    // Each pass starts from a newly shown menu, so neither the text nor the box of the previous
    // name can satisfy the checks.
    ShowPlayerMenu();
    Type(name);
    PressEnter();
    EXPECT_EQ(BoxText(), u"translateInvalidCharactersInName");
    AnswerBox(kBoxOk);
    EXPECT_EQ(ScreenCode(), 0u);
    EXPECT_EQ(ProfileCount(), 0);
  }
}

TEST_F(PlayerMenuTest, AnEmptyFieldTakesTheSelectedRowAndWithoutOneNothingHappens) {
  ShowPlayerMenu();
  PressEnter();
  EXPECT_EQ(ScreenCode(), 0u) << "no profile, no row";
  ASSERT_TRUE(store.CreatePlayerProfile(u"Anna"));
  ASSERT_TRUE(store.CreatePlayerProfile(u"Bob"));
  ShowPlayerMenu();
  ASSERT_EQ(List()->GetCount(), 2);
  List()->SetCurSel(1);
  // The expected name is read from the row itself, so the test does not depend on the order in
  // which the two profiles are listed.
  CWideString row;
  List()->GetText(1, &row);
  PressEnter();
  EXPECT_TRUE(GetCurrentPlayerName() == row);
  EXPECT_EQ(ScreenCode(), 1u);

  ShowPlayerMenu();
  List()->SetCurSel(0);
  List()->GetText(0, &row);
  EXPECT_EQ(MainMenuDialogProc(Screen(), kListMessageActivated, kPlayerMenuList, 0), 0);
  EXPECT_TRUE(GetCurrentPlayerName() == row) << "a double click enters with the row";
  EXPECT_EQ(ScreenCode(), 1u);
}

TEST_F(PlayerMenuTest, TheDeletionAskedAboutIsTheOneCarriedOut) {
  ASSERT_TRUE(store.CreatePlayerProfile(u"Anna"));
  ASSERT_TRUE(store.CreatePlayerProfile(u"Bob"));
  ShowPlayerMenu();
  // Finds a row by its text because a deletion shifts the rows; -1 means the name is no longer
  // listed.
  auto rowOf = [](const char16_t* name) {
    for (i32 i = 0; i < List()->GetCount(); ++i) {
      CWideString text;
      if (List()->GetText(i, &text) >= 0 && text == CWideString(name)) return i;
    }
    return -1;
  };
  List()->SetCurSel(rowOf(u"Anna"));
  MainMenuDialogProc(Screen(), kDialogCommand, kPlayerMenuDelete, 0);
  EXPECT_EQ(BoxText(), u"translatePlayerDeletionQuestion");
  AnswerBox(kBoxNo);
  // The timer message gives the menu its chance to act on the answer, so a deletion that ignored
  // the No would show in the count.
  MainMenuDialogProc(Screen(), kDialogTimer, 0, 0);
  EXPECT_EQ(ProfileCount(), 2) << "No changes nothing";

  MainMenuDialogProc(Screen(), kDialogCommand, kPlayerMenuDelete, 0);
  AnswerBox(kBoxYes);
  // The selection moves between the Yes and the timer. A menu that looked up the selected row only
  // at the timer would delete Bob instead of Anna.
  List()->SetCurSel(rowOf(u"Bob"));
  MainMenuDialogProc(Screen(), kDialogTimer, 0, 0);
  EXPECT_TRUE(FindPlayerProfile(u"Anna").IsEmpty()) << "the profile asked about went";
  EXPECT_FALSE(FindPlayerProfile(u"Bob").IsEmpty()) << "not the row selected since";
  EXPECT_EQ(rowOf(u"Anna"), -1);
  EXPECT_EQ(List()->GetCount(), 1);
  // A second timer without a new question must find nothing pending; otherwise Bob, the one row
  // left, would go as well.
  MainMenuDialogProc(Screen(), kDialogTimer, 0, 0);
  EXPECT_FALSE(FindPlayerProfile(u"Bob").IsEmpty()) << "one answer deletes one profile";
}

}  // namespace player_menu_test

namespace player_menu_test {

TEST_F(PlayerMenuTest, AProfileThatCannotBeReadIsKeptAsideAndThePlayerIsTold) {
  ASSERT_TRUE(store.CreatePlayerProfile(u"Anna"));
  {
    // Eight raw bytes written without the deflate mode, so they cannot be read as a profile. The
    // block closes the file before the menu lists the folder.
    CVirtualFile file("Players\\Lost\\UserInfo.dat", kModeWrite);
    ASSERT_TRUE(file.IsOpen());
    const u8 notAProfile[] = {1, 2, 3, 4, 5, 6, 7, 8};
    file.Write(notAProfile, sizeof notAProfile);
    ASSERT_TRUE(file.Close());
  }
  ShowPlayerMenu();
  EXPECT_EQ(List()->GetCount(), 1);
  EXPECT_EQ(BoxText(), u"translatePlayerProfileSetAside");
  AnswerBox(kBoxOk);
  ShowPlayerMenu();
  EXPECT_NE(BoxText(), u"translatePlayerProfileSetAside") << "told once";
}

}  // namespace player_menu_test
