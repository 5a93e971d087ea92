// The receiving end of a data channel: stores the numbered blocks of one window, asks for the
// missing ones, acknowledges a complete window and hands the bytes in order to the channel's
// payload reader.
//
// - A receiver made by a block that came before the open message is not open: what arrives is
//   queued, block 0 is asked for, and the open message opens it and stores the queue.
// - Blocks are stored only inside the open window; a block whose data do not inflate whole
//   within kMaxTransferBlockBytes counts as lost and is asked for again.
// - A repeat of a window's last block (the sender's silence timer) answers with the missing
//   blocks, or with the acknowledgement again once the window is complete.
// - The pending ring holds at most kTransferPendingLimit blocks; the next is dropped and counted.
// - Every operation runs under the session lock.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "net/net_receive.h"
#include "net/net_results.h"
#include "net/transfer_channels.h"
#include "platform/peer_session.h"
#include "platform/types.h"

struct z_stream_s;

// Reads a channel's stream: called after each stored block; 0 when it took nothing and will
// take nothing more of this channel.
class ITransferPayloadReader {
 public:
  virtual ~ITransferPayloadReader() = default;
  virtual u32 OnBlockStored(CNetTransferReceiver& receiver) = 0;
};

inline constexpr u16 kReceiverOpen = 0x5;
inline constexpr u16 kReceiverAcknowledged = 0x8;

class CNetTransferReceiver final : public CNetChannel {
 public:
  // Enters itself into the session's receivers in place of any receiver there.
  CNetTransferReceiver(CNetSession& net, u16 channelId, u32 windowSize, bool open, platform::PeerSession* peer,
                       u32 peerId);
  ~CNetTransferReceiver() override;

  // Fresh empty slots of the given size; the window start and read position stay.
  void Open(u32 windowSize);
  // A whole transfer block (its frame checked): 1 when it was used or dropped, 0 when it was
  // queued or the reader refused it.
  u32 ReceiveBlock(const u8* block, u32 size);
  // Gives each block pending at the start once more, oldest first.
  void DrainPending();
  // Copies up to *length bytes in order from the read position. With whole set, fewer than
  // asked copies nothing and answers 0 with *length the bytes available.
  u32 Read(u8* buffer, u32* length, u32 whole);
  // Bytes readable in order from the read position.
  u32 Available() const;
  // Every slot from the read slot to the window's end is received.
  bool RestReceived() const;
  u32 RequestResend(u32 upToSequence);
  u32 CheckWindow();
  u32 AdvanceWindow(u32 previousStart, u32 newStart);
  void Reset();

  void SetReader(std::unique_ptr<ITransferPayloadReader> reader) { reader_ = std::move(reader); }
  ITransferPayloadReader* Reader() const { return reader_.get(); }
  bool IsOpen() const { return (state_ & kReceiverOpen) == kReceiverOpen; }
  u16 State() const { return state_; }
  u32 WindowStart() const { return windowStart_; }
  u32 WindowSize() const { return windowSize_; }
  u32 PendingCount() const { return u32(pending_.size()); }
  u32 PeerId() const { return peerId_; }
  u16 ChannelId() const { return channelId_; }

 private:
  struct CSlot {
    std::vector<u8> data;
    bool hasData = false;
    bool received = false;
  };
  u32 Queue(const u8* block, u32 size);
  bool Inflate(const u8* data, u32 size, std::vector<u8>* out);
  u32 SendControl(const u8* message, u32 size);

  CNetSession& net_;
  u32 windowSize_ = 0;
  u16 channelId_ = 0;
  u32 readSlot_ = 0;
  u32 readOffset_ = 0;
  u32 windowStart_ = 0;
  std::vector<CSlot> slots_;
  u16 state_ = 0;
  u32 peerId_ = 0;
  platform::PeerSession* peer_ = nullptr;
  std::unique_ptr<ITransferPayloadReader> reader_;
  std::deque<std::vector<u8>> pending_;
  std::vector<u8> scratch_;
  u32 receivedCount_ = 0;
  z_stream_s* inflater_ = nullptr;
};

// Kinds 1, 2 and 5 (3 and 4 are taken and ignored) from the peer that sends the channel.
CNetResult OnTransferDataMessage(CNetSession& net, u32 senderId, const u8* message, u32 size);
