// The receiving end of a data channel: storing, asking again, acknowledging, reading, and the
// kinds 1, 2 and 5 that feed it.
#include "net/transfer_receiver.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "net/command_message.h"
#include "net/net_session.h"

using namespace platform;

namespace {

// A block starts with a u16 kind, a u16 channel id and a u32 data length, so its sequence number
// sits at byte 8 and its data at byte 12.
u32 SequenceOf(const u8* block) { return GetU32(block + 8); }

// May give null when no factory is set; the channel then works without a reader and its bytes stay
// in the slots until Read takes them.
std::unique_ptr<ITransferPayloadReader> MakeReader(CNetSession& net, u32 peerId) {
  return net.transfers.readerFactory ? net.transfers.readerFactory(net, peerId) : nullptr;
}

}  // namespace

CNetTransferReceiver::CNetTransferReceiver(CNetSession& net, u16 channelId, u32 windowSize, bool open,
                                           PeerSession* peer, u32 peerId)
    : net_(net), channelId_(channelId), peerId_(peerId), peer_(peer) {
  if (open) Open(windowSize);
  net_.transfers.receivers.Put(peerId_, channelId_, this);
}

CNetTransferReceiver::~CNetTransferReceiver() {
  if (inflater_) {
    inflateEnd(inflater_);
    delete inflater_;
  }
}

// Assigning the state instead of or-ing it also clears kReceiverAcknowledged. The pending queue is
// left alone, so blocks that came before the open message can still be stored by DrainPending.
void CNetTransferReceiver::Open(u32 windowSize) {
  state_ = kReceiverOpen;
  windowSize_ = windowSize;
  slots_.clear();
  slots_.resize(windowSize);
  receivedCount_ = 0;
}

u32 CNetTransferReceiver::SendControl(const u8* message, u32 size) {
  if (!peer_) return kPeerErrorNotReady;
  PeerHandle handle = 0;
  return peer_->SendTo(peerId_, message, size, 0, nullptr, &handle, kSendFlagsTransferControl);
}

// Answers 0 when queued, 1 when the ring is full and 2 when the sequence already waits. The
// duplicate test comes first, so a repeat is recognised even behind a full ring and ReceiveBlock
// can take it as a sign to ask again.
u32 CNetTransferReceiver::Queue(const u8* block, u32 size) {
  const u32 sequence = SequenceOf(block);
  for (const std::vector<u8>& p : pending_)
    if (SequenceOf(p.data()) == sequence) {
      ++net_.transfers.drops.duplicates;
      return 2;
    }
  if (pending_.size() >= kTransferPendingLimit) {
    ++net_.transfers.drops.pendingFull;
    return 1;
  }
  pending_.emplace_back(block, block + size);
  return 0;
}

// Each block is a complete zlib stream of its own, so the inflater is reset between blocks and a
// lost block does not spoil the next ones. The z_stream is allocated on first use and kept until
// the destructor.
bool CNetTransferReceiver::Inflate(const u8* data, u32 size, std::vector<u8>* out) {
  if (!inflater_) {
    inflater_ = new z_stream_s{};
    if (inflateInit(inflater_) != Z_OK) {
      delete inflater_;
      inflater_ = nullptr;
      return false;
    }
  } else if (inflateReset(inflater_) != Z_OK) {
    return false;
  }
  scratch_.resize(kMaxTransferBlockBytes);
  inflater_->next_in = const_cast<u8*>(data);
  inflater_->avail_in = size;
  inflater_->next_out = scratch_.data();
  inflater_->avail_out = u32(scratch_.size());
  // One call: a stream that does not end within the cap, or leaves bytes after its end, is lost.
  if (inflate(inflater_, Z_FINISH) != Z_STREAM_END || inflater_->avail_in != 0) return false;
  // avail_out is what stayed unused: with 65036 of the 65536 bytes left, the block holds 500.
  out->assign(scratch_.begin(), scratch_.begin() + (scratch_.size() - inflater_->avail_out));
  return true;
}

