// The peer's messages on the hub: admission while joins are closed or the game runs, connect
// results, players leaving, received messages in order with their numbers, finished sends.
#include "net/net_receive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/net_game_messages.h"
#include "net/net_session.h"
#include "support/net_hub_game.h"

namespace {

using testing_support::NetHubGame;

// Starts each test with Ann hosting and Bob's connect already reported, so that what a test sees
// afterwards comes from its own steps.
struct TwoPlayers : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(game.Host(ann, u"Ann"));
    ASSERT_TRUE(game.Join(bob, u"Bob"));
    ASSERT_TRUE(game.StepUntil([&] { return game.Log(bob).Has("connect 0x0"); }));
  }
  // Must stay declared before the two references: members are initialised in declaration order,
  // and both references come from calls on this object.
  NetHubGame game;
  CNetSession& ann = game.Add();
  CNetSession& bob = game.Add();
};

TEST_F(TwoPlayers, ClosedJoinsRefuseAThirdPeerAndARunningGameRemovesALateOne) {
  CNetSession& cid = game.Add();
  ann.SetFlags(NET_JOINS_CLOSED);
  bob.SetFlags(NET_JOINS_CLOSED);  // only a host refuses
  ASSERT_TRUE(game.Join(cid, u"Cid"));
  ASSERT_TRUE(game.StepUntil([&] { return game.Log(cid).Has("connect 0xffffffff"); }));
  // Cid was turned away before he took an entry: Ann still lists only herself (0x8C) and Bob
  // (0x80).
  EXPECT_EQ(NetHubGame::States(ann), (std::vector<u32>{0x8C, 0x80}));

  // Joins are opened again so that the running game is the only reason left for turning Dan away.
  ann.ClearFlags(NET_JOINS_CLOSED);
  MarkGameStarted(ann);
  MarkGameStarted(bob);
  CNetSession& dan = game.Add();
  ASSERT_TRUE(game.Join(dan, u"Dan"));
  // Dan links to Ann, who removes him at once; Bob hears of him and records nothing.
  ASSERT_TRUE(game.StepUntil([&] { return !dan.HasFlags(NET_CONNECTING) || dan.HasFlags(NET_CONNECTED); }, 8000));
  // Further time passes so that a late announcement of Dan would have reached both tables and logs
  // before they are checked.
  game.Step(1000);
  EXPECT_EQ(NetHubGame::States(ann), (std::vector<u32>{0x8C, 0x80}));
  EXPECT_EQ(NetHubGame::States(bob), (std::vector<u32>{0x88, 0x84}));
  for (CNetSession* net : {&ann, &bob}) {
    EXPECT_EQ(net->netPlayerSlotMap.GetCount(), 2);
    for (const std::string& line : game.Log(*net).lines) EXPECT_EQ(line.find("Dan"), std::string::npos) << line;
  }
}

TEST(NetReceive, AWrongPasswordIsReportedAsSuchAndOtherFailuresAsFailed) {
  NetHubGame game;
  CNetSession& ann = game.Add();
  CNetSession& bob = game.Add();
  CNetSession& cid = game.Add();
  ASSERT_TRUE(game.Host(ann, u"Ann", u"open sesame"));
  ASSERT_TRUE(game.Join(bob, u"Bob", u"guess"));
  ASSERT_TRUE(game.StepUntil([&] { return game.Log(bob).Has("connect 0x80158410"); }));
  // The general failure code must not follow or replace the password result, so a joiner gets one
  // clear reason.
  EXPECT_FALSE(game.Log(bob).Has("connect 0xffffffff"));
  EXPECT_FALSE(bob.HasFlags(NET_BAD_PASSWORD | NET_CONNECTING | NET_CONNECTED));
  // Cid has the right password but asks at a port without a host, so his failure cannot come from
  // the password. The longer limit leaves the connect time to give up.
  ASSERT_TRUE(game.Join(cid, u"Cid", u"open sesame", 2399));  // nobody there
  ASSERT_TRUE(game.StepUntil([&] { return game.Log(cid).Has("connect 0xffffffff"); }, 30000));
}

