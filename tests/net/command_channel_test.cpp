// The command channels on a peer that writes down what is sent: the message form, the growing
// repetition of the first messages, resends from the history, the overflow behind a full ring,
// keep-alives of an idle client and the host's marker pace.
#include "net/command_channel.h"

#include <gtest/gtest.h>

#include "net/command_message.h"
#include "net/net_session.h"
#include "support/command_message_bytes.h"
#include "support/lock_step_game.h"
#include "support/sent_messages_peer.h"

namespace {

using testing_support::CommandMessageBytes;
using testing_support::EntryBytes;
using testing_support::SentMessage;
using testing_support::SentMessagesPeer;
using testing_support::TestLogicClock;

constexpr u32 kLocal = 0x100;
constexpr u32 kHost = 0x200;

// A sent message taken apart: the sequence number and copies of its entries.
struct Decoded {
  u32 sequence = 0;
  std::vector<std::vector<u8>> entries;  // newest first
};

// The entries are copied out because a CEntryView is only a pointer and a size, and the buffers it
// may point into end with this call.
Decoded Decode(const SentMessage& m) {
  Decoded out;
  CCommandMessage message;
  EXPECT_EQ(ReadCommandMessage(m.bytes.data(), u32(m.bytes.size()), &message), CNetResult::kOk);
  CPayloadCodec codec;
  std::vector<u8> scratch;
  std::vector<CEntryView> entries;
  EXPECT_EQ(ReadEntries(message, 0x6000, codec, &scratch, &entries), CNetResult::kOk);
  out.sequence = message.sequence;
  for (const CEntryView& e : entries) out.entries.emplace_back(e.data, e.data + e.size);
  return out;
}

// The local player is a client in slot 0 and the host sits in slot 1. The table and the slot map
// are filled by hand and must agree, since messages are addressed through them.
struct ChannelTest : ::testing::Test {
  void SetUp() override {
    net.logicClock = &clock;
    net.lockStep.stepLength = 5;
    net.lockStep.maxStepsAhead = 3;
    net.lockStep.maxSpread = 4;
    net.netLocalPlayerId = kLocal;
    net.netHostPlayerId = kHost;
    net.netPlayerTable[0] = {kLocal, kNetPlayerPresent | kNetPlayerLocal, {}};
    net.netPlayerTable[1] = {kHost, kNetPlayerPresent | kNetPlayerHost, {}};
    net.netPlayerSlotMap.SetAt(kLocal, 0);
    net.netPlayerSlotMap.SetAt(kHost, 1);
    CreateClientChannel(net);
  }
  // Members are destroyed in reverse order, so the clock goes before the session; the session must
  // not keep pointing at it.
  void TearDown() override { net.logicClock = nullptr; }
  // Plays the peer's part when a send is done: result and handle are stored first, then the
  // channel is told. If commands are waiting, the channel sends its next message from within this
  // call.
  void Complete(CCommandChannel& channel, const SentMessage& m, u32 result = platform::kPeerOk) {
    channel.lastSendResult = result;
    channel.lastCompletedHandle = m.handle;
    channel.OnSendComplete(&peer);
  }
  // The second byte carries the number by which the tests recognise a command. The leading 0 keeps
  // it apart from a keep-alive, whose entry is the single byte 0xFE.
  std::vector<u8> Command(u8 n) { return {0, n, u8(n * 3)}; }

