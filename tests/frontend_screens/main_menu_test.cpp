// The front end's shared procedure: a screen's own procedure first, the version line, the locks
// (missions without '!', the race's campaigns, the editor's file), the exit question and its
// answer at the next timer message, the end-screen mark, and the campaign start: prefix1's
// campaigns before prefix2's, a single campaign started at once, otherwise the selection over
// its background.
#include "frontend_screens/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/translation.h"
#include "front_end_fixture.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/campaign_lists.h"
#include "frontend_screens/select_campaign_dialog.h"
#include "frontend_screens/watched_videos_screen.h"
#include "gamedata/session_state.h"
#include "hud/interface_manager.h"
#include "hud/screen_switcher.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"
#include "ui/button.h"
#include "ui/message_box.h"

namespace main_menu_test {

using front_end_test::AddCampaignRace;
using front_end_test::TCampaign;
using front_end_test::Text;

// These tests play the window system themselves: they show a screen, hand messages straight to
// MainMenuDialogProc, and read the fixture's game, shell and message box for what came of them.
class MainMenuTest : public front_end_test::FrontEndTest {
 protected:
  // The code is stored and the screen shown with the same number, because the procedure goes by
  // the stored code as well as by the window. A failed assertion here returns from this helper
  // alone, so the calling test would run on with a null Screen().
  void ShowMainMenu() {
    frontEndState.store(1);
    ShowFrontEndScreen(1);
    ASSERT_NE(Screen(), nullptr);
  }
  // Presses a button of the current screen.
  static i32 Press(u32 id) { return MainMenuDialogProc(Screen(), kDialogCommand, id, 0); }
};

// The fixture's glyphs advance 7 pixels and stand 13 high; a measured line ends with half the
// font's space, 6 pixels.
constexpr i32 kGlyphAdvance = 7, kLineHeight = 13, kLineEnd = 6;

// The line is looked up on the background window, not on the menu dialog. The result is null both
// when there is no such item and when the item is not a CControl.
CControl* VersionLine() { return dynamic_cast<CControl*>(BackgroundScreenWindow->GetItem(kVersionLineId)); }

// The translation table is shared by the whole program, so it is emptied before loading and again
// in the destructor. Otherwise the "ver " prefix expected by the untranslated tests would depend
// on the order in which tests run.
class TranslatedMainMenuTest : public MainMenuTest {
 protected:
  TranslatedMainMenuTest() {
    ClearTranslationTable();
    testing_support::OwnedBuffer buffer(testing_support::LanguageFile(
        {{"translateVersionPrefix", u"Version "}, {"translateVersionTypeInternal", u"internal"}}));
    // The stream works on the buffer's own data and size through pointers, so the buffer is
    // declared first and outlives it.
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    EXPECT_TRUE(LoadLanguageFile(stream));
  }
  ~TranslatedMainMenuTest() override { ClearTranslationTable(); }
};

TEST_F(MainMenuTest, TheVersionLineStandsOnceAtTheBottomLeftOnlyWithAVersion) {
  game.version = "1.2.3";
  ShowMainMenu();
  CControl* line = VersionLine();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->GetTextChars() == u"ver 1.2.3") << "the prefix without a translation is \"ver \"";
  EXPECT_EQ(line->rect.left, 0);
  // Nine characters, the blank included: 9 * 7 + 6 = 69 pixels wide. The top below is 480 - 13 =
  // 467.
  EXPECT_EQ(line->rect.right, 9 * kGlyphAdvance + kLineEnd) << "as wide as its text";
  EXPECT_EQ(line->rect.top, 480 - kLineHeight);
  EXPECT_EQ(line->rect.bottom, 480);
  const i32 children = BackgroundScreenWindow->GetChildCount();
  // A second create message to the same background must find the line already there, so the child
  // count stays as it was.
  MainMenuDialogProc(BackgroundScreenWindow.Get(), kDialogCreate, 0, 0);
  EXPECT_EQ(BackgroundScreenWindow->GetChildCount(), children) << "built once per background";