u32 CNetTransferReceiver::ReceiveBlock(const u8* block, u32 size) {
  if (!IsOpen()) {
    const u32 queued = Queue(block, size);
    return queued == 0 ? 0 : 1;
  }
  const u32 sequence = SequenceOf(block);
  // The unsigned difference is compared with the window size. With start 100 and size 100,
  // sequence 199 is slot 99, the last of this window, and 200 is slot 100, the first of the next.
  const u32 slot = sequence - windowStart_;
  if (state_ & kReceiverAcknowledged) {
    if (slot < windowSize_) {
      // The sender's timer repeats its newest block while it waits for our acknowledgement.
      if (slot == windowSize_ - 1) {
        ++net_.transfers.drops.ackRepeats;
        CheckWindow();
      } else {
        ++net_.transfers.drops.duplicates;
      }
      return 1;
    }
    // Once this window is acknowledged the sender may already be in the next one, so exactly one
    // window ahead is queued: with start 100 and size 100, that is 200 to 299, while 300 is
    // dropped.
    if (slot < 2 * windowSize_) {
      const bool first = pending_.empty();
      const u32 queued = Queue(block, size);
      // Blocks of the next window before its next-window message: that message may be lost,
      // so it is asked for when the queue starts and whenever the sender repeats itself.
      if (first || queued == 2) {
        u8 request[kTransferEarlyRequestSize];
        PutTransferU16(request, 6);
        PutTransferU16(request + 2, channelId_);
        PutTransferU16(request + 4, 1);
        // Names the first block of the next window. The sender holds that block together with its
        // next-window header, so resending it brings the lost message too.
        PutTransferU32(request + 6, windowStart_ + windowSize_);
        SendControl(request, sizeof request);
      }
      return queued == 0 ? 0 : 1;
    }
    ++net_.transfers.drops.beyondWindow;
    return 1;
  }
  if (sequence < windowStart_) {
    ++net_.transfers.drops.duplicates;
    return 1;
  }
  if (slot >= windowSize_) {
    ++net_.transfers.drops.beyondWindow;
    return 1;
  }
  CSlot& stored = slots_[slot];
  if (stored.received) {
    ++net_.transfers.drops.duplicates;
    // A repeat is the sender's silence timer: it learns what is still missing (or that the
    // window is complete).
    if (slot == windowSize_ - 1) CheckWindow();
    else RequestResend(sequence);
    return 1;
  }
  if (!Inflate(block + 12, GetU32(block + 4), &stored.data)) {
    ++net_.transfers.drops.badInflate;
    stored.data.clear();
    // The slot stays unreceived, so this request lists the failed block along with any gaps below
    // it.
    RequestResend(sequence);
    return 1;
  }
  stored.hasData = true;
  stored.received = true;
  ++receivedCount_;
  const u32 used = reader_ ? reader_->OnBlockStored(*this) : 1;
  // The reader may have closed the channel's use; the window still completes or asks.
  if (receivedCount_ == windowSize_ || slot == windowSize_ - 1) CheckWindow();
  else if (slot > 0 && !slots_[slot - 1].received) RequestResend(sequence);
  return used ? 1 : 0;
}

void CNetTransferReceiver::DrainPending() {
  // The count is fixed at the start because ReceiveBlock may queue a block again at the back,
  // which would otherwise loop forever. The empty test covers a queue that is cleared during the
  // loop.
  for (size_t n = pending_.size(); n > 0 && !pending_.empty(); --n) {
    std::vector<u8> block = std::move(pending_.front());
    pending_.pop_front();
    ReceiveBlock(block.data(), u32(block.size()));
  }
}

u32 CNetTransferReceiver::Available() const {
  if (!IsOpen()) return 0;
  u64 available = 0;
  u32 offset = readOffset_;
  // The read offset applies to the first slot alone: at offset 200 in a 1000-byte slot followed by
  // another of 1000, 1800 bytes are available. The first gap ends the count.
  for (u32 i = readSlot_; i < windowSize_ && slots_[i].received && slots_[i].hasData; ++i, offset = 0)
    available += slots_[i].data.size() - offset;
  return u32(std::min<u64>(available, 0xFFFFFFFFu));
}

