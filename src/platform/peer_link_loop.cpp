// The hub's links: connections between endpoints of one process, a queue of deliveries on a
// virtual clock, faults on every unsequenced transmission and retransmission of reliable ones.
#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <queue>
#include <thread>

#include "platform/peer_hub.h"
#include "platform/peer_link.h"
#include "platform/peer_session_core.h"

namespace platform {

namespace hub_parts {

// Runs peer connections inside one process, with no sockets: a send becomes a timed delivery in
// the hub's queue, and the millisecond tick hands due deliveries to the connection logic, which
// puts events in the receiving endpoint's inbox. Poll later reports those events with the hub's
// lock released, so handlers can call back into the link. Reliable traffic is numbered per
// direction and repeated after a loss; other traffic is sent once and may vanish or arrive twice.
// Nothing moves until the virtual clock is advanced, either by a caller or by the thread behind
// the process-wide hub.
class LoopLink;

enum class DeliveryKind { ConnectRequest, ConnectAccept, Reliable, Ack, Unsequenced, Disconnect, Ping, Datagram };

// The queue is built on std::greater, so this operator makes it pop the smallest due first: due 5
// with order 9 leaves before due 6 with order 2.
struct Delivery {
  u64 due = 0;
  u64 order = 0;  // ties keep the order of scheduling
  DeliveryKind kind = DeliveryKind::Datagram;
  u32 connection = 0;
  bool toInitiator = false;
  // Zero means not yet numbered. SendReliable gives out numbers from 1 and leaves a nonzero one
  // alone, which is how a retry keeps its place.
  u64 sequence = 0;
  // The sender's handle for a SendDone event; zero asks for none.
  u64 token = 0;
  // The caller's word on a connect request, the reason on a disconnect.
  u32 word = 0;
  LinkChannel channel = LinkChannel::Reliable;
  LinkAddress from;
  LinkAddress to;
  bool toEnumerationPort = false;
  std::vector<u8> bytes;
  bool secret = false;
  bool retry = false;  // a lost reliable transmission, sent again when due
  // Stamped when the number is given and kept across retries, so the measured delay includes the
  // time spent on lost attempts.
  u64 sentAt = 0;
  bool operator>(const Delivery& o) const { return due != o.due ? due > o.due : order > o.order; }
};

// One direction of a connection.
struct Direction {
  // Despite the names, both counters hold the last number used: the next send takes nextSend + 1,
  // and the next delivery expected is nextDeliver + 1.
  u64 nextSend = 0;
  u64 nextDeliver = 0;
  std::map<u64, Delivery> early;  // arrived ahead of an earlier one
  std::map<u64, u64> unacked;     // sequence -> token
  u64 lastHeard = 0;              // at the receiving side
};

// Shared by both ends, which are not owned here; LoopLink::Close nulls an end's pointer, so test
// it before use. The entry is erased once both open flags are false.
struct Connection {
  LoopLink* initiator = nullptr;
  LoopLink* acceptor = nullptr;
  LinkId initiatorId = 0;
  LinkId acceptorId = 0;
  bool initiatorOpen = true;
  bool acceptorOpen = false;  // from the request's arrival
  bool established = false;   // the accept arrived
  Direction toAcceptor;
  Direction toInitiator;
  u64 nextPing = 0;
  u32 lastDelayMs = 0;
};

}  // namespace hub_parts

using namespace hub_parts;

struct PeerHub::State {
  // Guards the queue, the connections and the endpoints' inboxes. Where both mutexes are needed,
  // advancing is taken first and this one second; the reverse order could deadlock against
  // Advance.
  std::recursive_mutex lock;
  // Held through each step of Advance, service rounds included, so a session that goes waits
  // for the round running it; re-entrant for a handler that ends a session.
  std::recursive_mutex advancing;
  u64 now = 0;
  u64 order = 0;
  PeerFaults faults;
  FaultDice dice{1};
  // Separate from the fault dice, so creating an endpoint does not shift the sequence of fault
  // rolls, and SetFaults does not disturb endpoint seeds.
  FaultDice seeds{1};
  PeerHubCounts counts;
  std::priority_queue<Delivery, std::vector<Delivery>, std::greater<Delivery>> queue;
  std::map<u32, Connection> connections;
  // Starts at 1 because Find returns connection 0 for "no such link".
  u32 nextConnection = 1;
  std::vector<LoopLink*> endpoints;  // in creation order; the service order of Advance
  std::vector<std::pair<LoopLink*, PeerSessionCore*>> sessions;
  // Ports rather than endpoints, so silence also covers an endpoint that opens on the port later.
  std::vector<u16> silent;