  game.version.clear();
  ShowMainMenu();
  EXPECT_EQ(BackgroundScreenWindow->GetItem(kVersionLineId), nullptr);
  // The version is set again but the stored code is now the player menu's, so a missing line can
  // only come from the screen, not from an empty version.
  frontEndState.store(0);
  game.version = "1.2.3";
  ShowFrontEndScreen(0);
  EXPECT_EQ(BackgroundScreenWindow->GetItem(kVersionLineId), nullptr) << "the main menu's alone";
}

TEST_F(TranslatedMainMenuTest, TheVersionTypeFollowsTheVersionWithoutABlank) {
  game.version = "1.2.3";
  ShowMainMenu();
  CControl* line = VersionLine();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->GetTextChars() == u"Version 1.2.3internal");
  EXPECT_EQ(line->rect.left, 0);
  // "Version " has 8 characters, "1.2.3" has 5 and "internal" has 8, which makes 21: 21 * 7 + 6 =
  // 153 pixels.
  EXPECT_EQ(line->rect.right, 21 * kGlyphAdvance + kLineEnd);
  EXPECT_EQ(line->rect.top, 480 - kLineHeight);
}

// The line is pushed away and the screen size changed before the menu ends, so the old place and
// the old height would both show up as wrong numbers.
TEST_F(MainMenuTest, TheEndOfTheMainMenuPutsTheVersionLineBackOnItsAnchor) {
  game.version = "1.2.3";
  ShowMainMenu();
  CControl* line = VersionLine();
  ASSERT_NE(line, nullptr);
  line->Move(25, -40);
  // The size is set through a temporary manager and must still hold when the procedure places the
  // line, so it is state shared beyond one manager object. The new top is 600 - 13 = 587.
  IInterfaceManager().SetDisplayModeSize(800, 600);
  // An end code that switches nothing, so the background stays to be looked at.
  MainMenuDialogProc(Screen(), kDialogDestroy, 0, 0x001A);
  ASSERT_EQ(VersionLine(), line);
  EXPECT_EQ(line->rect.left, 0);
  EXPECT_EQ(line->rect.right, 9 * kGlyphAdvance + kLineEnd);
  EXPECT_EQ(line->rect.top, 600 - kLineHeight);
  EXPECT_EQ(line->rect.bottom, 600) << "the bottom-left corner of the screen as it is now";

  // Another screen's end leaves the line where it stands.
  line->Move(5, 5);
  // The window is still the main menu's; just the stored code differs. That shows it is the code
  // that decides whether the line goes back to its anchor.
  frontEndState.store(0x000A);
  MainMenuDialogProc(Screen(), kDialogDestroy, 0, 0x001A);
  EXPECT_EQ(line->rect.left, 5);
  // The display size outlasts the test, and other tests measure the line against a height of 480.
  IInterfaceManager().SetDisplayModeSize(640, 480);
}

// The result is compared with the default procedure's answer to the same message, so the test need
// not name a value. The checks after it show that nothing else happened: no box, no quit, no
// change of screen.
TEST_F(MainMenuTest, TheShownMessageGoesStraightToTheDefaultProcedure) {
  ShowMainMenu();
  CDialog* menu = Screen();
  ExitAnswer = kBoxYes;
  // The exit id in both words: neither the button rules nor the exit answer may take it.
  EXPECT_EQ(MainMenuDialogProc(menu, kDialogShown, 0x0015, 0x0015),
            CDialog::DefaultProc(menu, kDialogShown, 0x0015, 0x0015));
  EXPECT_EQ(ExitAnswer, kBoxYes) << "the stored answer waits for the timer";
  EXPECT_EQ(shell.quits, 0);
  EXPECT_EQ(BoxText(), u"");
  EXPECT_EQ(Screen(), menu);
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_EQ(ScreenCode(), 1u);
}

