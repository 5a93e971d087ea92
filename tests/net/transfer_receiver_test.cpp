// The receiving end of a data channel fed by hand-made messages: what it asks for when blocks
// are missing, what it drops, the early block before the open, the pending ring's cap, blocks
// that do not inflate, and the frames a hostile peer sends; then the losses a real sender
// recovers from.
#include "net/transfer_receiver.h"

#include <gtest/gtest.h>

#include "net/net_game_messages.h"
#include "support/transfer_link.h"
#include "support/transfer_message_bytes.h"

namespace {

using namespace testing_support;

constexpr u16 kChannel = kFileTransferChannel;
constexpr u32 kFrom = TransferLink::kSenderId;

// A hundred bytes that all hold the low byte of the sequence number, so a block out of place in
// the stream shows at once.
std::vector<u8> Plain(u32 sequence) { return std::vector<u8>(100, u8(sequence)); }
std::vector<u8> Block(u32 sequence) { return TransferBlockBytes(kChannel, sequence, DeflatedBytes(Plain(sequence))); }
// An open announces a window of 100 blocks and carries block 0 itself, which is why the tests go
// on with block 1.
std::vector<u8> Open() { return TransferOpenBytes(kChannel, 100, DeflatedBytes(Plain(0))); }

// Messages enter through the same dispatcher as real ones, on side b of the link. sent() holds the
// receiver's answers, and stream the inflated bytes it hands on.
struct ReceiverTest : ::testing::Test {
  CNetResult Deliver(const std::vector<u8>& message) {
    return DispatchGameMessage(kFrom, message.data(), u32(message.size()), net());
  }
  CNetSession& net() { return link.b.net; }
  std::vector<SentMessage>& sent() { return link.b.peer->sent; }
  CNetTransferReceiver* Receiver() { return net().transfers.receivers.Find(kFrom, kChannel); }
  std::vector<u8> Expected(std::initializer_list<u32> sequences) {
    std::vector<u8> out;
    for (u32 s : sequences) PutBytes(out, Plain(s));
    return out;
  }

  TransferLink link;
  // Has to stay below link, because it is initialised from link's session.
  std::vector<u8>& stream = CollectStreams(link.b.net);
};

TEST_F(ReceiverTest, AGapAsksForItsBlocksAndTheLastSlotForEveryMissingOne) {
  ASSERT_EQ(Deliver(Open()), CNetResult::kOk);
  Deliver(Block(1));
  EXPECT_TRUE(sent().empty());
  Deliver(Block(3));
  ASSERT_EQ(sent().size(), 1u);
  // Blocks 0, 1 and 3 have arrived, so 97 of the window's 100 are still to come; of those only 2
  // is named, as it lies before a block already received.
  EXPECT_EQ(sent()[0].bytes, TransferResendBytes(kChannel, {2}, 97));
  EXPECT_EQ(sent()[0].flags, 0x52u);
  // Block 3 is held back until 2 arrives, as the stream is handed on strictly in order.
  EXPECT_EQ(stream, Expected({0, 1}));
  sent().clear();
  for (u32 s = 4; s < 100; ++s)
    if (s != 5 && s != 7) Deliver(Block(s));
  // 6 and 8 each found the block before them missing; 99 asks for the whole window's gaps.
  ASSERT_EQ(sent().size(), 3u);
  // At block 6 five blocks are stored (0, 1, 3, 4 and 6), which leaves 95. Block 2 is named again
  // because it is still missing.
  EXPECT_EQ(sent()[0].bytes, TransferResendBytes(kChannel, {2, 5}, 95));
  EXPECT_EQ(sent()[1].bytes, TransferResendBytes(kChannel, {2, 5, 7}, 94));
  EXPECT_EQ(sent()[2].bytes, TransferResendBytes(kChannel, {2, 5, 7}, 3));
  sent().clear();
  for (u32 s : {2u, 5u, 7u}) Deliver(Block(s));
  // Filling the last gap completes the window, which is acknowledged at once.
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].bytes, TransferAckBytes(kChannel, 0, 100));
  std::vector<u8> all;
  for (u32 s = 0; s < 100; ++s) PutBytes(all, Plain(s));
  EXPECT_EQ(stream, all);
}

TEST_F(ReceiverTest, ADuplicateStoredBlockIsDroppedAndCounted) {
  Deliver(Open());
  Deliver(Block(1));
  Deliver(Block(1));
  Deliver(Open());
  // The second open counts as well, since the block 0 it carries is already stored. Neither
  // duplicate is answered or handed on again.
  EXPECT_EQ(net().transfers.drops.duplicates, 2u);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(stream, Expected({0, 1}));
}

TEST_F(ReceiverTest, AnEarlyBlockMakesAReceiverThatIsNotOpenAndTheOpenStoresIt) {
  Deliver(Block(1));
  ASSERT_NE(Receiver(), nullptr);
  EXPECT_FALSE(Receiver()->IsOpen());
  EXPECT_EQ(Receiver()->PendingCount(), 1u);
  ASSERT_EQ(sent().size(), 1u);
  // Kind 6 is the resend request: without an open the receiver cannot place block 1, so it keeps
  // the block and asks.
  EXPECT_EQ(sent()[0].bytes, (std::vector<u8>{6, 0, 0xF0, 0xF0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(sent()[0].flags, 0x52u);
  // The open brings block 0, and the pending block 1 follows from the ring without being sent
  // again.
  Deliver(Open());
  EXPECT_TRUE(Receiver()->IsOpen());
  EXPECT_EQ(Receiver()->PendingCount(), 0u);
  EXPECT_EQ(stream, Expected({0, 1}));
}

TEST_F(ReceiverTest, TheRingDropsAndCountsTheBlockPastItsCapAndAResendRecoversIt) {
  // These numbers lie far past the first window, but before the open the receiver does not know
  // that and keeps them until the ring is full. Block 1 then finds no place.
  for (u32 s = 0; s < kTransferPendingLimit; ++s) Deliver(Block(5000 + s));
  EXPECT_EQ(Receiver()->PendingCount(), kTransferPendingLimit);
  Deliver(Block(1));
  EXPECT_EQ(net().transfers.drops.pendingFull, 1u);
  Deliver(Open());
  EXPECT_EQ(Receiver()->PendingCount(), 0u);
  // The open sets the window to 0 to 99, so the whole ring falls outside it and is dropped under a
  // different count.
  EXPECT_EQ(net().transfers.drops.beyondWindow, kTransferPendingLimit);
  sent().clear();
  // Block 2 exposes the lost block 1. With 0 and 2 stored, 98 are still to come.
  Deliver(Block(2));
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].bytes, TransferResendBytes(kChannel, {1}, 98));
  Deliver(Block(1));
  EXPECT_EQ(stream, Expected({0, 1, 2}));
}

TEST_F(ReceiverTest, ABlockThatDoesNotInflateWholeIsLostAndAskedForAgain) {
  Deliver(Open());
  std::vector<u8> cut = DeflatedBytes(Plain(1));
  cut.resize(cut.size() - 3);
  std::vector<u8> tooLong = DeflatedBytes(std::vector<u8>(kMaxTransferBlockBytes + 1, 7), 9);
  std::vector<u8> trailing = DeflatedBytes(Plain(1));
  trailing.push_back(0);
  // One block is cut short, one inflates to a byte more than the limit, and one has a byte left
  // over after its data. None is stored, so each time 99 are still to come and block 1 is asked
  // for.
  for (const std::vector<u8>& data : {cut, tooLong, trailing}) {
    sent().clear();
    Deliver(TransferBlockBytes(kChannel, 1, data));
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].bytes, TransferResendBytes(kChannel, {1}, 99));
  }
  EXPECT_EQ(net().transfers.drops.badInflate, 3u);
  // A good copy is still accepted after three bad ones: a failed block does not mark its number as
  // received.
  Deliver(Block(1));
  EXPECT_EQ(stream, Expected({0, 1}));
}

