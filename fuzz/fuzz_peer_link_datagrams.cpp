// SPDX-License-Identifier: GPL-3.0-or-later
// The ENet back end of the peer link fed raw UDP datagrams from two hostile senders on
// 127.0.0.1, as ENet's protocol or our own datagrams: steps [what and which sender][u16
// length][bytes] send a datagram, have the link send on or hang up its last link, or connect
// out to a sender. The link is polled after each. Its events stay consistent: a link is
// reported connected once, hears nothing before that or after its disconnection, and goes once.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "platform/peer_link.h"
#include "platform/peer_session.h"

using namespace platform;

namespace {

enum Step : u8 { kDatagram, kLinkSends, kLinkHangsUp, kLinkConnects };

struct Sender {
  Sender() {
    fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof self);
    socklen_t length = sizeof self;
    getsockname(fd, reinterpret_cast<sockaddr*>(&self), &length);
    port = ntohs(self.sin_port);
  }
  ~Sender() { close(fd); }
  void SendTo(u16 to, const std::vector<u8>& bytes) const {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(to);
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  // What the link answered is not looked at; it must not pile up.
  void Drain() const {
    u8 chunk[2048];
    while (recv(fd, chunk, sizeof chunk, MSG_DONTWAIT) > 0) {
    }
  }
  int fd = -1;
  u16 port = 0;
};

struct CheckedEvents final : PeerLinkEvents {
  void OnLinkConnected(LinkId link, bool incoming, u32) override {
    if (link == 0 || live.count(link) != 0 || gone.count(link) != 0) __builtin_trap();
    live.insert(link);
    if (incoming) last = link;
  }
  void OnLinkReceived(LinkId link, LinkChannel channel, std::vector<u8>) override {
    if (live.count(link) == 0 || u8(channel) >= kLinkChannels) __builtin_trap();
  }
  void OnLinkDisconnected(LinkId link, bool, u32) override {
    if (gone.count(link) != 0) __builtin_trap();
    live.erase(link);
    gone.insert(link);
  }
  void OnSendDone(u64, bool) override {}
  void OnDatagram(const LinkAddress&, bool, std::vector<u8>) override {}

  std::set<LinkId> live;
  std::set<LinkId> gone;
  LinkId last = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("ORVANTA_NET_BIND", "127.0.0.1", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::unique_ptr<PeerLink> link = CreateEnetLink();
  if (link->Open(0) != kPeerOk) __builtin_trap();
  const Sender senders[2];
  CheckedEvents events;
  u64 token = 1;
  for (size_t at = 0; at + 3 <= size;) {
    const u8 step = data[at] & 3;
    const Sender& sender = senders[(data[at] >> 2) & 1];
    const size_t length = std::min<size_t>(size_t(data[at + 1] | data[at + 2] << 8), size - at - 3);
    const std::vector<u8> bytes(data + at + 3, data + at + 3 + length);
    at += 3 + length;
    switch (step) {
      case kDatagram:
        sender.SendTo(link->PublicPort(), bytes);
        break;
      case kLinkSends:
        link->Send(events.last, bytes.empty() || (bytes[0] & 1) ? LinkChannel::Reliable : LinkChannel::UnsequencedLow,
                   bytes.data(), bytes.size(), token++);
        break;
      case kLinkHangsUp:
        link->Disconnect(events.last, kLinkReasonRefused);
        break;
      case kLinkConnects:
        if (const LinkId out = link->Connect({kLoopbackIp, sender.port}, kLinkWordPeer)) events.last = out;
        break;
    }
    link->Flush();
    link->Poll(0, events);
    for (const Sender& s : senders) s.Drain();
  }
  link->Close(kLinkReasonLeaving);
  return 0;
}
