// Network sessions on the peer hub's virtual clock for the session's tests: each context is a
// started session whose screen callbacks write lines ("list -1", "list 0 Ann", "joined 1 Bob",
// "left 1 Bob", "connect 0x0", "chat 1 hi"), hosted or joined at 127.0.0.1:2300. Step advances
// the clock and runs every context's frame step.
#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/net_session.h"
#include "net/net_addresses.h"
#include "net/net_frame_step.h"
#include "platform/peer_hub.h"
#include "support/peer_recorder.h"

namespace testing_support {

struct NetSessionLog {
  std::vector<std::string> lines;
  bool Has(const std::string& line) const;
  size_t CountOf(const std::string& line) const;
};

class NetHubGame {
 public:
  explicit NetHubGame(u64 seed = 7);
  ~NetHubGame();

  // A started session on the hub with TCP/IP selected and the game's application.
  CNetSession& Add();
  bool Host(CNetSession& net, const std::u16string& name, const std::u16string& password = u"",
            u32 port = 2300);
  // Joins the first host answering at 127.0.0.1:port.
  bool Join(CNetSession& net, const std::u16string& name, const std::u16string& password = u"",
            u32 port = 2300, u32 acceptAnyHost = 1);
  void Step(u32 milliseconds = 10);
  // Steps until done, or the limit of virtual time; answers done().
  bool StepUntil(const std::function<bool()>& done, u32 limitMs = 20000);
  NetSessionLog& Log(CNetSession& net);
  // The state bits of the table's entries that are taken, slot by slot (0 for free ones,
  // trailing free ones left out).
  static std::vector<u32> States(CNetSession& net);

  platform::PeerHub hub;
  platform::PeerGuid application;
  std::vector<std::unique_ptr<CNetSession>> sessions;

 private:
  std::vector<std::unique_ptr<NetSessionLog>> logs_;
};

std::string NarrowText(const char16_t* text);


namespace net_hub_game_detail {

inline NetSessionLog& LogOf(void* context) { return *static_cast<NetSessionLog*>(context); }

inline void Write(void* context, const std::string& line) { LogOf(context).lines.push_back(line); }

inline void OnPlayerList(i32 slot, const char16_t* name, void* context) {
  Write(context, slot < 0 ? "list -1" : "list " + std::to_string(slot) + " " + NarrowText(name));
}
inline void OnJoined(i32 slot, const char16_t* name, void* context) {
  Write(context, "joined " + std::to_string(slot) + " " + NarrowText(name));
}
inline void OnLeft(i32 slot, const char16_t* name, void* context) {
  Write(context, "left " + std::to_string(slot) + " " + NarrowText(name));
}
inline void OnConnect(u32 result, void* context) {
  char line[32];
  std::snprintf(line, sizeof line, "connect 0x%x", result);
  Write(context, line);
}
inline void OnChat(i32 slot, const char16_t* text, void* context) {
  Write(context, "chat " + std::to_string(slot) + " " + NarrowText(text));
}

}  // namespace net_hub_game_detail

inline bool NetSessionLog::Has(const std::string& line) const {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

inline size_t NetSessionLog::CountOf(const std::string& line) const {
  return size_t(std::count(lines.begin(), lines.end(), line));
}

inline std::string NarrowText(const char16_t* text) {
  std::string out;
  for (; text && *text; ++text) out.push_back(*text < 0x80 ? char(*text) : '?');
  return out;
}

inline NetHubGame::NetHubGame(u64 seed) : hub(seed), application(RandomApplicationGuid()) {}

inline NetHubGame::~NetHubGame() {
  for (auto& net : sessions) net->Close();
  sessions.clear();
}

inline CNetSession& NetHubGame::Add() {
  platform::PeerHub* h = &hub;
  sessions.push_back(std::make_unique<CNetSession>([h] { return h->CreateSession(); }, [h] { return h->Now(); }));
  logs_.push_back(std::make_unique<NetSessionLog>());
  CNetSession& net = *sessions.back();
  net.Start(1, 0);
  SelectServiceProvider(0, net);
  net.netApplicationGuid = application;
  void* log = logs_.back().get();
  using namespace net_hub_game_detail;
  net.callbacks.playerList = &OnPlayerList;
  net.callbacks.playerListContext = log;
  net.callbacks.playerJoined = &OnJoined;
  net.callbacks.playerJoinedContext = log;
  net.callbacks.playerLeft = &OnLeft;
  net.callbacks.playerLeftContext = log;
  net.callbacks.connectResult = &OnConnect;
  net.callbacks.connectResultContext = log;
  net.callbacks.chat = &OnChat;
  net.callbacks.chatContext = log;
  return net;
}

inline bool NetHubGame::Host(CNetSession& net, const std::u16string& name, const std::u16string& password, u32 port) {
  return HostSession(name.c_str(), name.c_str(), password.c_str(), port, net);
}

inline bool NetHubGame::Join(CNetSession& net, const std::u16string& name, const std::u16string& password, u32 port,
                      u32 acceptAnyHost) {
  CNetSessionLockHold hold(net);
  SetJoinAddress(u"127.0.0.1", port, name.c_str(), password.c_str(), acceptAnyHost, net);
  return StartHostEnumeration(net);
}

inline void NetHubGame::Step(u32 milliseconds) {
  hub.Advance(milliseconds);
  for (auto& net : sessions) NetworkFrameStep(*net);
}

inline bool NetHubGame::StepUntil(const std::function<bool()>& done, u32 limitMs) {
  for (u32 t = 0; t < limitMs; t += 10) {
    if (done()) return true;
    Step(10);
  }
  return done();
}

inline NetSessionLog& NetHubGame::Log(CNetSession& net) {
  for (size_t i = 0; i < sessions.size(); ++i)
    if (sessions[i].get() == &net) return *logs_[i];
  static NetSessionLog none;
  return none;
}

inline std::vector<u32> NetHubGame::States(CNetSession& net) {
  std::vector<u32> states;
  for (const CNetPlayerEntry& entry : net.netPlayerTable) states.push_back(entry.state);
  while (!states.empty() && states.back() == 0) states.pop_back();
  return states;
}

}  // namespace testing_support
