// The player's tick: its order against a recording computer player and tick-list objects,
// and what the tick list does with objects that leave it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/generic.h"
#include "players_fixture.h"
#include "support/scoped_service.h"

namespace {

using players_testing::PlayersTest;

// Shared by the computer player and the scripted objects so that one list shows their order. It
// outlives a test, so SetUp clears it.
std::vector<std::string> tickLog;

class RecordedComputerPlayer : public CComputerPlayer {
 public:
  // Logging ordersPending at this moment shows whether the orders were dealt with before the
  // computer player's turn. The 99 marks an update without a player.
  void Update(u32 tickFlags) override {
    tickLog.push_back("ai " + std::to_string(tickFlags) + " orders " +
                      std::to_string(player ? player->ordersPending : 99));
  }
};

class RecordedComputerPlayers : public IComputerPlayers {
 public:
  CComputerPlayer* Create(CPlayer* player) override {
    auto* created = new RecordedComputerPlayer;
    created->player = player;
    return created;
  }
};

// Ticks answer from a script of results, one per tick; the name goes to the log.
class ScriptedObject : public CGeneric {
 public:
  // A tick list skips objects that are not initialised, so the constructor initialises this one at
  // once.
  ScriptedObject(const char* objectName, std::vector<i32> ticks)
      : name(objectName), results(std::move(ticks)) {
    Initialize();
  }
  i32 Tick(u32 tickFlags) override {
    tickLog.push_back(name + " " + std::to_string(tickFlags));
    // A result of 0 takes the object off the tick list and 1 keeps it there. Past the end of the
    // script the object stays.
    const i32 result = next < results.size() ? results[next] : 1;
    ++next;
    return result;
  }
  std::string name;
  std::vector<i32> results;
  size_t next = 0;
};

class PlayerTickTest : public PlayersTest {
 protected:
  void SetUp() override {
    PlayersTest::SetUp();
    tickLog.clear();
    // The world has to be in the table before the slot is made, because the slot creates its
    // players for the worlds it finds there.
    AddWorld(0, 0, 0, 64, 64);
    slot = AddSlot(0);
    player = slot->GetWorldPlayer(0);
  }
  RecordedComputerPlayers factory;
  // Declared after the factory it points to, and set before SetUp makes the slot, so the player
  // gets a recording computer player.
  testing_support::ScopedService<IComputerPlayers> scoped{computerPlayers, factory};
  CGlobalPlayer* slot = nullptr;
  CPlayer* player = nullptr;
};

TEST_F(PlayerTickTest, OrdersThenTickListThenTheComputerPlayerLast) {
  auto* first = new ScriptedObject("first", {1, 1});
  auto* second = new ScriptedObject("second", {0});
  player->AddToTickList(first);
  player->AddToTickList(second);
  // The tick list holds its own reference, so the test can give up the one it got from new.
  first->Release();
  second->Release();
  player->ordersPending = 1;
  EXPECT_EQ(player->Tick(7), 1);
  player->Tick(8);
  // The 1 put into ordersPending is already 0 when the computer player runs. second returned 0 on
  // tick 7 and is missing from tick 8.
  EXPECT_EQ(tickLog, (std::vector<std::string>{"first 7", "second 7", "ai 7 orders 0", "first 8",
                                               "ai 8 orders 0"}));
  ASSERT_NE(player->tickList, nullptr);
  EXPECT_EQ(player->tickList->GetSize(), 1);
}

TEST_F(PlayerTickTest, AnEmptiedTickListIsDeletedAndUninitialisedObjectsAreNotTicked) {
  auto* gone = new ScriptedObject("gone", {});
  auto* once = new ScriptedObject("once", {0});
  player->AddToTickList(gone);
  player->AddToTickList(once);
  // Its empty script would answer 1 and keep it listed, so both its absence from the log and the
  // deleted list show that it was dropped unticked.
  gone->Uninitialize();
  gone->Release();
  once->Release();
  player->Tick(0);
  EXPECT_EQ(player->tickList, nullptr);
  EXPECT_EQ(tickLog, (std::vector<std::string>{"once 0", "ai 0 orders 0"}));
}

TEST_F(PlayerTickTest, StrikesFireWhenTheirCountdownIsSpentInListOrder) {
  // The first value is the countdown. The two strikes at 0 lie side by side and must both fire in
  // the first tick, so removing one must not skip the next. The strike at 2 goes to 1, then 0, and
  // fires in the third tick.
  player->strikes.Add(CActiveStrike{2, 1, {}, -1, 0});
  player->strikes.Add(CActiveStrike{0, 2, {}, -1, 0});
  player->strikes.Add(CActiveStrike{0, 3, {}, -1, 0});
  player->Tick(0);
  ASSERT_EQ(player->strikes.GetSize(), 1);
  EXPECT_EQ(player->strikes[0].countdown, 1);
  player->Tick(0);
  ASSERT_EQ(player->strikes.GetSize(), 1);
  EXPECT_EQ(player->strikes[0].countdown, 0);  // the tick that finds 0 fires it
  player->Tick(0);
  EXPECT_EQ(player->strikes.GetSize(), 0);
}

TEST_F(PlayerTickTest, APlayerWithoutSlotDoesNothing) {
  CPlayer loose;
  loose.strikes.Add(CActiveStrike{2, 0, {}, -1, 0});
  // A player bound to a slot returns 1 from its tick; this one returns 0 and leaves the countdown
  // at 2.
  EXPECT_EQ(loose.Tick(0), 0);
  EXPECT_EQ(loose.strikes[0].countdown, 2);
}

TEST_F(PlayerTickTest, TheSlotTicksItsWorldPlayersInWorldOrderWithTheirWorldCurrent) {
  // This world is added after the slot was made, so its player has to be added by hand. Index 1
  // stays empty, and the slot must step over that gap.
  CLevel* side = AddWorld(2, 64, 0, 128, 64);
  slot->AddWorldPlayer(side, 1);
  std::vector<CLevel*> current;
  class WorldRecorder : public CComputerPlayer {
   public:
    explicit WorldRecorder(std::vector<CLevel*>& seen) : log(seen) {}
    void Update(u32) override { log.push_back(currentWorld); }
    std::vector<CLevel*>& log;
  };
  for (i32 w : {0, 2}) slot->worldPlayers[w]->aiPlayer.Attach(new WorldRecorder(current));
  slot->Tick(0);
  EXPECT_EQ(current, (std::vector<CLevel*>{worlds[0], side}));
  EXPECT_EQ(slot->firstTickPending, 0u);
}

}  // namespace
