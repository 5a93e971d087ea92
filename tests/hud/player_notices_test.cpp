// The player's notices to its interface: the remembered wall and bridge builders, the attack
// alarm, the player messages.
#include <gtest/gtest.h>

#include "hud/interface_fixture.h"
#include "hud/interface_manager.h"
#include "hud/interface_settings.h"

namespace {

using namespace testing_support;

class TBuilder : public TObject {
 public:
  TBuilder(CObjectOwner* owner, bool walls) : TObject(kClassBuildRobot, owner), walls_(walls) {}
  i32 IsCommandAvailable(i32 command) override { return command == 31 && walls_ ? 1 : 0; }

 private:
  bool walls_;
};

class PlayerNoticesTest : public InterfaceTest {
 protected:
  TBuilder* Builder(bool walls) {
    made.emplace_back();
    auto* builder = new TBuilder(local, walls);
    made.back().Attach(builder);
    CObjectRefArray*& robots = *local->GetBuildRobots();
    if (!robots) robots = new CObjectRefArray;
    robots->Add(CObjectRef<>(builder));
    return builder;
  }
  CGeneric* Remembered() const { return gameInterface->GetRememberedBuilder(0); }
};

TEST_F(PlayerNoticesTest, ASecondWallBuilderWaitsUntilTheRememberedOneGoes) {
  TBuilder* bridgeless = Builder(false);
  gameInterface->OnUnitAdded(bridgeless, 1, 0);
  EXPECT_EQ(Remembered(), nullptr) << "it cannot build walls";
  TBuilder* first = Builder(true);
  TBuilder* second = Builder(true);
  gameInterface->OnUnitAdded(first, 1, 0);
  gameInterface->OnUnitAdded(second, 1, 0);
  EXPECT_EQ(Remembered(), first);
  gameInterface->OnUnitRemoved(bridgeless);
  EXPECT_EQ(Remembered(), first) << "a builder not remembered changes nothing";
  second->flags = 0;  // gone: the search passes over it
  TBuilder* third = Builder(true);
  gameInterface->OnUnitRemoved(first);
  EXPECT_EQ(Remembered(), third);
  EXPECT_EQ(gameInterface->GetRememberedBuilder(1), nullptr);
}

TEST_F(PlayerNoticesTest, AttacksRaiseTheAlarmAndEmptyMessagesAreNotLogged) {
  local->SignalAttack();
  EXPECT_EQ(gameInterface->musicPlayer.alarm, 1);
  ClearGameMessages();
  gameInterface->ShowPlayerMessage(CWideString());
  EXPECT_EQ(GetGameMessageCount(), 0);
  ShowMessagesOnConsole = 0;
  gameInterface->ShowPlayerMessage(CWideString(u"quiet"));
  EXPECT_EQ(GetGameMessageCount(), 0);
  ShowMessagesOnConsole = 1;
  gameInterface->ShowPlayerMessage(CWideString(u"Attack!"));
  ASSERT_EQ(GetGameMessageCount(), 1);
  EXPECT_EQ(GetGameMessage(0), CWideString(u"Attack!"));
  ClearGameMessages();
  gameInterface->MarkPanelsDirty();
  EXPECT_EQ(gameInterface->panelsDirty, 1u);
}

}  // namespace
