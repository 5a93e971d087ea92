// The front end's shared procedure: a screen's own procedure first, the version line, the locks
// (missions without '!', the race's campaigns, the editor's file), the exit question and its
// answer at the next timer message, the end-screen mark, and the campaign start: prefix1's
// campaigns before prefix2's, a single campaign started at once, otherwise the selection over
// its background.
#include "frontend/screens/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front_end_fixture.h"
#include "frontend/screens/select_campaign_dialog.h"
#include "hud/screen_switcher.h"
#include "ui/button.h"
#include "ui/message_box.h"

namespace main_menu_test {

using front_end_test::AddCampaignRace;
using front_end_test::TCampaign;
using front_end_test::Text;

// Drives the front end's shared dialog procedure by sending it messages directly and then reading
// the screen code, the open box and the fixture's records of quits, started campaigns and editor
// starts. A button press is a command message with the button's id, while several tests skip the
// button and send the destroy message with the id as its last argument, which is where the next
// screen is chosen. Ids of the form 0xRR17 carry the race in the high byte. Tests share one
// running game state, so later steps often depend on what earlier ones left.
class MainMenuTest : public front_end_test::FrontEndTest {
 protected:
  void ShowMainMenu() {
    frontEndState.store(1);
    ShowFrontEndScreen(1);
    ASSERT_NE(Screen(), nullptr);
  }
  // Presses a button of the current screen.
  static i32 Press(u32 id) { return MainMenuDialogProc(Screen(), kDialogCommand, id, 0); }
};

TEST_F(MainMenuTest, TheVersionLineStandsOnceAtTheBottomLeftOnlyWithAVersion) {
  game.version = "1.2.3";
  ShowMainMenu();
  CControl* line = dynamic_cast<CControl*>(BackgroundScreenWindow->GetItem(kVersionLineId));
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->GetTextChars() == u"ver 1.2.3") << "the prefix without a translation is \"ver \"";
  EXPECT_EQ(line->rect.left, 0);
  EXPECT_EQ(line->rect.bottom, 480);
  EXPECT_GT(line->rect.top, 400);
  const i32 children = BackgroundScreenWindow->GetChildCount();
  // Sends the create message a second time to the same background window; the unchanged child
  // count shows that no second version line is added.
  MainMenuDialogProc(BackgroundScreenWindow.Get(), kDialogCreate, 0, 0);
  EXPECT_EQ(BackgroundScreenWindow->GetChildCount(), children) << "built once per background";

  game.version.clear();
  ShowMainMenu();
  EXPECT_EQ(BackgroundScreenWindow->GetItem(kVersionLineId), nullptr);
  // The version is set again here, so its absence afterwards comes from the screen being 0 and not
  // from an empty version.
  frontEndState.store(0);
  game.version = "1.2.3";
  ShowFrontEndScreen(0);
  EXPECT_EQ(BackgroundScreenWindow->GetItem(kVersionLineId), nullptr) << "the main menu's alone";
}

TEST_F(MainMenuTest, LockedTargetsAnswerWithABoxAndTheScreenStays) {
  AddCampaignRace(1, "North", "Demo", nullptr);
  AddCampaignRace(2, "South", nullptr, nullptr);
  PutFile("Levels\\First!.mis", Text("x"));
  PutFile("Levels\\Second!.mis", Text("x"));
  const struct {
    const char* step;
    u32 id;
    bool locked;
  } onlyMarked[] = {{"skirmish", 0x0003, true},  {"multiplayer", 0xFF04, true}, {"race 3 missing", 0x0317, true},
                    {"no campaign", 0x0117, true}, {"no prefix", 0x0217, true},  {"no editordef", 0x0019, true},
                    {"load", 0x0002, false}};
  // Both missions end in '!', so neither opens skirmish or multiplayer. Of the races, 0x0117 is
  // race 1 with a prefix but no campaigns, 0x0217 is race 2 without a prefix, and 0x0317 is race
  // 3, which was not added.
  for (const auto& c : onlyMarked) EXPECT_EQ(IsFrontEndTargetLocked(c.id), c.locked) << c.step;
  PutFile("Levels\\Open.mis", Text("x"));
  game.campaigns["North\\Demo"] = {{"North\\DemoOne"}};
  PutFile("parameters\\editordef.txt", Text("x"));
  // Each lock opens by its own condition: Open.mis for skirmish and multiplayer, the campaign
  // under North\Demo for race 1, and editordef.txt for the editor.
  for (u32 id : {0x0003u, 0xFF04u, 0x0117u, 0x0019u}) EXPECT_FALSE(IsFrontEndTargetLocked(id)) << id;
  EXPECT_TRUE(IsFrontEndTargetLocked(0x0217)) << "a race without prefixes has no campaign";

  // Taking the campaigns away locks race 1 again, so the press below has a locked target.
  game.campaigns.clear();
  ShowMainMenu();
  EXPECT_EQ(Press(0x0117), 1);
  EXPECT_EQ(BoxText(), u"translateLockedOption");
  AnswerBox(kBoxOk);
  EXPECT_EQ(ScreenCode(), 1u);
  EXPECT_TRUE(Screen()->IsOpen()) << "the screen stays";
  for (u32 id : {0x0013u, 0x0011u}) {
    EXPECT_EQ(Press(id), 1);
    EXPECT_EQ(BoxText(), u"") << id << ": without credits or watched videos nothing happens";
    EXPECT_TRUE(Screen()->IsOpen());
  }
}

