// SPDX-License-Identifier: GPL-3.0-or-later
// Our lobby server under load on 127.0.0.1 for 60 s (ORVANTA_LOBBY_LOAD_SECONDS changes it):
// 2,000 clients (250 loopback addresses, eight each) log in at once to open accounts, and each
// then whispers to itself every half second; through the run a quarter of them leave and log
// in again to a password account, checked with Argon2id; and all the while one more address
// tries 50 wrong passwords a second against a password account. Four client threads read
// every socket as it becomes readable, so a figure is the server's time and not the clients'
// queue. Printed: the latency (p50, p99 and max, in ms) of the first logins, of a login plus
// the answer to its first line, of the logins again with their password checks, and of the
// whispers; the answers and the wrong logins answered or turned away; and the process's
// resident memory after 10 s, at the end and at its peak (the server's output queues, the
// clients' buffers and the workers' Argon2id memory); and the server's network thread's time on
// a processor and runnable but waiting for one, which tells the machine's load apart from the
// server's work. The fair reference is one Argon2id check timed alone before the load: what a
// password login cannot go under.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lobby_server/lobby_server.h"
#include "support/lobby_block_bytes.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClients = 2000;
constexpr int kPerAddress = 8;
constexpr int kThreads = 4;
constexpr int kAgainEvery = 4;  // every fourth client logs in again through the run
constexpr int kDefaultRunSeconds = 60;
constexpr auto kWhisperEvery = std::chrono::milliseconds(500);
const char kPassword[] = "right-4417";

// ORVANTA_LOBBY_LOAD_SECONDS shortens (or lengthens) the run, for a quick look.
std::chrono::seconds RunLength() {
  const char* given = std::getenv("ORVANTA_LOBBY_LOAD_SECONDS");
  const int seconds = given != nullptr ? std::atoi(given) : 0;
  return std::chrono::seconds(seconds > 0 ? seconds : kDefaultRunSeconds);
}

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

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

void SendAll(int fd, const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t sent = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (sent <= 0) return;
    at += size_t(sent);
  }
}

