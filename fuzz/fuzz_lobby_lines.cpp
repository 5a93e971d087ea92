// Fuzz target for the lines a hostile lobby server may send: the input is cut at its zero
// bytes into lines, each taken apart by the tokenizer in both modes and handed to the
// client's parser. Nothing may overrun, the client's lists stay within their caps and agree
// with each other, and a good line after all of them is still understood.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lobby/lobby_line_syntax.h"
#include "lobby/quiet_lobby_client.h"

namespace {

// Sends take everything, so confirmations do not pile up in the queue.
class CSinkSockets final : public platform::ISocketLayer {
 public:
  u32 AsyncGetHostByName(platform::WindowHandle, u32, const char*, u8*, u32) override { return 0; }
  i32 CancelAsyncRequest(u32) override { return 0; }
  i32 AsyncSelect(platform::SocketHandle, platform::WindowHandle, u32, u32) override { return 0; }
  i32 GetLastError() override { return platform::kSocketErrorWouldBlock; }
  platform::SocketHandle OpenSocket(i32, i32, i32) override { return 1; }
  i32 Connect(platform::SocketHandle, const u8*, i32) override { return 0; }
  i32 SetNonBlocking(platform::SocketHandle, bool) override { return 0; }
  i32 Send(platform::SocketHandle, const u8*, i32 length, i32) override { return length; }
  i32 Receive(platform::SocketHandle, u8*, i32, i32) override { return -1; }
  i32 CloseSocket(platform::SocketHandle) override { return 0; }
};

class CCheckingClient final : public CQuietLobbyClient {
 public:
  explicit CCheckingClient(platform::ISocketLayer& sockets) : CQuietLobbyClient(0, sockets) {}
  bool sawGoodLine = false;
  i32 OnChannelText(const char16_t* user, const char16_t* message) override {
    sawGoodLine = CWideString(user) == u"Ann" && CWideString(message) == u"ok";
    return 1;
  }
};

void CheckTokens(const CWideString& text) {
  for (i32 rest = 0; rest < 2; ++rest) {
    CWideString line = text;
    // Every call takes at least one character, and no token is longer than what it came from.
    while (!line.IsEmpty()) {
      const i32 before = line.Length();
      const CWideString token = NextLobbyToken(line, rest);
      if (token.Length() > before || line.Length() >= before) __builtin_trap();
    }
  }
}

void CheckRecords(const CCheckingClient& client) {
  if (client.games.GetSize() > kMaxLobbyGames) __builtin_trap();
  const CWhoisRecord& w = client.whoisRecord;
  const i32 entries = w.entryIndices.GetSize();
  if (w.lastPlayed.GetSize() != entries) __builtin_trap();
  for (const CGrowArray<u32>* list : {&w.victories, &w.defeats, &w.disconnects, &w.positions,
                                      &w.ranks}) {
    if (list->GetSize() != kWhoisPeriods * entries) __builtin_trap();
  }
  // Entries may repeat (the line's length bounds them); each names a game type and a ladder.
  for (i32 index : w.entryIndices) {
    if (index < 0 || index >= client.ladderNames.GetSize() || index >= client.nameListA.GetSize()) {
      __builtin_trap();
    }
  }
  for (const LadderRow& row : client.ladderRows) {
    if (std::char_traits<char16_t>::length(row.name) > 255) __builtin_trap();
    if (std::char_traits<char16_t>::length(row.lastPlayed) > 265) __builtin_trap();
  }
  for (const LobbyRoomSlot& slot : client.roomPlayers) {
    if (std::char_traits<char16_t>::length(slot.name) > 255) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  CSinkSockets sockets;
  CCheckingClient client(sockets);
  client.socket = 1;
  // The first byte chooses the client's situation: in a game room, with a join pending.
  if (data[0] & 1) client.gameState = 21;
  if (data[0] & 2) client.currentGame.hostAddress = 0x0100007F;
  for (const char16_t* name : {u"Skirmish", u"Conquest"}) client.nameListA.Add(CWideString(name));
  for (const char16_t* name : {u"Overall", u"", u"Weekly"}) client.ladderNames.Add(CWideString(name));
  const char* text = reinterpret_cast<const char*>(data + 1);
  const size_t length = size - 1;
  for (size_t at = 0; at < length;) {
    const void* zero = std::memchr(text + at, 0, length - at);
    const size_t end = zero != nullptr ? size_t(static_cast<const char*>(zero) - text) : length;
    const CWideString line = CNarrowString(text + at, i32(end - at)).ToWide();
    CheckTokens(line);
    client.ParseServerLine(line.Text(), 0);
    CheckRecords(client);
    if (client.textOut.Length() != 0) __builtin_trap();
    at = end + 1;
  }
  client.ParseServerLine(u"/send \"Ann\" \"ok\"", 0);
  if (!client.sawGoodLine) __builtin_trap();
  client.socket = platform::kInvalidSocket;
  return 0;
}