  bool IsSilent(const LoopLink* e) const;
  bool IsSilent(const Connection& c) const { return IsSilent(c.initiator) || IsSilent(c.acceptor); }
  // A roll for one transmission: a silent end loses everything.
  FaultVerdict RollFor(bool silentEnd) {
    // Rolled even for a silent end, so silencing a port does not change how many rolls a
    // transmission takes from the dice.
    FaultVerdict v = dice.Roll(faults);
    if (silentEnd) v.copies = 0;
    return v;
  }

  // The caller sets due; order is stamped here, under the hub's lock, so that equal due times
  // leave in scheduling order.
  void Schedule(Delivery d) {
    d.order = order++;
    queue.push(std::move(d));
  }
  LoopLink* EndpointAt(u16 port);
  void SendReliable(u32 id, bool toInitiator, Delivery d);
  void Process(Delivery& d);
  void CloseConnection(u32 id, bool timedOut, bool toInitiator, u32 reason);
  void Tick();
};

namespace hub_parts {

class LoopLink final : public PeerLink {
 public:
  explicit LoopLink(PeerHub::State& hub) : hub_(hub) {
    std::lock_guard guard(hub_.lock);
    hub_.endpoints.push_back(this);
    seed_ = hub_.seeds.Next();
  }
  ~LoopLink() override {
    Close(kLinkReasonLeaving);
    // Waits for a running step of Advance to finish before the endpoint leaves the lists, unless
    // this thread is the one running it. Taken before the hub's lock, as Advance does.
    std::lock_guard step(hub_.advancing);
    std::lock_guard guard(hub_.lock);
    hub_.endpoints.erase(std::find(hub_.endpoints.begin(), hub_.endpoints.end(), this));
    auto& sessions = hub_.sessions;
    sessions.erase(std::remove_if(sessions.begin(), sessions.end(), [this](const auto& s) { return s.first == this; }),
                   sessions.end());
  }

  u32 Open(u16 port) override {
    std::lock_guard guard(hub_.lock);
    if (open_) return kPeerErrorNotReady;
    // Port 0 picks the first free port from 49152 up: with 49152 and 49153 open, the result is
    // 49154. Closed endpoints do not count, so their ports can be reused.
    if (port == 0) {
      port = 49152;
      while (hub_.EndpointAt(port)) ++port;
    } else if (hub_.EndpointAt(port) || port == kPeerEnumerationPort) {
      return kPeerErrorAddressInUse;
    }
    port_ = port;
    open_ = true;
    return kPeerOk;
  }
  bool IsOpen() const override { return open_; }
  u16 PublicPort() const override { return port_; }
  u32 OpenEnumeration() override {
    std::lock_guard guard(hub_.lock);
    enumeration_ = open_;
    // Drawn from the delivery counter, since just the relative order matters: the endpoint that
    // bound last has the highest value and receives unicast enumeration datagrams.
    enumerationOrder_ = hub_.order++;
    return open_ ? kPeerOk : kPeerErrorNotReady;
  }
  void CloseEnumeration() override { enumeration_ = false; }
  bool Resolve(std::u16string_view hostname, u16 port, LinkAddress* out) override {
    std::string text(hostname.begin(), hostname.end());
    if (text == "localhost") text = "127.0.0.1";
    in_addr parsed{};
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
    *out = {ntohl(parsed.s_addr), port};
    return true;
  }
  std::vector<LinkAddress> BroadcastAddresses() override {
    return {{kLoopbackBroadcastIp, u16(kPeerEnumerationPort)}};
  }

  // Returns the link id at once, or 0 if the endpoint is not open. The outcome comes later as a
  // Connected event, or as a timed-out Disconnected if no accept arrives.
  LinkId Connect(const LinkAddress& to, u32 word) override {
    std::lock_guard guard(hub_.lock);
    if (!open_) return 0;
    const u32 id = hub_.nextConnection++;
    Connection& c = hub_.connections[id];
    c.initiator = this;
    c.initiatorId = NewLinkId(id, true);
    // Starts the timeout from this moment; left at 0, a connection made late in the hub's life
    // would count as long unheard and be closed on the next tick.
    c.toInitiator.lastHeard = c.toAcceptor.lastHeard = hub_.now;
    c.nextPing = hub_.now + kHubPingIntervalMs;
    Delivery d;
    d.kind = DeliveryKind::ConnectRequest;
    d.word = word;
    d.to = to;
    d.from = Address();
    d.connection = id;
    hub_.SendReliable(id, false, std::move(d));
    return c.initiatorId;
  }
  void Send(LinkId link, LinkChannel channel, const u8* data, size_t size, u64 token,
            bool secret) override {
    std::lock_guard guard(hub_.lock);
    const auto [id, toInitiator] = Find(link);
    if (!id) {
      // A send on a dead link still answers its token, with a failure, so the caller is not left
      // waiting for it.
      if (token) Queue({PeerLinkEvent::SendDone, link, false, 0, channel, token, {}, {}});
      return;
    }
    Delivery d;
    d.connection = id;
    d.toInitiator = toInitiator;
    d.channel = channel;
    d.bytes.assign(data, data + size);
    d.secret = secret;
    if (channel == LinkChannel::Reliable) {
      d.kind = DeliveryKind::Reliable;
      d.token = token;
      hub_.SendReliable(id, toInitiator, std::move(d));
      return;
    }
    d.kind = DeliveryKind::Unsequenced;
    // One roll decides loss, duplication and both delays. A silent end on either side turns it
    // into a loss.
    const FaultVerdict v = hub_.RollFor(hub_.IsSilent(hub_.connections.at(id)));
    ++hub_.counts.unsequencedSent;
    if (v.copies == 0) ++hub_.counts.unsequencedLost;
    if (v.copies == 2) ++hub_.counts.unsequencedDuplicated;
    if (v.delayMs > hub_.faults.delayMaxMs) ++hub_.counts.unsequencedHeldBack;
    // Reports success even for a lost transmission: for unsequenced traffic it means sent, not
    // received. Reliable sends get theirs from the acknowledgement.
    if (token) Queue({PeerLinkEvent::SendDone, link, true, 0, channel, token, {}, {}});
    // The copy is taken before d is moved into the queue below, and has its own delay, so it can
    // arrive ahead of the first.
    if (v.copies == 2) {
      Delivery copy = d;
      copy.due = hub_.now + v.duplicateDelayMs;
      hub_.Schedule(std::move(copy));
    }
    if (v.copies >= 1) {
      d.due = hub_.now + v.delayMs;
      hub_.Schedule(std::move(d));
    }
  }
  // Closes this side at once, so Find refuses further sends, while the connection stays until the
  // other side hears. The notice is numbered like other reliable traffic and therefore arrives
  // after what was sent before it.
  void Disconnect(LinkId link, u32 reason) override {
    std::lock_guard guard(hub_.lock);
    const auto [id, toInitiator] = Find(link);
    if (!id) return;
    Connection& c = hub_.connections[id];
    (toInitiator ? c.acceptorOpen : c.initiatorOpen) = false;
    Delivery d;
    d.kind = DeliveryKind::Disconnect;
    d.connection = id;
    d.word = reason;
    hub_.SendReliable(id, toInitiator, std::move(d));
  }
  LinkAddress RemoteAddress(LinkId link) const override {
    std::lock_guard guard(hub_.lock);
    const auto [id, toInitiator] = Find(link);
    if (!id) return {};
    const Connection& c = hub_.connections.at(id);
    // The acceptor is unknown until the request has arrived, so an initiator asking earlier gets
    // an empty address.
    const LoopLink* remote = toInitiator ? c.initiator : c.acceptor;
    return remote ? remote->Address() : LinkAddress{};
  }
  u32 RoundTripMs(LinkId link) const override {
    std::lock_guard guard(hub_.lock);
    const auto [id, toInitiator] = Find(link);
    (void)toInitiator;
    // An estimate from the latest reliable delivery in either direction: sent at 100 and delivered
    // at 130 gives 60. Retries and waiting for earlier messages are included.
    return id ? 2 * hub_.connections.at(id).lastDelayMs : 0;
  }
  void SendDatagram(const LinkAddress& to, bool fromEnumerationPort, const u8* data, size_t size) override {
    std::lock_guard guard(hub_.lock);
    if (!open_) return;
    const FaultVerdict v = hub_.RollFor(hub_.IsSilent(this));
    if (v.copies == 0) return;
    Delivery d;
    d.kind = DeliveryKind::Datagram;
    d.from = {kLoopbackIp, fromEnumerationPort ? u16(kPeerEnumerationPort) : port_};
    d.to = to;
    d.bytes.assign(data, data + size);
    d.due = hub_.now + v.delayMs;
    if (v.copies == 2) {
      Delivery copy = d;
      copy.due = hub_.now + v.duplicateDelayMs;
      hub_.Schedule(std::move(copy));
    }
    hub_.Schedule(std::move(d));
  }

  // Swaps the inbox out under the lock and reports after releasing it. Events queued by a handler
  // meanwhile go into the fresh inbox and wait for the next Poll.
  void Poll(u64 nowMs, PeerLinkEvents& events) override {
    (void)nowMs;
    std::vector<PeerLinkEvent> ready;
    {
      std::lock_guard guard(hub_.lock);
      ready.swap(inbox_);
    }
    for (PeerLinkEvent& e : ready) e.ReportTo(events);
  }
  void Flush() override {}
  // May be called again, as the destructor does after an explicit Close; the second call finds no
  // links left to disconnect.
  void Close(u32 reason) override {
    std::vector<LinkId> mine;
    {
      std::lock_guard guard(hub_.lock);
      for (auto& [id, c] : hub_.connections) {
        // Two separate tests, because an endpoint connected to itself holds both ends of one
        // connection under different link ids.
        if (c.initiator == this && c.initiatorOpen) mine.push_back(c.initiatorId);
        if (c.acceptor == this && c.acceptorOpen) mine.push_back(c.acceptorId);
      }
    }
    // Must come before the pointers are cleared below, since Find accepts a link only while its
    // connection still points to this endpoint.
    for (LinkId link : mine) Disconnect(link, reason);
    std::lock_guard guard(hub_.lock);
    // What is still on its way to this endpoint finds nobody.
    for (auto& [id, c] : hub_.connections) {
      if (c.initiator == this) c.initiator = nullptr;
      if (c.acceptor == this) c.acceptor = nullptr;
    }
    open_ = false;
    enumeration_ = false;
    for (PeerLinkEvent& e : inbox_) std::fill(e.bytes.begin(), e.bytes.end(), u8(0));
    inbox_.clear();
  }
  // Sessions are serviced by Advance after each tick. A link from CreateLink is not in that list,
  // so its owner has to call Poll.
  bool NeedsServiceThread() const override { return false; }
  u64 NowMs() override {
    std::lock_guard guard(hub_.lock);
    return hub_.now;
  }
  u64 RandomSeed() override { return seed_; }

  // Under the hub's lock.
  void Queue(PeerLinkEvent e) { inbox_.push_back(std::move(e)); }
  LinkAddress Address() const { return {kLoopbackIp, port_}; }
  bool Open() const { return open_; }
  bool Enumerates() const { return enumeration_; }
  u64 EnumerationOrder() const { return enumerationOrder_; }
  LinkId NewLinkId(u32 connection, bool initiator) {
    const LinkId link = nextLink_++;
    byLink_[link] = {connection, initiator};
    return link;
  }

 private:
  // The connection and whether traffic from this side goes to its initiator.
  std::pair<u32, bool> Find(LinkId link) const {
    auto it = byLink_.find(link);
    if (it == byLink_.end()) return {0, false};
    // The stored flag says whether this side is the initiator; the result is its opposite, because
    // an initiator's traffic goes to the acceptor.
    const auto [id, initiator] = it->second;
    auto c = hub_.connections.find(id);
    if (c == hub_.connections.end()) return {0, false};
    const bool open = initiator ? c->second.initiatorOpen && c->second.initiator == this
                                : c->second.acceptorOpen && c->second.acceptor == this;
    return open ? std::pair{id, !initiator} : std::pair{0u, false};
  }

