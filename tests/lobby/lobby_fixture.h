// What the lobby tests share: a client that writes each event as a line, the message pump
// with a deadline, a watchdog for cases that must not hang, the game's files in a temporary
// folder, and our lobby server on a thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/file_system.h"
#include "lobby/lobby_client.h"
#include "lobby_server/lobby_server.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "support/wd_archive_writer.h"

namespace lobby_test {

inline std::string Narrow(const char16_t* text) {
  if (text == nullptr) return "null";
  return CWideString(text).ToNarrow().Text();
}

// Every event as one line, "Name(arguments)"; the login state at each event is kept too.
class CRecordingClient : public PVClient {
 public:
  explicit CRecordingClient(platform::ISocketLayer& layer = platform::SystemSockets())
      : PVClient(0, layer) {}

  std::vector<std::string> events;
  std::vector<u32> statesAtEvents;
  std::vector<std::string> lines;  // handed to ParseServerLine
  std::vector<std::string>* order = nullptr;  // lines also go here when set
  bool disconnectOnClose = true;
  bool parseLines = false;  // also hand each line to the client's own parser

  bool Has(const std::string& prefix) const {
    for (const std::string& event : events) {
      if (event.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  }

  i32 ParseServerLine(const char16_t* line, u32 flags) override {
    lines.push_back(Narrow(line));
    if (order != nullptr) order->push_back("line " + lines.back());
    return parseLines ? PVClient::ParseServerLine(line, flags) : 1;
  }
  i32 OnLoginResult(i32 result, const char16_t* text) override {
    return Record("OnLoginResult(" + std::to_string(result) + ", " + Narrow(text) + ")");
  }
  i32 OnConnectFailed(i32 error) override {
    return Record("OnConnectFailed(" + std::to_string(error) + ")");
  }
  i32 OnServerDisconnect(i32 code, const char16_t* text) override {
    return Record("OnServerDisconnect(" + std::to_string(code) + ", " + Narrow(text) + ")");
  }
  i32 OnConnectionClosed(i32 error) override {
    Record("OnConnectionClosed(" + std::to_string(error) + ")");
    if (disconnectOnClose) Disconnect();
    return 1;
  }
  i32 OnChannelText(const char16_t*, const char16_t*) override { return Record("OnChannelText"); }
  i32 OnPrivateMessage(const char16_t*, const char16_t*, i32) override {
    return Record("OnPrivateMessage");
  }
  i32 OnAdminMessage(const char16_t*) override { return Record("OnAdminMessage"); }
  i32 OnServerInfo(const char16_t*) override { return Record("OnServerInfo"); }
  i32 OnChannelAdded(const char16_t*) override { return Record("OnChannelAdded"); }
  i32 OnGameAdded(const char16_t*) override { return Record("OnGameAdded"); }
  i32 OnUserEntered(const char16_t*, const char16_t*, u32) override {
    return Record("OnUserEntered");
  }
  i32 OnUserLeft(const char16_t*, const char16_t*) override { return Record("OnUserLeft"); }
  i32 OnChannelRemoved(const char16_t*) override { return Record("OnChannelRemoved"); }
  i32 OnGameRemoved(const char16_t*) override { return Record("OnGameRemoved"); }
  i32 OnChannelJoined(const char16_t*) override { return Record("OnChannelJoined"); }
  i32 OnLadderReceived() override { return Record("OnLadderReceived"); }
  i32 OnHostGameResult(i32) override { return Record("OnHostGameResult"); }
  i32 OnJoinGameResult(i32) override { return Record("OnJoinGameResult"); }
  i32 OnReserved1(i32) override { return 1; }
  i32 OnReserved2(i32) override { return 1; }
  i32 OnWhoisResult(i32) override { return Record("OnWhoisResult"); }
  i32 OnServerStatistics(u32, u32, u32, u32, u32, u32, u32, u32, u32) override {
    return Record("OnServerStatistics");
  }

 private:
  i32 Record(const std::string& event) {
    events.push_back(event);
    statesAtEvents.push_back(loginState);
    return 1;
  }
};

// Runs the main thread's message pump until done() or the time is up; true when done.
inline bool PumpUntil(const std::function<bool()>& done, int limitMs = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    platform::WindowMessage message;
    while (platform::PeekMessage(&message, true)) platform::DispatchMessage(message);
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Ends the process when a case outlives its limit: a hang fails loudly instead of stalling.
class Watchdog {
 public:
  explicit Watchdog(int limitMs) {
    thread = std::thread([this, limitMs] {
      std::unique_lock<std::mutex> guard(lock);
      if (!ended.wait_for(guard, std::chrono::milliseconds(limitMs), [this] { return disarmed; })) {
        std::fprintf(stderr, "watchdog: case still running after %d ms\n", limitMs);
        std::abort();
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> guard(lock);
      disarmed = true;
    }
    ended.notify_all();
    thread.join();
  }

 private:
  std::mutex lock;
  std::condition_variable ended;
  bool disarmed = false;
  std::thread thread;
};

// The game's data and output folder in a temporary folder, with the file system started
// over it; files put there before Start() are found.
class LobbyFiles {
 public:
  LobbyFiles() { platform::InitVideo(platform::VideoBackEndKind::Headless); }
  ~LobbyFiles() {
    ResetVirtualFileSystem();
    config.reset();
  }
  void Start() {
    const std::string key = std::string(platform::kProductKey) + "\\FileSystem";
    config.reset();
    ResetVirtualFileSystem();
    config.emplace(std::vector<fixture::RegValue>{{key, "DataPath", folder.Game() + "/>"},
                                                  {key, "OutputDir", folder.Game()}},
                   std::vector<fixture::RegValue>{});
    StartVirtualFileSystem("lobby_tests", "Orvanta", "00000000-0000-0000-0000-000000000000", 0);
  }
  fixture::TempFolder folder;
  std::optional<fixture::TempConfig> config;
};

// Our lobby server on a thread, on a free port of 127.0.0.1; its output kept as lines.
class ServerThread {
 public:
  explicit ServerThread(lobby_server::Options options) {
    options.port = 0;
    server = std::make_unique<lobby_server::Server>(std::move(options));
    server->SetOutput([this](const std::string& line) {
      std::lock_guard<std::mutex> guard(lock);
      output.push_back(line);
    });
    server->SetFrameObserver([this](const std::vector<u8>& body) {
      std::lock_guard<std::mutex> guard(lock);
      frames.push_back(body);
    });
    listening = server->Listen();
    if (listening) thread = std::thread([this] { server->Run(stop); });
  }
  ~ServerThread() {
    stop = true;
    if (thread.joinable()) thread.join();
  }
  u16 Port() const { return server->Port(); }
  std::vector<std::string> Output() {
    std::lock_guard<std::mutex> guard(lock);
    return output;
  }
  std::vector<std::vector<u8>> Frames() {
    std::lock_guard<std::mutex> guard(lock);
    return frames;
  }

  bool listening = false;

 private:
  std::unique_ptr<lobby_server::Server> server;
  std::atomic<bool> stop{false};
  std::thread thread;
  std::mutex lock;
  std::vector<std::string> output;
  std::vector<std::vector<u8>> frames;
};

inline constexpr u8 kClientInfo[] = {'t', 'e', 's', 't', ' ', 'c', 'l', 'i', 'e', 'n', 't'};

// Makes the socket window and connects to 127.0.0.1:port.
inline void ConnectTo(PVClient& client, u16 port, const char16_t* user, const char16_t* password) {
  if (client.window == 0) client.CreateSocketWindow(kClientInfo, sizeof kClientInfo, 0);
  client.Connect(u"127.0.0.1", port, user, password, 0);
}

}  // namespace lobby_test
