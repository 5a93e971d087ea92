// The keys and the campaign flow that open front-end windows over the game, against a
// recording stand-in of the screens: save and load refused under session control and while a
// window is open, the change of script for an own unit once a network game's player info is
// complete, the statistics screen ending what was open, a window that cannot be made leaving
// OpenDialog empty, and the hover tooltip hidden first; the give dialogs' conditions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/front_end_state.h"
#include "hud/campaign_interface_mask.h"
#include "hud/command_dispatcher_fixture.h"
#include "players/computer_player.h"
#include "ui/dialog.h"

namespace {

using namespace testing_support;

// A window whose end of life the test sees.
class TScreen : public CDialog {
 public:
  explicit TScreen(i32& gone) : gone_(gone) { dialogState |= kDialogOpen; }
  ~TScreen() override { ++gone_; }
  i32& gone_;
};

struct TScreens : IFrontEndScreens {
  CDialog* CreateSaveLoadDialog(i32 mode, i32 returnCode, CDialog* background) override {
    calls.push_back("save/load " + std::to_string(mode) + " " + std::to_string(returnCode) +
                    (background ? " on a background" : ""));
    return Made();
  }
  CDialog* OpenChangeScriptDialog() override {
    calls.push_back("change script");
    return Made();
  }
  CDialog* ShowStatisticsScreen(i32 mode) override {
    calls.push_back("statistics " + std::to_string(mode));
    return Made();
  }
  CDialog* Made() {
    if (!makes) return nullptr;
    last = new TScreen(gone);
    return last;
  }
  std::vector<std::string> calls;
  bool makes = true;
  TScreen* last = nullptr;
  i32 gone = 0;
};

class DialogCommandsTest : public CommandDispatcherTest {
 protected:
  ~DialogCommandsTest() override { gameInterface.reset(); }

  TScreens screens;
  ScopedService<IFrontEndScreens> screensSlot{frontEndScreens, screens};
};

TEST_F(DialogCommandsTest, SaveAndLoadOpenOnlyOutsideASessionAndWhileNothingIsOpen) {
  Ui().tooltipHoverCount = 5;
  Run(146);
  ASSERT_EQ(screens.calls, (std::vector<std::string>{"save/load 0 -1"}));
  EXPECT_EQ(Ui().openDialog, screens.last);
  EXPECT_EQ(Ui().tooltipHoverCount, 0);
  Run(147);  // the save dialog is open
  EXPECT_EQ(screens.calls.size(), 1u);

  screens.last->dialogState &= ~u32(kDialogOpen);
  Run(147);
  EXPECT_EQ(screens.calls.back(), "save/load 1 -1");
  EXPECT_EQ(screens.gone, 1) << "the closed save dialog was let go";

  screens.last->dialogState &= ~u32(kDialogOpen);
  session.controlled = true;
  Run(146);
  Run(147);
  EXPECT_EQ(screens.calls.size(), 2u);

  // A dialog that cannot be made leaves OpenDialog empty.
  session.controlled = false;
  screens.makes = false;
  Run(146);
  EXPECT_EQ(Ui().openDialog, nullptr);
  EXPECT_EQ(screens.gone, 2);
}

TEST_F(DialogCommandsTest, TheChangeOfScriptNeedsAnOwnUnitAndInASessionEveryPeersInfo) {
  struct Case {
    const char* selection;
    bool controlled;
    u32 exchangeComplete;
    bool opens;
  };
  const Case cases[] = {
      {"none", false, 0, false},     {"foreign", false, 0, false}, {"building", false, 0, false},
      {"own unit", false, 0, true},  {"own unit", true, 0, false}, {"own unit", true, 1, true},
  };
  for (const Case& c : cases) {
    const std::string what = c.selection;
    if (what == "none") SelectOnly({});
    if (what == "foreign") SelectOnly({Tank(enemy, 5, 5)});
    if (what == "building") SelectOnly({Place(kClassBuilding, local, 6, 6)});
    if (what == "own unit") SelectOnly({Tank(local, 7, 7)});
    session.controlled = c.controlled;
    Ui().bannerExchangeComplete = c.exchangeComplete;
    screens.calls.clear();
    if (Ui().openDialog) Ui().openDialog->dialogState &= ~u32(kDialogOpen);
    Run(134);
    EXPECT_EQ(screens.calls.size(), c.opens ? 1u : 0u) << what << " controlled " << c.controlled;
  }
}

TEST_F(DialogCommandsTest, TheStatisticsAtAMissionsEndEndWhatWasOpenAndOpenWithoutAnInterfaceToo) {
  Run(146);
  TScreen* saveDialog = screens.last;
  CRefPtr<CDialog> watched(saveDialog);
  CGameInterface::ShowStatisticsDuringGame();
  EXPECT_FALSE(saveDialog->IsOpen());
  EXPECT_EQ(screens.calls.back(), "statistics 1");
  EXPECT_EQ(Ui().openDialog, screens.last);
  watched.Release();
  EXPECT_EQ(screens.gone, 1);

  // Without an interface the screen is opened and kept by nobody here.
  SetLocalInterfaceSlot(nullptr);
  CGameInterface::ShowStatisticsDuringGame();
  EXPECT_EQ(screens.calls.size(), 3u);
  EXPECT_EQ(screens.gone, 2);
  EXPECT_NE(Ui().openDialog, screens.last);
}

TEST_F(DialogCommandsTest, TheGiveDialogsWaitForAnAllysComputerThePermissionAndNoOpenDialog) {
  CPlayer& ally = AddPlayer(3);
  MakeAllies(*local, ally);
  SelectOnly({Tank(local, 7, 7)});
  struct Case {
    const char* what;
    u32 computer, allowUnits, allowMoney, mask;
    bool dialogOpen, buildingFirst;
    i32 units, money;
  };
  const Case cases[] = {
      {"computer ally", kAIInGameBit, 1, 1, 0, false, false, 1, 1},
      {"no computer", 0, 1, 1, 0, false, false, 0, 0},
      {"units refused", kAIInGameBit, 0, 1, 0, false, false, 0, 1},
      {"money refused", kAIInGameBit, 1, 0, 0, false, false, 1, 0},
      {"units masked", kAIInGameBit, 1, 1, kMaskNoGiveUnitsCommand, false, false, 0, 1},
      {"money masked", kAIInGameBit, 1, 1, kMaskNoGiveMoneyCommand, false, false, 1, 0},
      {"dialog open", kAIInGameBit, 1, 1, 0, true, false, 0, 0},
      {"a building first", kAIInGameBit, 1, 1, 0, false, true, 0, 1},
  };
  for (const Case& c : cases) {
    ally.GetAIPlayer()->featureWord = c.computer;
    local->globalPlayer->allowGiveUnits = c.allowUnits;
    local->globalPlayer->allowGiveMoney = c.allowMoney;
    state.mask = c.mask;
    if (c.dialogOpen) Run(146);
    if (c.buildingFirst) SelectOnly({Place(kClassBuilding, local, 6, 6)});
    EXPECT_EQ(Ui().CanOpenGiveUnitsDialog(), c.units) << c.what;
    EXPECT_EQ(Ui().CanOpenGiveMoneyDialog(), c.money) << c.what;
    if (Ui().openDialog) Ui().openDialog->dialogState &= ~u32(kDialogOpen);
  }
}

}  // namespace
