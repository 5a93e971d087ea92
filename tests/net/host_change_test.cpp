// Host change in a running game on the hub: the host's process stops, the two others hand the
// lock-step over, restart it, deliver the departed player's order 168 once at the same step and
// go on delivering equal lists; a new host alone restarts at once from its own history.
#include "net/host_change.h"

#include <gtest/gtest.h>

#include "support/lock_step_game.h"

namespace {

using testing_support::DeliveredCommand;
using testing_support::LockStepGame;
using testing_support::PlayerLeftOrder;

void IssueEach(LockStepGame& game, u32 pass) {
  for (size_t i = 0; i < game.contexts.size(); ++i) {
    if (game.stopped.size() > i && game.stopped[i]) continue;
    const u8 command[4] = {0, u8(i), u8(pass), u8(pass >> 8)};
    QueueLocalCommand(command, sizeof command, *game.contexts[i]);
  }
}

u32 CountOf(const std::vector<DeliveredCommand>& list, const std::vector<u8>& bytes) {
  u32 n = 0;
  for (const DeliveredCommand& c : list) n += c.bytes == bytes ? 1 : 0;
  return n;
}

TEST(HostChange, TheTwoLeftHandOverRestartAndDeliverEqualListsWithOneOrder168) {
  LockStepGame game;
  ASSERT_TRUE(game.Connect({u"Ann", u"Bob", u"Cid"}));
  game.Start(20);
  for (u32 pass = 0; pass < 400; ++pass) {
    if (pass % 3 == 0) IssueEach(game, pass);
    game.Pass();
  }
  ASSERT_GT(game.games[1]->delivered.size(), 300u);
  // Ann's process stops: no frame steps, no traffic.
  game.stopped = {true, false, false};
  game.hub.hub.Silence(2300, true);
  CNetSession& bob = *game.contexts[1];
  CNetSession& cid = *game.contexts[2];
  ASSERT_TRUE(game.PassUntil([&] { return bob.HasFlags(NET_HOSTING) || cid.HasFlags(NET_HOSTING); }, 400));
  CNetSession& host = bob.HasFlags(NET_HOSTING) ? bob : cid;
  const size_t before = game.games[1]->delivered.size();
  for (u32 pass = 0; pass < 600; ++pass) {
    if (pass % 3 == 0) IssueEach(game, 1000 + pass);
    game.Pass();
  }
  game.Passes(60);
  EXPECT_FALSE(host.HasFlags(NET_RESYNC));
  const std::vector<DeliveredCommand>& left = game.games[1]->delivered;
  EXPECT_EQ(left, game.games[2]->delivered);
  EXPECT_GT(left.size(), before + 300);
  EXPECT_EQ(CountOf(left, PlayerLeftOrder(0)), 1u);
  EXPECT_EQ(game.games[&host == &bob ? 1 : 2]->playerLeftOrders, 1u);
  // Everything the two issued after the change arrives, each once.
  for (size_t i = 1; i < 3; ++i)
    for (u32 pass = 0; pass < 600; pass += 3) {
      const u32 p = 1000 + pass;
      EXPECT_EQ(CountOf(left, {0, u8(i), u8(p), u8(p >> 8)}), 1u) << i << " " << p;
    }
}

TEST(HostChange, ANewHostAloneRestartsAtOnceFromItsOwnHistory) {
  LockStepGame game;
  ASSERT_TRUE(game.Connect({u"Ann", u"Bob"}));
  game.Start(20);
  for (u32 pass = 0; pass < 200; ++pass) {
    if (pass % 4 == 0) IssueEach(game, pass);
    game.Pass();
  }
  game.stopped = {true, false};
  game.hub.hub.Silence(2300, true);
  CNetSession& bob = *game.contexts[1];
  ASSERT_TRUE(game.PassUntil([&] { return bob.HasFlags(NET_HOSTING); }, 400));
  EXPECT_FALSE(bob.HasFlags(NET_RESYNC));
  EXPECT_EQ(bob.broadcastChannel->history.GetSize(), bob.deliveryLog->history.GetSize());
  const u32 steps = bob.lockStep.deliveredSteps;
  for (u32 pass = 0; pass < 200; ++pass) {
    if (pass % 4 == 0) IssueEach(game, 2000 + pass);
    game.Pass();
  }
  EXPECT_GT(bob.lockStep.deliveredSteps, steps + 30);
  EXPECT_EQ(CountOf(game.games[1]->delivered, {0, 1, u8(2000 % 256), u8(2000 >> 8)}), 1u);
}

}  // namespace
