// Fuzz target for the data channels: the input is a run of messages, each a u16 length and its
// bytes, into a receiving channel's session (kinds 1, 2, 5) or, with the length's top bit, into
// a session whose channel to the same player is sending a stream (kinds 6, 7). Whatever
// arrives, a refused frame answers its check's reason, the pending ring never passes its cap,
// and what the receiver sends back is a well-formed request or acknowledgement.
#include <cstddef>
#include <cstdint>

#include "net/net_game_messages.h"
#include "net/net_session.h"
#include "net/transfer_receiver.h"
#include "net/transfer_sender.h"
#include "support/sent_messages_peer.h"
#include "support/transfer_link.h"

namespace {

void CheckAnswers(const testing_support::SentMessagesPeer& peer) {
  for (const testing_support::SentMessage& m : peer.sent) {
    const u32 kind = m.bytes.size() >= 2 ? u32(m.bytes[0] | m.bytes[1] << 8) : 0;
    if (kind == 6) {
      if (m.bytes.size() < 6 || (m.bytes.size() - 6) % 4 != 0) __builtin_trap();
      if (u32(m.bytes[4] | m.bytes[5] << 8) > (m.bytes.size() - 6) / 4) __builtin_trap();
    } else if (kind != 7 || m.bytes.size() != kTransferAckSize) {
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // a sends a stream to b; b's channel from a is what kinds 1, 2 and 5 reach.
  testing_support::TransferLink link;
  testing_support::CollectStreams(link.b.net);
  testing_support::SendStream(link, testing_support::RandomBytes(8192, 1));
  link.a.peer->sent.clear();
  for (size_t at = 0; at + 2 <= size;) {
    const u32 word = u32(data[at]) | u32(data[at + 1]) << 8;
    at += 2;
    const u32 length = word & 0x7FFF;
    if (length > size - at) break;
    const bool toSender = (word & 0x8000) != 0;
    CNetSession& net = toSender ? link.a.net : link.b.net;
    const u32 from = toSender ? testing_support::TransferLink::kReceiverId : testing_support::TransferLink::kSenderId;
    const CNetResult result = DispatchGameMessage(from, data + at, length, net);
    const CNetResult check = CheckGameMessage(data + at, length);
    if (check != CNetResult::kOk && result != check) __builtin_trap();
    at += length;
    link.b.net.transfers.receivers.ForEach([](CNetTransferReceiver& r) {
      if (r.PendingCount() > kTransferPendingLimit) __builtin_trap();
    });
    CheckAnswers(*link.b.peer);
    link.b.peer->sent.clear();
    link.a.peer->sent.clear();
  }
  return 0;
}