// What the host change sees of the session when the departure and the migration arrive.
class HostChangeParts : public INetSessionParts {
 public:
  // Notes the host id as it stands during the call, which shows whether the old host was already
  // forgotten when the departure was announced.
  void OnPlayerLeft(CNetSession& net, u32 playerId) override {
    lines.push_back("left " + std::string(playerId == leaving ? "host" : "other") + " host id " +
                    (net.netHostPlayerId == 0xFFFFFFFF ? "none" : "kept"));
  }
  // Here the new id must already be in place: " host id mine" is added only if the host id equals
  // the local player's at the time of the call.
  void OnHostMigrated(CNetSession& net, bool toLocal) override {
    lines.push_back(std::string("migrated ") + (toLocal ? "here" : "away") +
                    (net.netHostPlayerId == net.netLocalPlayerId ? " host id mine" : ""));
  }
  u32 leaving = 0;
  std::vector<std::string> lines;
};

TEST_F(TwoPlayers, ALeavingHostIsForgottenUntilTheMigrationNamesTheNext) {
  HostChangeParts parts;
  // Taken before the close, while Ann's session still has her id.
  parts.leaving = ann.netLocalPlayerId;
  bob.parts = &parts;
  ann.Close();
  ASSERT_TRUE(game.StepUntil([&] { return game.Log(bob).Has("left 1 Ann"); }, 10000));
  // The order matters as much as the content: first the departure with no host id set, then the
  // migration with Bob's own id as host.
  EXPECT_EQ(parts.lines, (std::vector<std::string>{"left host host id none", "migrated here host id mine"}));
  // Ann's entry loses 0x80 but keeps its host mark, going from 0x84 to 0x04. Bob's own state stays
  // 0x88 even though the host id now names him.
  EXPECT_EQ(NetHubGame::States(bob), (std::vector<u32>{0x88, 0x04}));
}

TEST_F(TwoPlayers, ReceivedMessagesKeepTheirOrderAndNumbersCountOnAcrossSessions) {
  std::vector<std::string> texts;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(SendChatText(1, (u"line " + std::u16string(1, u'0' + i)).c_str(), ann));
  // Only the hub moves on here. A frame step would hand the messages over and empty the queue
  // before their numbers could be read.
  for (int i = 0; i < 50 && bob.netReceiveQueue.GetSize() < 5; ++i) game.hub.Advance(1);
  ASSERT_EQ(bob.netReceiveQueue.GetSize(), 5);
  // The numbers are checked relative to the first one, so the test does not depend on where the
  // count stands after the join.
  const u32 first = bob.netReceiveQueue[0]->sequence;
  for (i32 i = 0; i < 5; ++i) EXPECT_EQ(bob.netReceiveQueue[i]->sequence, first + u32(i));
  EXPECT_TRUE(bob.HasFlags(NET_MESSAGES_RECEIVED));
  // Runs the frame step without letting hub time pass; it turns the five waiting messages into log
  // lines.
  game.Step(0);
  const auto& lines = game.Log(bob).lines;
  const std::vector<std::string> chats(lines.end() - 5, lines.end());
  EXPECT_EQ(chats, (std::vector<std::string>{"chat 1 line 0", "chat 1 line 1", "chat 1 line 2", "chat 1 line 3",
                                              "chat 1 line 4"}));
  EXPECT_TRUE(bob.netReceiveQueue.IsEmpty());

  // The number the next received message will get. Close and Start must leave it alone, and the
  // new join must not use it up, so "again" carries exactly this number.
  const u32 next = bob.netReceiveSequence;
  bob.Close();
  // A closed session has to be started again, given its provider and the game's application id
  // before it can join.
  bob.Start(1, 0);
  SelectServiceProvider(0, bob);
  bob.netApplicationGuid = game.application;
  ASSERT_TRUE(game.Join(bob, u"Bob"));
  ASSERT_TRUE(game.StepUntil([&] { return bob.HasFlags(NET_CONNECTED) && !bob.HasFlags(NET_CONNECTING); }));
  ASSERT_TRUE(SendChatText(-1, u"again", ann));
  for (int i = 0; i < 50 && bob.netReceiveQueue.IsEmpty(); ++i) game.hub.Advance(1);
  ASSERT_FALSE(bob.netReceiveQueue.IsEmpty());
  EXPECT_EQ(bob.netReceiveQueue[0]->sequence, next);
}

