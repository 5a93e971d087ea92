// The peer session's own wire format: a 4-byte header ("OP", version, kind) in front of every
// link message and enumeration datagram, and the bodies of the control messages, little-endian
// field by field. Readers check every length and count against the bytes and the caps (names
// kPeerMaxNameUnits units, reserved data kPeerMaxReservedBytes, kPeerMaxPlayers players) and
// answer which check failed; nothing is read past the end.
#pragma once

#include <string>
#include <vector>

#include "platform/peer_link.h"
#include "platform/peer_session.h"

namespace platform {

inline constexpr u8 kControlVersion = 1;
inline constexpr size_t kControlHeaderBytes = 4;

enum class ControlKind : u8 {
  JoinRequest = 1,   // joiner -> host, the first message on the link
  Welcome = 2,       // host -> joiner: ids, the session and its players
  PlayerAdded = 3,   // host -> players: a newcomer to expect
  PlayerRemoved = 4, // host -> players
  Hello = 5,         // newcomer -> an announced player, the first message on the link
  HelloAck = 6,      // the player accepted the newcomer
  Data = 7,          // the game's bytes follow the header
  SessionChanged = 8,// host -> players: a new application description
  Voice = 9,         // the voice layer's frames follow the header, never the game's
  EnumQuery = 16,    // datagram
  EnumAnswer = 17,   // datagram
};

enum class ControlCheck : u8 {
  Ok,
  BadMagic,
  BadVersion,
  BadKind,
  Truncated,
  NameTooLong,
  ReservedTooLong,
  TooManyPlayers,
  TrailingBytes,
  BadValue,
};
const char* ControlCheckText(ControlCheck check);

struct WirePlayer {
  u32 id = 0;
  LinkAddress address;  // where its traffic comes from
  u16 listenPort = 0;   // where it accepts links
  u32 joinOrder = 0;
  std::u16string name;
};

struct WireSession {
  u32 flags = 0;
  u32 maxPlayers = 0;
  PeerGuid instance;
  std::u16string name;
  std::vector<u8> reserved;
};

struct JoinRequest {
  PeerGuid application;
  PeerGuid instance;
  u16 listenPort = 0;
  std::u16string name;
  PeerPassword password;
};

struct Welcome {
  u32 yourId = 0;
  u32 hostId = 0;
  WireSession session;
  std::vector<WirePlayer> players;  // the joiner included
};

struct EnumQuery {
  PeerGuid application;
  u32 tag = 0;
  u32 stamp = 0;
};

struct EnumAnswer {
  u32 tag = 0;
  u32 stamp = 0;  // the query's, echoed
  PeerGuid application;
  u16 gamePort = 0;
  u32 currentPlayers = 0;
  WireSession session;
};

// The kind after a good header.
ControlCheck ReadControlHeader(const u8* data, size_t size, ControlKind* kind);

std::vector<u8> WriteJoinRequest(const JoinRequest& request);  // the caller zeroes it after use
std::vector<u8> WriteWelcome(const Welcome& welcome);
std::vector<u8> WritePlayerAdded(const WirePlayer& player);
std::vector<u8> WritePlayerId(ControlKind kind, u32 id);  // PlayerRemoved, HelloAck
std::vector<u8> WriteHello(u32 id, const PeerGuid& instance);
std::vector<u8> WriteDataFrame(const u8* data, size_t size, ControlKind kind = ControlKind::Data);
std::vector<u8> WriteSessionChanged(const WireSession& session);
std::vector<u8> WriteEnumQuery(const EnumQuery& query);
std::vector<u8> WriteEnumAnswer(const EnumAnswer& answer);

// Each reads a whole message, header included, of its own kind.
ControlCheck ReadJoinRequest(const u8* data, size_t size, JoinRequest* out);
ControlCheck ReadWelcome(const u8* data, size_t size, Welcome* out);
ControlCheck ReadPlayerAdded(const u8* data, size_t size, WirePlayer* out);
ControlCheck ReadPlayerId(const u8* data, size_t size, ControlKind kind, u32* id);
ControlCheck ReadHello(const u8* data, size_t size, u32* id, PeerGuid* instance);
ControlCheck ReadSessionChanged(const u8* data, size_t size, WireSession* out);
ControlCheck ReadEnumQuery(const u8* data, size_t size, EnumQuery* out);
ControlCheck ReadEnumAnswer(const u8* data, size_t size, EnumAnswer* out);

}  // namespace platform