TEST_F(ReceiverTest, AnAcknowledgedWindowsLastBlockAgainRepeatsTheAcknowledgement) {
  Deliver(Open());
  for (u32 s = 1; s < 100; ++s) Deliver(Block(s));
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].bytes, TransferAckBytes(kChannel, 0, 100));
  sent().clear();
  // A late block from the middle of an acknowledged window gets no answer. Its last block does,
  // because the sender repeating it may mean that the acknowledgement was lost.
  Deliver(Block(50));
  EXPECT_TRUE(sent().empty());
  Deliver(Block(99));
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].bytes, TransferAckBytes(kChannel, 0, 100));
  EXPECT_EQ(net().transfers.drops.ackRepeats, 1u);
  // The next window's block before its next-window message: queued, and the message asked for.
  sent().clear();
  Deliver(Block(101));
  EXPECT_EQ(Receiver()->PendingCount(), 1u);
  ASSERT_EQ(sent().size(), 1u);
  // The window is complete, so what is missing is block 100, which travels inside the next-window
  // message.
  EXPECT_EQ(sent()[0].bytes, TransferResendBytes(kChannel, {100}, 1));
  Deliver(TransferNextWindowBytes(kChannel, 0, 100, DeflatedBytes(Plain(100))));
  EXPECT_EQ(Receiver()->WindowStart(), 100u);
  EXPECT_EQ(Receiver()->PendingCount(), 0u);
  // Blocks 0 to 101 make 102 blocks of 100 bytes; 101 came from the pending ring.
  EXPECT_EQ(stream.size(), 102u * 100u);
}

struct HostileCase {
  const char* name;
  std::vector<u8> message;
  CNetResult result;
};

TEST_F(ReceiverTest, FramesWhoseLengthsOrCountsLieAreRefusedWithTheirReason) {
  std::vector<u8> longL = Block(1);
  // Byte 4 is the low byte of the length L; 0xFF claims more data than the message holds, and the
  // 2 below claims less.
  longL[4] = 0xFF;  // L past the message
  std::vector<u8> shortL = Block(1);
  shortL[4] = 2;
  // The length is honest here and one byte past the cap, so only the cap can refuse it.
  std::vector<u8> hugeL = TransferBlockBytes(kChannel, 1, std::vector<u8>(kMaxTransferBlockData + 1, 0));
  std::vector<u8> zeroWindow = TransferOpenBytes(kChannel, 0, DeflatedBytes(Plain(0)));
  std::vector<u8> hugeWindow = TransferOpenBytes(kChannel, 0xFFFFFFFF, DeflatedBytes(Plain(0)));
  std::vector<u8> openL = Open();
  // The block inside an open starts at byte 10, so its length is at 10 + 4 = 14, and byte 10 is
  // its kind.
  openL[14] = 0xFF;
  std::vector<u8> nextL = TransferNextWindowBytes(kChannel, 0, 100, DeflatedBytes(Plain(0)));
  nextL.pop_back();
  std::vector<u8> innerKind = Open();
  innerKind[10] = 9;
  const HostileCase cases[] = {
      {"L past the message", longL, CNetResult::kBadSize},
      {"L short of the message", shortL, CNetResult::kBadSize},
      {"L past the cap", hugeL, CNetResult::kBadSize},
      {"window 0", zeroWindow, CNetResult::kBadCount},
      {"window past the cap", hugeWindow, CNetResult::kBadCount},
      {"open's L past the message", openL, CNetResult::kBadSize},
      {"next window one byte short", nextL, CNetResult::kBadSize},
      {"open around no block", innerKind, CNetResult::kBadKind},
      {"next window without a receiver", TransferNextWindowBytes(kChannel, 0, 100, DeflatedBytes(Plain(0))),
       CNetResult::kNotExpected},
  };
  for (const HostileCase& c : cases) EXPECT_EQ(Deliver(c.message), c.result) << c.name;
  // A refused frame must not leave a receiver behind, or it would use up one of the sender's
  // channels.
  EXPECT_EQ(Receiver(), nullptr);
  // A peer may not open more channels than the cap.
  for (u16 ch = 1; ch <= kMaxTransferChannelsPerPlayer; ++ch)
    EXPECT_EQ(Deliver(TransferOpenBytes(ch, 100, DeflatedBytes(Plain(0)))), CNetResult::kOk);
  EXPECT_EQ(Deliver(TransferOpenBytes(0x77, 100, DeflatedBytes(Plain(0)))), CNetResult::kTableFull);
}