std::string LoginBytes(const std::string& user, const std::string& password) {
  std::vector<u8> bytes = testing_support::LobbyFrame({'l', 'o', 'a', 'd'});
  const std::vector<u8> login = testing_support::LobbyFrame(
      testing_support::LobbyDeflate(testing_support::HandshakeLoginBytes(user, password, {})));
  bytes.insert(bytes.end(), login.begin(), login.end());
  return std::string(bytes.begin(), bytes.end());
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

double ResidentMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

struct Latencies {
  std::vector<double> logins, loginLines, again, againLines, whispers;
  void Add(const Latencies& other) {
    for (auto [to, from] : {std::pair{&logins, &other.logins}, {&loginLines, &other.loginLines},
                            {&again, &other.again}, {&againLines, &other.againLines},
                            {&whispers, &other.whispers}})
      to->insert(to->end(), from->begin(), from->end());
  }
};

// One client: its two frames (the answers to its information and its login), then lines.
struct LoadClient {
  int index = 0;
  int fd = -1;
  std::string user;
  u32 address = 0;
  int framesLeft = 0;
  bool again = false;     // this login is the one with the password
  bool firstLine = false;  // the next whisper answered is the login's first line
  bool waiting = false;
  bool leaving = false;   // waits for the server's close before logging in again
  u32 sequence = 0;
  std::string token;  // the text of the whisper awaiting its answer
  Clock::time_point loginSent, sent, nextWhisper, loginAgainAt;
  std::string in;
};

class ClientThread {
 public:
  ClientThread(std::vector<LoadClient> mine, u16 port) : clients(std::move(mine)), port(port) {}

  void Run(Clock::time_point end) {
    events = epoll_create1(0);
    size_t connected = 0;
    while (Clock::now() < end) {
      // Connect in small batches between reads, so no answer waits on the connecting.
      for (size_t batch = 0; connected < clients.size() && batch < 25; ++batch)
        LogIn(clients[connected++], false);
      epoll_event ready[256];
      const int count = epoll_wait(events, ready, 256, 2);
      const Clock::time_point now = Clock::now();
      for (int i = 0; i < count; ++i) Read(clients[ready[i].data.u32], now);
      for (LoadClient& c : clients) {
        if (c.fd < 0) continue;
        if (c.loginAgainAt != Clock::time_point{} && now >= c.loginAgainAt && !c.waiting && c.framesLeft == 0) {
          // Gone from the server before coming back, or the address would be one over its cap.
          c.loginAgainAt = {};
          c.leaving = true;
          shutdown(c.fd, SHUT_WR);
        } else if (c.framesLeft == 0 && !c.waiting && !c.leaving && now >= c.nextWhisper) {
          Whisper(c, now);
        }
      }
    }
    for (LoadClient& c : clients)
      if (c.fd >= 0) close(c.fd);
    close(events);
  }

  Latencies figures;
  u32 lost = 0;  // connections the server closed

 private:
  void LogIn(LoadClient& c, bool again) {
    c.again = again;
    c.user = (again ? "H" : "U") + std::to_string(c.index);
    c.fd = ConnectFrom(c.address, port);
    if (c.fd < 0) {
      ++lost;
      return;
    }
    epoll_event watch{};
    watch.events = EPOLLIN;
    watch.data.u32 = u32(&c - clients.data());
    epoll_ctl(events, EPOLL_CTL_ADD, c.fd, &watch);
    c.in.clear();
    c.framesLeft = 2;
    c.waiting = false;
    c.loginSent = Clock::now();
    SendAll(c.fd, LoginBytes(c.user, again ? kPassword : ""));
  }

  void Whisper(LoadClient& c, Clock::time_point now) {
    c.token = "t" + std::to_string(++c.sequence);
    c.sent = now;
    c.waiting = true;
    SendAll(c.fd, "/msg \"" + c.user + "\" \"" + c.token + "\"" + std::string(1, '\0'));
  }

  void Read(LoadClient& c, Clock::time_point now) {
    if (c.fd < 0) return;
    char chunk[65536];
    for (;;) {
      const ssize_t got = recv(c.fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (got == 0 && c.leaving) {
        close(c.fd);
        c.leaving = false;
        LogIn(c, true);
        return;
      }
      if (got == 0 || (got < 0 && errno != EAGAIN)) {
        ++lost;
        close(c.fd);
        c.fd = -1;
        return;
      }
      if (got < 0) break;
      c.in.append(chunk, size_t(got));
    }
    size_t at = 0;
    while (c.framesLeft > 0 && c.in.size() - at >= 4) {
      u32 total = 0;
      std::memcpy(&total, c.in.data() + at, 4);
      if (c.in.size() - at < total) break;
      at += total;
      if (--c.framesLeft > 0) continue;
      (c.again ? figures.again : figures.logins).push_back(Ms(c.loginSent, now));
      c.firstLine = true;
      Whisper(c, now);
    }
    // Only the whisper's own answer counts; the others' arrivals and departures pass by.
    const std::string answer = "\"" + c.token + "\"";
    for (size_t zero; c.framesLeft == 0 && (zero = c.in.find('\0', at)) != std::string::npos; at = zero + 1) {
      if (!c.waiting || c.in.compare(at, 6, "/msgc ") != 0) continue;
      if (zero - at < answer.size() || c.in.compare(zero - answer.size(), answer.size(), answer) != 0) continue;
      c.waiting = false;
      c.nextWhisper = now + kWhisperEvery;
      if (c.firstLine) {
        c.firstLine = false;
        (c.again ? figures.againLines : figures.loginLines).push_back(Ms(c.loginSent, now));
      } else {
        figures.whispers.push_back(Ms(c.sent, now));
      }
    }
    c.in.erase(0, at);
  }

  std::vector<LoadClient> clients;
  u16 port = 0;
  int events = -1;
};

// 50 wrong logins a second from one address, each on a connection of its own.
struct WrongLogins {
  u32 answered = 0;
  u32 turnedAway = 0;
  void Run(u16 port, Clock::time_point end) {
    Clock::time_point next = Clock::now();
    std::vector<int> open;
    const std::string bytes = LoginBytes("Ann", "wrong");
    while (Clock::now() < end) {
      while (Clock::now() >= next) {
        next += std::chrono::milliseconds(20);
        const int fd = ConnectFrom(0x7F000005u, port);
        if (fd < 0) {
          ++turnedAway;
          continue;
        }
        SendAll(fd, bytes);
        open.push_back(fd);
      }
      std::vector<pollfd> watched;
      for (int fd : open) watched.push_back({fd, POLLIN, 0});
      poll(watched.data(), nfds_t(watched.size()), 5);
      std::vector<int> kept;
      for (const pollfd& w : watched) {
        if (!(w.revents & (POLLIN | POLLHUP))) {
          kept.push_back(w.fd);
          continue;
        }
        char chunk[4096];
        (recv(w.fd, chunk, sizeof chunk, MSG_DONTWAIT) > 0 ? answered : turnedAway)++;
        close(w.fd);
      }
      open.swap(kept);
    }
    for (int fd : open) close(fd);
  }
};

void BM_LobbyServerUnderLoad(benchmark::State& state) {
  const std::string hash = lobby_server::HashPassword(kPassword);
  const Clock::time_point checkStart = Clock::now();
  const bool matched = lobby_server::MatchesHash(hash, kPassword);
  const double checkMs = Ms(checkStart, Clock::now());
  // The password accounts share one hash, so the server starts without 500 hashes to make.
  const std::string accountsFile = "/tmp/orvanta-lobby-load-" + std::to_string(getpid()) + ".txt";
  {
    std::ofstream file(accountsFile);
    file << "Ann " << hash << '\n';
    for (int i = 0; i < kClients; i += kAgainEvery) file << 'H' << i << ' ' << hash << '\n';
  }
  lobby_server::Options options;
  options.port = 0;
  options.maxConnections = kClients + 64;
  options.maxConnectionsPerAddress = kPerAddress;
  options.accountsFile = accountsFile;
  for (int i = 0; i < kClients; ++i) options.accounts.push_back("U" + std::to_string(i));
  lobby_server::Server server(options);
  server.SetOutput([](const std::string&) {});
  std::remove(accountsFile.c_str());
  if (!matched || !server.Listen()) {
    state.SkipWithError(matched ? server.Error().c_str() : "Argon2id check failed");
    return;
  }
  std::atomic<bool> stop{false};
  double serverOnCpuS = 0;
  double serverWaitingS = 0;
  std::thread serving([&] {
    pthread_setname_np(pthread_self(), "lobby-server");
    server.Run(stop);
    // The network thread's time on a processor and its time runnable but waiting for one.
    std::ifstream schedstat("/proc/thread-self/schedstat");
    double onCpuNs = 0;
    double waitingNs = 0;
    schedstat >> onCpuNs >> waitingNs;
    serverOnCpuS = onCpuNs / 1e9;
    serverWaitingS = waitingNs / 1e9;
  });
  const std::chrono::seconds run = RunLength();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + run;
    std::vector<std::vector<LoadClient>> shares(kThreads);
    for (int i = 0; i < kClients; ++i) {
      LoadClient c;
      c.index = i;
      c.address = 0x7F000000u + 10u + u32(i / kPerAddress);
      if (i % kAgainEvery == 0) {
        // Spread over the run so that the eight clients of an address come far apart.
        const int slot = (i / kAgainEvery) % 2 * (kClients / kAgainEvery / 2) + i / kAgainEvery / 2;
        c.loginAgainAt = start + run / 10 + (run * 8 / 10) * slot / (kClients / kAgainEvery);
      }
      shares[size_t(i % kThreads)].push_back(c);
    }
    std::vector<std::unique_ptr<ClientThread>> threads;
    for (auto& share : shares) threads.push_back(std::make_unique<ClientThread>(std::move(share), server.Port()));
    std::vector<std::thread> running;
    for (auto& thread : threads) running.emplace_back([&thread, end] { thread->Run(end); });
    WrongLogins wrong;
    std::thread wrongThread([&] { wrong.Run(server.Port(), end); });
    std::this_thread::sleep_until(start + std::min<Clock::duration>(std::chrono::seconds(10), run));
    const double residentAt10s = ResidentMb();
    for (std::thread& thread : running) thread.join();
    wrongThread.join();
    const double residentAtEnd = ResidentMb();
    Latencies all;
    u32 lost = 0;
    for (auto& thread : threads) {
      all.Add(thread->figures);
      lost += thread->lost;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto put = [&](const std::string& name, const std::vector<double>& values) {
      state.counters[name + "s"] = double(values.size());
      state.counters[name + "_p50_ms"] = Percentile(values, 0.5);
      state.counters[name + "_p99_ms"] = Percentile(values, 0.99);
      state.counters[name + "_max_ms"] = Percentile(values, 1.0);
    };
    put("login", all.logins);
    put("login_line", all.loginLines);
    put("password_login", all.again);
    put("password_login_line", all.againLines);
    put("whisper", all.whispers);
    state.counters["argon2_check_ms"] = checkMs;
    state.counters["closed_by_server"] = lost;
    state.counters["wrong_answered"] = wrong.answered;
    state.counters["wrong_turned_away"] = wrong.turnedAway;
    state.counters["rss_mb_at_10s"] = residentAt10s;
    state.counters["rss_mb_at_end"] = residentAtEnd;
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["run_s"] = double(run.count());
  }
  stop = true;
  serving.join();
  state.counters["server_thread_cpu_s"] = serverOnCpuS;
  state.counters["server_thread_waiting_for_cpu_s"] = serverWaitingS;
}
BENCHMARK(BM_LobbyServerUnderLoad)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