bool CNetTransferReceiver::RestReceived() const {
  if (!IsOpen()) return false;
  for (u32 i = readSlot_; i < windowSize_; ++i)
    if (!slots_[i].received) return false;
  return true;
}

// Works on local copies of the read position and commits them only at the end, so a short read
// with whole set can be repeated from the same place. The buffer may have been written by then.
u32 CNetTransferReceiver::Read(u8* buffer, u32* length, u32 whole) {
  if (!IsOpen() || readSlot_ >= windowSize_) {
    *length = 0;
    return 0;
  }
  const u32 want = *length;
  u32 copied = 0;
  u32 slot = readSlot_;
  u32 offset = readOffset_;
  while (slot < windowSize_ && slots_[slot].received && slots_[slot].hasData) {
    const std::vector<u8>& data = slots_[slot].data;
    const u32 take = std::min<u32>(want - copied, u32(data.size()) - offset);
    if (take) std::memcpy(buffer + copied, data.data() + offset, take);
    copied += take;
    offset += take;
    // Also steps over a block that inflated to no bytes, which would otherwise stall the loop.
    if (offset == data.size()) {
      ++slot;
      offset = 0;
    }
    if (copied == want) break;
  }
  if (copied < want && whole) {
    *length = copied;
    return 0;
  }
  // Slots read to their end give back their memory but stay marked received, so a later repeat
  // still counts as a duplicate and the window can still complete.
  for (u32 i = readSlot_; i < slot; ++i) {
    std::vector<u8>().swap(slots_[i].data);
    slots_[i].hasData = false;
  }
  readSlot_ = slot;
  readOffset_ = offset;
  *length = copied;
  return 1;
}

u32 CNetTransferReceiver::RequestResend(u32 upToSequence) {
  const u32 missing = windowSize_ - receivedCount_;
  if (missing == 0) return 1;
  // Sized for all the window's missing blocks, though only the n up to upToSequence are listed and
  // the rest stays zero. With three missing and one listed it is 18 bytes; the sender accepts this
  // because it checks n against the length.
  std::vector<u8> message(6 + 4 * size_t(missing), 0);
  u32 n = 0;
  for (u32 i = 0; i < windowSize_; ++i)
    if (!slots_[i].received && windowStart_ + i <= upToSequence) PutTransferU32(message.data() + 6 + 4 * n++, windowStart_ + i);
  if (n == 0) return 1;
  PutTransferU16(message.data(), 6);
  PutTransferU16(message.data() + 2, channelId_);
  PutTransferU16(message.data() + 4, u16(n));
  return TransferSendTaken(SendControl(message.data(), u32(message.size()))) ? 1 : 0;
}

// Asks for whatever is missing, or acknowledges a full window with its start and end, which the
// sender compares with its own. It may run again after an acknowledgement and then simply sends
// the same one.
u32 CNetTransferReceiver::CheckWindow() {
  if (receivedCount_ < windowSize_) return RequestResend(windowStart_ + windowSize_ - 1);
  u8 ack[kTransferAckSize];
  PutTransferU32(ack, 7);
  PutTransferU16(ack + 4, channelId_);
  PutTransferU32(ack + 6, windowStart_);
  PutTransferU32(ack + 10, windowStart_ + windowSize_);
  // A refused acknowledgement leaves the window as it is: the sender's timer brings the last
  // block again and with it another try.
  if (!TransferSendTaken(SendControl(ack, sizeof ack))) return 0;
  // The channel still counts as open and the slots are kept, so the reader can go on reading until
  // AdvanceWindow clears them.
  state_ |= kReceiverAcknowledged;
  return 1;
}

// Moves only from an acknowledged window to the one directly after it: from start 0 with size 100,
// only 0 and 100 are accepted. On a refusal nothing changes; on success bytes still unread go with
// the old slots.
u32 CNetTransferReceiver::AdvanceWindow(u32 previousStart, u32 newStart) {
  if (!(state_ & kReceiverAcknowledged) || previousStart != windowStart_ || newStart != windowStart_ + windowSize_)
    return 0;
  state_ &= u16(~kReceiverAcknowledged);
  windowStart_ = newStart;
  for (CSlot& slot : slots_) slot = CSlot();
  receivedCount_ = 0;
  readSlot_ = 0;
  readOffset_ = 0;
  return 1;
}

