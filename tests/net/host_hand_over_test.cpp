// The hand-over's messages between a new host and a player, each on a peer that writes down its
// sends: log positions (kind 14), state answers (kind 15) as their field tables lay them out, the
// restart with its resends, a one-entry log, a long gap filled by several answers, and a player
// who leaves while the new host still waits for it.
#include <gtest/gtest.h>

#include <memory>

#include "net/command_message.h"
#include "net/host_change.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "support/command_message_bytes.h"
#include "support/lock_step_game.h"
#include "support/sent_messages_peer.h"

namespace {

using testing_support::EntryBytes;
using testing_support::LogPositionBytes;
using testing_support::NumberedCommand;
using testing_support::SentMessage;
using testing_support::SentMessagesPeer;
using testing_support::StateAnswerBytes;
using testing_support::TestLogicClock;

constexpr u32 kNewHost = 0x100;
constexpr u32 kPlayer = 0x200;
constexpr u32 kThird = 0x300;

struct Side {
  explicit Side(bool host, bool third = false) {
    net.netPeer = peer;
    net.logicClock = &clock;
    net.lockStep.stepLength = 5;
    net.netLocalPlayerId = host ? kNewHost : kPlayer;
    net.netHostPlayerId = kNewHost;
    net.netPlayerTable[0] = {kNewHost, kNetPlayerPresent | kNetPlayerHost | (host ? kNetPlayerLocal : 0u), {}};
    net.netPlayerTable[1] = {kPlayer, kNetPlayerPresent | (host ? 0u : kNetPlayerLocal), {}};
    net.netPlayerSlotMap.SetAt(kNewHost, 0);
    net.netPlayerSlotMap.SetAt(kPlayer, 1);
    if (third) {
      net.netPlayerTable[2] = {kThird, kNetPlayerPresent, {}};
      net.netPlayerSlotMap.SetAt(kThird, 2);
    }
    net.SetFlags(NET_GAME_RUNNING | (host ? NET_HOSTING | NET_RESYNC : NET_CONNECTED));
    CreateClientChannel(net);
    CreateDeliveryLog(net);
    if (host) {
      CreateBroadcastChannel(net);
      CreateRelayLog(net);
    }
  }
  ~Side() {
    net.logicClock = nullptr;
    net.netSessionFlags = 0;
  }
  // The delivery log's history holds entries 0..last.
  void History(i32 last) {
    for (i32 i = 0; i <= last; ++i) {
      CRefPtr<CCommandPacket> packet = MakeCommandPacket(kNewHost, NumberedCommand(u32(i)).data(), 3);
      packet->sequence = u32(i);
      net.deliveryLog->history.Add(packet);
    }
  }
  std::vector<SentMessage> Take() {
    std::vector<SentMessage> out;
    out.swap(peer->sent);
    return out;
  }

  std::shared_ptr<SentMessagesPeer> peer = std::make_shared<SentMessagesPeer>();
  CNetSession net{nullptr};
  TestLogicClock clock;
};

CNetResult Deliver(CNetSession& to, u32 from, const SentMessage& m) {
  const u32 kind = GetU32(m.bytes.data()) & 0xFFFF;
  const u32 size = u32(m.bytes.size());
  if (kind == 14) return OnLogPosition(to, from, m.bytes.data(), size);
  return OnStateAnswer(to, from, m.bytes.data(), size);
}

std::vector<u32> ResendNumbers(const std::vector<SentMessage>& sent, u32 target) {
  std::vector<u32> out;
  for (const SentMessage& m : sent)
    if (m.target == target && GetU32(m.bytes.data()) == 12) out.push_back(GetU32(m.bytes.data() + 4));
  return out;
}

TEST(HostHandOver, TheHostAsksTheFurthestPlayerAppendsItsAnswerAndRestartsThere) {
  Side host(true);
  Side player(false);
  host.History(40);
  player.History(42);
  ASSERT_EQ(Deliver(host.net, kPlayer, {kNewHost, LogPositionBytes(42)}), CNetResult::kOk);
  std::vector<SentMessage> asked = host.Take();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].bytes, LogPositionBytes(40));
  EXPECT_EQ(asked[0].target, kPlayer);
  EXPECT_EQ(asked[0].flags, 0x88u);
  EXPECT_TRUE(host.net.HasFlags(NET_RESYNC));

  ASSERT_EQ(Deliver(player.net, kNewHost, asked[0]), CNetResult::kOk);
  std::vector<SentMessage> answer = player.Take();
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0].bytes, StateAnswerBytes({{kNewHost, NumberedCommand(41)}, {kNewHost, NumberedCommand(42)}}, 0x6000));
  EXPECT_EQ(answer[0].target, kNewHost);

  ASSERT_EQ(Deliver(host.net, kPlayer, answer[0]), CNetResult::kOk);
  EXPECT_FALSE(host.net.HasFlags(NET_RESYNC));
  EXPECT_EQ(host.net.broadcastChannel->history.GetSize(), 43);
  EXPECT_EQ(host.net.broadcastChannel->lastAcknowledged, 42);
  const std::vector<SentMessage> restart = host.Take();
  EXPECT_TRUE(ResendNumbers(restart, kPlayer).empty());
  EXPECT_EQ(ResendNumbers(restart, kNewHost), (std::vector<u32>{42}));  // its own log catches up
  // An answer nobody asked for is not taken.
  EXPECT_EQ(Deliver(host.net, kPlayer, answer[0]), CNetResult::kNotExpected);
}

TEST(HostHandOver, APlayerBehindTheHostIsSentWhatItLacksOnRestart) {
  Side host(true);
  host.History(42);
  ASSERT_EQ(Deliver(host.net, kPlayer, {kNewHost, LogPositionBytes(39)}), CNetResult::kOk);
  EXPECT_FALSE(host.net.HasFlags(NET_RESYNC));
  EXPECT_EQ(ResendNumbers(host.Take(), kPlayer), (std::vector<u32>{41, 42}));
}

TEST(HostHandOver, AOneEntryLogCountsAsReported) {
  Side host(true);
  host.History(0);
  ASSERT_EQ(Deliver(host.net, kPlayer, {kNewHost, LogPositionBytes(0)}), CNetResult::kOk);
  EXPECT_FALSE(host.net.HasFlags(NET_RESYNC));
  EXPECT_EQ(host.net.broadcastChannel->history.GetSize(), 1);
}

TEST(HostHandOver, SixHundredMissingEntriesArriveInThreeAnswers) {
  Side host(true);
  Side player(false);
  host.History(0);
  player.History(600);
  ASSERT_EQ(Deliver(host.net, kPlayer, {kNewHost, LogPositionBytes(600)}), CNetResult::kOk);
  u32 answers = 0;
  for (int round = 0; round < 10 && host.net.HasFlags(NET_RESYNC); ++round) {
    for (const SentMessage& ask : host.Take()) {
      if (GetU32(ask.bytes.data()) != 14) continue;
      ASSERT_EQ(Deliver(player.net, kNewHost, ask), CNetResult::kOk);
      for (const SentMessage& answer : player.Take()) {
        ASSERT_LE(answer.bytes.size(), 32768u);
        ++answers;
        ASSERT_EQ(Deliver(host.net, kPlayer, answer), CNetResult::kOk);
      }
    }
  }
  EXPECT_EQ(answers, 3u);
  EXPECT_FALSE(host.net.HasFlags(NET_RESYNC));
  ASSERT_EQ(host.net.broadcastChannel->history.GetSize(), 601);
  for (i32 i = 0; i <= 600; ++i) EXPECT_EQ(host.net.broadcastChannel->history[i]->Data()[1], u8(i)) << i;
}

TEST(HostHandOver, APositionThatArrivesBeforeThePlayerKnowsItIsHostCountsInItsHandOver) {
  // Bob has not yet noticed that Ann is gone; Cid has, and tells Bob its position.
  Side bob(false, true);
  bob.History(9);
  EXPECT_EQ(OnLogPosition(bob.net, kThird, LogPositionBytes(7).data(), 8), CNetResult::kOk);
  EXPECT_TRUE(bob.Take().empty());  // no state answer: Cid is not the host
  bob.net.netPlayerTable[0].state = kNetPlayerPresent | kNetPlayerLeft | kNetPlayerChanged;
  bob.net.netHostPlayerId = kPlayer;
  OnHostMigrated(bob.net, true);
  EXPECT_TRUE(bob.net.HasFlags(NET_HOSTING));
  EXPECT_FALSE(bob.net.HasFlags(NET_RESYNC));
  EXPECT_EQ(ResendNumbers(bob.Take(), kThird), (std::vector<u32>{9}));
}

// Cid got one entry further than Bob and Dan before the old host left (its last step's marker);
// Cid then leaves too, before its position or its (whole) answer reached Bob. Bob and Dan must
// go on from what they share instead of waiting for Cid for ever.
struct LeaveDuringHandOver {
  const char* name;
  i32 sharedLast;      // Bob's and Dan's last entry
  i32 leaverLast;      // Cid's last entry
  bool leaverReports;  // Cid's position reached Bob before Cid left
  u32 answersTaken;    // of Cid's answers, those Bob took before Cid left
};

void PrintTo(const LeaveDuringHandOver& c, std::ostream* os) { *os << c.name; }

class HostHandOverLeave : public ::testing::TestWithParam<LeaveDuringHandOver> {};

TEST_P(HostHandOverLeave, TheRemainingPlayersRestartFromWhatTheyShare) {
  const LeaveDuringHandOver& c = GetParam();
  Side bob(true, true);
  Side cid(false, true);
  bob.History(c.sharedLast);
  cid.History(c.leaverLast);
  ASSERT_EQ(Deliver(bob.net, kThird, {kNewHost, LogPositionBytes(c.sharedLast)}), CNetResult::kOk);
  if (c.leaverReports) {
    ASSERT_EQ(Deliver(bob.net, kPlayer, {kNewHost, LogPositionBytes(c.leaverLast)}), CNetResult::kOk);
  }
  std::vector<SentMessage> late;  // what Cid sends that Bob never takes
  for (u32 taken = 0; c.leaverReports;) {
    std::vector<SentMessage> asks = bob.Take();
    ASSERT_EQ(asks.size(), 1u);
    ASSERT_EQ(Deliver(cid.net, kNewHost, asks[0]), CNetResult::kOk);
    late = cid.Take();
    ASSERT_EQ(late.size(), 1u);
    if (taken++ == c.answersTaken) break;
    ASSERT_EQ(Deliver(bob.net, kPlayer, late[0]), CNetResult::kOk);
  }
  EXPECT_TRUE(bob.net.HasFlags(NET_RESYNC));

  platform::PeerDestroyPlayer leave{kPlayer, nullptr, platform::kPlayerLeftNormally};
  HandleDirectPlayMessage(&bob.net, platform::kPeerMsgDestroyPlayer, &leave);
  EXPECT_FALSE(bob.net.HasFlags(NET_RESYNC));
  // Nothing only Cid had stays in Bob's history, so Dan needs no resend.
  EXPECT_EQ(bob.net.broadcastChannel->history.GetSize(), c.sharedLast + 1);
  const std::vector<SentMessage> restart = bob.Take();
  EXPECT_TRUE(ResendNumbers(restart, kThird).empty());
  for (const SentMessage& m : restart) EXPECT_NE(m.target, kPlayer);
  if (!late.empty()) {
    EXPECT_EQ(Deliver(bob.net, kPlayer, late[0]), CNetResult::kNotExpected);
  }
}

TEST(HostHandOver, ALateAnswerOfAnAskedPlayerWhoLeftIsRefusedByAHostLeftAlone) {
  Side bob(true);
  Side cid(false);
  bob.History(40);
  cid.History(41);
  ASSERT_EQ(Deliver(bob.net, kPlayer, {kNewHost, LogPositionBytes(41)}), CNetResult::kOk);
  const std::vector<SentMessage> asked = bob.Take();
  ASSERT_EQ(asked.size(), 1u);
  ASSERT_EQ(Deliver(cid.net, kNewHost, asked[0]), CNetResult::kOk);
  const std::vector<SentMessage> answer = cid.Take();
  ASSERT_EQ(answer.size(), 1u);
  platform::PeerDestroyPlayer leave{kPlayer, nullptr, platform::kPlayerLeftNormally};
  HandleDirectPlayMessage(&bob.net, platform::kPeerMsgDestroyPlayer, &leave);
  RestartAlone(bob.net);  // as the frame step does once the leave is reported
  EXPECT_FALSE(bob.net.HasFlags(NET_RESYNC));
  EXPECT_EQ(Deliver(bob.net, kPlayer, answer[0]), CNetResult::kNotExpected);
  EXPECT_EQ(bob.net.broadcastChannel->history.GetSize(), 41);
}

INSTANTIATE_TEST_SUITE_P(
    HostHandOver, HostHandOverLeave,
    ::testing::Values(LeaveDuringHandOver{"BeforeTellingItsPosition", 40, 41, false, 0},
                      LeaveDuringHandOver{"AskedButBeforeAnswering", 40, 41, true, 0},
                      LeaveDuringHandOver{"BetweenTwoAnswers", 0, 600, true, 1}),
    [](const ::testing::TestParamInfo<LeaveDuringHandOver>& info) { return std::string(info.param.name); });

}  // namespace
