// The loop back end: an in-process hub of peer sessions at 127.0.0.1 with a virtual clock.
// Advance moves the clock in 1 ms steps, delivers what is due and runs every session's service
// round, and so its handler, on the calling thread. Reliable datagrams may be delayed, never
// lost or reordered (a lost transmission is sent again); unsequenced ones and enumeration
// datagrams take the faults; links that hear nothing for kHubLinkTimeoutMs go, as ENet's do.
// The same seed and the same calls repeat a run exactly.
#pragma once

#include <memory>

#include "platform/peer_faults.h"
#include "platform/peer_session.h"

namespace platform {

class PeerLink;

inline constexpr u32 kHubLinkTimeoutMs = kLinkSilenceLimitMs;
inline constexpr u32 kHubPingIntervalMs = 500;
inline constexpr u32 kHubRetransmitMs = 50;

struct PeerHubCounts {
  u64 unsequencedSent = 0;
  u64 unsequencedLost = 0;
  u64 unsequencedDuplicated = 0;
  u64 unsequencedHeldBack = 0;
};

class PeerHub {
 public:
  explicit PeerHub(u64 seed = 1);
  ~PeerHub();
  PeerHub(const PeerHub&) = delete;
  PeerHub& operator=(const PeerHub&) = delete;

  // Sessions must go before their hub.
  std::unique_ptr<PeerSession> CreateSession();
  // Reseeds the dice with faults.seed.
  void SetFaults(const PeerFaults& faults);
  void Advance(u32 milliseconds);
  u64 Now() const;
  PeerHubCounts Counts() const;
  // Everything to and from the endpoint at port is lost while silent, as if its process were
  // stopped or its cable pulled; reliable traffic waits for the end of the outage.
  void Silence(u16 port, bool silent);
  // A bare link on the hub that no session drives: its owner calls Poll (hostile peers in tests).
  std::unique_ptr<PeerLink> CreateLink();

  // The hub of ORVANTA_NET=loop: a thread of its own advances it with the real clock.
  static PeerHub& Process();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform
