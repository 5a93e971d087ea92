// The interface and the worlds: removing the shown player's world detaches it and keeps the
// slot, a new world re-attaches that slot; open dialogs across a change of player; the
// playable rectangle; the ownership of player and interface in either order of going.
#include <gtest/gtest.h>

#include <vector>

#include "hud/interface_fixture.h"
#include "hud/kind_dialog.h"

namespace {

using namespace testing_support;

class InterfaceWorldsTest : public InterfaceTest {};

TEST_F(InterfaceWorldsTest, RemovingThePlayersWorldDetachesAndANewWorldAttachesTheSlot) {
  TObject* unit = Make(kClassUnit, local);
  gameInterface->SelectSingle(unit);
  ASSERT_TRUE(gameInterface->AddObjectToGroup(unit, 2));
  EXPECT_EQ(local->GetInterface(), gameInterface.get());
  gameInterface->OnWorldRemoved(&level, 0);
  EXPECT_EQ(gameInterface->player, nullptr);
  EXPECT_EQ(gameInterface->playerNumber, 1);
  EXPECT_EQ(local->GetInterface(), nullptr);
  EXPECT_EQ(gameInterface->selections[0], nullptr);
  EXPECT_EQ(gameInterface->groups[1].members.GetSize(), 0);
  EXPECT_EQ(unit->groupNumber, kNoGroup);
  EXPECT_EQ(gameInterface->OnWorldCreated(&level), 1u);
  EXPECT_EQ(gameInterface->player, local);
  EXPECT_EQ(gameInterface->OnWorldCreated(&level), 0u) << "a player is attached already";
  gameInterface->AttachPlayerWorld(nullptr, -1);
  EXPECT_EQ(gameInterface->playerNumber, 1);
}

TEST_F(InterfaceWorldsTest, DialogsOfTheKeptKindsStayOpenAcrossAPlayerChange) {
  CPlayer& other = AddPlayer(2);
  for (i32 kind : {7, 8, 11, 13, 16}) {
    auto* dialog = new TKindDialog(kind);
    dialog->AddRef();  // the test's own
    gameInterface->openDialog = dialog;
    gameInterface->AttachPlayerWorld(&other, 2);
    const bool kept = kind != 16;
    EXPECT_EQ(gameInterface->openDialog != nullptr, kept) << kind;
    EXPECT_EQ(dialog->endedWith, kept ? std::vector<i32>{} : std::vector<i32>{-1}) << kind;
    EXPECT_EQ(dialog->GetRefCount(), kept ? 2u : 1u) << kind;
    if (kept) {
      gameInterface->openDialog = nullptr;
      dialog->Release();
    }
    dialog->Release();
    gameInterface->AttachPlayerWorld(local, 1);
  }
}

TEST_F(InterfaceWorldsTest, ThePlayableRectangleKeepsOffTheBorderAndInsideTheMissionsLimits) {
  level.SetRectangle(0, 0, 96, 96);
  level.borderWidth = 17;
  const CCellRect open = gameInterface->GetPlayableRect();
  EXPECT_EQ(open, (CCellRect{18, 18, 77, 77}));
  level.missionHost->gameRect = {20, 10, 0, 50};  // no limit on the right
  EXPECT_EQ(gameInterface->GetPlayableRect(), (CCellRect{20, 18, 77, 49}));
  level.missionHost->gameRect = {};
}

TEST_F(InterfaceWorldsTest, APlayerThatGoesFirstLeavesNoPointerToIt) {
  CPlayer& other = AddPlayer(2);
  CGameInterface second;
  second.AttachPlayerWorld(&other, 2);
  gameInterface->AttachPlayerWorld(&other, 2);  // the second loses the player's back link
  EXPECT_EQ(other.GetInterface(), gameInterface.get());
  delete GetSlot(2);  // the slot's players go with it
  SetSlot(2, nullptr);
  EXPECT_EQ(gameInterface->player, nullptr);
  EXPECT_EQ(second.player, nullptr);
}

}  // namespace
