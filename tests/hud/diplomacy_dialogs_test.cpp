// The alliance, alliance message and give dialogs over the program's templates: who is listed,
// the buttons a relation allows, the lists kept in step, the orders each choice gives with
// their bytes, the offer's dialog brought up and ended by the tick, the give amount's cycle and
// the in-game menu's refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/campaign_interface_mask.h"
#include "hud/diplomacy_dialogs.h"
#include "hud/diplomacy_fixture.h"
#include "hud/side_colours.h"
#include "ui/button.h"
#include "ui/list_box.h"

namespace {

using namespace testing_support;

// Opens dialogs through the interface's commands, as the game does, and reads back their lists,
// buttons and orders.
class DiplomacyDialogsTest : public DiplomacyTest {
 protected:
  // The cast gives null both when the command opened nothing and when another kind of dialog is
  // open, so callers assert on the result.
  CAllianceDialog* OpenAlliance() {
    gameInterface->ExecuteCommand(149, 1, 0);
    return dynamic_cast<CAllianceDialog*>(gameInterface->openDialog);
  }
  static std::vector<std::string> Rows(CListBox* list) {
    std::vector<std::string> out;
    // A missing list yields no rows instead of a crash, and the comparison that follows then
    // reports the difference.
    for (i32 i = 0; list && i < list->GetCount(); ++i) {
      CWideString text;
      list->GetText(i, &text);
      out.push_back(Narrow(text));
    }
    return out;
  }
  // The labels of the enabled buttons, from the first.
  static std::vector<std::string> Buttons(CAllianceDialog* dialog) {
    std::vector<std::string> out;
    // A dialog may leave places in its button array empty, so null is passed over along with
    // disabled buttons.
    for (CButton* button : dialog->buttons)
      if (button && !(button->controlState & kControlDisabled)) out.push_back(Narrow(button->caption));
    return out;
  }
  // SetCurSel changes the one list; the message sent after it is what lets the dialog carry the
  // row to the other lists and set its buttons.
  void Choose(CAllianceDialog* dialog, i32 row) {
    dialog->players->SetCurSel(row);
    Send(dialog, kListMessageChosen, 1302);
  }
};

TEST_F(DiplomacyDialogsTest, TheAllianceDialogListsTheOthersWithTheButtonsTheirRelationAllows) {
  // Slot 3's computer player is switched off: it is not listed, nor is the neutral slot 14.
  globalPlayers[3]->GetWorldPlayer(0)->GetAIPlayer()->featureWord = 0;
  CAllianceDialog* dialog = OpenAlliance();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetWindowKind(), kAllianceDialogKind);
  EXPECT_EQ(Rows(dialog->players), (std::vector<std::string>{"Hugo"}));
  EXPECT_EQ(Rows(dialog->statuses), (std::vector<std::string>{"translateAllianceStatusEnemy"}));
  EXPECT_EQ(Buttons(dialog), (std::vector<std::string>{"translateDialogButtonClose"})) << "no row chosen yet";
  dialog->EndDialog(-1);

