// The transport under the peer session: links to remote endpoints carrying reliable-ordered and
// unsequenced datagrams, a connect word and a disconnect reason, round-trip times, and plain
// datagrams for host enumeration. The session core speaks only this, so the ENet back end and
// the in-process hub behave alike.
//
// Every call and Poll run under the session core's lock, on any thread; events are reported
// from Poll only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace platform {

struct PeerFaults;

struct LinkAddress {
  u32 ip = 0;  // host order: 127.0.0.1 is 0x7F000001
  u16 port = 0;
  bool operator==(const LinkAddress&) const = default;
  std::string Text() const;  // "127.0.0.1:2300"
};

inline constexpr u32 kLoopbackIp = 0x7F000001;
inline constexpr u32 kLoopbackBroadcastIp = 0x7FFFFFFF;

using LinkId = u32;  // never 0

// Connect words and disconnect reasons of our own; refusals travel as their result codes.
inline constexpr u32 kLinkWordJoin = 0x4F500001;
inline constexpr u32 kLinkWordPeer = 0x4F500002;
inline constexpr u32 kLinkReasonLeaving = 1;
inline constexpr u32 kLinkReasonRemoved = 2;
inline constexpr u32 kLinkReasonRefused = 3;  // a message that broke the rules


enum class LinkChannel : u8 { Reliable = 0, UnsequencedHigh = 1, UnsequencedLow = 2 };
inline constexpr u32 kLinkChannels = 3;

class PeerLinkEvents {
 public:
  // word: the connect's data word (the initiator's purpose).
  virtual void OnLinkConnected(LinkId link, bool incoming, u32 word) = 0;
  virtual void OnLinkReceived(LinkId link, LinkChannel channel, std::vector<u8> bytes) = 0;
  // timedOut for a silent remote or a connect nobody answered; else the remote's reason word.
  virtual void OnLinkDisconnected(LinkId link, bool timedOut, u32 reason) = 0;
  // delivered: acknowledged (reliable) or handed to the wire (unsequenced); false when the link
  // went first.
  virtual void OnSendDone(u64 token, bool delivered) = 0;
  virtual void OnDatagram(const LinkAddress& from, bool onEnumerationPort,
                          std::vector<u8> bytes) = 0;

 protected:
  ~PeerLinkEvents() = default;
};

// An event a link holds until its Poll reports it, as both back ends queue them.
struct PeerLinkEvent {
  enum Kind { Connected, Received, Disconnected, SendDone, Datagram } kind = Connected;
  LinkId link = 0;
  bool flag = false;  // incoming, timed out, delivered, on the enumeration port
  u32 word = 0;
  LinkChannel channel = LinkChannel::Reliable;
  u64 token = 0;
  LinkAddress from;
  std::vector<u8> bytes;

  // Reports the event to events; its bytes go with it.
  void ReportTo(PeerLinkEvents& events) {
    switch (kind) {
      case Connected: events.OnLinkConnected(link, flag, word); break;
      case Received: events.OnLinkReceived(link, channel, std::move(bytes)); break;
      case Disconnected: events.OnLinkDisconnected(link, flag, word); break;
      case SendDone: events.OnSendDone(token, flag); break;
      case Datagram: events.OnDatagram(from, flag, std::move(bytes)); break;
    }
  }
};

class PeerLink {
 public:
  virtual ~PeerLink() = default;

  // Binds the game socket (port 0: any free one); a result code of peer_session.h.
  virtual u32 Open(u16 port) = 0;
  virtual bool IsOpen() const = 0;
  virtual u16 PublicPort() const = 0;
  // A host also answers queries on the enumeration port.
  virtual u32 OpenEnumeration() = 0;
  virtual void CloseEnumeration() = 0;
  virtual bool Resolve(std::u16string_view hostname, u16 port, LinkAddress* out) = 0;
  // The addresses that host queries go to when no host is named.
  virtual std::vector<LinkAddress> BroadcastAddresses() = 0;

  virtual LinkId Connect(const LinkAddress& to, u32 word) = 0;  // 0 when refused at once
  // token 0 asks for no OnSendDone; secret has the back end zero its copies when they go.
  virtual void Send(LinkId link, LinkChannel channel, const u8* data, size_t size, u64 token,
                    bool secret = false) = 0;
  virtual void Disconnect(LinkId link, u32 reason) = 0;
  // Where the remote's traffic comes from, as every other endpoint sees it.
  virtual LinkAddress RemoteAddress(LinkId link) const = 0;
  virtual u32 RoundTripMs(LinkId link) const = 0;
  virtual void SendDatagram(const LinkAddress& to, bool fromEnumerationPort, const u8* data,
                            size_t size) = 0;

  virtual void Poll(u64 nowMs, PeerLinkEvents& events) = 0;
  virtual void Flush() = 0;
  // Tells every remote, then lets go of the sockets.
  virtual void Close(u32 reason) = 0;

  // The ENet back end runs a service thread that waits here for traffic or Wake; the hub drives
  // its sessions from its own Advance instead.
  virtual bool NeedsServiceThread() const = 0;
  virtual void Wait(u32 ms) { (void)ms; }
  virtual void Wake() {}
  virtual u64 NowMs() = 0;
  virtual u64 RandomSeed() = 0;
};

// ENet on UDP; with faults set (ORVANTA_NET_FAULTS or ORVANTA_NET_FAULTS_FILE) a relay owns
// the public port and faults every datagram both ways.
std::unique_ptr<PeerLink> CreateEnetLink();

}  // namespace platform
