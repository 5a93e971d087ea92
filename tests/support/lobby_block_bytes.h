// The login exchange's blocks written field by field from their tables, for the lobby
// client's tests and the fuzz seeds: frames, the client's login blocks (inflated), the
// answers the server sends (deflated, as on the wire), and banner texture files.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace testing_support {

using LobbyGuidBytes = std::array<u8, 16>;

// u32 total length (counting itself), then the body.
std::vector<u8> LobbyFrame(const std::vector<u8>& body);
std::vector<u8> LobbyDeflate(const std::vector<u8>& plain);
// Empty for bytes that do not inflate to the end of a zlib stream.
std::vector<u8> LobbyInflate(const std::vector<u8>& packed);
// u32 byte count, then the bytes, no terminator.
void PutLobbyText(std::vector<u8>& out, const std::string& text);

// The handshake's block: user, password, two u32 zeros, banner count, GUIDs.
std::vector<u8> HandshakeLoginBytes(const std::string& user, const std::string& password,
                                    const std::vector<LobbyGuidBytes>& banners);
// Login's block: user, password, mode 0, banner count, GUIDs.
std::vector<u8> LoginCommandBytes(const std::string& user, const std::string& password,
                                  const std::vector<LobbyGuidBytes>& banners);
struct LobbyAccountDetails {
  std::string email;
  u32 number = 0;
  std::string location;
  u8 gender = 0;
  u8 age = 0;
  std::string description;
};
// CreateAccount's block: user, password, mode 1, e-mail, number, location, age, gender,
// description, banner count, GUIDs.
std::vector<u8> CreateAccountBytes(const std::string& user, const std::string& password,
                                   const LobbyAccountDetails& details,
                                   const std::vector<LobbyGuidBytes>& banners);

// The answer to the client information, deflated: code, counted text.
std::vector<u8> ClientInfoAnswerBytes(u32 code, const std::string& text);

struct LobbyBannerField {
  bool sent = false;         // M bytes of a texture file; else M = 0 and the GUID
  LobbyGuidBytes guid = {};
  std::vector<u8> bytes;
  u32 claimedSize = 0;       // when not 0, written as M in place of the bytes' size
};

struct LobbyLoginAnswerFields {
  u32 number = 1;
  std::string firstText = "Ann";
  std::string welcome = "Welcome";
  u8 value[8] = {};
  u32 counters[9] = {0, 12, 11, 3, 5, 0, 0, 4, 0};
  std::vector<std::pair<u8, std::string>> lists[3];
  bool endLists = true;  // false leaves the first list without its 0xFF, and stops there
  u8 userClass = 1;
  std::string channel = "#Lobby";
  LobbyBannerField banners[2];
};

// An accepted login answer, inflated; LobbyDeflate it for the wire.
std::vector<u8> AcceptedLoginAnswerPlain(const LobbyLoginAnswerFields& fields);
// A refused login answer, deflated: code, counted message.
std::vector<u8> RefusedLoginAnswerBytes(u32 code, const std::string& message);

// A small texture file behind a stream header that carries guid, as banner files are kept.
std::vector<u8> BannerFileBytes(const LobbyGuidBytes& guid);

}  // namespace testing_support