  PeerHub::State& hub_;
  bool open_ = false;
  bool enumeration_ = false;
  u64 enumerationOrder_ = 0;
  u16 port_ = 0;
  u64 seed_ = 0;
  LinkId nextLink_ = 1;
  // Entries stay after a connection ends; Find then fails to look up the connection and treats the
  // old link as closed.
  std::map<LinkId, std::pair<u32, bool>> byLink_;
  std::vector<PeerLinkEvent> inbox_;
};

}  // namespace hub_parts

bool PeerHub::State::IsSilent(const LoopLink* e) const {
  return e && std::find(silent.begin(), silent.end(), e->PublicPort()) != silent.end();
}

// Open refuses a port already held by an open endpoint, so at most one matches.
LoopLink* PeerHub::State::EndpointAt(u16 port) {
  for (LoopLink* e : endpoints)
    if (e->Open() && e->PublicPort() == port) return e;
  return nullptr;
}

// Used for both first sends and retries. At now 1000 with a delay of 30 the delivery is due at
// 1030; if lost, it is queued as a retry due kHubRetransmitMs later and rolled again then. A
// duplicate verdict has no effect here.
void PeerHub::State::SendReliable(u32 id, bool toInitiator, Delivery d) {
  Connection& c = connections.at(id);
  Direction& dir = toInitiator ? c.toInitiator : c.toAcceptor;
  if (d.sequence == 0) {
    d.sequence = ++dir.nextSend;
    d.sentAt = now;
    // Kept until the acknowledgement arrives or CloseConnection fails it, so a token gets its
    // answer from one of the two.
    if (d.token) dir.unacked[d.sequence] = d.token;
  }
  d.connection = id;
  d.toInitiator = toInitiator;
  // A transmission lost on the wire is the sender's to repeat a little later.
  const FaultVerdict v = RollFor(IsSilent(c));
  d.retry = v.copies == 0;
  d.due = now + (d.retry ? kHubRetransmitMs : v.delayMs);
  Schedule(std::move(d));
}

// Without a timeout, toInitiator is the direction the disconnect travelled: the receiving side is
// told, and the asking side, already marked closed, just has its sends failed. A timeout tells
// both sides.
void PeerHub::State::CloseConnection(u32 id, bool timedOut, bool toInitiator, u32 reason) {
  auto it = connections.find(id);
  if (it == connections.end()) return;
  Connection& c = it->second;
  // The side told: its unacknowledged sends fail first, then it hears the link went.
  auto tell = [&](LoopLink* side, LinkId link, bool& open, Direction& outgoing) {
    if (!side || !open) return;
    for (const auto& [sequence, token] : outgoing.unacked) side->Queue({PeerLinkEvent::SendDone, link, false, 0, LinkChannel::Reliable, token, {}, {}});
    outgoing.unacked.clear();
    side->Queue({PeerLinkEvent::Disconnected, link, timedOut, reason, LinkChannel::Reliable, 0, {}, {}});
    open = false;
  };
  if (timedOut || toInitiator) tell(c.initiator, c.initiatorId, c.initiatorOpen, c.toAcceptor);
  if (timedOut || !toInitiator) tell(c.acceptor, c.acceptorId, c.acceptorOpen, c.toInitiator);
  // The side that asked to go fails its own outstanding sends too.
  if (!timedOut) {
    LoopLink* other = toInitiator ? c.acceptor : c.initiator;
    Direction& outgoing = toInitiator ? c.toInitiator : c.toAcceptor;
    const LinkId otherId = toInitiator ? c.acceptorId : c.initiatorId;
    if (other)
      for (const auto& [sequence, token] : outgoing.unacked)
        other->Queue({PeerLinkEvent::SendDone, otherId, false, 0, LinkChannel::Reliable, token, {}, {}});
    outgoing.unacked.clear();
  }
  if (!c.initiatorOpen && !c.acceptorOpen) {
    // Clears payloads still held for an earlier number before their memory is released with the
    // connection.
    for (auto* dir : {&c.toAcceptor, &c.toInitiator})
      for (auto& [sequence, d] : dir->early) std::fill(d.bytes.begin(), d.bytes.end(), u8(0));
    connections.erase(it);
  }
}

// Handles one due delivery under the hub's lock. It calls no handlers and only queues events, so
// connections cannot change underneath it through user code.
void PeerHub::State::Process(Delivery& d) {
  if (d.kind == DeliveryKind::Datagram) {
    const bool broadcast = d.to.ip == kLoopbackBroadcastIp;
    if (d.to.ip != kLoopbackIp && !broadcast) return;
    if (d.to.port == kPeerEnumerationPort) {
      // Broadcast reaches every enumeration socket, a unicast only the last one bound.
      LoopLink* last = nullptr;
      for (LoopLink* e : endpoints) {
        if (!e->Enumerates() || IsSilent(e)) continue;
        // Copies the bytes, since several endpoints may receive the same broadcast; the unicast
        // case below can move them.
        if (broadcast) e->Queue({PeerLinkEvent::Datagram, 0, true, 0, LinkChannel::Reliable, 0, d.from, d.bytes});
        else if (!last || e->EnumerationOrder() > last->EnumerationOrder()) last = e;
      }
      if (last) last->Queue({PeerLinkEvent::Datagram, 0, true, 0, LinkChannel::Reliable, 0, d.from, std::move(d.bytes)});
    } else if (!broadcast) {
      if (LoopLink* e = EndpointAt(d.to.port); e && !IsSilent(e))
        e->Queue({PeerLinkEvent::Datagram, 0, false, 0, LinkChannel::Reliable, 0, d.from, std::move(d.bytes)});
    }
    return;
  }
  auto it = connections.find(d.connection);
  if (it == connections.end()) return;
  Connection& c = it->second;
  if (d.kind == DeliveryKind::Ping) {
    (d.toInitiator ? c.toInitiator : c.toAcceptor).lastHeard = now;
    return;
  }
  // This attempt never reached the other side, so it goes back to the sender before lastHeard is
  // touched; otherwise losses would keep a dead link alive.
  if (d.retry) {
    const bool toInitiator = d.toInitiator;
    const u32 id = d.connection;
    SendReliable(id, toInitiator, std::move(d));
    return;
  }
  Direction& dir = d.toInitiator ? c.toInitiator : c.toAcceptor;
  dir.lastHeard = now;
  if (d.kind == DeliveryKind::Ack) {
    // An acknowledgement travelling to the initiator confirms something the initiator sent, so the
    // token is in the opposite direction's table.
    Direction& sent = d.toInitiator ? c.toAcceptor : c.toInitiator;
    auto found = sent.unacked.find(d.sequence);
    LoopLink* sender = d.toInitiator ? c.initiator : c.acceptor;
    const LinkId senderId = d.toInitiator ? c.initiatorId : c.acceptorId;
    const bool open = d.toInitiator ? c.initiatorOpen : c.acceptorOpen;
    if (found != sent.unacked.end()) {
      if (sender && open) sender->Queue({PeerLinkEvent::SendDone, senderId, true, 0, LinkChannel::Reliable, found->second, {}, {}});
      sent.unacked.erase(found);
    }
    return;
  }
  if (d.kind == DeliveryKind::Unsequenced) {
    LoopLink* receiver = d.toInitiator ? c.initiator : c.acceptor;
    const bool open = d.toInitiator ? c.initiatorOpen : c.acceptorOpen;
    // Unsequenced data can overtake the accept. Dropping it until established keeps the initiator
    // from receiving data before its Connected event.
    if (receiver && open && c.established)
      receiver->Queue({PeerLinkEvent::Received, d.toInitiator ? c.initiatorId : c.acceptorId, false, 0, d.channel, 0, {}, std::move(d.bytes)});
    return;
  }
  // Reliable kinds arrive in their order: hold the early ones.
  if (d.sequence <= dir.nextDeliver) return;  // a duplicate
  // With nextDeliver at 4, number 4 or lower is dropped above, 6 is held here, and 5 is delivered
  // at once and brings 6 along.
  if (d.sequence != dir.nextDeliver + 1) {
    dir.early.emplace(d.sequence, std::move(d));
    return;
  }
  std::vector<Delivery> run;
  run.push_back(std::move(d));
  // Takes held deliveries while the numbers stay consecutive: after 5, with 6, 7 and 9 held, the
  // run is 5, 6, 7 and 9 stays.
  for (auto e = dir.early.begin(); e != dir.early.end() && e->first == run.back().sequence + 1;) {
    run.push_back(std::move(e->second));
    e = dir.early.erase(e);
  }
  for (Delivery& r : run) {
    dir.nextDeliver = r.sequence;
    c.lastDelayMs = u32(now - r.sentAt);
    LoopLink* receiver = r.toInitiator ? c.initiator : c.acceptor;
    const bool receiverOpen = r.toInitiator ? c.initiatorOpen : c.acceptorOpen;
    // A closed receiver does not acknowledge, so the sender's token stays outstanding and fails
    // when the connection closes.
    if (r.kind == DeliveryKind::Reliable && r.token && receiver && receiverOpen) {
      // The acknowledgement crosses the wire too; a lost one is repeated.
      Delivery ack;
      ack.kind = DeliveryKind::Ack;
      ack.connection = r.connection;
      ack.toInitiator = !r.toInitiator;
      ack.sequence = r.sequence;
      const FaultVerdict v = RollFor(IsSilent(c));
      // Loss is modelled as one extra kHubRetransmitMs on top of the delay, not as a new roll, so
      // an acknowledgement arrives late but does arrive.
      ack.due = now + v.delayMs + (v.copies == 0 ? kHubRetransmitMs : 0);
      Schedule(std::move(ack));
    }
    auto again = connections.find(r.connection);
    if (again == connections.end()) return;
    Connection& cc = again->second;
    switch (r.kind) {
      case DeliveryKind::ConnectRequest: {
        LoopLink* acceptor = nullptr;
        if (r.to.ip == kLoopbackIp) acceptor = EndpointAt(r.to.port);
        if (!acceptor || !cc.initiator) break;  // unanswered: the initiator times out
        cc.acceptor = acceptor;
        cc.acceptorId = acceptor->NewLinkId(r.connection, false);
        cc.acceptorOpen = true;
        acceptor->Queue({PeerLinkEvent::Connected, cc.acceptorId, true, r.word, LinkChannel::Reliable, 0, {}, {}});
        Delivery accept;
        accept.kind = DeliveryKind::ConnectAccept;
        // The acceptor is set by now, so if its port is silenced this accept is lost and retried,
        // and the initiator stays unconnected meanwhile.
        SendReliable(r.connection, true, std::move(accept));
        break;
      }
      case DeliveryKind::ConnectAccept:
        cc.established = true;
        if (cc.initiator && cc.initiatorOpen)
          cc.initiator->Queue({PeerLinkEvent::Connected, cc.initiatorId, false, 0, LinkChannel::Reliable, 0, {}, {}});
        break;
      case DeliveryKind::Reliable: {
        if (receiver && receiverOpen)
          receiver->Queue({PeerLinkEvent::Received, r.toInitiator ? cc.initiatorId : cc.acceptorId, false, 0, LinkChannel::Reliable, 0, {}, std::move(r.bytes)});
        break;
      }
      case DeliveryKind::Disconnect:
        CloseConnection(r.connection, false, r.toInitiator, r.word);
        // The connection may have been erased, leaving c and dir dangling, so the rest of the run
        // is abandoned.
        return;
      default:
        break;
    }
  }
}

void PeerHub::State::Tick() {
  ++now;
  // Handling a delivery can schedule another that is due now, which this loop also takes: with
  // zero delays a connect request and its accept complete in one tick.
  while (!queue.empty() && queue.top().due <= now) {
    // top() gives const access, so the cast allows a move instead of copying the bytes. The heap
    // compares just due and order, integers that a move leaves intact, so pop still works.
    Delivery d = std::move(const_cast<Delivery&>(queue.top()));
    queue.pop();
    Process(d);
  }
  // Connection ids, not the member's list of ports that it hides here. They are closed after the
  // loop because CloseConnection erases from the map being walked.
  std::vector<u32> silent;
  for (auto& [id, c] : connections) {
    // Leaves out connections where one side has asked to go; those wait for their disconnect to
    // arrive.
    const bool live = c.initiatorOpen && (c.acceptorOpen || !c.established);
    if (!live) continue;
    if (now >= c.nextPing) {
      c.nextPing = now + kHubPingIntervalMs;
      // Each side's keep-alive faces the wire like any unsequenced datagram.
      for (bool toInitiator : {false, true}) {
        // Before the accept there is no confirmed peer to ping from. Such a ping would refresh the
        // initiator's lastHeard and keep an unanswered request from timing out.
        if (!c.established && toInitiator) continue;
        const FaultVerdict v = RollFor(IsSilent(c));
        if (v.copies == 0) continue;
        Delivery ping;
        ping.kind = DeliveryKind::Ping;
        ping.connection = id;
        ping.toInitiator = toInitiator;
        ping.due = now + v.delayMs;
        Schedule(std::move(ping));
      }
    }
    // The quieter direction decides once established. Before that only the initiator's side
    // counts, so an unanswered request made at 100 closes on the first tick past 100 +
    // kHubLinkTimeoutMs.
    const u64 heard = std::min(c.toInitiator.lastHeard, c.established ? c.toAcceptor.lastHeard : now);
    if (now > heard + kHubLinkTimeoutMs || (!c.established && now > c.toInitiator.lastHeard + kHubLinkTimeoutMs))
      silent.push_back(id);
  }
  for (u32 id : silent) CloseConnection(id, true, false, 0);
}

PeerHub::PeerHub(u64 seed) : state_(std::make_unique<State>()) {
  state_->dice.Reseed(seed);
  state_->seeds.Reseed(seed ^ 0x5EEDull);
}

PeerHub::~PeerHub() = default;

// Ownership of the link moves into the core, so the raw pointer is kept as the key by which the
// link's destructor removes this entry.
std::unique_ptr<PeerSession> PeerHub::CreateSession() {
  auto link = std::make_unique<LoopLink>(*state_);
  LoopLink* raw = link.get();
  auto core = std::make_unique<PeerSessionCore>(std::move(link));
  std::lock_guard guard(state_->lock);
  state_->sessions.emplace_back(raw, core.get());
  return core;
}

std::unique_ptr<PeerLink> PeerHub::CreateLink() { return std::make_unique<LoopLink>(*state_); }

// Restarts the dice from the given seed, so later rolls repeat for the same settings. Deliveries
// already queued keep their due times.
void PeerHub::SetFaults(const PeerFaults& faults) {
  std::lock_guard guard(state_->lock);
  state_->faults = faults;
  state_->dice.Reseed(faults.seed);
}

// Goes one millisecond at a time, a tick and then a service round, so Advance(10) lets sessions
// react ten times. The hub's lock is released during service, while advancing stays held.
void PeerHub::Advance(u32 milliseconds) {
  for (u32 step = 0; step < milliseconds; ++step) {
    std::lock_guard stepGuard(state_->advancing);
    std::vector<PeerSessionCore*> cores;
    u64 now = 0;
    {
      std::lock_guard guard(state_->lock);
      state_->Tick();
      now = state_->now;
      // A snapshot, because handlers may add or remove sessions during the round; a session
      // created in it is first serviced in the next step.
      for (const auto& [link, core] : state_->sessions) cores.push_back(core);
    }
    for (PeerSessionCore* core : cores) {
      // A handler may have ended a session of this round.
      bool live = false;
      {
        std::lock_guard guard(state_->lock);
        // Compares the pointer without following it, since the core may already be destroyed.
        for (const auto& [link, c] : state_->sessions) live |= c == core;
      }
      if (live) core->Service(now);
    }
  }
}

u64 PeerHub::Now() const {
  std::lock_guard guard(state_->lock);
  return state_->now;
}

void PeerHub::Silence(u16 port, bool silentNow) {
  std::lock_guard guard(state_->lock);
  auto& list = state_->silent;
  // Removing first keeps the port listed at most once, so a single call with false ends the
  // silence however often it was set.
  list.erase(std::remove(list.begin(), list.end(), port), list.end());
  if (silentNow) list.push_back(port);
}

PeerHubCounts PeerHub::Counts() const {
  std::lock_guard guard(state_->lock);
  return state_->counts;
}

// Created on first use and not deleted, because the detached thread keeps using it. Faults from
// the environment are applied before that thread starts; text that fails to parse leaves the
// defaults.
PeerHub& PeerHub::Process() {
  static PeerHub* hub = [] {
    auto* h = new PeerHub(1);
    if (const char* text = std::getenv("ORVANTA_NET_FAULTS")) {
      PeerFaults faults;
      std::string error;
      if (ParsePeerFaults(text, &faults, &error)) h->SetFaults(faults);
    }
    std::thread([h] {
      auto last = std::chrono::steady_clock::now();
      for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto now = std::chrono::steady_clock::now();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
        if (ms > 0) {
          h->Advance(u32(ms));
          // Moves by the whole milliseconds used rather than to now, so fractions are not lost:
          // after 1.7 ms the clock advances 1 and 0.7 counts toward the next round.
          last += std::chrono::milliseconds(ms);
        }
      }
    }).detach();
    return h;
  }();
  return *hub;
}

}  // namespace platform