// Counts its finished sends. The count is atomic because the worker thread may raise it while the
// test thread reads it.
class CountedChannel : public CNetChannel {
 public:
  explicit CountedChannel(u32 worker) : worker_(worker) {}
  // Chooses where completion is handled: 0 leaves it to the frame step, 1 gives it to the worker.
  u32 CompletesOnWorker() override { return worker_; }
  void OnSendComplete(platform::PeerSession*) override { ++completions; }
  std::atomic<u32> completions{0};

 private:
  u32 worker_;
};

TEST_F(TwoPlayers, FinishedSendsRunInTheStepOrOnTheWorkerAndOnesWithoutAnObjectAreDropped) {
  CountedChannel inStep(0), onWorker(1);
  const u8 message[] = {11, 0, 0, 0};
  platform::PeerHandle handle = 0;
  {
    // The session lock covers just the two sends and is released at the end of the block, before
    // the stepping loop.
    CNetSessionLockHold hold(ann);
    ann.Peer()->SendTo(bob.netLocalPlayerId, message, 4, 0, &inStep, &handle, 0x90);
    ann.Peer()->SendTo(bob.netLocalPlayerId, message, 4, 0, &onWorker, &handle, 0x90);
  }
  // The worker runs on its own thread, in real time.
  for (int i = 0; i < 5000 && !(inStep.completions == 1 && onWorker.completions == 1); ++i) {
    // Both kinds of progress are needed: the step moves the hub and handles the first channel's
    // completion, while the sleep gives the worker real time for the second. 5000 rounds allow at
    // least five seconds.
    game.Step(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(inStep.completions, 1u);
  EXPECT_EQ(onWorker.completions, 1u);
  EXPECT_FALSE(ann.HasFlags(NET_SENDS_COMPLETED));
  EXPECT_EQ(inStep.lastSendResult, 0u);

  // Starts from a cleared flag, so that if it is set below, the send without an object set it.
  ann.ClearFlags(NET_SENDS_COMPLETED);
  ann.Peer()->SendTo(bob.netLocalPlayerId, message, 4, 0, nullptr, &handle, 0x90);
  // Advances the hub without a frame step, because a step could clear the flag again and hide that
  // it had been raised.
  game.hub.Advance(200);
  EXPECT_FALSE(ann.HasFlags(NET_SENDS_COMPLETED));
}

}  // namespace

namespace {

TEST(NetReceive, AJoinerTheFullTableCannotHoldIsRemovedByTheHostNotKeptUnseen) {
  NetHubGame game;
  CNetSession& ann = game.Add();
  ASSERT_TRUE(game.Host(ann, u"Ann"));
  std::vector<CNetSession*> joiners;
  // Seven joiners, P1 to P7, fill the table of eight together with Ann. Each must be connected
  // before the next one starts.
  for (int i = 1; i < 8; ++i) {
    CNetSession& joiner = game.Add();
    ASSERT_TRUE(game.Join(joiner, u"P" + std::u16string(1, u'0' + char16_t(i))));
    ASSERT_TRUE(game.StepUntil([&] { return game.Log(joiner).Has("connect 0x0"); }));
    joiners.push_back(&joiner);
  }
  game.Step(200);
  // One leaves; before Ann's step announces it, its entry is still taken.
  joiners[0]->Close();
  CNetSession& late = game.Add();
  ASSERT_TRUE(game.Join(late, u"Late"));
  // Ann is deliberately not stepped: only the hub and Late's session move on. P1's departure
  // therefore stays unannounced and his entry taken, so Late meets a full table.
  for (int i = 0; i < 3000 && ann.RefusalCount(kNoSlot, CNetResult::kTableFull) == 0; ++i) {
    game.hub.Advance(1);
    NetworkFrameStep(late);
  }
  // The refusal is counted under kNoSlot because Late never got a slot, and it is counted once.
  EXPECT_EQ(ann.RefusalCount(kNoSlot, CNetResult::kTableFull), 1u);
  for (const CNetPlayerEntry& entry : ann.netPlayerTable)
    EXPECT_NE(testing_support::NarrowText(entry.name.Text()), "Late");
  // Now Ann's step runs and announces that P1 left. The entry this frees must not bring Late in
  // afterwards: his refusal was final.
  game.Step(500);
  EXPECT_TRUE(game.Log(ann).Has("left 1 P1"));
  EXPECT_FALSE(game.Log(ann).Has("joined 1 Late"));
}

}  // namespace
