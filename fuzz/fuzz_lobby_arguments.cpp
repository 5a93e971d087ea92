// Fuzz target for the lobby's argument syntax and the server list's settings value, both of
// which come from outside (the server's lines, the user's settings file): the input, up to its
// first zero byte, is 8-bit text. Nothing may overrun; a quoted argument gives back exactly
// what was quoted; the server list read, written and read again stays the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "lobby/lobby_line_syntax.h"
#include "lobby/server_list.h"

namespace {

void CheckArguments(const CNarrowString& text) {
  const CWideString wide = text.ToWide();
  for (i32 rest = 0; rest < 2; ++rest) {
    CWideString line = wide;
    while (!line.IsEmpty()) {
      const i32 before = line.Length();
      const CWideString argument = NextLobbyToken(line, rest);
      if (argument.Length() > before || line.Length() >= before) __builtin_trap();
    }
  }
  if (UnescapeLobbyText(wide).Length() > wide.Length()) __builtin_trap();
  CNarrowString quoted;
  AppendLobbyQuoted(quoted, text.Text());
  CWideString sent = quoted.ToWide();
  if (!(NextLobbyToken(sent, 0) == wide) || !sent.IsEmpty()) __builtin_trap();
}

bool SameServers(const CLobbyServerArray& a, const CLobbyServerArray& b) {
  if (a.GetSize() != b.GetSize()) return false;
  for (i32 i = 0; i < a.GetSize(); ++i) {
    if (!(a[i].name == b[i].name) || !(a[i].address == b[i].address)) return false;
  }
  return true;
}

void CheckServerList(const CNarrowString& text) {
  CLobbyServerArray read;
  ParseLobbyServerList(text.Text(), read);
  if (read.GetSize() > kMaxLobbyServers) __builtin_trap();
  for (const CLobbyServerEntry& entry : read) {
    if (entry.name.IsEmpty()) __builtin_trap();
  }
  // Once through the code page, what is written reads back as it was.
  CLobbyServerArray again;
  ParseLobbyServerList(FormatLobbyServerList(read).Text(), again);
  CLobbyServerArray third;
  ParseLobbyServerList(FormatLobbyServerList(again).Text(), third);
  if (!SameServers(again, third)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const CNarrowString text(std::string(bytes, strnlen(bytes, size)).c_str());
  CheckArguments(text);
  CheckServerList(text);
  return 0;
}