  CNetSession net{nullptr};
  TestLogicClock clock;
  SentMessagesPeer peer;
};

TEST_F(ChannelTest, AMessageIsLaidOutAsItsFieldTableSaysPlainAndDeflated) {
  for (u32 mode : {0u, 0x6000u}) {
    net.callbacks.messageStreamMode = mode;
    // A new channel for each mode, so that both messages start at sequence 0 and differ only
    // through the mode.
    CreateClientChannel(net);
    peer.sent.clear();
    net.lockStep.deliveredSteps = 9;
    const std::vector<u8> first = Command(1);
    QueueLocalCommand(first.data(), 3, net);
    net.clientChannel->Pump(&peer);
    ASSERT_EQ(peer.sent.size(), 1u);
    EXPECT_EQ(peer.sent[0].bytes, CommandMessageBytes(11, 0, 9, {{kLocal, first}}, mode)) << mode;
    EXPECT_EQ(peer.sent[0].flags, 0x90u);
    EXPECT_EQ(peer.sent[0].target, kHost);
  }
}

TEST_F(ChannelTest, FirstMessagesCarryOneTwoThenThreeEntriesNewestFirst) {
  for (u8 n = 0; n < 5; ++n) QueueLocalCommand(Command(n).data(), 3, net);
  CCommandChannel& channel = *net.clientChannel;
  channel.Pump(&peer);
  // One message is in flight at a time: Pump sends the first, and four completions bring out the
  // other four.
  for (int i = 0; i < 4; ++i) Complete(channel, peer.sent.back());
  ASSERT_EQ(peer.sent.size(), 5u);
  const size_t counts[] = {1, 2, 3, 3, 3};
  for (u32 i = 0; i < 5; ++i) {
    const Decoded d = Decode(peer.sent[i]);
    EXPECT_EQ(d.sequence, i);
    ASSERT_EQ(d.entries.size(), counts[i]);
    // Message i starts with command i and goes back from there, so message 3 carries commands 3, 2
    // and 1. A lost message is thus covered by the two after it.
    for (size_t e = 0; e < d.entries.size(); ++e) EXPECT_EQ(d.entries[e], Command(u8(i - e)));
  }
}

TEST_F(ChannelTest, AResendOfFiveToNineOnEightPacketsIsOneMessageNumberedSeven) {
  CCommandChannel& channel = *net.clientChannel;
  for (u8 n = 0; n < 8; ++n) channel.AppendHistory(MakeCommandPacket(kLocal, Command(n).data(), 3));
  // Eight packets are numbered 0 to 7, so the range 5 to 9 is cut at 7. Its three packets fit one
  // message, which bears the number of the newest.
  EXPECT_TRUE(channel.Resend(kHost, 5, 9, &peer));
  ASSERT_EQ(peer.sent.size(), 1u);
  const Decoded d = Decode(peer.sent[0]);
  EXPECT_EQ(d.sequence, 7u);
  EXPECT_EQ(d.entries, (std::vector<std::vector<u8>>{Command(7), Command(6), Command(5)}));
  EXPECT_EQ(peer.sent[0].flags, 0x92u);
  // A request for everything is answered within the budget of one frame step.
  peer.sent.clear();
  for (u8 n = 8; n < 250; ++n) channel.AppendHistory(MakeCommandPacket(kLocal, Command(n).data(), 3));
  EXPECT_EQ(channel.AnswerResendRequest(kHost, 0, 0xFFFFFFFF, &peer), CNetResult::kOk);
  // The request spans all 250 packets, and the number of messages stops at the budget instead of
  // growing with the range.
  EXPECT_EQ(peer.sent.size(), kMaxResendAnswersPerStep);
  // A range whose end lies before its start is refused with an error of its own.
  EXPECT_EQ(channel.AnswerResendRequest(kHost, 9, 3, &peer), CNetResult::kBadRange);
}

TEST_F(ChannelTest, ACommandBehindAFullRingWaitsInTheOverflowAndFollowsTheOthers) {
  CCommandChannel& channel = *net.clientChannel;
  // Twenty commands fill the ring exactly. The next one is still accepted, but it waits in the
  // overflow.
  for (u8 n = 0; n < 20; ++n) ASSERT_EQ(QueueLocalCommand(Command(n).data(), 3, net), 1u);
  EXPECT_TRUE(channel.IsFull());
  EXPECT_EQ(channel.OverflowCount(), 0u);
  EXPECT_EQ(QueueLocalCommand(Command(20).data(), 3, net), 1u);
  EXPECT_EQ(channel.OverflowCount(), 1u);
  channel.Pump(&peer);
  // Each completion sends one more message until nothing is in flight; the 25 only stops a channel
  // that never comes to rest.
  for (int i = 0; i < 25 && (channel.flags & kChannelInFlight); ++i) Complete(channel, peer.sent.back());
  ASSERT_EQ(channel.history.GetSize(), 21);
  // The history shows the order of sending: command 20 from the overflow comes after the twenty of
  // the ring.
  for (u8 n = 0; n < 21; ++n) EXPECT_EQ(channel.history[n]->Data()[1], n);
  EXPECT_FALSE(channel.IsFull());
  // Past the caps a command is refused, not lost unseen.
  net.clientChannel->ring.Clear();
  const std::vector<u8> big(kMaxCommandBytes, 7);
  u32 taken = 0;
  while (QueueLocalCommand(big.data(), u32(big.size()), net) && taken < 100) ++taken;
  EXPECT_LT(taken, 100u);
  EXPECT_EQ(QueueLocalCommand(big.data(), kMaxCommandBytes + 1, net), 0u);
}

TEST_F(ChannelTest, AnIdleClientSendsAKeepAliveEachTimeItsMarkFallsTwoStepsBehind) {
  CCommandChannel& channel = *net.clientChannel;
  QueueLocalCommand(Command(1).data(), 3, net);
  channel.Pump(&peer);
  Complete(channel, peer.sent.back());
  u32 keepAlives = 0;
  for (u32 step = 1; step <= 8; ++step) {
    net.lockStep.deliveredSteps = step;
    // Steps count up without any command from the player, so keep-alives are due at steps 2, 4, 6
    // and 8, four in all.
    net.lockStep.stepStart = clock.passes;  // each step still runs: no retransmission
    const size_t before = peer.sent.size();
    channel.Pump(&peer);
    if (peer.sent.size() > before) {
      const Decoded d = Decode(peer.sent.back());
      EXPECT_EQ(d.entries[0], std::vector<u8>{0xFE}) << step;
      ++keepAlives;
      EXPECT_EQ(step % 2, 0u) << step;
      // Without the completion the channel would stay in flight, and the next keep-alive could not
      // go out.
      Complete(channel, peer.sent.back());
    }
    clock.passes += 5;
  }
  EXPECT_EQ(keepAlives, 4u);
}

TEST_F(ChannelTest, TheHostIssuesNoMarkerWhileTheLeastHeardIsThreeStepsBehindAndResendsOncePerStepLength) {
  CreateBroadcastChannel(net);
  CCommandChannel& broadcast = *net.broadcastChannel;
  net.netLocalPlayerId = kHost;
  net.lockStep.stepReadyMask = 0x3;
  net.netPlayerActive[0] = net.netPlayerActive[1] = 1;
  // Slot 0 stays at step 0 for the whole test, while slot 1, the host, is set to the issued steps
  // on every pass.
  net.netPlayerAckedStep[0] = net.netPlayerAckedStep[1] = 0;
  net.netPlayerStepCount[0] = net.netPlayerStepCount[1] = 0;
  net.lockStep.lastMarkerClock = 0;
  u32 markers = 0;
  u32 resends = 0;
  u32 lastResend = 0;
  for (u32 pass = 0; pass < 200; ++pass) {
    clock.passes = pass;
    net.netPlayerAckedStep[1] = i32(net.lockStep.issuedSteps);  // the host hears itself
    // The least and greatest steps are worked out from the table, so this must follow the change
    // above and come before Pump.
    UpdateStepExtremes(1, net);
    const size_t before = peer.sent.size();
    broadcast.Pump(&peer);
    // Walked by index and with the size read anew, because completing a marker may append further
    // messages to the same list.
    for (size_t i = before; i < peer.sent.size(); ++i) {
      if (peer.sent[i].flags == 0x90) {
        ++markers;
        Complete(broadcast, peer.sent[i]);
      } else if (peer.sent[i].target == kLocal) {
        EXPECT_EQ(Decode(peer.sent[i]).entries.size(), 3u);
        if (resends) {
          // 5 is the step length set in SetUp, so two resends are at least six passes apart.
          EXPECT_GT(pass - lastResend, 5u);
        }
        ++resends;
        lastResend = pass;
      }
    }
  }
  EXPECT_EQ(markers, 3u);  // slot 0 never answers: three steps ahead, no more
  EXPECT_EQ(net.lockStep.issuedSteps, 3u);
  // At six passes or more between them, 200 passes allow some 33 resends. More than 20 shows that
  // they go on steadily for a silent player.
  EXPECT_GT(resends, 20u);
}

}  // namespace