// Leaves the receiver not open, so later blocks would be queued. The map entry is not touched;
// CloseTransferReceivers removes it afterwards.
void CNetTransferReceiver::Reset() {
  slots_.clear();
  reader_.reset();
  pending_.clear();
  state_ = 0;
  receivedCount_ = 0;
}

CNetResult OnTransferDataMessage(CNetSession& net, u32 senderId, const u8* message, u32 size) {
  // A bare block has its channel id in the upper half of this word, so only the lower 16 bits are
  // the kind.
  const u32 kind = GetU32(message) & 0xFFFF;
  if (kind == 3 || kind == 4) return CNetResult::kOk;
  // The carried block starts after the kind's own fields; its length must end the message.
  const u32 blockAt = kind == 1 ? 0 : kind == 2 ? 10 : 14;
  const u32 length = GetU32(message + blockAt + 4);
  // An open message with 500 data bytes must be 10 + 13 + 500 = 523 bytes long. Testing the length
  // limit first keeps the sum from wrapping.
  if (length > kMaxTransferBlockData || size != blockAt + kTransferBlockFrame + length) return CNetResult::kBadSize;
  const u8* block = message + blockAt;
  const u32 blockSize = kTransferBlockFrame + length;
  const u16 channelId = kind == 1 ? TransferU16(message + 2) : TransferU16(message + 4);
  if (TransferU16(block) != 1) return CNetResult::kBadKind;
  CNetTransferReceiver* found = net.transfers.receivers.Find(senderId, channelId);
  if (!found && kind == 5) return CNetResult::kNotExpected;
  u32 window = 0;
  if (kind == 2) {
    window = GetU32(message + 6);
    if (window == 0 || window > kMaxTransferWindow) return CNetResult::kBadCount;
  }
  if (!found) {
    if (net.transfers.receivers.CountOf(senderId) >= kMaxTransferChannelsPerPlayer) return CNetResult::kTableFull;
    // For a bare block the window is still 0 and the receiver is made unopened, just to hold the
    // queue until the open message comes.
    found = new CNetTransferReceiver(net, channelId, window, kind == 2, net.Peer(), senderId);
    found->Release();  // the map's reference keeps it
    if (kind == 2) found->SetReader(MakeReader(net, senderId));
  } else if (kind == 2 && !found->IsOpen()) {
    // Made by an early block: the open message opens it, and what it queued is stored.
    found->Open(window);
    found->SetReader(MakeReader(net, senderId));
  }
  // Keeps the receiver alive through the calls below, even if it leaves the map meanwhile.
  CRefPtr<CNetTransferReceiver> receiver(found);
  if (kind == 1) {
    receiver->ReceiveBlock(block, blockSize);
    if (!receiver->IsOpen()) {
      // Asks for sequence 0, which the sender holds with the open message in front of it.
      u8 request[kTransferEarlyRequestSize] = {6, 0, 0, 0, 1, 0, 0, 0, 0, 0};
      PutTransferU16(request + 2, channelId);
      PutTransferU16(request + 4, 1);
      if (net.Peer()) {
        PeerHandle handle = 0;
        net.Peer()->SendTo(senderId, request, sizeof request, 0, nullptr, &handle, kSendFlagsTransferControl);
      }
    }
    return CNetResult::kOk;
  }
  if (kind == 5) {
    if (!receiver->IsOpen()) return CNetResult::kNotExpected;
    const u32 previousStart = GetU32(message + 6);
    const u32 newStart = GetU32(message + 10);
    // A next window sent again (its block asked for) carries a block of the window it opened.
    if (!receiver->AdvanceWindow(previousStart, newStart) && newStart != receiver->WindowStart())
      return CNetResult::kOk;
  }
  receiver->ReceiveBlock(block, blockSize);
  // Runs after the carried block is stored, so the queued blocks follow it into the window that
  // was just opened.
  receiver->DrainPending();
  return CNetResult::kOk;
}