  struct Case {
    const char* relation;
    u16 allies, neutrals, offers, locks;
    const char* status;
    std::vector<std::string> buttons;
  };
  // The masks hold one bit for a player slot, so 4 is bit 2, the slot of Hugo. A lock takes the
  // alliance button away from a neutral player but leaves the enemy one. A waiting offer over a
  // neutral relation offers the neutral button again, although neutral is already the relation.
  const std::vector<Case> cases = {
      {"enemy", 0, 0, 0, 0, "translateAllianceStatusEnemy",
       {"translateDialogAllianceAlly", "translateDialogAllianceNeutral", "translateDialogButtonClose"}},
      {"neutral", 0, 4, 0, 0, "translateAllianceStatusNeutral",
       {"translateDialogAllianceAlly", "translateDialogAllianceEnemy", "translateDialogButtonClose"}},
      {"neutral, refused before", 0, 4, 0, 4, "translateAllianceStatusNeutral",
       {"translateDialogAllianceEnemy", "translateDialogButtonClose"}},
      {"ally", 4, 0, 0, 0, "translateAllianceStatusAlly",
       {"translateDialogAllianceNeutral", "translateDialogAllianceEnemy", "translateDialogButtonClose"}},
      {"offer waiting", 0, 4, 4, 4, "translateAllianceStatusWaiting",
       {"translateDialogAllianceNeutral", "translateDialogAllianceEnemy", "translateDialogButtonClose"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relation);
    // Set before the dialog is opened, so its rows and buttons are built from these masks without
    // waiting for a tick.
    Own().allyMask = c.allies;
    Own().neutralMask = c.neutrals;
    Own().proposalsSent = c.offers;
    Own().proposalMarks = c.locks;
    dialog = OpenAlliance();
    ASSERT_NE(dialog, nullptr);
    Choose(dialog, 0);
    EXPECT_EQ(Rows(dialog->statuses), (std::vector<std::string>{c.status}));
    EXPECT_EQ(dialog->races->GetCurSel(), 0) << "the lists keep the same row";
    EXPECT_EQ(dialog->statuses->GetCurSel(), 0);
    EXPECT_EQ(Buttons(dialog), c.buttons);
    // Ended in each turn so that the next OpenAlliance makes a new dialog from the next case's
    // masks.
    dialog->EndDialog(-1);
  }
}

TEST_F(DiplomacyDialogsTest, AnOfferBecomesWaitingAtTheNextTickAndTheOrdersCarryTheirBytes) {
  // Bits 2 and 14 are set: Hugo in slot 2 and the neutral slot 14. Slot 3 has neither bit here.
  Own().neutralMask = 0x4004;
  CAllianceDialog* dialog = OpenAlliance();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(Rows(dialog->players).size(), 2u) << "slots 2 and 3";
  Choose(dialog, 0);
  Send(dialog, kDialogCommand, 1303);  // "Offer alliance"
  // The first two bytes are the giver's slot 1 and the other player's slot 2. Orders hands over
  // what was given since it was last asked, which is why the next check lists two orders and not
  // three.
  EXPECT_EQ(Orders(), (std::vector<TGivenOrder>{{283, {1, 2, 0}, {0, 0, 0}, 0}}));
  // The players' code takes the offer: the row waits, and the buttons follow.
  Own().proposalsSent = 4;
  Own().proposalMarks = 4;
  // The orders are only recorded here, so the masks were changed by hand; the tick is what makes
  // the open dialog notice them.
  RefreshTick();
  EXPECT_EQ(Rows(dialog->statuses)[0], "translateAllianceStatusWaiting");
  EXPECT_EQ(dialog->statuses->GetCurSel(), 0) << "the changed row stays chosen";
  EXPECT_EQ(Buttons(dialog), (std::vector<std::string>{"translateDialogAllianceNeutral", "translateDialogAllianceEnemy",
                                                       "translateDialogButtonClose"}));
  // The same button 1303 that gave order 283 for a neutral row now gives 281, so its order follows
  // the state of the chosen row and not the button alone.
  Send(dialog, kDialogCommand, 1303);
  Send(dialog, kDialogCommand, 1304);
  EXPECT_EQ(Orders(), (std::vector<TGivenOrder>{{281, {1, 2, 0}, {0, 0, 0}, 0}, {280, {1, 2, 0}, {0, 0, 0}, 0}}));
  // The second row's scroll and choice carry over to the other lists.
  Choose(dialog, 1);
  EXPECT_EQ(dialog->races->GetCurSel(), 1);
  dialog->statuses->SetTopIndex(1);
  // 277 is WM_VSCROLL: setting the top index moves one list, and this message makes the others
  // follow.
  Send(dialog, 277, 1129);
  EXPECT_EQ(dialog->players->GetTopIndex(), dialog->statuses->GetTopIndex());
  // Without a chosen row the buttons send nothing; Close and Escape end the dialog.
  dialog->players->SetCurSel(-1);
  Send(dialog, kDialogCommand, 1303);
  EXPECT_TRUE(Orders().empty());
  // 0x1B is the Escape key, which the dialog takes when it is released.
  Send(dialog, kDialogKeyUp, 0, 0x1B);
  EXPECT_FALSE(dialog->IsOpen());
}

TEST_F(DiplomacyDialogsTest, AnOffersDialogNamesItsPlayerAnswersAndEndsWhenTheOfferGoes) {
  // The offer is entered on both sides: bit 1 in the sender's mask is the local player's slot 1,
  // and the call below notes sender 2 for the receiver.
  globalPlayers[2]->proposalsSent = 2;
  Own().UpdateAllianceRequest(2, 1);
  RefreshTick();
  auto* dialog = dynamic_cast<CAllianceMessageDialog*>(gameInterface->openDialog);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->offerer, 2);
  CWideString name = u"Hugo";
  ColorizePlayerName(name, 5);
  CWideString expected = Translate("translateAllianceMessageFromPlayer");
  expected.Append(name);
  EXPECT_EQ(ItemText(dialog, 1306), expected)
      << "the coloured name follows the text directly";
  // Escape rejects; the next offer waits AllianceOfferDelay refreshes.
  Send(dialog, kDialogKeyUp, 0, 0x1B);
  // The bytes name the offerer 2 first and the answering player 1 second, the reverse of an offer.
  // The first byte of the second group is the answer: 0 rejects here, 1 accepts further down.
  EXPECT_EQ(Orders(), (std::vector<TGivenOrder>{{284, {2, 1, 0}, {0, 0, 0}, 0}}));
  EXPECT_EQ(gameInterface->allianceOfferDelay, 5);
  EXPECT_FALSE(dialog->IsOpen());
  // The delay of 5 is counted down by these ticks with no dialog shown, and the sixth tick brings
  // it up.
  for (i32 i = 0; i < 5; ++i) RefreshTick();
  EXPECT_EQ(gameInterface->openDialog, nullptr) << "the delay holds the next one back";
  RefreshTick();
  dialog = dynamic_cast<CAllianceMessageDialog*>(gameInterface->openDialog);
  ASSERT_NE(dialog, nullptr) << "the offer still stands";
  Send(dialog, kDialogCommand, 1305);
  EXPECT_EQ(Orders(), (std::vector<TGivenOrder>{{284, {2, 1, 0}, {1, 0, 0}, 0}}));
  // An offer withdrawn ends its dialog at the tick.
  for (i32 i = 0; i < 6; ++i) RefreshTick();
  // The interface drops its dialog at the tick that ends it, so this reference keeps the object
  // alive for the IsOpen check.
  const CRefPtr<CDialog> watched(gameInterface->openDialog);
  ASSERT_NE(dynamic_cast<CAllianceMessageDialog*>(watched.Get()), nullptr);
  Own().UpdateAllianceRequest(2, 0);
  RefreshTick();
  EXPECT_FALSE(watched->IsOpen());
  EXPECT_EQ(gameInterface->openDialog, nullptr);
}

