// Queueing local commands, pumping the channels, resend requests and the session parts of the
// lock-step and the data channels.
#include "net/lock_step.h"

#include "core/trace_log.h"
#include "net/command_channel.h"
#include "net/command_message.h"
#include "net/host_change.h"
#include "net/net_game_commands.h"
#include "net/net_session.h"
#include "net/step_log.h"
#include "net/transfer_receiver.h"
#include "net/transfer_sender.h"

namespace {

// Hands the session's messages to the free functions of the same names. The leading :: is needed:
// without it the call would find the member itself and recurse without end.
class CLockStepParts final : public INetSessionParts {
 public:
  CNetResult OnTransferDataMessage(CNetSession& net, u32 senderId, const u8* data, u32 size) override {
    return ::OnTransferDataMessage(net, senderId, data, size);
  }
  CNetResult OnTransferControlMessage(CNetSession& net, u32 senderId, const u8* data, u32 size) override {
    return ::OnTransferControlMessage(net, senderId, data, size);
  }
  CNetResult OnCommandChannelMessage(CNetSession& net, u32 senderId, const u8* data, u32 size) override {
    return ::OnCommandChannelMessage(net, senderId, data, size);
  }
  CNetResult OnResendRequest(CNetSession& net, u32 senderId, const u8* data, u32 size) override {
    return ::OnResendRequest(net, senderId, data, size);
  }
  CNetResult OnLogPosition(CNetSession& net, u32 senderId, const u8* data, u32 size) override {
    return ::OnLogPosition(net, senderId, data, size);
  }
  CNetResult OnStateAnswer(CNetSession& net, u32 senderId, const u8* data, u32 size) override {
    return ::OnStateAnswer(net, senderId, data, size);
  }
  void OnHostMigrated(CNetSession& net, bool toLocal) override { ::OnHostMigrated(net, toLocal); }
  // The player must still have its slot when this runs, since the hand-over is told the slot and
  // not the id. An unknown player ends here.
  void OnPlayerLeft(CNetSession& net, u32 playerId) override {
    if (net.HasFlags(NET_HOSTING) && net.HasFlags(NET_GAME_RUNNING) && net.broadcastChannel)
      net.broadcastChannel->UpdateHold();
    const i32 slot = SlotOfPlayer(playerId, net);
    if (slot >= 0) OnHandOverPlayerLeft(net, u32(slot));
  }
};

}  // namespace

INetSessionParts& LockStepParts() {
  // One object without state serves all sessions, built at the first call.
  static CLockStepParts parts;
  return parts;
}

u32 QueueLocalCommand(const u8* data, u32 size, CNetSession& net) {
  // Taken before the client channel is looked at, so the channel tested is the one queued into. A
  // command of exactly kMaxCommandBytes is still accepted.
  CNetSessionLockHold hold(net);
  if (!net.clientChannel || !data || size == 0) return 0;
  if (size > kMaxCommandBytes) {
    WriteTraceLog("Network: a command of %u bytes is larger than a message carries; not queued\n", size);
    return 0;
  }
  return net.clientChannel->Queue(data, size, net.netLocalPlayerId);
}

void PumpCommandChannels(CNetSession& net) {
  if (net.broadcastChannel) net.broadcastChannel->Pump(net.Peer());
  if (net.clientChannel) net.clientChannel->Pump(net.Peer());
}

// The message is 12 bytes: kind, first and last wanted position. The size is checked before either
// is read.
CNetResult OnResendRequest(CNetSession& net, u32 senderId, const u8* message, u32 size) {
  if (size != 12) return CNetResult::kBadSize;
  const u32 first = GetU32(message + 4);
  const u32 last = GetU32(message + 8);
  CCommandChannel* channel = net.HasFlags(NET_HOSTING) ? net.broadcastChannel.Get() : net.clientChannel.Get();
  if (!channel) return CNetResult::kNotExpected;
  // A player's channel answers only the host, which alone reads it.
  if (!net.HasFlags(NET_HOSTING) && senderId != net.netHostPlayerId) return CNetResult::kNotFromHost;
  // The broadcast channel answers whoever asked. The client channel sends to its own destination,
  // which OnHostMigrated points at the new host.
  return channel->AnswerResendRequest(channel->flags & kChannelBroadcast ? senderId : channel->destination, first,
                                      last, net.Peer());
}
