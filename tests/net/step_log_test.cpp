// The step logs: taking messages in sequence, buffering past a gap and asking for it, dropping
// keep-alives, delivering waiting steps one window apart, pause requests and readiness.
#include "net/step_log.h"

#include <gtest/gtest.h>

#include "net/command_message.h"
#include "net/net_session.h"
#include "support/command_message_bytes.h"
#include "support/lock_step_game.h"
#include "support/sent_messages_peer.h"

namespace {

using testing_support::CommandMessageBytes;
using testing_support::EntryBytes;
using testing_support::LockStepGame;
using testing_support::NumberedCommand;
using testing_support::RecordingGame;
using testing_support::ResendRequestBytes;
using testing_support::SentMessagesPeer;
using testing_support::TestLogicClock;

constexpr u32 kLogLocal = 0x100;
constexpr u32 kLogHost = 0x200;
constexpr u32 kHostSlot = 1;

// Entries s, s - 1, ... of one sender, newest first.
std::vector<u8> LogMessage(u32 kind, u32 s, u32 n, u32 sender = kLogHost) {
  std::vector<EntryBytes> entries;
  // LogMessage(12, 6, 3) carries commands 6, 5 and 4. The subtraction is unsigned, so n may be at
  // most s + 1, as in LogMessage(12, 2, 3), which ends at 0.
  for (u32 i = 0; i < n; ++i) entries.push_back({sender, NumberedCommand(s - i)});
  return CommandMessageBytes(kind, s, 0, entries, 0x6000);
}

// A client's session with no network behind it: the local player sits in slot 0 and the host in
// slot 1. Tests hand messages straight to a log, and what the log sends back collects in peer.
struct StepLogTest : ::testing::Test {
  void SetUp() override {
    net.logicClock = &clock;
    net.game = &game;
    net.lockStep.stepLength = 5;
    net.netLocalPlayerId = kLogLocal;
    net.netHostPlayerId = kLogHost;
    net.netPlayerTable[0] = {kLogLocal, kNetPlayerPresent | kNetPlayerLocal, {}};
    net.netPlayerTable[kHostSlot] = {kLogHost, kNetPlayerPresent | kNetPlayerHost, {}};
    net.netPlayerSlotMap.SetAt(kLogLocal, 0);
    net.netPlayerSlotMap.SetAt(kLogHost, kHostSlot);
    // Only the host gets a game player number here; the 3 comes back as gamePlayer when one of its
    // commands is delivered.
    net.netGamePlayerMap.SetAt(kLogHost, 3);
    CreateDeliveryLog(net);
  }
  // clock and game are declared after net and so are destroyed before it. Clearing the pointers
  // keeps net from holding dead ones during its own destruction.
  void TearDown() override {
    net.logicClock = nullptr;
    net.game = nullptr;
  }
  // The slot is looked up from the sender's id, so a sender must be in netPlayerSlotMap before a
  // test can use it here.
  CNetResult Receive(CStepLog& log, const std::vector<u8>& m, u32 sender = kLogHost) {
    const i32 slot = SlotOfPlayer(sender, net);
    return log.Receive(sender, u32(slot), m.data(), u32(m.size()), &peer);
  }
  std::vector<u32> RingNumbers(const CStepLog& log) {
    std::vector<u32> out;
    for (u32 i = 0; i < log.ring.Count(); ++i) out.push_back(log.ring.At(i)->sequence);
    return out;
  }

