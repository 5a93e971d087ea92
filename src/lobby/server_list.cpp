// The lobby servers' settings value: its text, its reading and its writing.
#include "lobby/server_list.h"

#include <string>

#include "core/resource_strings.h"
#include "lobby/lobby_line_syntax.h"
#include "platform/registry.h"

namespace {

// Keeps the lobby servers as one string value in the registry and turns it into entries and back.
// Loading tries the user's root, then the machine's, cuts the text at its first zero and hands it
// to the parser; saving formats the entries and writes them to the user's root. Key and value
// names come from string resources, so both directions must build them through the same helpers.
std::string ResourceText(u32 id) {
  char text[kResourceStringMaxLength + 1] = {};
  LoadResourceString(id, text, sizeof text);
  return text;
}

std::string ServerListKey() {
  return std::string(platform::kProductKey) + "\\" + ResourceText(kResourceNetworkKey) + "\\" +
         ResourceText(kResourceLobbyKey);
}

bool HoldsControlCharacter(const CWideString& text) {
  for (i32 i = 0; i < text.Length(); ++i) {
    if (text[i] < 0x20 || text[i] == 0x7F) return true;
  }
  return false;
}

// The value of one root: a text with something before its terminator.
bool ReadValue(platform::RegistryRoot root, std::string& text) {
  const std::string key = ServerListKey();
  const std::string value = ResourceText(kResourceServerListValue);
  const char* name = value.c_str();
  if (platform::RegistryQueryType(root, key.c_str(), name) != platform::RegistryValueType::String) {
    return false;
  }
  return platform::RegistryQueryString(root, key.c_str(), name, &text);
}

}  // namespace

CLobbyServerEntry MakeLobbyServerEntry(const CWideString& name, const CWideString& address) {
  CLobbyServerEntry entry;
  entry.name = name;
  entry.address = address;
  // The row text is composed once from both parts, so changing name or address later leaves it
  // stale; build a new entry instead.
  entry.rowText = u"<t1=0l><t2=50%l>";
  entry.rowText.Append(name);
  entry.rowText.Append(u"<t+>");
  entry.rowText.Append(address);
  return entry;
}

bool IsStorableLobbyServer(const CWideString& name, const CWideString& address) {
  // An empty name would end the parsing and hide every server behind it, while an empty address is
  // accepted. FormatLobbyServerList does not check, so ask this before adding an entry.
  return !name.IsEmpty() && !HoldsControlCharacter(name) && !HoldsControlCharacter(address);
}

void ParseLobbyServerList(const char* text, CLobbyServerArray& servers) {
  servers.RemoveAll();
  CWideString rest = CNarrowString(text != nullptr ? text : "").ToWide();
  while (servers.GetSize() < kMaxLobbyServers) {
    // Tokens alternate between name and address, the order in which FormatLobbyServerList writes
    // them.
    const CWideString name = NextLobbyToken(rest, 0);
    if (name.IsEmpty()) break;
    const CWideString address = NextLobbyToken(rest, 0);
    servers.Add(MakeLobbyServerEntry(name, address));
  }
}

CNarrowString FormatLobbyServerList(const CLobbyServerArray& servers) {
  CNarrowString text;
  for (i32 i = 0; i < servers.GetSize(); ++i) {
    AppendLobbyQuoted(text, servers[i].name.ToNarrow().Text());
    AppendLobbyQuoted(text, servers[i].address.ToNarrow().Text());
  }
  return text;
}

bool LoadLobbyServerList(CLobbyServerArray& servers) {
  servers.RemoveAll();
  std::string text;
  // The machine's value is read only if the user's could not be; the two lists are never merged.
  if (!ReadValue(platform::RegistryRoot::CurrentUser, text) &&
      !ReadValue(platform::RegistryRoot::LocalMachine, text)) {
    return false;
  }
  // The stored string may carry its terminator inside the std::string, which would make an empty
  // value look filled.
  const size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  if (text.empty()) return false;
  ParseLobbyServerList(text.c_str(), servers);
  return servers.GetSize() > 0;
}

bool SaveLobbyServerList(const CLobbyServerArray& servers) {
  const std::string key = ServerListKey();
  // Once written, this value is found before the machine's at the next load.
  return platform::RegistrySetString(platform::RegistryRoot::CurrentUser, key.c_str(),
                                     ResourceText(kResourceServerListValue).c_str(),
                                     FormatLobbyServerList(servers).Text());
}
