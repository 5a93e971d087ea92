// The peer layer's message handler and what it hands to the game's threads: received messages
// held in their own buffers until the frame step has used them, finished sends, the players'
// comings and goings in the table, host changes and the admission of joiners.
//
// The handler does as little as it can on the peer's thread: it records and queues under the
// session lock and never interprets a game message. What a peer sends is refused here only for
// who sent it and how much: a sender that is no player of the table, and a slot's messages
// beyond kNetFloodLimit before the next frame step (counted as refusals).
#pragma once

#include <memory>

#include "core/base_objects.h"
#include "platform/peer_session.h"
#include "platform/types.h"

class CNetSession;
CNetSession& NetSession();

// One received message; the peer keeps its bytes until the record goes.
class CNetReceiveRecord final : public CRefCounted {
 public:
  CNetReceiveRecord(const platform::PeerReceive& message, std::shared_ptr<platform::PeerSession> peer,
                    u32 sequence);
  ~CNetReceiveRecord() override;

  platform::PeerPlayerId sender = 0;
  const u8* data = nullptr;
  u32 size = 0;
  platform::PeerHandle buffer = 0;
  u32 sequence = 0;  // the session's receive count when it arrived; never reset

 private:
  std::shared_ptr<platform::PeerSession> peer_;
};

// A send whose completion the session finishes: on the worker thread when CompletesOnWorker
// answers non-zero, else in the frame step. The command channels derive from it.
class CNetChannel : public CRefCounted {
 public:
  virtual u32 CompletesOnWorker() { return 0; }
  virtual void OnSendComplete(platform::PeerSession* peer) { (void)peer; }

  u32 lastSendResult = 0;
  platform::PeerHandle lastCompletedHandle = 0;  // the send whose result that is
};

// Player table state bits.
inline constexpr u32 kNetPlayerJoined = 0x01;   // not yet announced
inline constexpr u32 kNetPlayerLeft = 0x02;     // not yet announced
inline constexpr u32 kNetPlayerHost = 0x04;
inline constexpr u32 kNetPlayerLocal = 0x08;
inline constexpr u32 kNetPlayerChanged = 0x40;  // a change waits for the frame step
inline constexpr u32 kNetPlayerPresent = 0x80;

// Messages one slot may queue between two frame steps; the rest are refused as a flood.
inline constexpr u32 kNetFloodLimit = 256;

// The handler given to the peer; the user context is the session it serves.
u32 HandleDirectPlayMessage(void* session, u32 messageId, void* message);

// Recomputes the derived lock-step indices after slot changed.
void UpdateStepExtremes(u32 changed, CNetSession& net = NetSession());
