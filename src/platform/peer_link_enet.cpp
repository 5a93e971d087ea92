// The ENet back end of the peer link: one ENet host (reliable channel 0, unsequenced channels 1
// and 2), our datagrams on its socket through its intercept hook, the enumeration socket, and
// the fault relay in front when faults are set.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/peer_control.h"
#include "platform/peer_faults.h"
#include "platform/peer_relay.h"
#include "platform/peer_session.h"
#include "platform/registry.h"

namespace platform {

namespace {

// A remote that stays silent goes after about 6 s; an outage of 3 s keeps it. ENet doubles the
// wait before each resend of an unanswered command, so after an outage of 3 s its next resend
// (and the answer that restarts its count) could come only seconds later, past the time-out;
// with the wait held to kMaxResendWaitMs the link is answered within that of coming back, and a
// silent remote goes at the maximum.
constexpr enet_uint32 kTimeoutMinimumMs = 5000;
constexpr enet_uint32 kTimeoutMaximumMs = kLinkSilenceLimitMs;
constexpr enet_uint32 kMaxResendWaitMs = 500;
constexpr size_t kPeerSlots = 32;  // players and links still saying who they are

std::once_flag enetStarted;

// Returns host order. Only a dotted IPv4 address is accepted; unset, empty or unparsable text
// falls back to 0.
u32 BindIp() {
  const char* text = std::getenv("ORVANTA_NET_BIND");
  in_addr parsed{};
  if (text && *text && inet_pton(AF_INET, text, &parsed) == 1) return ntohl(parsed.s_addr);
  return 0;  // every interface
}

// The machine-wide value is asked for only when the user's query fails, so a user's 0 overrides a
// machine's 1. Any value but 1 leaves LAN broadcast off.
bool LanBroadcastEnabled() {
  const std::string key = std::string(kProductKey) + "\\Network";
  u32 value = 0;
  return (RegistryQueryDword(RegistryRoot::CurrentUser, key.c_str(), "LanBroadcast", &value) ||
          RegistryQueryDword(RegistryRoot::LocalMachine, key.c_str(), "LanBroadcast", &value)) &&
         value == 1;
}

// ENet keeps the host in network order but the port in host order, so only the ip is swapped.
ENetAddress ToEnet(const LinkAddress& a) {
  ENetAddress e;
  e.host = htonl(a.ip);
  e.port = a.port;
  return e;
}

LinkAddress FromEnet(const ENetAddress& e) { return {ntohl(e.host), e.port}; }

class EnetLink;
// ENet's intercept hook receives the host and no pointer of ours, so Poll leaves its link here
// while it services the host. Being per thread, it keeps links polled on different threads apart.
thread_local EnetLink* servicing = nullptr;

// Travels as a packet's userData from Send to PacketFreed, which deletes it. It points back at the
// link, so the host and its packets must be destroyed before the link is; Close sees to that.
struct PacketNote {
  EnetLink* link;
  LinkId id;
  u64 token;
  bool secret;
};

// Service events, intercepted datagrams, enumeration datagrams and freed packets all append to
// queue_, and only Poll hands them to the session. Wait touches nothing but wakeFd_ and the two
// atomic descriptors, so it does not read state that the other calls change.
class EnetLink final : public PeerLink {
 public:
  EnetLink() {
    std::call_once(enetStarted, [] {
      if (enet_initialize() != 0) ReportProblem("peer session: ENet does not start");
    });
    // Wakes add up in the eventfd's counter, so one that comes before Wait starts is not lost, and
    // several collapse into a single return.
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  }
  ~EnetLink() override {
    Close(kLinkReasonLeaving);
    if (wakeFd_ >= 0) close(wakeFd_);
  }