  // net has to come first, because members are built in the order of declaration and game is
  // constructed from it.
  CNetSession net{nullptr};
  TestLogicClock clock;
  RecordingGame game{net};
  SentMessagesPeer peer;
};

// The message carries 6, 5 and 4, newest first. 4 was already taken, so only 5 and 6 enter the
// ring, and they enter oldest first.
TEST_F(StepLogTest, InSequenceTakesOnlyWhatIsNew) {
  CStepLog& log = *net.deliveryLog;
  log.lastAccepted[kHostSlot] = 4;
  EXPECT_EQ(Receive(log, LogMessage(12, 6, 3)), CNetResult::kOk);
  EXPECT_EQ(RingNumbers(log), (std::vector<u32>{5, 6}));
  EXPECT_EQ(log.ring.At(0)->Size(), 3u);
  // The number inside the command must match its sequence, which shows that the reversal kept each
  // command with its own number.
  EXPECT_EQ(log.ring.At(0)->Data()[1], 5);
  EXPECT_EQ(log.lastAccepted[kHostSlot], 6);
  EXPECT_TRUE(peer.sent.empty());
}

// After 4 the message brings 9, 8 and 7, so 5 and 6 are missing. Nothing may enter the ring yet,
// and the request to the host starts at 5, the number after lastAccepted.
TEST_F(StepLogTest, AGapIsBufferedAndAskedForAndFollowsOnceFilled) {
  CStepLog& log = *net.deliveryLog;
  log.lastAccepted[kHostSlot] = 4;
  EXPECT_EQ(Receive(log, LogMessage(12, 9, 3)), CNetResult::kOk);
  EXPECT_TRUE(log.ring.IsEmpty());
  ASSERT_EQ(peer.sent.size(), 1u);
  EXPECT_EQ(peer.sent[0].bytes, ResendRequestBytes(5, 7));
  EXPECT_EQ(peer.sent[0].target, kLogHost);
  // This one carries 7, 6 and 5. It closes the gap, the buffered 8 and 9 follow at once, and 7,
  // which has now come twice, is in the ring only once.
  EXPECT_EQ(Receive(log, LogMessage(12, 7, 3)), CNetResult::kOk);
  EXPECT_EQ(RingNumbers(log), (std::vector<u32>{5, 6, 7, 8, 9}));
  EXPECT_TRUE(log.outOfOrder[kHostSlot].empty());
}

// The first messages of a stream can all be lost: the receiver still asks for its start.
TEST_F(StepLogTest, AStreamWhoseFirstMessagesWereAllLostIsAskedForFromItsStart) {
  CStepLog& log = *net.deliveryLog;
  // -1 means nothing was taken from this sender yet, which makes 0 the next number expected.
  // Message 5 with its 5, 4 and 3 is therefore a gap, and the request starts at 0.
  ASSERT_EQ(log.lastAccepted[kHostSlot], -1);
  EXPECT_EQ(Receive(log, LogMessage(12, 5, 3)), CNetResult::kOk);
  EXPECT_TRUE(log.ring.IsEmpty());
  ASSERT_EQ(peer.sent.size(), 1u);
  EXPECT_EQ(peer.sent[0].bytes, ResendRequestBytes(0, 2));
  EXPECT_EQ(Receive(log, LogMessage(12, 2, 3)), CNetResult::kOk);
  EXPECT_EQ(RingNumbers(log), (std::vector<u32>{0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(log.outOfOrder[kHostSlot].empty());
}

// Loopback brings the host's own messages once: what a full ring cannot take waits, and
// follows with the next message once the ring has room.
TEST_F(StepLogTest, AMessageAFullRingCannotTakeWaitsAndFollowsOnceThereIsRoom) {
  CStepLog& log = *net.deliveryLog;
  log.lastAccepted[kHostSlot] = 4;
  const u8 filler = 1;
  while (log.ring.Room() > 1) log.ring.Push(MakeCommandPacket(kLogHost, &filler, 1));
  // One place is left and 5, 6 and 7 are all new. The message is not taken in part: lastAccepted
  // stays at 4, so that the three can still follow in order.
  EXPECT_EQ(Receive(log, LogMessage(12, 7, 3)), CNetResult::kRingFull);
  EXPECT_EQ(log.lastAccepted[kHostSlot], 4);
  log.ring.Clear();
  // The message brings 11, 10 and 9. The waiting 5, 6 and 7 go into the emptied ring first; 8 is
  // still missing, so 9 to 11 wait in their turn.
  EXPECT_EQ(Receive(log, LogMessage(12, 11, 3)), CNetResult::kOk);
  EXPECT_EQ(RingNumbers(log), (std::vector<u32>{5, 6, 7}));
  EXPECT_EQ(log.lastAccepted[kHostSlot], 7);
  EXPECT_EQ(Receive(log, LogMessage(12, 8, 1)), CNetResult::kOk);
  EXPECT_EQ(RingNumbers(log), (std::vector<u32>{5, 6, 7, 8, 9, 10, 11}));
  EXPECT_TRUE(log.outOfOrder[kHostSlot].empty());
}

TEST_F(StepLogTest, StepCommandsFromAnyoneButTheHostAreRefused) {
  CStepLog& log = *net.deliveryLog;
  // The entry's id agrees with the sender, so the refusal comes from the sender's role and not
  // from a forged id.
  EXPECT_EQ(Receive(log, LogMessage(12, 0, 1, kLogLocal), kLogLocal), CNetResult::kNotFromHost);
  EXPECT_TRUE(log.ring.IsEmpty());
}

TEST_F(StepLogTest, KeepAlivesReachNeitherRingNorHistoryAndWaitingStepsComeOneWindowApart) {
  CStepLog& log = *net.deliveryLog;
  // Newest first, so the command has number 0, the keep-alive 0xFE number 1 and the step marker
  // 0xFF number 2.
  const std::vector<EntryBytes> entries = {{kLogHost, {0xFF}}, {kLogHost, {0xFE}}, {kLogHost, NumberedCommand(1)}};
  ASSERT_EQ(Receive(log, CommandMessageBytes(12, 2, 0, entries, 0x6000)), CNetResult::kOk);
  // Here 4 is a marker, 3 a command and 2 the marker already taken, which is skipped.
  ASSERT_EQ(Receive(log, CommandMessageBytes(12, 4, 0, {{kLogHost, {0xFF}}, {kLogHost, NumberedCommand(2)}, {kLogHost, {0xFF}}}, 0x6000)),
            CNetResult::kOk);
  // Number 1 is absent although it was accepted: a keep-alive moves the sequence on without taking
  // a place in the ring.
  EXPECT_EQ(RingNumbers(log), (std::vector<u32>{0, 2, 3, 4}));
  EXPECT_EQ(log.CountPendingMarkers(), 2u);
  clock.passes = 5;
  // With a step length of 5 and a step start of 0, the running step is used up at pass 5. The
  // first marker is delivered then and opens the next window, so the second has to wait until pass
  // 10.
  net.lockStep.stepStart = 0;
  std::vector<u32> deliveredAt;
  for (u32 pass = 5; pass < 20; ++pass) {
    clock.passes = pass;
    const u32 before = net.lockStep.deliveredSteps;
    log.Process();
    if (net.lockStep.deliveredSteps != before) deliveredAt.push_back(pass);
  }
  EXPECT_EQ(deliveredAt, (std::vector<u32>{5, 10}));
  ASSERT_EQ(game.delivered.size(), 2u);
  EXPECT_EQ(game.delivered[0].bytes, NumberedCommand(1));
  EXPECT_EQ(game.delivered[0].gamePlayer, 3);
  // The second command came after the first marker, so it belongs to step 1.
  EXPECT_EQ(game.delivered[1].step, 1u);
  for (i32 i = 0; i < log.history.GetSize(); ++i) EXPECT_FALSE(log.history[i]->IsByte(0xFE));
}

TEST_F(StepLogTest, PauseRequestsLiftAndLimit) {
  // The relay log of a host whose own player is slot 1.
  net.netLocalPlayerId = kLogHost;
  CreateRelayLog(net);
  CStepLog& relay = *net.relayLog;
  CLockStepState& ls = net.lockStep;
  u32 sequence[2] = {0, 0};
  // Sends one pause request, 0xFD, as the next message of the sender's own stream. Each sender
  // counts from 0 in its own element of sequence.
  auto pause = [&](u32 sender) {
    const u32 slot = sender == kLogHost ? 1 : 0;
    const std::vector<u8> m = CommandMessageBytes(11, sequence[slot]++, 0, {{sender, {0xFD}}}, 0x6000);
    // The counter has already moved on, so minus 2 is the number just before this message: for the
    // first, 1 - 2 = -1. The request is thus in sequence whatever was sent earlier.
    relay.lastAccepted[slot] = i32(sequence[slot]) - 2;
    EXPECT_EQ(Receive(relay, m, sender), CNetResult::kOk);
  };
  pause(kLogLocal);
  EXPECT_EQ(ls.playerPause, 1u);
  pause(kLogHost);  // the host lifts another's pause
  EXPECT_EQ(ls.playerPause, 0u);
  pause(kLogHost);
  EXPECT_EQ(ls.hostPause, 1u);
  pause(kLogLocal);  // nobody else lifts the host's
  EXPECT_EQ(ls.hostPause, 1u);
  pause(kLogHost);
  EXPECT_EQ(ls.hostPause, 0u);
  // The first request was made at the top of the test, and the host's lifting of a pause does not
  // give a request back. Five take effect in all, and the sixth leaves playerPause at 0.
  for (int i = 0; i < 4; ++i) {
    pause(kLogLocal);  // requests 2..5 pause, each lifted by the host
    EXPECT_EQ(ls.playerPause, 1u) << i;
    pause(kLogHost);
  }
  pause(kLogLocal);  // the sixth
  EXPECT_EQ(ls.playerPause, 0u);
  // The relay log acts on pause requests itself; none of them is queued as a command.
  EXPECT_TRUE(relay.ring.IsEmpty());
}

TEST_F(StepLogTest, ARelayedEntryMustCarryItsSendersId) {
  net.netLocalPlayerId = kLogHost;
  CreateRelayLog(net);
  // Entry 1 carries the sender's own id but entry 0 carries the host's. One wrong id refuses the
  // whole message, so the honest entry is not taken either and lastAccepted stays at -1.
  const std::vector<u8> forged = CommandMessageBytes(11, 1, 0, {{kLogLocal, NumberedCommand(2)}, {kLogHost, NumberedCommand(1)}}, 0x6000);
  EXPECT_EQ(Receive(*net.relayLog, forged, kLogLocal), CNetResult::kForgedSender);
  EXPECT_TRUE(net.relayLog->ring.IsEmpty());
  EXPECT_EQ(net.relayLog->lastAccepted[0], -1);
}

TEST(StepLogReady, MarkersPauseUntilEveryPlayersReadyPacketWasDeliveredOnTheHost) {
  LockStepGame game;
  ASSERT_TRUE(game.Connect({u"Ann", u"Bob", u"Cid"}));
  // Cid's briefing stays open: it has sent an order, not its ready packet.
  game.Start(20, 0x3);
  CNetSession& ann = *game.contexts[0];
  const std::vector<u8> order = NumberedCommand(7);
  QueueLocalCommand(order.data(), u32(order.size()), *game.contexts[2]);
  // Collects the first byte of each step marker in Ann's history: 0xFD for a paused step, 0xFF for
  // a plain one.
  auto markers = [&] {
    std::vector<u8> out;
    for (i32 i = 0; i < ann.deliveryLog->history.GetSize(); ++i)
      if (ann.deliveryLog->history[i]->IsMarker()) out.push_back(ann.deliveryLog->history[i]->Data()[0]);
    return out;
  };
  game.Passes(100);
  std::vector<u8> early = markers();
  ASSERT_GT(early.size(), 5u);
  for (u8 marker : early) EXPECT_EQ(marker, 0xFD);
  // Bits 0 and 1 are Ann and Bob. Cid's order was sent before these passes and did not set bit 2,
  // since only the ready packet counts.
  EXPECT_EQ(ann.lockStep.stepReadyMask, 0x3u);
  EXPECT_EQ(game.contexts[1]->lockStep.paused.load(), 1u);
  // 0xFC is the ready packet. Once it is delivered the mask goes from 0x3 to 0x7 and the markers
  // turn plain.
  const u8 ready = 0xFC;
  QueueLocalCommand(&ready, 1, *game.contexts[2]);
  game.Passes(100);
  EXPECT_EQ(ann.lockStep.stepReadyMask, 0x7u);
  const std::vector<u8> all = markers();
  EXPECT_EQ(all.back(), 0xFF);
  size_t firstPlain = 0;
  while (all[firstPlain] == 0xFD) ++firstPlain;
  // Paused markers already in the history keep their value, so the first plain one can only come
  // after them. The loop below checks that no paused marker follows it.
  EXPECT_GE(firstPlain, early.size());
  for (size_t i = firstPlain; i < all.size(); ++i) EXPECT_EQ(all[i], 0xFF) << i;
  EXPECT_EQ(game.contexts[1]->lockStep.paused.load(), 0u);
}

}  // namespace
