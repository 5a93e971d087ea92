// The campaign selection: its template by the descriptions, the rows with their prefixes, the
// difficulties of the selected campaign, the starts that a disabled campaign or no row refuse,
// Back to the main menu with its background gone, and Exit's question answered No.
#include "frontend_screens/select_campaign_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "front_end_fixture.h"
#include "frontend_screens/background_screen.h"
#include "hud/screen_switcher.h"
#include "ui/combo_box.h"
#include "ui/list_box.h"
#include "ui/message_box.h"

namespace select_campaign_test {

using front_end_test::AddCampaignRace;
using front_end_test::TCampaign;

// Opens the campaign selection through the main menu's own dialog procedure and works it with the
// messages of its list and buttons. Campaigns and difficulties come from tables in the test's
// game, and the starts and quits it records show what the dialog decided. The campaigns must be in
// place before the dialog opens, while the difficulties are looked up when a row is chosen, so
// tests may set or remove them later. Closing also takes down the background that owns the dialog,
// so tests hold a reference to it first.
class SelectCampaignTest : public front_end_test::FrontEndTest {
 protected:
  // The campaigns of race 1's prefix, chosen on the main menu.
  CSelectCampaignDialog* Open(std::vector<TCampaign> campaigns) {
    AddCampaignRace(1, "North", "Demo", nullptr);
    // The key is the race's name and its campaign prefix joined by a backslash, and must match the
    // race added above, or the dialog would find no campaigns.
    game.campaigns["North\\Demo"] = std::move(campaigns);
    frontEndState.store(1);
    ShowFrontEndScreen(1);
    // Ends the main menu with the code of its campaign entry, without a click; the selection
    // dialog then stands in the background window. The cast gives null if another screen came up.
    MainMenuDialogProc(Screen(), kDialogDestroy, 0, 0x0117);
    return dynamic_cast<CSelectCampaignDialog*>(BackgroundScreenWindow.Get());
  }
  static CListBox* List(CDialog* d) { return dynamic_cast<CListBox*>(d->GetItem(kSelectCampaignList)); }
  static CComboBox* Box(CDialog* d) { return dynamic_cast<CComboBox*>(d->GetItem(kSelectCampaignDifficulty)); }
  static void Select(CDialog* d, i32 row) {
    List(d)->SetCurSel(row);
    // Setting the row alone does not fill the difficulties or the description; the dialog does
    // that on this message.
    d->SendMessage(kListMessageChosen, kSelectCampaignList, 0);
  }
};

TEST_F(SelectCampaignTest, TheTemplateFollowsTheDescriptionsOfTheCampaignsStates) {
  const struct {
    std::vector<TCampaign> campaigns;
    // Both cases have a disabled campaign, and only the text given with it differs. One campaign
    // with a description is enough to bring the template that has the field.
    bool described;
  } cases[] = {{{{"North\\A"}, {"North\\B", 1}}, false}, {{{"North\\A"}, {"North\\B", 1, u"Locked for now"}}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.described);
    CSelectCampaignDialog* dialog = Open(c.campaigns);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetItem(kSelectCampaignDescription) != nullptr, c.described);
    ASSERT_EQ(List(dialog)->GetCount(), 2);
    CWideString row;
    List(dialog)->GetText(1, &row);
    EXPECT_TRUE(row == u"translateSelectCampaignDisabledNamePrefixTitle North\\B") << "the prefix, then the title";
    EXPECT_EQ(List(dialog)->GetCurSel(), -1) << "no row selected";
    if (!c.described) continue;
    Select(dialog, 1);
    CControl* description = dynamic_cast<CControl*>(dialog->GetItem(kSelectCampaignDescription));
    EXPECT_TRUE(description->GetTextChars() == u"Locked for now");
    // Going back to a campaign without a text must empty the field, or the locked campaign's
    // reason would stand beside the wrong row.
    Select(dialog, 0);
    EXPECT_EQ(description->GetTextChars().Length(), 0) << "emptied for a campaign without one";
  }
}