  u32 Open(u16 port) override {
    if (host_) return kPeerErrorNotReady;
    const u32 bindIp = BindIp();
    FaultSource faults;
    ENetAddress address;
    address.host = htonl(bindIp);
    // With faults configured the relay takes the requested port, so ENet's own socket settles for
    // any free one.
    address.port = faults.Configured() ? 0 : port;
    host_ = enet_host_create(&address, kPeerSlots, kLinkChannels, 0, 0);
    if (!host_) return kPeerErrorAddressInUse;
    host_->intercept = &EnetLink::Intercept;
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_BROADCAST, 1);
    hostFd_ = host_->socket;
    ENetAddress bound;
    // Port 0 lets the system choose, so the real port has to be read back from the socket.
    enet_socket_get_address(host_->socket, &bound);
    publicPort_ = bound.port;
    if (faults.Configured()) {
      relay_ = std::make_unique<UdpRelay>();
      // A host bound to every interface has no single address for the relay to send to, but
      // loopback reaches it.
      const u32 targetIp = bindIp ? bindIp : kLoopbackIp;
      if (!relay_->Start(bindIp, port, {targetIp, bound.port})) {
        // A relay that cannot start undoes the whole Open, so IsOpen stays false and Open may be
        // tried again.
        relay_.reset();
        hostFd_ = -1;
        enet_host_destroy(host_);
        host_ = nullptr;
        return kPeerErrorAddressInUse;
      }
      publicPort_ = relay_->PublicPort();
    }
    return kPeerOk;
  }
  bool IsOpen() const override { return host_ != nullptr; }
  u16 PublicPort() const override { return publicPort_; }

