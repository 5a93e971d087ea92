// The login answer block read into plain values before anything of it is kept: a damaged
// block changes nothing in the client and writes no file.
#pragma once

#include <vector>

#include "core/strings.h"
#include "lobby/lobby_client.h"
#include "platform/types.h"

// A banner of more bytes than this refuses the block.
inline constexpr u32 kMaxLobbyBanner = 1u << 20;

struct LobbyNameEntry {
  u8 index = 0;
  CWideString text;
};

struct LobbyBanner {
  bool sent = false;          // bytes follow; else the GUID of a file the client holds
  LobbyGuid guid;
  std::vector<u8> bytes;      // a texture file
};

struct LobbyLoginAnswer {
  u32 result = 0xFFFFFFFFu;
  CWideString message;        // of a refusal
  CWideString firstText;
  CWideString welcomeText;
  u32 counters[9] = {};
  std::vector<LobbyNameEntry> nameLists[3];
  u8 userClass = 0;
  CWideString channel;
  LobbyBanner banners[2];
};

enum class LoginAnswerRead {
  Ok,
  Damaged,          // the zlib body does not inflate to its end
  Cut,              // a field passes the end of the data
  UnendedNameList,  // a name list without its 0xFF
  BannerTooLarge,
  BannerNotTexture,
};
const char* LoginAnswerReadText(LoginAnswerRead outcome);

// Reads an inflated body: to the end of the data and no further.
LoginAnswerRead ReadLoginAnswer(const u8* data, u32 size, LobbyLoginAnswer& answer);
// Inflates a body off the wire and reads it.
LoginAnswerRead ReadLoginAnswerBody(const u8* body, u32 size, LobbyLoginAnswer& answer);
// The bytes hold a texture file (behind an optional stream header) that the texture reader
// takes whole.
bool IsBannerTexture(const std::vector<u8>& bytes);