// In a campaign id the low byte 0x17 is the command and the high byte the race: 0x0317 asks for
// race 3, which is not added here. Race 1 has a prefix without campaigns, and race 2 has no prefix
// at all.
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
  for (const auto& c : onlyMarked) EXPECT_EQ(IsFrontEndTargetLocked(c.id), c.locked) << c.step;
  // One mission without '!' opens both the skirmish and the multiplayer target, although the two
  // marked ones are still there.
  PutFile("Levels\\Open.mis", Text("x"));
  // Campaigns are looked up by the race's name and its prefix joined with a backslash, so this one
  // unlocks race 1 and leaves race 2 as it was.
  game.campaigns["North\\Demo"] = {{"North\\DemoOne"}};
  PutFile("parameters\\editordef.txt", Text("x"));
  for (u32 id : {0x0003u, 0xFF04u, 0x0117u, 0x0019u}) EXPECT_FALSE(IsFrontEndTargetLocked(id)) << id;
  EXPECT_TRUE(IsFrontEndTargetLocked(0x0217)) << "a race without prefixes has no campaign";

  // Without its campaign race 1 is locked again, so pressing 0x0117 has to bring up the box.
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

// The demo ships the editor's definitions; a data set without them still keeps the editor locked.
TEST_F(MainMenuTest, TheEditorIsLockedInADataSetWithoutItsDefinitions) {
  // The folder exists and holds another file, so the lock must come from the missing definitions
  // and not from a missing folder.
  PutFile("Parameters\\Other.txt", Text("x"));
  ShowMainMenu();
  EXPECT_TRUE(IsFrontEndTargetLocked(0x0019));
  EXPECT_EQ(Press(0x0019), 1);
  EXPECT_EQ(BoxText(), u"translateLockedOption");
  AnswerBox(kBoxOk);
  EXPECT_EQ(game.editorStarts, 0);
  EXPECT_EQ(ScreenCode(), 1u);
  EXPECT_TRUE(Screen()->IsOpen());

  // The previous test writes this path in lower case and it unlocks the editor too, so the lookup
  // must not depend on upper or lower case.
  PutFile("Parameters\\editorDef.txt", Text("x"));  // the demo's spelling
  EXPECT_FALSE(IsFrontEndTargetLocked(0x0019));
  Press(0x0019);
  EXPECT_EQ(BoxText(), u"");
  EXPECT_EQ(game.editorStarts, 1) << "the editor's button ends the menu and starts it";
}

// ExitAnswer is -1 while nothing is stored. The box writes the answer there, and the next timer
// message acts on it and sets it back to -1, so one answer cannot act twice. The quit count runs
// on through the whole test.
TEST_F(MainMenuTest, ExitAsksOnceAndYesAtTheNextTimerEndsTheProgram) {
  ShowMainMenu();
  CDialog* menu = Screen();
  EXPECT_EQ(Press(0x0015), 1);
  EXPECT_EQ(BoxText(), u"translateExitQuestion");
  EXPECT_EQ(ExitAnswer, -1) << "while the box is open";
  AnswerBox(kBoxYes);
  EXPECT_EQ(ExitAnswer, kBoxYes);
  EXPECT_EQ(shell.quits, 0) << "the timer acts on the answer";
  MainMenuDialogProc(menu, kDialogTimer, 0, 0);
  EXPECT_EQ(shell.quits, 1);
  EXPECT_EQ(ExitAnswer, -1);

  // Yes has ended the screen, so a new menu is needed before the question can be asked again.
  ShowMainMenu();
  Press(0x0015);
  AnswerBox(kBoxNo);
  MainMenuDialogProc(Screen(), kDialogTimer, 0, 0);
  EXPECT_EQ(shell.quits, 1) << "No keeps the menu";
  EXPECT_TRUE(Screen()->IsOpen());
  EXPECT_EQ(ExitAnswer, -1);

  // The stored answer is No on purpose: a second press goes by whether an answer is stored, not by
  // which one, so the count rises from 1 to 2 without a box or a timer.
  ExitAnswer = kBoxNo;
  Press(0x0015);
  EXPECT_EQ(shell.quits, 2) << "a second press while an answer is stored ends the screen at once";
  ShowMainMenu();
  Press(0x0016);
  EXPECT_EQ(shell.quits, 3) << "0x16 quits without asking";
  EXPECT_EQ(BoxText(), u"");
}

