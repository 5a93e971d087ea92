// SPDX-License-Identifier: GPL-3.0-or-later
// The peer session's state machine fed whole sequences from hostile endpoints on the
// in-process hub: the first byte chooses whether the session hosts (the rogues join it) or
// joins a rogue host; then steps [what and which rogue][u16 length][bytes] connect, send
// reliable and unsequenced messages, datagrams, hang up, or let time pass. The session never
// holds more players than its maximum, and once the rogues are gone a hosting session still
// takes an honest joiner.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/peer_hub.h"
#include "platform/peer_link.h"
#include "platform/peer_session.h"
#include "support/peer_recorder.h"

using namespace platform;

namespace {

constexpr u16 kHostPort = 2300;
constexpr u16 kRogueHostPort = 2400;

enum Step : u8 { kConnect, kReliable, kUnsequenced, kDatagram, kHangUp, kWait, kSessionSends };

struct Rogue final : PeerLinkEvents {
  Rogue(PeerHub& hub, u16 port) : link(hub.CreateLink()) { link->Open(port); }
  void OnLinkConnected(LinkId id, bool, u32) override { last = id; }
  void OnLinkReceived(LinkId, LinkChannel, std::vector<u8>) override {}
  void OnLinkDisconnected(LinkId id, bool, u32) override {
    if (id == last) last = 0;
  }
  void OnSendDone(u64, bool) override {}
  void OnDatagram(const LinkAddress&, bool, std::vector<u8>) override {}
  void Poll() { link->Poll(0, *this); }

  std::unique_ptr<PeerLink> link;
  LinkId last = 0;
};

PeerGuid Application() {
  PeerGuid guid;
  for (u8 i = 0; i < 16; ++i) guid.bytes[i] = u8(0xA0 + i);
  return guid;
}

bool WithinMaximum(PeerSession& session) {
  PeerApplicationDesc desc;
  if (session.GetApplicationDesc(&desc) != kPeerOk) return true;
  return desc.currentPlayers <= kPeerMaxPlayers;
}

u16 Word16(const std::vector<u8>& bytes, size_t at, u16 otherwise) {
  return bytes.size() >= at + 2 ? u16(bytes[at] | bytes[at + 1] << 8) : otherwise;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const bool hosting = (data[0] & 1) == 0;
  PeerHub hub(data[0] >> 1);
  testing_support::PeerRecorder session(hub.CreateSession(), hosting ? u"Ann" : u"Bob");
  std::unique_ptr<Rogue> rogues[3];
  if (hosting) {
    if (!session.Host(Application(), kHostPort)) __builtin_trap();
  } else {
    rogues[0] = std::make_unique<Rogue>(hub, kRogueHostPort);
    if (session.Connect(Application(), kRogueHostPort) != kPeerPending) __builtin_trap();
  }
  const u16 target = hosting ? kHostPort : kRogueHostPort;
  for (size_t at = 1; at + 3 <= size;) {
    const u8 step = data[at] & 7;
    std::unique_ptr<Rogue>& rogue = rogues[(data[at] >> 3) % 3];
    const size_t length = std::min<size_t>(size_t(data[at + 1] | data[at + 2] << 8), size - at - 3);
    const std::vector<u8> bytes(data + at + 3, data + at + 3 + length);
    at += 3 + length;
    if (!rogue) rogue = std::make_unique<Rogue>(hub, 0);
    switch (step) {
      case kConnect: {
        const u32 word = !bytes.empty() && (bytes[0] & 1) ? kLinkWordPeer : kLinkWordJoin;
        rogue->last = rogue->link->Connect({kLoopbackIp, Word16(bytes, 1, target)}, word);
        break;
      }
      case kReliable:
      case kUnsequenced:
        rogue->link->Send(rogue->last, step == kReliable ? LinkChannel::Reliable : LinkChannel::UnsequencedHigh,
                          bytes.data(), bytes.size(), 0);
        break;
      case kDatagram:
        rogue->link->SendDatagram({kLoopbackIp, target}, false, bytes.data(), bytes.size());
        break;
      case kHangUp:
        rogue->link->Disconnect(rogue->last, bytes.empty() ? kLinkReasonLeaving : bytes[0]);
        rogue->last = 0;
        break;
      case kWait:
        hub.Advance(1 + (bytes.empty() ? 0 : bytes[0] * 40u));
        break;
      case kSessionSends:
        session.Session().SendTo(0, bytes.data(), u32(bytes.size()), 0, nullptr, nullptr, 0);
        break;
      default:
        break;
    }
    hub.Advance(5);
    for (auto& r : rogues) {
      if (r) r->Poll();
    }
    if (!WithinMaximum(session.Session())) __builtin_trap();
  }
  // The rogues' links close with them; a second is time enough for the host to see them go.
  for (auto& rogue : rogues) rogue.reset();
  hub.Advance(1000);
  if (!WithinMaximum(session.Session())) __builtin_trap();
  if (hosting) {
    testing_support::PeerRecorder honest(hub.CreateSession(), u"Cid");
    if (honest.Connect(Application(), kHostPort) != kPeerPending) __builtin_trap();
    hub.Advance(50);
    if (!honest.HasLine("connect 0x0")) __builtin_trap();
    honest.Session().Close(0);
  }
  session.Session().Close(0);
  hub.Advance(5);
  return 0;
}
