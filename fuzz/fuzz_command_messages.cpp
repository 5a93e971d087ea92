// Fuzz target for the lock-step's messages: the input's first byte picks the context's role (bit
// 0: host), then a run of messages, each a u16 length and its bytes, from the other player or
// (the length's top bit) from the host. Kinds 11 to 15 reach the step logs, the channels and the
// hand-over as the frame step hands them on; the logs then run and the channels pump. Whatever
// arrives, every ring stays within its size and nothing is read outside the messages.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "net/net_game_messages.h"
#include "net/net_session.h"
#include "support/sent_messages_peer.h"

namespace {

constexpr u32 kHostId = 0x00470011;
constexpr u32 kPlayerId = 0x00470012;

class FuzzClock final : public ILockStepClock {
 public:
  u32 LogicClock() override { return passes; }
  u32 passes = 0;
};

struct Context {
  explicit Context(bool host) {
    net.netPeer = peer;
    net.logicClock = &clock;
    net.lockStep.stepLength = 2;
    net.lockStep.maxStepsAhead = 3;
    net.lockStep.maxSpread = 4;
    net.netLocalPlayerId = host ? kHostId : kPlayerId;
    net.netHostPlayerId = kHostId;
    net.netPlayerTable[0] = {kHostId, kNetPlayerPresent | kNetPlayerHost, {}};
    net.netPlayerTable[1] = {kPlayerId, kNetPlayerPresent, {}};
    net.netPlayerSlotMap.SetAt(kHostId, 0);
    net.netPlayerSlotMap.SetAt(kPlayerId, 1);
    net.netGamePlayerMap.SetAt(kHostId, 0);
    net.SetFlags(NET_GAME_RUNNING | (host ? NET_HOSTING : NET_CONNECTED));
    CreateClientChannel(net);
    CreateDeliveryLog(net);
    if (host) {
      CreateBroadcastChannel(net);
      CreateRelayLog(net);
    }
  }
  std::shared_ptr<testing_support::SentMessagesPeer> peer = std::make_shared<testing_support::SentMessagesPeer>();
  FuzzClock clock;
  CNetSession net{nullptr};
};

void CheckRings(const CNetSession& net) {
  for (const CCommandChannel* c : {net.clientChannel.Get(), net.broadcastChannel.Get()})
    if (c && c->ring.Count() > kChannelRingSize - 1) __builtin_trap();
  for (const CStepLog* l : {net.deliveryLog.Get(), net.relayLog.Get()})
    if (l && (l->ring.Count() > kLogRingSize - 1 || l->outOfOrder[1].size() > kMaxOutOfOrder)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static Context* host = new Context(true);
  static Context* player = new Context(false);
  Context& context = (data[0] & 1) ? *host : *player;
  CNetSession& net = context.net;
  for (size_t at = 1; at + 2 <= size;) {
    const u32 word = u32(data[at]) | u32(data[at + 1]) << 8;
    at += 2;
    const u32 length = word & 0x7FFF;
    if (length > size - at) break;
    const u32 sender = word & 0x8000 ? kHostId : kPlayerId;
    DispatchGameMessage(sender, data + at, length, net);
    ProcessStepLogs(net);
    PumpCommandChannels(net);
    ++context.clock.passes;
    CheckRings(net);
    at += length;
  }
  context.peer->sent.clear();
  // What one input grows must not carry over into the next without end.
  if (net.deliveryLog->history.GetSize() > 4096) net.deliveryLog->history.RemoveAll();
  if (net.relayLog && net.relayLog->history.GetSize() > 4096) net.relayLog->history.RemoveAll();
  if (net.broadcastChannel && net.broadcastChannel->history.GetSize() > 4096) net.broadcastChannel->Reset(nullptr);
  if (net.clientChannel->history.GetSize() > 4096) net.clientChannel->Reset(nullptr);
  return 0;
}
