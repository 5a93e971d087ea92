// CStepLog: the receiving side of the command channels. Every process's delivery log takes the
// host's kind-12 messages, puts their packets back in sequence and hands the commands of each
// step to the game when the step's marker is due; the host's relay log takes every player's
// kind-11 messages, puts them in sequence per player, counts pause requests and copies each
// command into the broadcast channel. Both keep a history of what they took.
//
// - Nothing is taken from a message until all of it was checked: a relayed entry must carry its
//   transport sender's id, step commands come only from the current host, and a player's count
//   of delivered steps is at most what the host has issued (its sender is then removed).
// - A message whose in-sequence packets the ring cannot hold is not taken into the ring; its
//   packets wait ahead of the sequence with those past a gap and follow once the ring has room.
// - At most one step is delivered per frame step, and only once the previous step's window of
//   StepLength logic passes has run out.
#pragma once

#include <map>
#include <vector>

#include "net/command_packet.h"
#include "net/command_ring.h"
#include "net/net_receive.h"
#include "net/net_results.h"
#include "net/payload_codec.h"
#include "platform/peer_session.h"
#include "platform/types.h"

class CNetSession;
struct CEntryView;

inline constexpr u32 kLogDelivery = 0x01;
inline constexpr u32 kLogRelay = 0x02;
inline constexpr u32 kLogRingSize = 1025;
inline constexpr u32 kMaxOutOfOrder = 1024;  // packets ahead of the sequence kept per slot
inline constexpr u32 kMaxPauseRequests = 5;

class CStepLog final : public CNetChannel {
 public:
  CStepLog(CNetSession& net, u32 flags);

  CNetResult Receive(u32 senderId, u32 slot, const u8* message, u32 size, platform::PeerSession* peer);
  void DrainOutOfOrder(u32 slot);
  // Delivery: the next due step to the game; relay: every waiting packet into the broadcast
  // channel while it has room.
  void Process();
  // The history packets after position, in order, at most maxCount and maxBytes of entries.
  u32 PacketsSince(i64 position, u32 maxCount, u32 maxBytes, std::vector<const CCommandPacket*>* out) const;
  u32 CopyHistory(CCommandPacketArray& list) const;
  void ResetPlayer(u32 slot);
  u32 CountPendingMarkers() const;
  // The sequence number of the last history packet, -1 for none.
  i64 Position() const;

  u32 flags = 0;
  u32 window = 3;
  i32 lastAccepted[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  CCommandRing<kLogRingSize> ring;
  CCommandPacketArray pending;
  CCommandPacketArray history;
  std::map<i32, CRefPtr<CCommandPacket>> outOfOrder[8];

 private:
  void Take(u32 slot, const CRefPtr<CCommandPacket>& packet);
  // The message's entries numbered s downwards that are past the sequence and not yet kept.
  void KeepOutOfOrder(u32 slot, const std::vector<CEntryView>& entries, i64 s);
  void OnPauseRequest(u32 slot);
  bool IsPossibleStepCount(u32 delivered) const;
  void NoteStepCount(u32 slot, u32 delivered);
  void DeliverStep(const CCommandPacket& marker);

  CNetSession* net_;
  CPayloadCodec codec_;
  std::vector<u8> scratch_;
};

void CreateDeliveryLog(CNetSession& net);
void CreateRelayLog(CNetSession& net);
u32 DestroyDeliveryLog(CNetSession& net);
u32 DestroyRelayLog(CNetSession& net);
// Kind 11 to the relay log, kind 12 to the delivery log.
CNetResult OnCommandChannelMessage(CNetSession& net, u32 senderId, const u8* message, u32 size);
void ProcessStepLogs(CNetSession& net);