TEST_F(MainMenuTest, ExitAsksOnceAndYesAtTheNextTimerEndsTheProgram) {
  ShowMainMenu();
  // Kept because the timer message below must go to the same dialog that asked the question.
  CDialog* menu = Screen();
  EXPECT_EQ(Press(0x0015), 1);
  EXPECT_EQ(BoxText(), u"translateExitQuestion");
  EXPECT_EQ(ExitAnswer, -1) << "while the box is open";
  AnswerBox(kBoxYes);
  EXPECT_EQ(ExitAnswer, kBoxYes);
  EXPECT_EQ(shell.quits, 0) << "the timer acts on the answer";
  // The answer is stored in ExitAnswer and acted on only by this message, which also sets it back
  // to -1 so that it is not used twice.
  MainMenuDialogProc(menu, kDialogTimer, 0, 0);
  EXPECT_EQ(shell.quits, 1);
  EXPECT_EQ(ExitAnswer, -1);

  ShowMainMenu();
  Press(0x0015);
  AnswerBox(kBoxNo);
  MainMenuDialogProc(Screen(), kDialogTimer, 0, 0);
  EXPECT_EQ(shell.quits, 1) << "No keeps the menu";
  EXPECT_TRUE(Screen()->IsOpen());
  EXPECT_EQ(ExitAnswer, -1);

  // Sets the stored answer by hand, with no box involved. Even a stored No makes the press quit,
  // since it is the presence of an answer that counts here.
  ExitAnswer = kBoxNo;
  Press(0x0015);
  EXPECT_EQ(shell.quits, 2) << "a second press while an answer is stored ends the screen at once";
  ShowMainMenu();
  Press(0x0016);
  EXPECT_EQ(shell.quits, 3) << "0x16 quits without asking";
  EXPECT_EQ(BoxText(), u"");
}

TEST_F(MainMenuTest, OnlyMarkedButtonsAndMissingItemsEndTheScreen) {
  ShowMainMenu();
  // A button of the screen's own without the mark, whose id names the main menu.
  CButton* own = new CButton;
  const CWideString caption(u"Own");
  // The extended style argument is 0, so the end-screen mark is missing and the press must leave
  // the screen alone.
  ASSERT_TRUE(own->Create(&caption, 0x50010000, 0, UIRect{0, 0, 10, 10}, Screen(), 0x0101, nullptr));
  Press(0x0101);
  EXPECT_TRUE(Screen()->IsOpen());
  EXPECT_EQ(ScreenCode(), 1u);
  Press(0x000A);
  EXPECT_EQ(ScreenCode(), 0x000Au) << "no such item: the id ends the screen and names the next";
  ShowMainMenu();
  Press(0x0000);
  EXPECT_EQ(ScreenCode(), 0u) << "Back: the player menu";
  ASSERT_NE(Screen(), nullptr);
  EXPECT_NE(Screen()->GetItem(1240), nullptr);
}

TEST_F(MainMenuTest, AScreensOwnProcedureComesFirstAndTheTimedScreenReachesTheSlide) {
  frontEndState.store(0);
  ShowFrontEndScreen(0);
  EXPECT_EQ(MainMenuDialogProc(Screen(), kDialogCommand, 1366, 0), 0) << "the player menu stops its delete there";
  EXPECT_EQ(MainMenuDialogProc(Screen(), kDialogCommand, 1, 0), 0) << "enter without a profile: nothing";
  EXPECT_TRUE(Screen()->IsOpen());
  // Cleared first, so that the check below can pass only if showing the timed screen sets the bit
  // anew.
  InterfaceState &= ~u32(kStateSlideShowing);
  ShowFrontEndScreen(0x30);
  EXPECT_NE(InterfaceState & kStateSlideShowing, 0u) << "the timed screen's creation reached the slide";
  EXPECT_EQ(Screen(), nullptr) << "the background is the screen";
}