// In the editor End goes to the editor first: while it asks its own question on unsaved
// changes the menu asks nothing; once it lets End go on, the menu asks whether to end, and Yes
// at the next timer message ends the editor through its end request, No keeps it.
TEST_F(MainMenuTest, EndInTheEditorPassesTheEditorsQuestionBeforeItsOwn) {
  // The manager's views built for the editor make the windows take the in-game branch; the
  // front end's views are built again at the end for the tests after this one. The branch asks
  // nothing of the window the message came to.
  struct TEditorViews {
    // The views are switched in the constructor and restored in the destructor, so the front end's
    // views come back even when an assertion leaves the test early.
    TEditorViews() { manager.CreateGameViews(kGameModeEditor, 0); }
    ~TEditorViews() { manager.CreateGameViews(kGameModeFrontEnd, 0); }
    IInterfaceManager manager;
  } views;
  ASSERT_EQ(GetInterfaceMode(), kGameModeEditor);
  CDialog* window = nullptr;
  // The answer 0 stands for an editor that holds End back, and 1 for one that lets it go on. Each
  // End is passed to the editor first, whichever answer it gives.
  game.windowCommandAnswer = 0;
  EXPECT_EQ(MainMenuDialogProc(window, kDialogCommand, kMenuEndCommand, 0), 0);
  EXPECT_EQ(game.windowCommands, std::vector<u32>{kMenuEndCommand});
  EXPECT_EQ(BoxText(), u"") << "the editor's question decides";
  // No question was asked, so no answer is stored and the timer has nothing to carry out.
  MainMenuDialogProc(window, kDialogTimer, 0, 0);
  EXPECT_EQ(game.editorEnds, 0);

  game.windowCommandAnswer = 1;
  EXPECT_EQ(MainMenuDialogProc(window, kDialogCommand, kMenuEndCommand, 0), 1);
  EXPECT_EQ(BoxText(), u"translateMenuEndEditorQuestion");
  AnswerBox(kBoxNo);
  MainMenuDialogProc(window, kDialogTimer, 0, 0);
  EXPECT_EQ(game.editorEnds, 0) << "No keeps the editor";
  // The editor's question leaves its answer in EndGameAnswer, not in ExitAnswer. The timer has to
  // clear it after No as well, or the answer would still be stored when End is chosen again.
  EXPECT_EQ(EndGameAnswer, -1);

  MainMenuDialogProc(window, kDialogCommand, kMenuEndCommand, 0);
  AnswerBox(kBoxYes);
  EXPECT_EQ(game.editorEnds, 0) << "the timer acts on the answer";
  MainMenuDialogProc(window, kDialogTimer, 0, 0);
  EXPECT_EQ(game.editorEnds, 1);
  EXPECT_EQ(EndGameAnswer, -1);
  EXPECT_EQ(game.returns, 0) << "the editor ends by its own request, not from inside this message";
  // Three End commands reached the editor: the one it held back, the one answered No and the one
  // answered Yes.
  EXPECT_EQ(game.windowCommands.size(), 3u);
}

// Three cases are told apart: an item without the mark leaves the screen open, an id with no item
// on the screen ends it and becomes the next code, and the menu's own Back button ends it with
// code 0.
TEST_F(MainMenuTest, OnlyMarkedButtonsAndMissingItemsEndTheScreen) {
  ShowMainMenu();
  // A button of the screen's own without the mark, whose id names the main menu.
  CButton* own = new CButton;
  const CWideString caption(u"Own");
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
  // Item 1240 belongs to the player menu, so finding it shows that the new screen was really built
  // and not just its code stored.
  EXPECT_NE(Screen()->GetItem(1240), nullptr);
}

