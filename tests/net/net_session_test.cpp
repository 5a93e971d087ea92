// The session's life on the hub: which flags make a session active, a host and a joiner in
// their tables before and after the frame step, and a close that leaves nothing behind.
#include "net/net_session.h"

#include <gtest/gtest.h>

#include "support/net_hub_game.h"

namespace {

using testing_support::NetHubGame;

// Connected or hosting alone is enough, and further flags beside them change nothing. Connecting,
// started or a running game do not count on their own.
TEST(NetSession, ASessionIsActiveWhileConnectedOrHosting) {
  struct Case {
    u32 flags;
    bool active;
  } cases[] = {{0, false},
               {NET_CONNECTING, false},
               {NET_CONNECTED, true},
               {NET_HOSTING, true},
               {NET_STARTED | NET_GAME_RUNNING, false},
               {0x400 | 0x10000, false},
               {NET_STARTED | NET_CONNECTED | NET_RESYNC, true}};
  // Needs no hub: the flags are written straight into the session and nothing is started.
  CNetSession net(nullptr);
  for (const Case& c : cases) {
    net.netSessionFlags = c.flags;
    EXPECT_EQ(net.IsActive(), c.active) << std::hex << c.flags;
  }
  // The last case leaves started and connected set on a session that never was either, so the
  // flags are cleared before it is destroyed.
  net.netSessionFlags = 0;
}

TEST(NetSession, AHostAndAJoinerHoldEachOtherInTheirTablesAndTheStepAnnouncesThem) {
  NetHubGame game;
  CNetSession& ann = game.Add();
  CNetSession& bob = game.Add();
  ASSERT_TRUE(game.Host(ann, u"Ann"));
  EXPECT_EQ(ann.netSessionFlags.load(), NET_STARTED | NET_HOSTING);
  ASSERT_TRUE(game.Join(bob, u"Bob"));
  // Moves only the hub, for up to 100 rounds of 10, so that the tables can be seen as the peer's
  // messages left them, before a frame step changes them.
  for (int i = 0; i < 100 && !bob.HasFlags(NET_CONNECTED); ++i) game.hub.Advance(10);
  ASSERT_TRUE(bob.HasFlags(NET_CONNECTED));
  // Before the frame step: joined and changed, with the local and host marks.
  EXPECT_EQ(NetHubGame::States(bob), (std::vector<u32>{0x49, 0x45}));
  EXPECT_EQ(NetHubGame::States(ann), (std::vector<u32>{0x4D, 0x41}));
  EXPECT_EQ(bob.netLocalPlayerId, bob.netPlayerTable[0].id);
  // Bob's table holds himself first and the host second, so an entry's index says nothing about
  // who hosts; the ids do.
  EXPECT_EQ(bob.netHostPlayerId, bob.netPlayerTable[1].id);
  EXPECT_EQ(ann.netLocalPlayerId, ann.netHostPlayerId);
  EXPECT_EQ(ann.netHostPlayerId, bob.netHostPlayerId);

  game.Step(0);
  // The step replaces 0x41 with 0x80 and keeps the marks: Bob's own 0x49 becomes 0x88, and Ann's
  // 0x4D becomes 0x8C.
  EXPECT_EQ(NetHubGame::States(bob), (std::vector<u32>{0x88, 0x84}));
  EXPECT_EQ(NetHubGame::States(ann), (std::vector<u32>{0x8C, 0x80}));
  EXPECT_EQ(bob.netSessionFlags.load(), NET_STARTED | NET_CONNECTED | NET_ACCEPT_ANY_HOST);
  game.Step(100);
  // The exact list also shows that the second step repeats nothing, and that the connect result
  // comes last, after both players are announced and listed.
  EXPECT_EQ(game.Log(bob).lines, (std::vector<std::string>{"list -1", "joined 0 Bob", "joined 1 Ann", "list 0 Bob",
                                                           "list 1 Ann", "connect 0x0"}));
  EXPECT_EQ(game.Log(ann).CountOf("joined 1 Bob"), 1u);
  EXPECT_EQ(game.Log(ann).CountOf("joined 0 Ann"), 1u);
}

TEST(NetSession, CloseLeavesNoFlagsNoWorkerAndASecondStartFindsTheSameProviders) {
  NetHubGame game;
  CNetSession& ann = game.Add();
  ASSERT_TRUE(game.Host(ann, u"Ann"));
  EXPECT_TRUE(ann.HasWorker());
  const auto providers = ann.netServiceProviders;
  ASSERT_EQ(ann.netServiceProviderCount, 1u);
  // The count of provider searches so far; after the restart below it must still be 1.
  EXPECT_EQ(ann.serviceProviderEnumerations, 1u);

  EXPECT_EQ(ann.Close(), 1u);
  EXPECT_EQ(ann.netSessionFlags.load(), 0u);
  EXPECT_FALSE(ann.IsActive());
  EXPECT_FALSE(ann.HasWorker());
  EXPECT_FALSE(ann.netSessionLock.Exists());
  EXPECT_EQ(ann.Peer(), nullptr);
  EXPECT_EQ(ann.netServiceProviderCount, 0u);
  // Close also resets the lock-step timing; the next Start must bring it back to 5.
  EXPECT_EQ(ann.lockStep.stepLength.load(), 0u);
  EXPECT_EQ(ann.Close(), 1u);  // nothing started: still 1

  ann.Start(1, 0);
  // The list is filled again without another search: the provider count went to 0 on close and is
  // 1 again, with the same guid.
  EXPECT_EQ(ann.serviceProviderEnumerations, 1u);
  ASSERT_EQ(ann.netServiceProviderCount, 1u);
  EXPECT_EQ(ann.netServiceProviders[0].guid, providers[0].guid);
  EXPECT_EQ(ann.netSessionFlags.load(), NET_STARTED);
  EXPECT_EQ(ann.lockStep.stepLength.load(), 5u);
  EXPECT_EQ(ann.lockStep.stepBase.load(), 5u);
  // A start of a started session closes it first: one worker, never two.
  ann.Start(1, 0);
  EXPECT_TRUE(ann.HasWorker());
  EXPECT_EQ(ann.netSessionFlags.load(), NET_STARTED);
}

}  // namespace