TEST_F(ReceiverTest, APlayersLeaveClosesItsChannels) {
  Deliver(Open());
  CloseTransferReceivers(kFrom, net());
  EXPECT_EQ(Receiver(), nullptr);
  Deliver(Block(1));
  // The new block makes a fresh receiver that waits for an open, so nothing of the closed
  // channel's state was kept.
  EXPECT_FALSE(Receiver()->IsOpen());
}

// What a real sender gets through when one message of a kind is lost the first time.
struct LossCase {
  const char* name;
  // Gets a message and whether it is going to the receiver; returning true drops it.
  std::function<bool(const std::vector<u8>&, bool)> lose;
};

TEST(ReceiverRecovery, ALostAcknowledgementTailBlockOrOpenEachComplete) {
  // The transfer is cut into blocks 0 to 149, so 149 is the tail and 99 ends the first window of
  // 100.
  const std::vector<u8> bytes = RandomBytes(150 * 1024, 3);
  auto once = [](std::function<bool(const std::vector<u8>&, bool)> match) {
    // The flag is shared because std::function copies the lambda, and all copies have to know that
    // the one loss has happened. Every later match passes, so the repeat gets through.
    auto done = std::make_shared<bool>(false);
    return [match, done](const std::vector<u8>& m, bool toReceiver) {
      if (*done || !match(m, toReceiver)) return false;
      *done = true;
      return true;
    };
  };
  auto sequenceIs = [](const std::vector<u8>& m, u32 s) {
    // Only kind 1 messages are plain blocks; their sequence number is in bytes 8 to 11, lowest
    // byte first.
    return m[0] == 1 && (u32(m[8]) | u32(m[9]) << 8 | u32(m[10]) << 16 | u32(m[11]) << 24) == s;
  };
  const LossCase cases[] = {
      {"acknowledgement", once([](const std::vector<u8>& m, bool toReceiver) { return !toReceiver && m[0] == 7; })},
      {"tail block", once([&](const std::vector<u8>& m, bool toReceiver) { return toReceiver && sequenceIs(m, 149); })},
      {"window's last block", once([&](const std::vector<u8>& m, bool toReceiver) { return toReceiver && sequenceIs(m, 99); })},
      {"open", once([](const std::vector<u8>& m, bool toReceiver) { return toReceiver && m[0] == 2; })},
      {"next window", once([](const std::vector<u8>& m, bool toReceiver) { return toReceiver && m[0] == 5; })},
      {"resend request", once([](const std::vector<u8>& m, bool toReceiver) { return !toReceiver && m[0] == 6; })},
  };
  for (const LossCase& c : cases) {
    TransferLink link;
    std::vector<u8>& stream = CollectStreams(link.b.net);
    // Set before the stream is sent, so that even the open can be lost.
    link.filter = c.lose;
    SendStream(link, bytes);
    EXPECT_TRUE(link.StepUntil([&] { return stream.size() >= bytes.size(); })) << c.name;
    // The wait above ends on size alone; this comparison also catches wrong order, repeated blocks
    // and surplus bytes.
    EXPECT_EQ(stream, bytes) << c.name;
  }
}

}  // namespace
