// A lobby client for the line tests: every event with its arguments as one text,
// "OnUserEntered(Bob, #Lobby, 3)" (a null text shows as "null"), and the bytes it queued.
#pragma once

#include <string>
#include <vector>

#include "lobby/lobby_client.h"

namespace lobby_test {

class CLineClient : public PVClient {
 public:
  CLineClient() : PVClient(0) {}

  std::vector<std::string> events;
  // The value differs from the 1 that the recording callbacks return, so a test can tell this
  // answer from theirs.
  i32 joinAnswer = 7;  // what OnJoinGameResult answers, to see it come back

  i32 Parse(const std::string& line) {
    const CWideString wide = CNarrowString(line.c_str()).ToWide();
    return ParseServerLine(wide.Text(), 0);
  }
  // The queued bytes, taken.
  std::string TakeQueued() {
    // The explicit length keeps zero bytes inside the string, and the copy must be made before
    // RemoveFront drops the bytes.
    std::string bytes(reinterpret_cast<const char*>(textOut.Data()), textOut.Length());
    textOut.RemoveFront(textOut.Length());
    return bytes;
  }
  // Puts a game straight into the client's list without a server line; only the name and the
  // address are set, the other fields stay as the entry's construction leaves them.
  void ListGame(const char16_t* name, u32 address) {
    CGameListEntry entry;
    entry.name = name;
    entry.hostAddress = address;
    games.Add(entry);
  }

  i32 OnLoginResult(i32 r, const char16_t* t) override { return Rec("OnLoginResult", {I(r), S(t)}); }
  i32 OnConnectFailed(i32 e) override { return Rec("OnConnectFailed", {I(e)}); }
  i32 OnServerDisconnect(i32 c, const char16_t* t) override {
    return Rec("OnServerDisconnect", {I(c), S(t)});
  }
  i32 OnConnectionClosed(i32 e) override { return Rec("OnConnectionClosed", {I(e)}); }
  i32 OnChannelText(const char16_t* u, const char16_t* m) override {
    return Rec("OnChannelText", {S(u), S(m)});
  }
  i32 OnPrivateMessage(const char16_t* u, const char16_t* m, i32 o) override {
    return Rec("OnPrivateMessage", {S(u), S(m), I(o)});
  }
  i32 OnAdminMessage(const char16_t* t) override { return Rec("OnAdminMessage", {S(t)}); }
  i32 OnServerInfo(const char16_t* t) override { return Rec("OnServerInfo", {S(t)}); }
  i32 OnChannelAdded(const char16_t* c) override { return Rec("OnChannelAdded", {S(c)}); }
  i32 OnGameAdded(const char16_t* g) override { return Rec("OnGameAdded", {S(g)}); }
  i32 OnUserEntered(const char16_t* u, const char16_t* o, u32 c) override {
    return Rec("OnUserEntered", {S(u), S(o), I(i64(c))});
  }
  i32 OnUserLeft(const char16_t* u, const char16_t* d) override {
    return Rec("OnUserLeft", {S(u), S(d)});
  }
  i32 OnChannelRemoved(const char16_t* c) override { return Rec("OnChannelRemoved", {S(c)}); }
  i32 OnGameRemoved(const char16_t* g) override { return Rec("OnGameRemoved", {S(g)}); }
  i32 OnChannelJoined(const char16_t* c) override { return Rec("OnChannelJoined", {S(c)}); }
  i32 OnLadderReceived() override { return Rec("OnLadderReceived", {}); }
  i32 OnHostGameResult(i32 r) override { return Rec("OnHostGameResult", {I(r)}); }
  i32 OnJoinGameResult(i32 r) override {
    // The 1 from Rec is dropped here, because the caller must get joinAnswer.
    Rec("OnJoinGameResult", {I(r)});
    return joinAnswer;
  }
  i32 OnReserved1(i32) override { return 1; }
  i32 OnReserved2(i32) override { return 1; }
  i32 OnWhoisResult(i32 r) override { return Rec("OnWhoisResult", {I(r)}); }
  i32 OnServerStatistics(u32 a, u32 b, u32 c, u32 d, u32 e, u32 f, u32 g, u32 h,
                         u32 i) override {
    return Rec("OnServerStatistics", {I(a), I(b), I(c), I(d), I(e), I(f), I(g), I(h), I(i)});
  }

 private:
  // Null and empty texts stay distinct: an empty second argument gives "OnUserLeft(Bob, )", a null
  // one "OnUserLeft(Bob, null)".
  static std::string S(const char16_t* t) {
    return t == nullptr ? "null" : CWideString(t).ToNarrow().Text();
  }
  // 64 bits hold both i32 and u32 values, so -1 prints as "-1" and 0xFFFFFFFF as "4294967295".
  static std::string I(i64 v) { return std::to_string(v); }
  i32 Rec(const char* name, std::vector<std::string> args) {
    std::string event = std::string(name) + "(";
    // The separator goes before each argument but the first; with no arguments the event reads
    // "OnLadderReceived()".
    for (size_t i = 0; i < args.size(); ++i) event += (i ? ", " : "") + args[i];
    events.push_back(event + ")");
    return 1;
  }
};

}  // namespace lobby_test