TEST_F(SelectCampaignTest, TheDifficultiesOfTheSelectedCampaignWithTheirDefault) {
  CSelectCampaignDialog* dialog = Open({{"North\\A"}, {"North\\B"}, {"North\\C", 1}});
  ASSERT_NE(dialog, nullptr);
  game.difficulties["North\\A"] = {{u"Easy", u"Normal", u"Hard"}, 1};
  // A default of 7 lies outside the three rows, so the box falls back to row 0. The default 1 of
  // the first campaign is used as it is.
  game.difficulties["North\\B"] = {{u"Easy", u"Normal", u"Hard"}, 7};
  game.difficulties["North\\C"] = {{u"Easy", u"Hard"}, 1};
  const struct {
    i32 row;
    i32 rows, selected;
    bool active;
  } cases[] = {{0, 3, 1, true}, {1, 3, 0, true}, {2, 2, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    Select(dialog, c.row);
    ASSERT_NE(Box(dialog)->GetList(), nullptr);
    EXPECT_EQ(Box(dialog)->GetList()->GetCount(), c.rows);
    EXPECT_EQ(Box(dialog)->GetList()->GetCurSel(), c.selected);
    ASSERT_NE(Box(dialog)->GetButton(), nullptr);
    EXPECT_EQ((Box(dialog)->GetButton()->controlState & kControlDisabled) == 0, c.active) << "a disabled campaign's box stays inactive";
  }
  // With no entry left for the campaign the box does not stay empty: it shows a single row saying
  // there is no difficulty.
  game.difficulties.erase("North\\A");
  Select(dialog, 0);
  ASSERT_EQ(Box(dialog)->GetList()->GetCount(), 1);
  CWideString none;
  Box(dialog)->GetList()->GetText(0, &none);
  EXPECT_TRUE(none == u"translateSelectCampaignDifficultyNone");
}

TEST_F(SelectCampaignTest, ADisabledCampaignOrNoRowKeepsTheDialogAndAnEnabledOneStarts) {
  CSelectCampaignDialog* dialog = Open({{"North\\A"}, {"North\\B", 1}});
  ASSERT_NE(dialog, nullptr);
  game.difficulties["North\\A"] = {{u"Easy", u"Normal", u"Hard"}, 2};
  dialog->SendMessage(kDialogCommand, kSelectCampaignOk, 0);
  EXPECT_TRUE(dialog->IsOpen()) << "OK without a row";
  Select(dialog, 1);
  // The double click takes another way in than OK, and must refuse a disabled campaign as well.
  dialog->SendMessage(kListMessageActivated, kSelectCampaignList, 0);
  EXPECT_TRUE(dialog->IsOpen()) << "a disabled campaign's double click";
  EXPECT_TRUE(game.started.empty());
  CRefPtr<CDialog> background = dialog->owner;
  Select(dialog, 0);
  dialog->SendMessage(kDialogCommand, kSelectCampaignOk, 0);
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_FALSE(background->IsOpen()) << "its background goes with it";
  ASSERT_EQ(game.started.size(), 1u);
  // Nobody touches the difficulty box, so the start gets the campaign's default, index 2, "Hard".
  EXPECT_EQ(game.started[0], (std::pair<std::string, i32>{"North\\A", 2}));
}

TEST_F(SelectCampaignTest, BackShowsTheMainMenuAndExitThenNoKeepsTheDialog) {
  CSelectCampaignDialog* dialog = Open({{"North\\A"}, {"North\\B"}});
  ASSERT_NE(dialog, nullptr);
  dialog->SendMessage(kDialogCommand, kSelectCampaignExit, 0);
  EXPECT_EQ(BoxText(), u"translateExitQuestion");
  AnswerBox(kBoxNo);
  EXPECT_EQ(ExitAnswer, kBoxNo);
  // The answer waits in ExitAnswer until this timer message, which uses it and puts it back to -1.
  // A No left there would be taken for the answer to the next question.
  dialog->SendMessage(kDialogTimer, 0, 0);
  EXPECT_EQ(ExitAnswer, -1);
  EXPECT_TRUE(dialog->IsOpen());
  CRefPtr<CDialog> background = dialog->owner;
  // The main menu the dialog ends into releases it.
  CRefPtr<CDialog> held;
  // Back releases the dialog, so this additional reference keeps it readable for the IsOpen check
  // that follows.
  held.Reset(dialog);
  dialog->SendMessage(kDialogCommand, kSelectCampaignBack, 0);
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_FALSE(background->IsOpen());
  EXPECT_EQ(ScreenCode(), 1u);
  ASSERT_NE(Screen(), nullptr);
  EXPECT_NE(Screen()->GetItem(0x0317), nullptr) << "the main menu";
  EXPECT_TRUE(game.started.empty());
  EXPECT_EQ(shell.quits, 0);

  // The same question again, this time with Yes. The count of quits was still 0 after the No and
  // Back, so the 1 below comes from this answer.
  dialog = Open({{"North\\A"}, {"North\\B"}});
  dialog->SendMessage(kDialogCommand, kSelectCampaignExit, 0);
  AnswerBox(kBoxYes);
  dialog->SendMessage(kDialogTimer, 0, 0);
  EXPECT_EQ(shell.quits, 1) << "Yes ends the program";
}

}  // namespace select_campaign_test
