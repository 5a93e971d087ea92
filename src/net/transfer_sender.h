// The sending end of a data channel: a byte stream to one player cut into numbered blocks, each
// its own zlib stream, held until the receiver acknowledges their whole window and sent again on
// request or when the channel has been silent for a second.
//
// - The first block travels inside a transfer open {2, channel, window}, the first of each
//   later window inside a next window {5, channel, previous start, start}; the others bare.
// - A window's blocks stay held until an acknowledgement names exactly that window; only then
//   is the next window's first block sent.
// - The retransmission timer is listed while any block is unacknowledged, so a lost tail block
//   is sent again even when no later block would reveal the gap.
// - Every operation runs under the session lock.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "net/net_players.h"
#include "net/net_receive.h"
#include "net/net_results.h"
#include "net/transfer_channels.h"
#include "platform/peer_session.h"
#include "platform/types.h"

struct z_stream_s;

// What pushes a stream into a channel: called after each completed send and each
// acknowledgement; once Finished, the next such call drops it instead.
class ITransferFeed {
 public:
  virtual ~ITransferFeed() = default;
  virtual u32 Continue(CNetTransferFile& channel) = 0;
  virtual bool Finished() const = 0;
};

class CNetTransferFile final : public CNetChannel, public CSessionTimer {
 public:
  CNetTransferFile(CNetSession& net, u32 blockLimit, u32 peerId, u16 channelId, u32 windowSize);
  ~CNetTransferFile() override;

  // Enters the channel into the session's senders unless the place is taken: 1 when entered.
  u32 Register(platform::PeerSession* peer);
  // Compresses the start of data into the next block; *length becomes the bytes taken (at most
  // kMaxTransferBlockBytes). 0 when deflate failed.
  u32 PackBlock(const u8* data, u32* length);
  // Numbers, frames, holds and sends the packed block: 1 when the peer took it.
  u32 SendBlock();
  // 1 when a whole window is sent and unacknowledged.
  u32 IsFull() const { return Unacknowledged() >= windowSize_; }
  u32 CompletesOnWorker() override { return 1; }
  void OnSendComplete(platform::PeerSession* peer) override;
  // Kind 7: 1 when it named this window (the feed's answer then), else 0.
  u32 OnWindowAck(u32 start, u32 end);
  // Sends a held block again: 1 when the peer took it; 0 outside the window.
  u32 Resend(u32 sequence);
  u32 IsDue() override;
  u32 Fire() override;
  // Out of the session's senders and timers; held blocks freed.
  void Close();

  // The feed that pushes the next bytes; replaces any other.
  void SetFeed(std::unique_ptr<ITransferFeed> feed) { feed_ = std::move(feed); }
  bool HasFeed() const { return feed_ != nullptr; }
  u32 CallFeed();

  u32 PeerId() const { return peerId_; }
  u16 ChannelId() const { return channelId_; }
  u32 WindowStart() const { return windowStart_; }
  u32 LastSent() const { return lastSent_; }
  u32 Unacknowledged() const { return lastSent_ + 1 - windowStart_; }
  bool TimerListed() const { return timerListed_; }
  // Sends whose completion has not come yet.
  u32 InFlight() const { return inFlight_; }

  // The file transfer's names waiting behind the payload being handed over (the feed).
  std::deque<std::string> pendingNames;

 private:
  u32 Send(const std::vector<u8>& message, bool completes, u32 flags);

  CNetSession& net_;
  platform::PeerSession* peer_ = nullptr;
  u64 lastSendMs_ = 0;
  u64 intervalMs_ = 1000;
  u32 blockLimit_ = kFileTransferBlockLimit;
  u32 windowSize_ = kFileTransferWindow;
  u16 channelId_ = 0;
  u32 windowStart_ = 0;
  u32 lastSent_ = 0xFFFFFFFF;
  std::vector<std::vector<u8>> held_;
  u32 peerId_ = 0;
  std::vector<u8> block_;
  z_stream_s* deflater_ = nullptr;
  std::unique_ptr<ITransferFeed> feed_;
  u32 inFlight_ = 0;
  bool timerListed_ = false;
  bool registered_ = false;
};

// Pushes one run of bytes through a channel, keeping up to kTransferBlocksInFlight blocks on
// their way: the file transfer's payloads. The run begins a new block.
class CTransferBytesFeed final : public ITransferFeed {
 public:
  explicit CTransferBytesFeed(std::vector<u8> bytes) : bytes_(std::move(bytes)) {}
  u32 Continue(CNetTransferFile& channel) override;
  bool Finished() const override { return handed_ == bytes_.size(); }

 private:
  std::vector<u8> bytes_;
  size_t handed_ = 0;
};

// Kinds 6 and 7 from the peer that receives our channel.
CNetResult OnTransferControlMessage(CNetSession& net, u32 senderId, const u8* message, u32 size);
