// SPDX-License-Identifier: GPL-3.0-or-later
// Our lobby server under load on 127.0.0.1: 2,000 clients (250 loopback addresses, eight each)
// log in to open accounts and then send a whisper to themselves every half second, while one
// more address tries 50 wrong passwords a second against a hashed account. Printed: the
// latency of a login and of a whisper's answer (p50, p99, max, in ms), the logins and answers
// counted, how many wrong logins were answered or turned away, and the process's peak RSS.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "lobby_server/lobby_server.h"
#include "support/lobby_block_bytes.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClients = 2000;
constexpr int kPerAddress = 8;
constexpr auto kRun = std::chrono::seconds(20);
constexpr auto kWhisperEvery = std::chrono::milliseconds(500);

struct LoadClient {
  int fd = -1;
  std::string user;
  bool loggedIn = false;
  bool waiting = false;  // a login or a whisper awaits its answer
  Clock::time_point sent;
  Clock::time_point nextWhisper;
  std::vector<u8> in;
};

int ConnectFrom(u32 fromIp, u16 port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl(fromIp);
  bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void SendAll(int fd, const std::vector<u8>& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t sent = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (sent <= 0) return;
    at += size_t(sent);
  }
}

std::vector<u8> LoginBytes(const std::string& user, const std::string& password) {
  std::vector<u8> bytes = testing_support::LobbyFrame({'l', 'o', 'a', 'd'});
  const std::vector<u8> login = testing_support::LobbyFrame(
      testing_support::LobbyDeflate(testing_support::HandshakeLoginBytes(user, password, {})));
  bytes.insert(bytes.end(), login.begin(), login.end());
  return bytes;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

void BM_LobbyServerUnderLoad(benchmark::State& state) {
  lobby_server::Options options;
  options.port = 0;
  options.maxConnections = kClients + 64;
  options.maxConnectionsPerAddress = kPerAddress;
  options.accounts.push_back("Ann:right-4417");
  for (int i = 0; i < kClients; ++i) options.accounts.push_back("U" + std::to_string(i));
  lobby_server::Server server(options);
  server.SetOutput([](const std::string&) {});
  if (!server.Listen()) {
    state.SkipWithError(server.Error().c_str());
    return;
  }
  std::atomic<bool> stop{false};
  std::thread serving([&] { server.Run(stop); });
  for (auto _ : state) {
    std::vector<LoadClient> clients(kClients);
    std::vector<double> logins;
    std::vector<double> whispers;
    for (int i = 0; i < kClients; ++i) {
      LoadClient& c = clients[size_t(i)];
      c.user = "U" + std::to_string(i);
      c.fd = ConnectFrom(0x7F000000u + 10u + u32(i / kPerAddress), server.Port());
      if (c.fd < 0) continue;
      c.sent = Clock::now();
      c.waiting = true;
      SendAll(c.fd, LoginBytes(c.user, ""));
    }
    u32 wrongAnswered = 0;
    u32 wrongTurnedAway = 0;
    const Clock::time_point end = Clock::now() + kRun;
    Clock::time_point nextWrong = Clock::now();
    std::vector<int> wrong;
    while (Clock::now() < end) {
      // 50 wrong logins a second from one address, each on a connection of its own.
      while (Clock::now() >= nextWrong) {
        nextWrong += std::chrono::milliseconds(20);
        const int fd = ConnectFrom(0x7F000005u, server.Port());
        if (fd < 0) {
          ++wrongTurnedAway;
          continue;
        }
        SendAll(fd, LoginBytes("Ann", "wrong"));
        wrong.push_back(fd);
      }
      std::vector<pollfd> watched;
      for (const LoadClient& c : clients) watched.push_back({c.fd, POLLIN, 0});
      for (int fd : wrong) watched.push_back({fd, POLLIN, 0});
      poll(watched.data(), nfds_t(watched.size()), 5);
      const Clock::time_point now = Clock::now();
      for (size_t i = 0; i < clients.size(); ++i) {
        LoadClient& c = clients[i];
        if (c.fd < 0) continue;
        if (watched[i].revents & (POLLIN | POLLHUP)) {
          u8 chunk[65536];
          const ssize_t got = recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
          if (got <= 0) {
            close(c.fd);
            c.fd = -1;
            continue;
          }
          if (c.waiting) {
            const double ms = std::chrono::duration<double, std::milli>(now - c.sent).count();
            (c.loggedIn ? whispers : logins).push_back(ms);
            c.loggedIn = true;
            c.waiting = false;
            c.nextWhisper = now + kWhisperEvery;
          }
        }
        if (c.loggedIn && !c.waiting && now >= c.nextWhisper) {
          const std::string line = "/msg \"" + c.user + "\" \"load\"";
          std::vector<u8> bytes(line.begin(), line.end());
          bytes.push_back(0);
          c.sent = now;
          c.waiting = true;
          SendAll(c.fd, bytes);
        }
      }
      for (size_t i = 0; i < wrong.size();) {
        const pollfd& w = watched[clients.size() + i];
        if (w.revents & (POLLIN | POLLHUP)) {
          u8 chunk[4096];
          const ssize_t got = recv(wrong[i], chunk, sizeof chunk, MSG_DONTWAIT);
          if (got > 0) ++wrongAnswered;
          else ++wrongTurnedAway;
          close(wrong[i]);
          wrong.erase(wrong.begin() + long(i));
          watched.erase(watched.begin() + long(clients.size() + i));
          continue;
        }
        ++i;
      }
    }
    for (LoadClient& c : clients)
      if (c.fd >= 0) close(c.fd);
    for (int fd : wrong) close(fd);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["logins"] = double(logins.size());
    state.counters["login_p50_ms"] = Percentile(logins, 0.5);
    state.counters["login_p99_ms"] = Percentile(logins, 0.99);
    state.counters["whispers"] = double(whispers.size());
    state.counters["whisper_p50_ms"] = Percentile(whispers, 0.5);
    state.counters["whisper_p99_ms"] = Percentile(whispers, 0.99);
    state.counters["whisper_max_ms"] = Percentile(whispers, 1.0);
    state.counters["wrong_answered"] = wrongAnswered;
    state.counters["wrong_turned_away"] = wrongTurnedAway;
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
  }
  stop = true;
  serving.join();
}
BENCHMARK(BM_LobbyServerUnderLoad)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
