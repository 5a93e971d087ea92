// CCommandChannel: command packets from this process to the other peers over unacknowledged
// datagrams, in order and without loss. The client channel sends the local player's commands
// to the host as kind 11; the host's broadcast channel sends every player's commands and the
// step markers it issues to all as kind 12, and sets the lock-step's pace.
//
// - A packet's index in the history is its sequence number; each message repeats up to two
//   older packets, and resends answer from the history.
// - One send is in flight at a time; its completion (on the worker thread) only sends on, so
//   markers, keep-alives and the game are touched from the frame step alone.
// - Nothing queued is dropped silently: the client channel's full ring feeds from an overflow
//   queue, a marker that finds the ring full waits for the next pump.
#pragma once

#include <deque>

#include "net/command_packet.h"
#include "net/command_ring.h"
#include "net/net_receive.h"
#include "net/payload_codec.h"
#include "platform/peer_session.h"
#include "platform/types.h"

class CNetSession;

inline constexpr u32 kChannelClient = 0x01;
inline constexpr u32 kChannelBroadcast = 0x02;
inline constexpr u32 kChannelInFlight = 0x04;
inline constexpr u32 kChannelSendFailed = 0x08;
inline constexpr u32 kChannelFull = 0x10;
inline constexpr u32 kChannelHold = 0x20;

inline constexpr u32 kSendFlagsCommands = 0x90;
inline constexpr u32 kSendFlagsResend = 0x92;
inline constexpr u32 kChannelRingSize = 21;
inline constexpr u32 kMaxOverflowPackets = 4096;
inline constexpr u32 kMaxOverflowBytes = 1 << 20;
inline constexpr u32 kMaxResendAnswersPerStep = 64;
// A local command as large as this still fits one message undeflated.
inline constexpr u32 kMaxCommandBytes = 32000;

class CCommandChannel final : public CNetChannel {
 public:
  CCommandChannel(CNetSession& net, u32 flags, u32 destination, u32 kind);

  u32 CompletesOnWorker() override { return 1; }
  void OnSendComplete(platform::PeerSession* peer) override;

  // Into the ring: 1, or 0 with the full flag set.
  u32 Push(const CRefPtr<CCommandPacket>& packet);
  // Into the ring, or behind it into the overflow: 1, or 0 past the overflow's caps.
  u32 Queue(const u8* data, u32 size, u32 sender);
  // Marker issue (broadcast), keep-alive and retransmission (client), then the next send.
  void Pump(platform::PeerSession* peer);
  // History packets first..last (clamped) to destination, three to a message; true when the
  // last send was taken.
  bool Resend(u32 destination, i64 first, i64 last, platform::PeerSession* peer);
  // A kind-13 request: at most kMaxResendAnswersPerStep messages per frame step.
  CNetResult AnswerResendRequest(u32 destination, u32 first, u32 last, platform::PeerSession* peer);
  void Reset(platform::PeerSession* peer);
  void LoadHistory(const CCommandPacketArray& packets);
  void AppendHistory(const CRefPtr<CCommandPacket>& packet);
  // Step markers in the history and the ring: the steps this channel has carried or will.
  u32 CountMarkers() const;
  u32 UpdateHold();
  bool IsFull() const { return (flags & kChannelFull) != 0; }
  bool HasRoom() const { return !ring.IsFull(); }
  void BeginFrameStep() { resendAnswers_ = 0; }
  u32 OverflowCount() const { return u32(overflow_.size()); }

  u32 flags = 0;
  u32 destination = 0;
  u32 kind = 0;
  u32 redundancy = 3;
  u32 lastSendMark = 0;
  i32 lastAcknowledged = -1;
  u32 sendTimeoutMs = 1000;
  u32 lastRetransmitClock = 0;
  u32 lastResendClock[8] = {};
  platform::PeerHandle sendHandle = 0;
  CCommandRing<kChannelRingSize> ring;
  CCommandPacketArray history;
  u32 messagesSent = 0;

 private:
  void IssueMarker(u32 clock);
  void ResendToLaggards(u32 clock, platform::PeerSession* peer);
  void Retransmit(u32 clock, platform::PeerSession* peer);
  void SendNext(platform::PeerSession* peer);
  void FeedFromOverflow();
  void UpdateFullFlag();

  CNetSession* net_;
  std::deque<CRefPtr<CCommandPacket>> overflow_;
  u64 overflowBytes_ = 0;
  u32 resendAnswers_ = 0;
  CPayloadCodec codec_;
};

void CreateClientChannel(CNetSession& net);
void CreateBroadcastChannel(CNetSession& net);
u32 DestroyClientChannel(CNetSession& net);
u32 DestroyBroadcastChannel(CNetSession& net);
