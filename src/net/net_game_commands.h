// Where the session delivers the interface packets of a step: every packet, the sender's own
// included, with the game player slot of the peer that sent it (-1 when the peer is not in the
// game's player table). The in-game interface serves it; while no one does, packets are
// dropped.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class IGameMessages {
 public:
  virtual ~IGameMessages() = default;
  virtual void ReceiveGameMessage(const u8* data, u32 length, i32 senderSlot) {
    (void)data, (void)length, (void)senderSlot;
  }
};
extern CServiceSlot<IGameMessages> gameMessages;
