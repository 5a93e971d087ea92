// The sending end of a data channel: packing, framing, holding, resending and closing.
#include "net/transfer_sender.h"

#include <zlib.h>

#include <algorithm>

#include "net/command_message.h"
#include "net/net_session.h"

using namespace platform;

namespace {

void AppendU16(std::vector<u8>& out, u16 v) {
  out.push_back(u8(v));
  out.push_back(u8(v >> 8));
}
void AppendU32(std::vector<u8>& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(u8(v >> (8 * i)));
}

}  // namespace

CNetTransferFile::CNetTransferFile(CNetSession& net, u32 blockLimit, u32 peerId, u16 channelId, u32 windowSize)
    : net_(net),
      blockLimit_(std::max<u32>(1, std::min(blockLimit, kMaxTransferBlockData / 2))),
      windowSize_(std::max<u32>(1, std::min(windowSize, kMaxTransferWindow))),
      channelId_(channelId),
      held_(windowSize_),
      peerId_(peerId) {}

CNetTransferFile::~CNetTransferFile() {
  if (deflater_) {
    deflateEnd(deflater_);
    delete deflater_;
  }
}

u32 CNetTransferFile::Register(PeerSession* peer) {
  if (net_.transfers.senders.Find(peerId_, channelId_)) return 0;
  net_.transfers.senders.Put(peerId_, channelId_, this);
  windowStart_ = 0;
  peer_ = peer;
  registered_ = true;
  return 1;
}

u32 CNetTransferFile::PackBlock(const u8* data, u32* length) {
  block_.clear();
  if (!deflater_) {
    deflater_ = new z_stream_s{};
    if (deflateInit(deflater_, 6) != Z_OK) {
      delete deflater_;
      deflater_ = nullptr;
      *length = 0;
      return 0;
    }
  } else if (deflateReset(deflater_) != Z_OK) {
    *length = 0;
    return 0;
  }
  // Each run is one deflate call that consumes it whole and flushes, so the block closes as
  // soon as its compressed bytes reach the limit; the receiver never inflates past its cap.
  const u32 input = std::min(*length, kMaxTransferBlockBytes);
  u32 taken = 0;
  while (taken < input && block_.size() < blockLimit_) {
    const u32 n = std::min(input - taken, blockLimit_ - u32(block_.size()));
    const size_t at = block_.size();
    block_.resize(at + deflateBound(deflater_, n) + 16);
    deflater_->next_in = const_cast<u8*>(data + taken);
    deflater_->avail_in = n;
    deflater_->next_out = block_.data() + at;
    deflater_->avail_out = u32(block_.size() - at);
    const int result = deflate(deflater_, Z_FULL_FLUSH);
    block_.resize(block_.size() - deflater_->avail_out);
    if (result != Z_OK || deflater_->avail_in != 0) {
      *length = 0;
      return 0;
    }
    taken += n;
  }
  const size_t at = block_.size();
  block_.resize(at + 16);
  deflater_->next_in = nullptr;
  deflater_->avail_in = 0;
  deflater_->next_out = block_.data() + at;
  deflater_->avail_out = 16;
  const int result = deflate(deflater_, Z_FINISH);
  block_.resize(block_.size() - deflater_->avail_out);
  *length = taken;
  return result == Z_STREAM_END ? 1 : 0;
}

u32 CNetTransferFile::SendBlock() {
  if (IsFull() || block_.empty()) return 0;
  const u32 sequence = lastSent_ + 1;
  std::vector<u8> message;
  message.reserve(block_.size() + kTransferNextWindowFrame);
  if (lastSent_ == 0xFFFFFFFF && windowStart_ == 0) {
    AppendU32(message, 2);
    AppendU16(message, channelId_);
    AppendU32(message, windowSize_);
  } else if (sequence == windowStart_ && windowStart_ != 0) {
    AppendU32(message, 5);
    AppendU16(message, channelId_);
    AppendU32(message, windowStart_ - windowSize_);
    AppendU32(message, windowStart_);
  }
  AppendU16(message, 1);
  AppendU16(message, channelId_);
  AppendU32(message, u32(block_.size()));
  AppendU32(message, sequence);
  message.insert(message.end(), block_.begin(), block_.end());
  message.push_back(0);
  lastSent_ = sequence;
  block_.clear();
  std::vector<u8>& held = held_[sequence - windowStart_];
  held = std::move(message);
  const u32 result = Send(held, feed_ != nullptr, kSendFlagsTransferBlock);
  if (!timerListed_) {
    AddSessionTimer(this, net_);
    timerListed_ = true;
  }
  lastSendMs_ = net_.NowMs();
  return TransferSendTaken(result) ? 1 : 0;
}

