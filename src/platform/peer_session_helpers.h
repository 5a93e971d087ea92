// What the peer session's sources share: the service round's limits, the event id of voice
// frames and the conversions between a session's description and what the wire carries. Only
// the peer session's own sources include it.
#pragma once

#include "platform/peer_session_core.h"

namespace platform::peer_helpers {

// Voice frames travel through the event queue beside the handler's messages, under an id the
// handler never sees.
inline constexpr u32 kVoiceFrameEvent = 0xFFFF7001;

// The hub's and ENet's round trip are both far below this; a service round waits at most this.
inline constexpr u32 kServiceWaitMs = 5;
inline constexpr u32 kReportedDrops = 20;

inline PeerAddress AddressOf(const LinkAddress& a, u16 port) {
  PeerAddress address;
  const std::string text = LinkAddress{a.ip, 0}.Text();
  const std::string dotted = text.substr(0, text.find(':'));
  address.hostname.assign(dotted.begin(), dotted.end());
  address.port = port;
  return address;
}

inline bool IsResultCode(u32 reason) { return (reason & 0x80000000u) != 0; }

// The player limit a description asks for: 0, or more than a session holds, asks for the most.
inline u32 MaxPlayersOf(const PeerApplicationDesc& desc) {
  return desc.maxPlayers == 0 || desc.maxPlayers > kPeerMaxPlayers ? kPeerMaxPlayers : desc.maxPlayers;
}

// Whether a description's name, published data and password fit what the wire carries.
inline bool FitsTheWire(const PeerApplicationDesc& desc) {
  return desc.sessionName.size() <= kPeerMaxNameUnits && desc.reservedData.size() <= kPeerMaxReservedBytes &&
         desc.password.View().size() <= kPeerMaxNameUnits;
}

// What a session's description on the wire says, into desc; the application and the player
// count travel beside it.
inline void TakeWireSession(const WireSession& wire, PeerApplicationDesc& desc) {
  desc.flags = wire.flags;
  desc.maxPlayers = wire.maxPlayers;
  desc.instance = wire.instance;
  desc.sessionName = wire.name;
  desc.reservedData = wire.reserved;
}

}  // namespace platform::peer_helpers