TEST_F(DiplomacyDialogsTest, TheGiveDialogCyclesItsAmountKeepsItAndClosesOnlyForUnits) {
  // The chosen amount outlives a dialog, so it is put back to its start for the cycle below to
  // begin at 500.
  ResetGiveAmount();
  MakeAllies(*local, *globalPlayers[2]->GetWorldPlayer(0));
  // The capacity is raised before the money is set, so that there is room for the 1500.
  local->SetBankCapacity(100000);
  local->SetMoney(1500);
  // The units dialog opened later gives the selection, so an own unit has to be selected.
  SelectSingleOwnUnit();
  gameInterface->ExecuteCommand(151, 1, 0);
  auto* dialog = dynamic_cast<CGiveDialog*>(gameInterface->openDialog);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ItemText(dialog, 1309), Translate("translateDialogGiveMoneyToAlly"));
  EXPECT_EQ(dialog->allies->GetCurSel(), 0) << "the one ally is chosen";
  std::vector<std::string> amounts = {Narrow(dialog->amountButton->caption)};
  // With 1500 in the bank the cycle goes from 500 to 1000 and then starts over. Three presses
  // therefore end on 1000, the amount the order carries.
  for (i32 i = 0; i < 3; ++i) {
    Send(dialog, kDialogCommand, 1308);
    amounts.push_back(Narrow(dialog->amountButton->caption));
  }
  EXPECT_EQ(amounts, (std::vector<std::string>{"500", "1000", "500", "1000"}));
  Send(dialog, kDialogCommand, 1);
  EXPECT_EQ(Orders(), (std::vector<TGivenOrder>{{286, {2, 0, 0}, {0, 0, 0}, 1000}}));
  EXPECT_TRUE(dialog->IsOpen()) << "money leaves it open";
  // 8 is the standard IDCLOSE, as 1 above is IDOK. Giving money leaves the dialog open for another
  // gift, so it is closed explicitly.
  Send(dialog, kDialogCommand, 8);
  EXPECT_FALSE(dialog->IsOpen());

  // The amount carries over; the units dialog gives the selection and closes.
  gameInterface->ExecuteCommand(151, 1, 0);
  dialog = dynamic_cast<CGiveDialog*>(gameInterface->openDialog);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Narrow(dialog->amountButton->caption), "1000");
  dialog->EndDialog(-1);
  gameInterface->ExecuteCommand(150, 1, 0);
  dialog = dynamic_cast<CGiveDialog*>(gameInterface->openDialog);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ItemText(dialog, 1309), Translate("translateDialogGiveUnitsToAlly"));
  EXPECT_TRUE(dialog->amountButton->controlState & kControlDisabled);
  Send(dialog, kDialogCommand, 1);
  // The amount is 0 although 1000 is still remembered, since the units order does not use it.
  EXPECT_EQ(Orders(), (std::vector<TGivenOrder>{{285, {2, 0, 0}, {0, 0, 0}, 0}}));
  EXPECT_FALSE(dialog->IsOpen());
}