// The menu's Videos button, once a cut-scene was watched, opens the list to play it again.
TEST_F(MainMenuTest, TheVideosButtonOpensTheWatchedVideosOnceOneWasWatched) {
  // The profile is shared between tests, so the list is emptied at the start and again at the end.
  PlayerProfile().watchedVideos.RemoveAll();
  ShowMainMenu();
  ASSERT_NE(Screen()->GetItem(0x0011), nullptr) << "the main menu offers its videos";
  // The video is added after the menu was built, so the press itself has to look at the profile.
  // The button is there whether or not a video was watched.
  PlayerProfile().watchedVideos.Add(CNarrowString("cutscene01"));
  Press(0x0011);
  EXPECT_EQ(ScreenCode(), 0x0011u);
  EXPECT_NE(dynamic_cast<CWatchedVideosScreen*>(BackgroundScreenWindow.Get()), nullptr);
  PlayerProfile().watchedVideos.RemoveAll();
}

TEST_F(MainMenuTest, AScreensOwnProcedureComesFirstAndTheTimedScreenReachesTheSlide) {
  frontEndState.store(0);
  ShowFrontEndScreen(0);
  EXPECT_EQ(MainMenuDialogProc(Screen(), kDialogCommand, 1366, 0), 0) << "the player menu stops its delete there";
  EXPECT_EQ(MainMenuDialogProc(Screen(), kDialogCommand, 1, 0), 0) << "enter without a profile: nothing";
  EXPECT_TRUE(Screen()->IsOpen());
  // The flag may still be set from an earlier screen. Clearing it first means that finding it set
  // below can only be the work of this screen's creation.
  InterfaceState &= ~u32(kStateSlideShowing);
  ShowFrontEndScreen(0x30);
  EXPECT_NE(InterfaceState & kStateSlideShowing, 0u) << "the timed screen's creation reached the slide";
  EXPECT_EQ(Screen(), nullptr) << "the background is the screen";
}

TEST_F(MainMenuTest, ACampaignButtonListsPrefixOnesBeforePrefixTwosAndOffersThem) {
  AddCampaignRace(1, "North", "A", "B");
  // The campaigns stand out of alphabetical order, so the lists must keep the order the game gives
  // and not sort. The 1 on North\A1 marks it as disabled and comes back as disabled[1].
  game.campaigns["North\\A"] = {{"North\\A2"}, {"North\\A1", 1}};
  game.campaigns["North\\B"] = {{"North\\B1"}};
  ShowMainMenu();
  // The end message carries the next screen's code in its last argument. Sending it directly skips
  // the button and its lock, so the start itself is tested.
  MainMenuDialogProc(Screen(), kDialogDestroy, 0, 0x0117);
  // The last prefix asked for is the second one, which is what puts North\B1 behind both campaigns
  // of North\A.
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

  // The selection is now the background window, so the end message goes to it. The new selection
  // takes its place there, which is why the window is fetched again instead of using the old
  // pointer.
  MainMenuDialogProc(dialog, kDialogDestroy, 0, 0x0118);
  auto* tutorials = dynamic_cast<CSelectCampaignDialog*>(BackgroundScreenWindow.Get());
  ASSERT_NE(tutorials, nullptr);
  EXPECT_EQ(tutorials->kind, 0) << "tutorials";
}