u32 CNetTransferFile::Send(const std::vector<u8>& message, bool completes, u32 flags) {
  if (!peer_) return kPeerErrorNotReady;
  PeerHandle handle = 0;
  const u32 result = peer_->SendTo(peerId_, message.data(), u32(message.size()), 0, completes ? static_cast<CNetChannel*>(this) : nullptr,
                                   &handle, completes ? flags : (flags | kSendNoComplete));
  // The send's completion finds the channel alive through this reference.
  if (completes && result == kPeerPending) {
    net_.netSendsInFlight.Add(CRefPtr<CNetChannel>(this));
    ++inFlight_;
  }
  return result;
}

u32 CNetTransferFile::CallFeed() {
  if (!feed_) return 1;
  // A feed that handed over its last byte goes at the next completion or acknowledgement, so
  // the channel stays busy with it until the transport has taken a block of it.
  if (feed_->Finished()) {
    feed_.reset();
    return 1;
  }
  return feed_->Continue(*this);
}

void CNetTransferFile::OnSendComplete(PeerSession*) {
  if (inFlight_) --inFlight_;
  if (registered_) CallFeed();
}

u32 CNetTransferFile::OnWindowAck(u32 start, u32 end) {
  // Only the acknowledgement of the whole window that is out moves it: an early or stale one
  // would make the stream skip blocks the receiver never had.
  if (start != windowStart_ || end != windowStart_ + windowSize_ || !IsFull()) return 0;
  for (std::vector<u8>& held : held_) std::vector<u8>().swap(held);
  windowStart_ += windowSize_;
  lastSent_ = windowStart_ - 1;
  return CallFeed();
}

u32 CNetTransferFile::Resend(u32 sequence) {
  const u32 slot = sequence - windowStart_;
  if (slot >= Unacknowledged() || held_[slot].empty()) return 0;
  return TransferSendTaken(Send(held_[slot], false, kSendFlagsTransferControl)) ? 1 : 0;
}

u32 CNetTransferFile::IsDue() {
  return Unacknowledged() != 0 && net_.NowMs() - lastSendMs_ > intervalMs_ ? 1 : 0;
}

u32 CNetTransferFile::Fire() {
  lastSendMs_ = net_.NowMs();
  if (Unacknowledged() == 0) {
    timerListed_ = false;
    return 0;
  }
  Resend(lastSent_);
  return 1;
}

void CNetTransferFile::Close() {
  if (timerListed_) RemoveSessionTimer(this, net_);
  timerListed_ = false;
  feed_.reset();
  for (std::vector<u8>& held : held_) std::vector<u8>().swap(held);
  peer_ = nullptr;
  if (registered_) {
    registered_ = false;
    net_.transfers.senders.Remove(peerId_, channelId_);  // may release the last reference
  }
}

u32 CTransferBytesFeed::Continue(CNetTransferFile& channel) {
  // A few blocks on their way at once: one per completion alone would pace the stream by the
  // transport's completion round trip.
  u32 result = 1;
  do {
    if (channel.IsFull() || Finished()) return result;
    u32 n = u32(std::min<size_t>(bytes_.size() - handed_, 0xFFFFFFFFu));
    if (!channel.PackBlock(bytes_.data() + handed_, &n)) return 1;
    handed_ += n;
    result = channel.SendBlock();
  } while (result && channel.InFlight() < kTransferBlocksInFlight);
  return result;
}

CNetResult OnTransferControlMessage(CNetSession& net, u32 senderId, const u8* message, u32 size) {
  const u32 kind = GetU32(message) & 0xFFFF;
  if (kind == 6) {
    const u16 channelId = TransferU16(message + 2);
    const u32 n = TransferU16(message + 4);
    // The message is as long as the window's unreceived slots; n of them are listed.
    if ((size - 6) % 4 != 0 || n > (size - 6) / 4 || n > kMaxTransferWindow) return CNetResult::kBadCount;
    CNetTransferFile* channel = net.transfers.senders.Find(senderId, channelId);
    if (!channel) return CNetResult::kNotExpected;
    CRefPtr<CNetTransferFile> hold(channel);
    for (u32 i = 0; i < n; ++i) channel->Resend(GetU32(message + 6 + 4 * i));
    return CNetResult::kOk;
  }
  if (kind == 7) {
    if (size != kTransferAckSize) return CNetResult::kBadSize;
    CNetTransferFile* channel = net.transfers.senders.Find(senderId, TransferU16(message + 4));
    if (!channel) return CNetResult::kNotExpected;
    CRefPtr<CNetTransferFile> hold(channel);
    channel->OnWindowAck(GetU32(message + 6), GetU32(message + 10));
    return CNetResult::kOk;
  }
  return CNetResult::kOk;
}