// The handler returns 1 in the three calls, whether it acted or not, so the open dialog is what
// tells them apart.
TEST_F(DiplomacyDialogsTest, TheGameMenuActsOnMenuCommandsAndRefusesAlliancesUnderTheMask) {
  session.mask = kMaskNoAlliancesCommand;
  // 0x111 is WM_COMMAND, and 0x110 further down is WM_INITDIALOG, which has the same item number
  // but must not act.
  EXPECT_EQ(gameInterface->HandleGameMenuCommand(nullptr, 0x111, 0x2007, 0), 1);
  EXPECT_EQ(gameInterface->openDialog, nullptr);
  session.mask = 0;
  EXPECT_EQ(gameInterface->HandleGameMenuCommand(nullptr, 0x110, 0x2007, 0), 1) << "only menu commands act";
  EXPECT_EQ(gameInterface->openDialog, nullptr);
  EXPECT_EQ(gameInterface->HandleGameMenuCommand(nullptr, 0x111, 0x2007, 0), 1);
  EXPECT_NE(dynamic_cast<CAllianceDialog*>(gameInterface->openDialog), nullptr);
}

TEST(ColorizePlayerName, TheColourIsTheSideColourOfItsLowFourBits) {
  struct Case {
    i32 colour;
    const char16_t* expected;
  };
  // The low four bits pick the colour: 17 is 16 + 1 and takes colour 1, while -1 has its low bits
  // set and takes 15, the same as the second case. Negative values therefore stay within the
  // sixteen colours.
  const Case cases[] = {{0, u"<0xFF2AD3D7>Ann<*>"}, {15, u"<0xFFD98985>Ann<*>"}, {17, u"<0xFF0B10D9>Ann<*>"},
                        {-1, u"<0xFFD98985>Ann<*>"}};
  for (const Case& c : cases) {
    CWideString text = u"Ann";
    // The name is changed in place: the colour tag goes in front and the closing tag behind it.
    ColorizePlayerName(text, c.colour);
    EXPECT_EQ(text, CWideString(c.expected)) << c.colour;
  }
}

}  // namespace