TEST_F(MainMenuTest, ASingleCampaignWithoutAChoiceStartsAtOnce) {
  AddCampaignRace(1, "North", "Demo", nullptr);
  game.campaigns["North\\Demo"] = {{"North\\DemoOne"}};
  game.difficulties["North\\DemoOne"] = {{u"Normal"}, 0};
  // The game refuses the start, so the attempt is recorded in game.started but the main menu has
  // to come back.
  game.startAnswer = 0;
  ShowMainMenu();
  MainMenuDialogProc(Screen(), kDialogDestroy, 0, 0x0117);
  ASSERT_EQ(game.started.size(), 1u);
  EXPECT_EQ(game.started[0], (std::pair<std::string, i32>{"North\\DemoOne", 0}));
  EXPECT_EQ(ScreenCode(), 1u) << "a campaign that does not start leaves the main menu";
  ASSERT_NE(Screen(), nullptr);

  // There is still just one campaign, but two difficulties leave the player something to choose.
  // The selection opens and the number of starts stays at 1.
  game.difficulties["North\\DemoOne"] = {{u"Easy", u"Hard"}, 1};
  MainMenuDialogProc(Screen(), kDialogDestroy, 0, 0x0117);
  EXPECT_EQ(game.started.size(), 1u) << "two difficulties: the selection";
  EXPECT_NE(dynamic_cast<CSelectCampaignDialog*>(BackgroundScreenWindow.Get()), nullptr);

  ShowMainMenu();
  MainMenuDialogProc(Screen(), kDialogDestroy, 0, 0x0517);
  EXPECT_EQ(ScreenCode(), 1u) << "an invalid race shows the main menu again";
  // The editor refuses to start as well: the attempt is counted, and the main menu is the screen
  // again.
  game.editorAnswer = 0;
  MainMenuDialogProc(Screen(), kDialogDestroy, 0, 0x0019);
  EXPECT_EQ(game.editorStarts, 1);
  EXPECT_EQ(ScreenCode(), 1u);
}

// The module-wide lists are filled for one start and must be empty after it, whichever way it
// ends, or the next start would add to leftovers. A selection window has its own lists, so it can
// stand open while these are empty.
TEST_F(MainMenuTest, TheCampaignListsAreEmptyAfterEveryStart) {
  AddCampaignRace(1, "North", "A", "B");
  AddCampaignRace(2, "South", "C", nullptr);
  AddCampaignRace(3, "East", "E", nullptr);
  game.campaigns["North\\A"] = {{"North\\A1"}};
  game.campaigns["North\\B"] = {{"North\\B1"}};
  game.campaigns["South\\C"] = {{"South\\C1"}};
  // The lists are one module-wide set: the reference of any call is the set every start fills.
  const CCampaignLists& lists = CampaignListsOf(-1);
  // The rows cover each way out: nothing found, a start that succeeds or fails, and a selection
  // opened. Race 2 has a single campaign, so its number of difficulties decides between a start
  // (1) and the selection (3).
  const struct {
    const char* step;
    u32 code;
    i32 startAnswer;
    i32 difficulties;
  } starts[] = {
      {"a race without campaigns", 0x0317, 1, 0},
      {"a race the table lacks", 0x0417, 1, 0},
      {"a single campaign started", 0x0217, 1, 1},
      {"a single campaign that does not start", 0x0217, 0, 1},
      {"the tutorials' selection", 0x0118, 1, 0},
      {"the selection over its background", 0x0117, 1, 0},
      {"a single campaign with a choice of difficulty", 0x0217, 1, 3},
  };
  for (const auto& c : starts) {
    SCOPED_TRACE(c.step);
    game.startAnswer = c.startAnswer;
    game.difficulties["South\\C1"] = {std::vector<std::u16string>(size_t(c.difficulties), u"Level"), 0};
    // Each row begins at the main menu, so the window and code left by the row before have no part
    // in its result.
    ShowMainMenu();
    MainMenuDialogProc(Screen(), kDialogDestroy, 0, c.code);
    EXPECT_EQ(lists.names.GetSize(), 0);
    EXPECT_EQ(lists.titles.GetSize(), 0);
    EXPECT_EQ(lists.enabledTexts.GetSize(), 0);
    EXPECT_EQ(lists.disabledTexts.GetSize(), 0);
    EXPECT_EQ(lists.disabled.GetSize(), 0);
  }
  // The last row offers three difficulties and so must end in the selection. Just the two rows
  // with 0x0217 and one difficulty reach the game, which gives the two starts counted below.
  ASSERT_NE(dynamic_cast<CSelectCampaignDialog*>(BackgroundScreenWindow.Get()), nullptr);
  EXPECT_EQ(game.started.size(), 2u) << "the two single starts";
}

}  // namespace main_menu_test
