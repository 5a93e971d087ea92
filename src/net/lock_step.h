// The lock-step in the frame step: the local player's commands into the client channel, the
// channels' pump, resend requests, and the session parts that take the command-channel and
// host-change messages. Every call runs under the session lock (QueueLocalCommand takes it).
#pragma once

#include "net/net_results.h"
#include "platform/types.h"

class CNetSession;
CNetSession& NetSession();
class INetSessionParts;

// Queues a command of the local player (its bytes are copied): 1, or 0 without a client channel,
// for an empty or oversized command, or past the overflow's caps.
u32 QueueLocalCommand(const u8* data, u32 size, CNetSession& net = NetSession());
// The broadcast channel first, then the client channel.
void PumpCommandChannels(CNetSession& net);
// Kind 13: the host answers from its broadcast channel, any other player from its client channel.
CNetResult OnResendRequest(CNetSession& net, u32 senderId, const u8* message, u32 size);
// The session parts the lock-step and the data channels serve; every session starts with them.
INetSessionParts& LockStepParts();
