// The lobby servers the user can choose from, as the user settings keep them: one value of
// 8-bit text holding, per server, its name and its address each in double quotes, with the
// lobby's escapes ("%" as "%25", a double quote as "%22") inside. Read from the user's
// settings, else the machine's; written to the user's only.
#pragma once

#include "core/grow_array.h"
#include "core/strings.h"
#include "platform/types.h"

struct CLobbyServerEntry {
  CWideString name;
  CWideString rowText;  // the name and the address in two columns of a rich-text row
  CWideString address;
  u32 value = 0;
};
using CLobbyServerArray = CGrowArray<CLobbyServerEntry, CUnsavedRecordTraits<CLobbyServerEntry>>;

// A list holding more is cut when read: the settings file is the user's, not the program's.
inline constexpr i32 kMaxLobbyServers = 256;

CLobbyServerEntry MakeLobbyServerEntry(const CWideString& name, const CWideString& address);
// Refuses an empty name and a name or address with control characters, which the settings
// file cannot keep.
bool IsStorableLobbyServer(const CWideString& name, const CWideString& address);
// Replaces servers by the entries of the value text; reading stops at an empty name.
void ParseLobbyServerList(const char* text, CLobbyServerArray& servers);
CNarrowString FormatLobbyServerList(const CLobbyServerArray& servers);
// Empties servers, then reads the settings; false when no text value with content exists.
bool LoadLobbyServerList(CLobbyServerArray& servers);
bool SaveLobbyServerList(const CLobbyServerArray& servers);
