// SPDX-License-Identifier: GPL-3.0-or-later
// Raw TCP clients on 127.0.0.1 of our lobby server, for its fuzz targets and tests: the server
// runs on the caller's own thread, so every byte a client sends has been served before the
// next step; and the check that a good client still logs in and is answered.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lobby_server/lobby_server.h"
#include "support/lobby_block_bytes.h"

namespace served_lobby {

// Rounds of the server after a step: the first accepts, the second reads what came with it.
inline void Serve(lobby_server::Server& server) {
  for (int i = 0; i < 3; ++i) server.Step(0);
  // Password work answers at a later round; the count is a guard against a lost outcome.
  for (int i = 0; i < 2000 && server.PasswordWorkPending() != 0; ++i) server.Step(2);
  server.Step(0);
}

class Client {
 public:
  Client() = default;
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client() { Close(); }

  bool Open(u16 port) {
    Close();
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      Close();
      return false;
    }
    return true;
  }
  bool IsOpen() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    received_.clear();
  }

  // Sends everything, serving the server whenever the socket's buffer is full; false when the
  // server closed the connection.
  bool Send(lobby_server::Server& server, const std::vector<u8>& bytes) {
    for (size_t at = 0; fd_ >= 0 && at < bytes.size();) {
      const ssize_t sent = send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent > 0) {
        at += size_t(sent);
        continue;
      }
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      Serve(server);
      Drain();
    }
    Serve(server);
    return Drain();
  }

  // Takes what the server sent; false once it has closed the connection.
  bool Drain() {
    if (fd_ < 0) return false;
    u8 chunk[8192];
    for (;;) {
      const ssize_t got = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
      if (got > 0) {
        // What a client keeps is capped, as the game's is.
        if (received_.size() < (4u << 20)) received_.insert(received_.end(), chunk, chunk + got);
        continue;
      }
      if (got == 0) return false;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
  }

  // The lines that came after the first frames, each without its zero byte; the last, cut
  // one is left out.
  std::vector<std::string> LinesAfter(size_t frames) const {
    size_t at = 0;
    for (size_t i = 0; i < frames; ++i) {
      u32 total = 0;
      if (received_.size() - at < 4) return {};
      std::memcpy(&total, received_.data() + at, 4);
      if (total < 4 || received_.size() - at < total) return {};
      at += total;
    }
    std::vector<std::string> lines;
    for (;;) {
      const auto zero = std::find(received_.begin() + long(at), received_.end(), u8(0));
      if (zero == received_.end()) return lines;
      lines.emplace_back(received_.begin() + long(at), zero);
      at = size_t(zero - received_.begin()) + 1;
    }
  }

  // The first u32 of the body of the frame at index (0: the answer to the client information),
  // inflated; false while it has not come whole.
  bool FrameCode(size_t index, u32* code) const {
    size_t at = 0;
    for (size_t i = 0;; ++i) {
      if (received_.size() - at < 4) return false;
      u32 total = 0;
      std::memcpy(&total, received_.data() + at, 4);
      if (total < 4 || received_.size() - at < total) return false;
      if (i == index) {
        const std::vector<u8> plain = testing_support::LobbyInflate(
            std::vector<u8>(received_.begin() + long(at + 4), received_.begin() + long(at + total)));
        if (plain.size() < 4) return false;
        std::memcpy(code, plain.data(), 4);
        return true;
      }
      at += total;
    }
  }

 private:
  int fd_ = -1;
  std::vector<u8> received_;
};

// A good client after whatever came before: its client information and the login of an open
// account are both answered with code 0. False too when it cannot connect (good stays closed).
inline bool GoodClientLogsIn(lobby_server::Server& server, const std::string& user, Client& good) {
  if (!good.Open(server.Port())) return false;
  good.Send(server, testing_support::LobbyFrame({'i', 'n', 'f', 'o', 0}));
  const std::vector<u8> login =
      testing_support::LobbyFrame(testing_support::LobbyDeflate(testing_support::HandshakeLoginBytes(user, "", {})));
  good.Send(server, login);
  u32 info = 1;
  u32 answer = 1;
  return good.FrameCode(0, &info) && info == 0 && good.FrameCode(1, &answer) && answer == 0;
}

inline bool GoodClientLogsIn(lobby_server::Server& server, const std::string& user) {
  Client good;
  return GoodClientLogsIn(server, user, good);
}

// A folder of the server's files for one process, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    char name[] = "/tmp/orvanta_lobby_files_XXXXXX";
    if (mkdtemp(name) != nullptr) path = name;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string path;  // empty when none could be made
};

// A line of the server's log is one printable line: no client can forge entries in it.
inline bool PrintableLine(const std::string& line) {
  for (char c : line) {
    if (u8(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace served_lobby