TEST_F(MainMenuTest, ACampaignButtonListsPrefixOnesBeforePrefixTwosAndOffersThem) {
  AddCampaignRace(1, "North", "A", "B");
  // A2 stands before A1 on purpose: the expected list keeps this order, so sorting by name would
  // fail the test. The 1 beside A1 comes out as disabled[1].
  game.campaigns["North\\A"] = {{"North\\A2"}, {"North\\A1", 1}};
  game.campaigns["North\\B"] = {{"North\\B1"}};
  ShowMainMenu();
  MainMenuDialogProc(Screen(), kDialogDestroy, 0, 0x0117);
  // The last prefix asked for is prefix2's, which together with the list order below shows that
  // prefix1 was handled first.
  EXPECT_EQ(game.prefixes.back(), "North\\B");
  EXPECT_EQ(ScreenCode(), 0x0112u);
  auto* dialog = dynamic_cast<CSelectCampaignDialog*>(BackgroundScreenWindow.Get());
  ASSERT_NE(dialog, nullptr) << "the selection became the background window";
  ASSERT_EQ(dialog->lists.names.GetSize(), 3);
  EXPECT_STREQ(dialog->lists.names[0].Text(), "North\\A2");
  EXPECT_STREQ(dialog->lists.names[1].Text(), "North\\A1");
  EXPECT_STREQ(dialog->lists.names[2].Text(), "North\\B1");
  EXPECT_EQ(dialog->lists.disabled[1], 1);
  EXPECT_EQ(dialog->kind, 1) << "campaigns";
  ASSERT_TRUE(dialog->owner);
  EXPECT_EQ(dialog->owner->GetWindowKind(), 10) << "over its background screen";
  EXPECT_TRUE(game.started.empty());

  // Sent to the selection dialog itself, which is now the background window. Race 1 is the same as
  // before; the low byte 0x18 instead of 0x17 is what turns the list into tutorials.
  MainMenuDialogProc(dialog, kDialogDestroy, 0, 0x0118);
  auto* tutorials = dynamic_cast<CSelectCampaignDialog*>(BackgroundScreenWindow.Get());
  ASSERT_NE(tutorials, nullptr);
  EXPECT_EQ(tutorials->kind, 0) << "tutorials";
}

TEST_F(MainMenuTest, ASingleCampaignWithoutAChoiceStartsAtOnce) {
  AddCampaignRace(1, "North", "Demo", nullptr);
  game.campaigns["North\\Demo"] = {{"North\\DemoOne"}};
  game.difficulties["North\\DemoOne"] = {{u"Normal"}, 0};
  // Makes the start fail, so the test can see both that it was tried once and that the main menu
  // comes back.
  game.startAnswer = 0;
  ShowMainMenu();
  MainMenuDialogProc(Screen(), kDialogDestroy, 0, 0x0117);
  ASSERT_EQ(game.started.size(), 1u);
  EXPECT_EQ(game.started[0], (std::pair<std::string, i32>{"North\\DemoOne", 0}));
  EXPECT_EQ(ScreenCode(), 1u) << "a campaign that does not start leaves the main menu";
  ASSERT_NE(Screen(), nullptr);

  // The count of started campaigns stays at 1 from the step above, so a second immediate start
  // would show up as 2.
  game.difficulties["North\\DemoOne"] = {{u"Easy", u"Hard"}, 1};
  MainMenuDialogProc(Screen(), kDialogDestroy, 0, 0x0117);
  EXPECT_EQ(game.started.size(), 1u) << "two difficulties: the selection";
  EXPECT_NE(dynamic_cast<CSelectCampaignDialog*>(BackgroundScreenWindow.Get()), nullptr);

  ShowMainMenu();
  // The high byte names race 5, which was never added.
  MainMenuDialogProc(Screen(), kDialogDestroy, 0, 0x0517);
  EXPECT_EQ(ScreenCode(), 1u) << "an invalid race shows the main menu again";
  // The editor is made to fail as well: it is started once and the main menu is shown again.
  game.editorAnswer = 0;
  MainMenuDialogProc(Screen(), kDialogDestroy, 0, 0x0019);
  EXPECT_EQ(game.editorStarts, 1);
  EXPECT_EQ(ScreenCode(), 1u);
}

}  // namespace main_menu_test
