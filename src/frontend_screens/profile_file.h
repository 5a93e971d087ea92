// The profile file "UserInfo.dat": one deflated body holding the magic, the player's name, the
// online login, the watched videos, the interface schemes, the campaign lists, the options
// record and the reserved fields, written and read field by field.
//
// Reading goes through the whole inflated body in memory first, so every count is checked
// against the bytes that are really left; the state read is handed out only when every field
// was read.
#pragma once

#include "core/strings.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/options_state.h"
#include "platform/types.h"

class CStream;

inline constexpr u32 kProfileMagic = 0x03004955;  // "UI", 0, version 3
// No profile body comes near this; a larger one is refused before it is parsed.
inline constexpr u32 kMaxProfileBodySize = 1u << 20;
// Longest player name read while listing (UTF-16 units).
inline constexpr u32 kMaxProfileNameLength = 1024;

enum class ProfileReadResult {
  kOk,
  kCannotOpen,  // no such file, or it could not be inflated
  kTooLarge,
  kWrongMagic,
  kEmptyName,
  kDamaged,  // a field is cut short, or a count or length exceeds what is left
};

// The body fields; the password is the stored (sealed) form.
struct CProfileBody {
  CPlayerProfileState state;  // currentProfileFolder is not part of the file
  OptionsState options;
};

void WriteProfileBody(CStream& stream, const CProfileBody& body);
// Reads a whole body from an inflated stream; body is left partly filled on failure.
ProfileReadResult ReadProfileBody(CStream& stream, CProfileBody& body);
// The same over bytes in memory (the fuzz target's entry).
ProfileReadResult ReadProfileBodyBytes(const u8* data, u32 size, CProfileBody& body);

// The file as a whole: deflate level 6, no stream header.
bool WriteProfileFile(const char* path, const CProfileBody& body);
ProfileReadResult ReadProfileFile(const char* path, CProfileBody& body);
// Only the magic and the name, for listing and finding.
ProfileReadResult ReadProfileName(const char* path, CWideString& name);