  u32 OpenEnumeration() override {
    if (enumSocket_ != ENET_SOCKET_NULL) return kPeerOk;
    const ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (s == ENET_SOCKET_NULL) return kPeerErrorGeneric;
    // Lets several hosts on one machine bind the same enumeration port.
    enet_socket_set_option(s, ENET_SOCKOPT_REUSEADDR, 1);
    // ReadEnumerationSocket reads until nothing is left, and on a blocking socket that last read
    // would hang Poll.
    enet_socket_set_option(s, ENET_SOCKOPT_NONBLOCK, 1);
    // Every interface: a socket bound to one address hears no broadcast.
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = kPeerEnumerationPort;
    if (enet_socket_bind(s, &address) != 0) {
      enet_socket_destroy(s);
      return kPeerErrorAddressInUse;
    }
    enumSocket_ = s;
    enumFd_ = s;
    return kPeerOk;
  }
  void CloseEnumeration() override {
    enumFd_ = -1;
    if (enumSocket_ != ENET_SOCKET_NULL) enet_socket_destroy(enumSocket_);
    enumSocket_ = ENET_SOCKET_NULL;
  }
  bool Resolve(std::u16string_view hostname, u16 port, LinkAddress* out) override {
    std::string text;
    for (char16_t c : hostname) {
      // A zero inside the name would also cut it short at c_str, and a different host would be
      // looked up.
      if (c == 0 || c > 0x7E) return false;  // host names and dotted addresses are ASCII
      text.push_back(char(c));
    }
    ENetAddress address;
    // A name that is not a dotted address goes to the system resolver, which can block the caller
    // for as long as the lookup takes.
    if (enet_address_set_host(&address, text.c_str()) != 0) return false;
    *out = {ntohl(address.host), port};
    return true;
  }
  std::vector<LinkAddress> BroadcastAddresses() override {
    // Sessions on this machine can be found whatever the LAN setting; the interfaces' broadcast
    // addresses are added only when it is on.
    std::vector<LinkAddress> targets = {{kLoopbackBroadcastIp, u16(kPeerEnumerationPort)}};
    if (!LanBroadcastEnabled()) return targets;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return targets;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
      // The flag test matters beyond filtering: on a point-to-point interface the same field holds
      // the far end's address, not a broadcast address.
      if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_BROADCAST) ||
          !i->ifa_broadaddr)
        continue;
      const u32 ip = ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr);
      if (ip != 0xFFFFFFFF && ip != kLoopbackBroadcastIp) targets.push_back({ip, u16(kPeerEnumerationPort)});
    }
    freeifaddrs(list);
    return targets;
  }

  LinkId Connect(const LinkAddress& to, u32 word) override {
    if (!host_) return 0;
    // Behind a relay the connection leaves through it, so this peer's faults apply to it.
    LinkAddress via = to;
    if (relay_ && !relay_->RouteTo(to, &via)) via = to;
    const ENetAddress address = ToEnet(via);
    ENetPeer* peer = enet_host_connect(host_, &address, kLinkChannels, word);
    if (!peer) return 0;
    // The 0 keeps ENet's default retry limit; only the two time bounds are ours. Take sets the
    // same bounds for incoming links.
    enet_peer_timeout(peer, 0, kTimeoutMinimumMs, kTimeoutMaximumMs);
    return Adopt(peer);
  }
  void Send(LinkId link, LinkChannel channel, const u8* data, size_t size, u64 token,
            bool secret) override {
    auto it = peers_.find(link);
    if (it == peers_.end()) {
      // An unknown link still answers its token, through the queue rather than at once, so the
      // session hears of it from Poll and not from inside its own Send.
      if (token) queue_.push_back({PeerLinkEvent::SendDone, link, false, 0, channel, token, {}, {}});
      return;
    }
    const enet_uint32 flags =
        channel == LinkChannel::Reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED;
    ENetPacket* packet = enet_packet_create(data, size, flags);
    if (!packet) {
      if (token) queue_.push_back({PeerLinkEvent::SendDone, link, false, 0, channel, token, {}, {}});
      return;
    }
    // Only packets that need a completion or wiping carry a note; others are freed by ENet with no
    // callback.
    if (token || secret) {
      packet->userData = new PacketNote{this, link, token, secret};
      packet->freeCallback = &EnetLink::PacketFreed;
    }
    // ENet owns the packet only once the send succeeds. Otherwise it is destroyed here, which runs
    // PacketFreed and so also wipes a secret and deletes the note.
    if (enet_peer_send(it->second, enet_uint8(channel), packet) != 0) enet_packet_destroy(packet);
  }
  void Disconnect(LinkId link, u32 reason) override {
    auto it = peers_.find(link);
    if (it == peers_.end()) return;
    ENetPeer* peer = it->second;
    // Gone for us from here on: packets freed with its queues report as undelivered.
    peers_.erase(it);
    // With the data word cleared, Take finds no id in ENet's later events for this peer, so a
    // disconnect asked for here is not reported back as OnLinkDisconnected.
    peer->data = nullptr;
    enet_peer_disconnect(peer, reason);
  }
  LinkAddress RemoteAddress(LinkId link) const override {
    auto it = peers_.find(link);
    if (it == peers_.end()) return {};
    return TrueSource(FromEnet(it->second->address));
  }
  u32 RoundTripMs(LinkId link) const override {
    auto it = peers_.find(link);
    return it == peers_.end() ? 0 : it->second->roundTripTime;
  }
  void SendDatagram(const LinkAddress& to, bool fromEnumerationPort, const u8* data, size_t size) override {
    const ENetSocket s = fromEnumerationPort ? enumSocket_ : host_ ? host_->socket : ENET_SOCKET_NULL;
    if (s == ENET_SOCKET_NULL) return;
    const ENetAddress address = ToEnet(to);
    ENetBuffer buffer;
    // ENetBuffer has no const form; sending only reads the bytes.
    buffer.data = const_cast<u8*>(data);
    buffer.dataLength = size;
    enet_socket_send(s, &address, &buffer, 1);
  }

  void Poll(u64 nowMs, PeerLinkEvents& events) override {
    (void)nowMs;
    if (host_) {
      servicing = this;
      ENetEvent event;
      while (enet_host_service(host_, &event, 0) > 0) Take(event);
      servicing = nullptr;
      // Has to follow the service loop, because that is where ENet resends commands and doubles
      // their waits.
      HoldResendWaits();
    }
    ReadEnumerationSocket();
    // Handlers may call Send or Disconnect, which can append to queue_. Swapping it out first
    // keeps this loop's iterators valid, and whatever they add waits for the next Poll.
    std::vector<PeerLinkEvent> ready;
    ready.swap(queue_);
    for (PeerLinkEvent& q : ready) q.ReportTo(events);
  }
  void Flush() override {
    if (host_) enet_host_flush(host_);
  }
  void Close(u32 reason) override {
    if (host_) {
      for (auto& [id, peer] : peers_) {
        peer->data = nullptr;
        enet_peer_disconnect(peer, reason);
      }
      // Emptied before the host is destroyed: that frees the remaining packets, and PacketFreed,
      // which looks links up here, must find none.
      peers_.clear();
      // The disconnects above are only queued until this sends them. Nothing waits for an
      // acknowledgement, so a remote that misses the notice finds out by its own time-out.
      enet_host_flush(host_);
      // Cleared before the socket closes, so a Wait that starts after this no longer polls it.
      hostFd_ = -1;
      enet_host_destroy(host_);
      host_ = nullptr;
    }
    relay_.reset();
    CloseEnumeration();
    // Received messages not yet reported may include a join request with its password, so the
    // bytes are zeroed before their memory is released. Completions queued by the destroyed host
    // are dropped along with them.
    for (PeerLinkEvent& q : queue_) std::fill(q.bytes.begin(), q.bytes.end(), u8(0));
    queue_.clear();
  }
  bool NeedsServiceThread() const override { return true; }
  void Wait(u32 ms) override {
    pollfd fds[3];
    nfds_t count = 0;
    // The wake descriptor always takes slot 0, which the test after poll relies on; the sockets
    // follow only when open.
    fds[count++] = {wakeFd_, POLLIN, 0};
    const int hostFd = hostFd_.load();
    const int enumFd = enumFd_.load();
    if (hostFd >= 0) fds[count++] = {hostFd, POLLIN, 0};
    if (enumFd >= 0) fds[count++] = {enumFd, POLLIN, 0};
    // Reading resets the counter; left alone, it would make each later Wait return at once.
    // Waiting socket traffic is left for Poll to read.
    if (poll(fds, count, int(ms)) > 0 && (fds[0].revents & POLLIN)) {
      u64 value = 0;
      (void)!read(wakeFd_, &value, sizeof value);
    }
  }
  void Wake() override {
    const u64 one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
  }
  u64 NowMs() override { return ReadPerformanceCounter() / 1'000'000; }
  u64 RandomSeed() override {
    u64 seed = 0;
    if (getrandom(&seed, sizeof seed, 0) != sizeof seed) seed = ReadPerformanceCounter();
    return seed;
  }

 private:
  // The id is kept both in the peer's data word and in peers_, and Take trusts an event only when
  // the two agree. Ids start at 1 because 0 means no link.
  LinkId Adopt(ENetPeer* peer) {
    const LinkId id = nextLink_++;
    peer->data = reinterpret_cast<void*>(uintptr_t(id));
    peers_[id] = peer;
    return id;
  }

  void HoldResendWaits() {
    for (size_t i = 0; i < host_->peerCount; ++i) {
      ENetList& sent = host_->peers[i].sentReliableCommands;
      for (ENetListIterator c = enet_list_begin(&sent); c != enet_list_end(&sent); c = enet_list_next(c)) {
        // The cast works because ENetOutgoingCommand begins with its list node. A wait of 800 ms
        // is cut to 500, while one of 300 stays as it is.
        auto* command = reinterpret_cast<ENetOutgoingCommand*>(c);
        if (command->roundTripTimeout > kMaxResendWaitMs) command->roundTripTimeout = kMaxResendWaitMs;
      }
    }
  }

  // Traffic that came through the relay shows the relay's address, so the relay is asked for the
  // real one; an address it does not know is returned as seen.
  LinkAddress TrueSource(const LinkAddress& seen) const {
    LinkAddress source;
    if (relay_ && relay_->SourceOf(seen, &source)) return source;
    return seen;
  }

  void Take(const ENetEvent& event) {
    LinkId id = LinkId(uintptr_t(event.peer ? event.peer->data : nullptr));
    // ENet hands a slot on to the next remote with its data word; only ours in the map count.
    if (id) {
      auto it = peers_.find(id);
      if (it == peers_.end() || it->second != event.peer) id = 0;
    }
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        // A known id means a remote answered our own Connect. Otherwise a remote is connecting to
        // us and gets its link id here, and event.data is the word it passed to its connect.
        if (id) {
          queue_.push_back({PeerLinkEvent::Connected, id, false, 0, LinkChannel::Reliable, 0, {}, {}});
        } else {
          enet_peer_timeout(event.peer, 0, kTimeoutMinimumMs, kTimeoutMaximumMs);
          queue_.push_back({PeerLinkEvent::Connected, Adopt(event.peer), true, event.data, LinkChannel::Reliable, 0, {}, {}});
        }
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        ENetPacket* packet = event.packet;
        // The channel number comes from the remote's packet, so it is checked before it becomes a
        // LinkChannel.
        if (id && event.channelID < kLinkChannels) {
          PeerLinkEvent q{PeerLinkEvent::Received, id, false, 0, LinkChannel(event.channelID), 0, {}, {}};
          if (packet->dataLength) q.bytes.assign(packet->data, packet->data + packet->dataLength);
          queue_.push_back(std::move(q));
        }
        // A join request holds a password: its copy in ENet's buffer goes too. An empty packet
        // has no buffer at all.
        if (packet->dataLength) std::memset(packet->data, 0, packet->dataLength);
        enet_packet_destroy(packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT:
        // The slot will be reused, and a leftover id would be carried over to its next remote.
        event.peer->data = nullptr;
        // ENet reports a time-out with data 0, so 0 is read as one. A remote's reason must
        // therefore be nonzero to arrive as a reason, as the kLinkReason values are.
        if (id && peers_.erase(id))
          queue_.push_back({PeerLinkEvent::Disconnected, id, event.data == 0, event.data, LinkChannel::Reliable, 0, {}, {}});
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }

  // ENet calls this when it lets go of a packet, which can happen inside service, flush,
  // disconnect or destroy. It therefore only queues the result and never calls the session.
  static void PacketFreed(ENetPacket* packet) {
    auto* note = static_cast<PacketNote*>(packet->userData);
    if (!note) return;
    if (note->secret && packet->dataLength) std::memset(packet->data, 0, packet->dataLength);
    if (note->token) {
      EnetLink* link = note->link;
      auto it = link->peers_.find(note->id);
      // Freed while the remote is still ours and connected: acknowledged, or handed to the wire.
      const bool delivered = it != link->peers_.end() && (it->second->state == ENET_PEER_STATE_CONNECTED ||
                                                          it->second->state == ENET_PEER_STATE_DISCONNECT_LATER);
      link->queue_.push_back({PeerLinkEvent::SendDone, note->id, delivered, 0, LinkChannel::Reliable, note->token, {}, {}});
    }
    delete note;
    packet->userData = nullptr;
  }

  // ENet offers each received datagram here before parsing it: 1 means taken, 0 means carry on.
  // Any header result but BadMagic counts as ours, so a datagram with our magic and a wrong
  // version goes to the session, not to ENet.
  static int Intercept(ENetHost* host, ENetEvent* event) {
    (void)event;
    EnetLink* link = servicing;
    ControlKind kind{};
    if (!link || ReadControlHeader(host->receivedData, host->receivedDataLength, &kind) == ControlCheck::BadMagic)
      return 0;  // ENet's own
    PeerLinkEvent q{PeerLinkEvent::Datagram, 0, false, 0, LinkChannel::Reliable, 0, {}, {}};
    q.from = link->TrueSource(FromEnet(host->receivedAddress));
    q.bytes.assign(host->receivedData, host->receivedData + host->receivedDataLength);
    link->queue_.push_back(std::move(q));
    return 1;
  }

  void ReadEnumerationSocket() {
    if (enumSocket_ == ENET_SOCKET_NULL) return;
    u8 data[2048];
    // The cap keeps a burst of queries from holding up Poll; what is left stays in the socket for
    // the next round.
    for (int i = 0; i < 256; ++i) {
      ENetAddress from;
      ENetBuffer buffer;
      buffer.data = data;
      buffer.dataLength = sizeof data;
      const int got = enet_socket_receive(enumSocket_, &from, &buffer, 1);
      if (got <= 0) break;
      PeerLinkEvent q{PeerLinkEvent::Datagram, 0, true, 0, LinkChannel::Reliable, 0, FromEnet(from), {}};
      q.bytes.assign(data, data + got);
      queue_.push_back(std::move(q));
    }
  }

  ENetHost* host_ = nullptr;
  ENetSocket enumSocket_ = ENET_SOCKET_NULL;
  std::unique_ptr<UdpRelay> relay_;
  // The port other endpoints should use: the relay's when there is one, otherwise the ENet
  // socket's own.
  u16 publicPort_ = 0;
  LinkId nextLink_ = 1;
  // Only links the session still holds. Disconnect, Close and a remote's disconnect remove them,
  // possibly while ENet is still winding the peer down.
  std::map<LinkId, ENetPeer*> peers_;
  std::vector<PeerLinkEvent> queue_;
  int wakeFd_ = -1;
  // Copies of the socket descriptors for Wait, with -1 meaning there is nothing to poll.
  std::atomic<int> hostFd_{-1};
  std::atomic<int> enumFd_{-1};
};

}  // namespace

std::unique_ptr<PeerLink> CreateEnetLink() { return std::make_unique<EnetLink>(); }

}  // namespace platform
