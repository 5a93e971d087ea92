// Fuzz target for the peer session's control messages and enumeration datagrams: every reader
// takes the bytes; what one accepts must write back to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/peer_control.h"

using namespace platform;

namespace {

// Sends each input through the header reader, then by its kind to one body reader, and traps if
// what was accepted doesn't write back byte for byte. A refused input just returns, so only
// accepting too much or losing bytes counts as a failure. Sizes are compared first, which keeps
// std::equal from reading past the end of data.
void Same(const std::vector<u8>& written, const uint8_t* data, size_t size) {
  if (written.size() != size || !std::equal(written.begin(), written.end(), data)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs above 262,144 bytes are skipped, not reported.
  if (size > (1 << 18)) return 0;
  ControlKind kind{};
  if (ReadControlHeader(data, size, &kind) != ControlCheck::Ok) return 0;
  switch (kind) {
    case ControlKind::JoinRequest: {
      JoinRequest m;
      if (ReadJoinRequest(data, size, &m) == ControlCheck::Ok) Same(WriteJoinRequest(m), data, size);
      break;
    }
    case ControlKind::Welcome: {
      Welcome m;
      if (ReadWelcome(data, size, &m) == ControlCheck::Ok) {
        // A round trip alone would not catch an oversized player list that reads and writes back
        // consistently, so the limit is checked separately.
        if (m.players.size() > kPeerMaxPlayers) __builtin_trap();
        Same(WriteWelcome(m), data, size);
      }
      break;
    }
    case ControlKind::PlayerAdded: {
      WirePlayer m;
      if (ReadPlayerAdded(data, size, &m) == ControlCheck::Ok) Same(WritePlayerAdded(m), data, size);
      break;
    }
    case ControlKind::PlayerRemoved:
    case ControlKind::HelloAck: {
      u32 id = 0;
      // Both messages share one reader and writer, so kind must go to each for the header to
      // match.
      if (ReadPlayerId(data, size, kind, &id) == ControlCheck::Ok) Same(WritePlayerId(kind, id), data, size);
      break;
    }
    case ControlKind::Hello: {
      u32 id = 0;
      PeerGuid instance;
      if (ReadHello(data, size, &id, &instance) == ControlCheck::Ok) Same(WriteHello(id, instance), data, size);
      break;
    }
    case ControlKind::Data:
    case ControlKind::Voice:
      // The payload is whatever follows the header, with no reader to refuse it. The unsigned
      // subtraction relies on ReadControlHeader having refused anything shorter than
      // kControlHeaderBytes; otherwise it would wrap.
      Same(WriteDataFrame(data + kControlHeaderBytes, size - kControlHeaderBytes, kind), data, size);
      break;
    case ControlKind::SessionChanged: {
      WireSession m;
      if (ReadSessionChanged(data, size, &m) == ControlCheck::Ok) Same(WriteSessionChanged(m), data, size);
      break;
    }
    case ControlKind::EnumQuery: {
      EnumQuery m;
      if (ReadEnumQuery(data, size, &m) == ControlCheck::Ok) Same(WriteEnumQuery(m), data, size);
      break;
    }
    case ControlKind::EnumAnswer: {
      EnumAnswer m;
      if (ReadEnumAnswer(data, size, &m) == ControlCheck::Ok) Same(WriteEnumAnswer(m), data, size);
      break;
    }
  }
  return 0;
}
