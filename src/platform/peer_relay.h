// A fault-injecting UDP relay in front of an ENet host: it owns the public port and forwards
// each remote source through a socket of its own (as a NAT would), faulting every datagram that
// comes in, so ENet's own recovery and time-outs are what a test exercises. The host's own
// connections leave through it too (unfaulted: the receiving peer's relay faults them), so a
// peer's faults cover every link it has and each datagram is faulted once.
#pragma once

#include <memory>

#include "platform/peer_link.h"

namespace platform {

class UdpRelay {
 public:
  UdpRelay();
  ~UdpRelay();  // stops the thread and closes every socket
  UdpRelay(const UdpRelay&) = delete;
  UdpRelay& operator=(const UdpRelay&) = delete;

  // Binds bindIp:publicPort (0: any) and forwards to target; false when the port is taken.
  bool Start(u32 bindIp, u16 publicPort, const LinkAddress& target);
  u16 PublicPort() const;
  // The remote a forwarding socket stands for; false for an address that is no such socket.
  bool SourceOf(const LinkAddress& relaySocket, LinkAddress* source) const;
  // The forwarding socket that stands for the remote, made when missing, so that what the
  // host sends to it leaves through the public port, faulted like what comes in; false when no
  // socket could be made.
  bool RouteTo(const LinkAddress& remote, LinkAddress* via);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform
