// A fault-injecting UDP relay in front of an ENet host: it owns the public port and forwards
// each remote source through a socket of its own (as a NAT would), faulting every datagram both
// ways, so ENet's own recovery and time-outs are what a test exercises.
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

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform
