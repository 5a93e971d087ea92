// What a searching player reads of a hosted session: the application data the room publishes,
// a mark byte (0 while the room is open, 0xFF once the game starts) and then the chosen map's
// title in UTF-16 with its terminating zero, 2 n + 3 bytes for n characters.
#pragma once

#include <string>
#include <vector>

#include "net/net_session.h"
#include "platform/peer_session.h"

namespace testing_support {

inline std::vector<u8> PublishedSessionData(CNetSession& net) {
  platform::PeerApplicationDesc desc;
  if (!net.Peer() || net.Peer()->GetApplicationDesc(&desc) != platform::kPeerOk) return {};
  return desc.reservedData;
}

inline std::vector<u8> SessionTitleBytes(u8 mark, const std::u16string& title) {
  std::vector<u8> out{mark};
  for (char16_t c : title + u'\0') {
    out.push_back(u8(c & 0xFF));
    out.push_back(u8(c >> 8));
  }
  return out;
}

}  // namespace testing_support
