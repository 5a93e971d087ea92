// The sending end of a data channel: the frames of the first block and of each window's first
// block, the wait for the acknowledgement, the silence timer, what it refuses to resend or to
// take as an acknowledgement, block packing, and whole streams over a lossy, reordering link.
#include "net/transfer_sender.h"

#include <gtest/gtest.h>

#include "support/transfer_link.h"
#include "support/transfer_message_bytes.h"

namespace {

using namespace testing_support;

u32 SentSequence(const std::vector<u8>& m) {
  const size_t at = m[0] == 1 ? 0 : m[0] == 2 ? 10 : 14;
  return u32(m[at + 8]) | u32(m[at + 9]) << 8 | u32(m[at + 10]) << 16 | u32(m[at + 11]) << 24;
}

TEST(TransferSender, BlockZeroOpensTheChannelAndBlockHundredWaitsForTheAcknowledgement) {
  TransferLink link;
  std::vector<u8>& stream = CollectStreams(link.b.net);
  const std::vector<u8> bytes = RandomBytes(120 * 1024, 5);
  bool loseAcks = true;
  std::vector<std::vector<u8>> toReceiver;
  link.filter = [&](const std::vector<u8>& m, bool forward) {
    if (forward) toReceiver.push_back(m);
    return !forward && m[0] == 7 && loseAcks;
  };
  SendStream(link, bytes);
  // A few blocks go at once; the rest follow their completions.
  ASSERT_EQ(link.a.peer->sent.size(), kTransferBlocksInFlight);
  EXPECT_EQ(SentSequence(link.a.peer->sent.back().bytes), kTransferBlocksInFlight - 1);
  const SentMessage& open = link.a.peer->sent[0];
  const std::vector<u8> data = TransferBlockData(open.bytes);
  EXPECT_EQ(open.bytes, TransferOpenBytes(kFileTransferChannel, 100, data));
  EXPECT_EQ(open.flags, 0x51u);
  EXPECT_EQ(InflatedBytes(data), std::vector<u8>(bytes.begin(), bytes.begin() + 1024));
  for (int i = 0; i < 400; ++i) link.Step();
  u32 highest = 0;
  for (const std::vector<u8>& m : toReceiver) highest = std::max(highest, SentSequence(m));
  EXPECT_EQ(highest, 99u);
  loseAcks = false;
  toReceiver.clear();
  ASSERT_TRUE(link.StepUntil([&] { return stream.size() == bytes.size(); }));
  EXPECT_EQ(stream, bytes);
  // The repeated last block brought the acknowledgement again, and the next window opened.
  bool sawNext = false;
  for (const std::vector<u8>& m : toReceiver)
    if (m[0] == 5) {
      sawNext = true;
      EXPECT_EQ(m, TransferNextWindowBytes(kFileTransferChannel, 0, 100, TransferBlockData(m)));
    }
  EXPECT_TRUE(sawNext);
}

TEST(TransferSender, TheTimerRepeatsTheNewestBlockWhileAnyIsUnacknowledged) {
  TransferLink link;
  CNetTransferFile* channel = SendStream(link, RandomBytes(3000, 6));
  CRefPtr<CNetTransferFile> hold(channel);
  EXPECT_TRUE(channel->TimerListed());
  link.a.peer->sent.clear();
  // Nothing is carried, so the channel hears nothing: each second the newest block goes again.
  auto runTimers = [&] {
    link.now += 1001;
    for (i32 i = 0; i < link.a.net.netSessionTimers.GetSize(); ++i)
      if (link.a.net.netSessionTimers[i]->IsDue()) link.a.net.netSessionTimers[i]->Fire();
  };
  // The three blocks went at once; the newest goes again, second after second of silence.
  const u32 newest = channel->LastSent();
  EXPECT_EQ(newest, 2u);
  for (int i = 0; i < 2; ++i) {
    link.a.peer->sent.clear();
    runTimers();
    ASSERT_EQ(link.a.peer->sent.size(), 1u);
    EXPECT_EQ(SentSequence(link.a.peer->sent[0].bytes), newest);
    EXPECT_EQ(link.a.peer->sent[0].flags, 0x52u);
  }
  // Refused: an acknowledgement of a window not out whole, and blocks that are not held.
  EXPECT_EQ(channel->OnWindowAck(0, 100), 0u);
  EXPECT_EQ(channel->OnWindowAck(5, 105), 0u);
  EXPECT_EQ(channel->Resend(3), 0u);
  EXPECT_EQ(channel->Resend(0xFFFFFFFF), 0u);
  EXPECT_EQ(channel->Resend(1), 1u);
}

TEST(TransferSender, ResendRequestsWhoseCountsLieAreRefused) {
  TransferLink link;
  SendStream(link, RandomBytes(3000, 6));
  auto deliver = [&](const std::vector<u8>& m) {
    return OnTransferControlMessage(link.a.net, TransferLink::kReceiverId, m.data(), u32(m.size()));
  };
  std::vector<u8> uneven = TransferResendBytes(kFileTransferChannel, {0}, 2);
  uneven.push_back(0);
  std::vector<u8> nPastM = TransferResendBytes(kFileTransferChannel, {0}, 1);
  nPastM[4] = 2;
  EXPECT_EQ(deliver(uneven), CNetResult::kBadCount);
  EXPECT_EQ(deliver(nPastM), CNetResult::kBadCount);
  EXPECT_EQ(deliver(TransferResendBytes(0x1234, {0}, 1)), CNetResult::kNotExpected);
  EXPECT_EQ(deliver(TransferAckBytes(0x1234, 0, 100)), CNetResult::kNotExpected);
  link.a.peer->sent.clear();
  EXPECT_EQ(deliver(TransferResendBytes(kFileTransferChannel, {0, 7, 0}, 3)), CNetResult::kOk);
  EXPECT_EQ(link.a.peer->sent.size(), 2u);
}

TEST(TransferSender, ABlockClosesAtTheLimitAndNeverHoldsMoreThanTheInflateCap) {
  struct Case {
    const char* name;
    u32 limit;
    std::vector<u8> input;
    u32 taken;
  };
  const Case cases[] = {
      {"random", kFileTransferBlockLimit, RandomBytes(8192, 1), 1024},
      {"zeros at twice the limit", 2 * kFileTransferBlockLimit, std::vector<u8>(1 << 20, 0), kMaxTransferBlockBytes},
      {"short", kFileTransferBlockLimit, RandomBytes(300, 2), 300},
  };
  for (const Case& c : cases) {
    TransferLink link;
    CNetTransferFile channel(link.a.net, c.limit, TransferLink::kReceiverId, kFileTransferChannel, kFileTransferWindow);
    channel.Register(link.a.net.Peer());
    u32 n = u32(c.input.size());
    ASSERT_EQ(channel.PackBlock(c.input.data(), &n), 1u) << c.name;
    EXPECT_EQ(n, c.taken) << c.name;
    link.a.peer->sent.clear();
    ASSERT_EQ(channel.SendBlock(), 1u);
    const std::vector<u8> data = TransferBlockData(link.a.peer->sent[0].bytes);
    EXPECT_EQ(InflatedBytes(data), std::vector<u8>(c.input.begin(), c.input.begin() + n)) << c.name;
    if (c.taken < c.input.size() && c.taken < kMaxTransferBlockBytes) {
      EXPECT_GE(data.size(), c.limit) << c.name;
    }
    EXPECT_LE(data.size(), kMaxTransferBlockData) << c.name;
    channel.Close();
  }
}

TEST(TransferSender, StreamsArriveWholeOverALossyReorderingLink) {
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    u64 seed;
  };
  const Case cases[] = {
      {"random", RandomBytes(300 * 1024, 11), 21},
      {"compressible", CompressibleBytes(700 * 1024, 12), 22},
  };
  for (const Case& c : cases) {
    TransferLink link(0.1, 0.1, c.seed);
    std::vector<u8>& stream = CollectStreams(link.b.net);
    SendStream(link, c.bytes);
    EXPECT_TRUE(link.StepUntil([&] { return stream.size() >= c.bytes.size(); }, 600000)) << c.name;
    EXPECT_EQ(stream, c.bytes) << c.name;
    EXPECT_GT(link.lost, 0u);
  }
}

}  // namespace
