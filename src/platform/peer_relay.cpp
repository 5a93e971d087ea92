// The relay's thread: one public socket, one forwarding socket per remote source, and a queue of
// delayed datagrams.
#include "platform/peer_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <queue>
#include <vector>

#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/peer_faults.h"
#include "platform/threads.h"

namespace platform {

namespace relay_parts {

// Sources beyond this share the oldest one's socket slot: a flood of forged sources cannot run
// the process out of descriptors.
constexpr size_t kMaxSources = 64;
constexpr size_t kMaxDatagram = 65536;
// A running relay reports what it did to the datagrams this often, and once more as it stops,
// so even a process that is killed leaves recent figures behind.
constexpr u64 kCountReportPeriodMs = 10000;

u64 NowMs() { return ReadPerformanceCounter() / 1'000'000; }

sockaddr_in ToSockaddr(const LinkAddress& a) {
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_addr.s_addr = htonl(a.ip);
  s.sin_port = htons(a.port);
  return s;
}

LinkAddress FromSockaddr(const sockaddr_in& s) { return {ntohl(s.sin_addr.s_addr), ntohs(s.sin_port)}; }

int BoundSocket(u32 ip, u16 port, u16* boundPort) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const sockaddr_in address = ToSockaddr({ip, port});
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  *boundPort = ntohs(bound.sin_port);
  return fd;
}

struct Source {
  LinkAddress remote;
  int fd = -1;
  u16 localPort = 0;
  u64 lastUsedMs = 0;
};

struct FaultCounts {
  u64 datagrams = 0;
  u64 lost = 0;
  u64 duplicated = 0;
  u64 reordered = 0;
};

void ReportCounts(const FaultCounts& c) {
  ReportProblem("network relay: %llu datagrams, %llu lost, %llu duplicated, %llu reordered",
                static_cast<unsigned long long>(c.datagrams), static_cast<unsigned long long>(c.lost),
                static_cast<unsigned long long>(c.duplicated), static_cast<unsigned long long>(c.reordered));
}

struct Pending {
  u64 due = 0;
  u64 order = 0;
  int fd = -1;  // -1: the public socket
  LinkAddress to;
  std::vector<u8> bytes;
  bool operator>(const Pending& o) const { return due != o.due ? due > o.due : order > o.order; }
};

}  // namespace relay_parts

using namespace relay_parts;

struct UdpRelay::State {
  mutable std::mutex lock;  // sources, for SourceOf
  int publicFd = -1;
  u16 publicPort = 0;
  u32 bindIp = 0;
  LinkAddress target;
  int wakeFd = -1;
  std::atomic<bool> stop{false};  // set by the destructor, read by the relay's thread
  std::vector<Source> sources;
  std::priority_queue<Pending, std::vector<Pending>, std::greater<Pending>> queue;
  u64 order = 0;
  FaultSource faultSource;
  PeerFaults faults;
  FaultDice dice;
  FaultCounts counts;
  u64 lastReportMs = 0;
  Thread thread;

  // fromFd is the forwarding socket a datagram from outside goes on to the host by, or -1 for
  // what the host sends out, which leaves at once: a datagram between two peers passes the
  // sender's relay and the receiver's, and only the receiver's faults it.
  void Forward(int fromFd, const LinkAddress& to, const u8* data, size_t size, u64 now) {
    bool changed = false;
    const PeerFaults& current = faultSource.At(now, &changed);
    if (changed) {
      faults = current;
      dice.Reseed(faults.seed);
    }
    FaultVerdict v;  // what leaves: one copy, now
    if (fromFd >= 0) {
      v = dice.Roll(faults);
      ++counts.datagrams;
      counts.lost += v.copies == 0;
      counts.duplicated += v.copies == 2;
      counts.reordered += v.copies != 0 && v.reordered;
    }
    for (u32 copy = 0; copy < v.copies; ++copy) {
      Pending p;
      p.due = now + (copy == 0 ? v.delayMs : v.duplicateDelayMs);
      p.order = order++;
      p.fd = fromFd;
      p.to = to;
      p.bytes.assign(data, data + size);
      queue.push(std::move(p));
    }
  }

  // Under the lock: the relay's thread and the host's (through RouteTo) both make sources.
  Source* SourceFor(const LinkAddress& remote, u64 now) {
    for (Source& s : sources)
      if (s.remote == remote) {
        s.lastUsedMs = now;
        return &s;
      }
    if (sources.size() >= kMaxSources) {
      auto oldest = std::min_element(sources.begin(), sources.end(),
                                     [](const Source& a, const Source& b) { return a.lastUsedMs < b.lastUsedMs; });
      close(oldest->fd);
      sources.erase(oldest);
    }
    Source s;
    s.remote = remote;
    s.lastUsedMs = now;
    s.fd = BoundSocket(target.ip, 0, &s.localPort);
    if (s.fd < 0) return nullptr;
    sources.push_back(s);
    return &sources.back();
  }

  void Run() {
    std::vector<u8> buffer(kMaxDatagram);
    lastReportMs = NowMs();
    while (!stop) {
      const u64 now = NowMs();
      if (now >= lastReportMs + kCountReportPeriodMs) {
        lastReportMs = now;
        ReportCounts(counts);
      }
      while (!queue.empty() && queue.top().due <= now) {
        const Pending& p = queue.top();
        const sockaddr_in to = ToSockaddr(p.to);
        sendto(p.fd < 0 ? publicFd : p.fd, p.bytes.data(), p.bytes.size(), 0,
               reinterpret_cast<const sockaddr*>(&to), sizeof to);
        queue.pop();
      }
      std::vector<pollfd> fds;
      fds.push_back({wakeFd, POLLIN, 0});
      fds.push_back({publicFd, POLLIN, 0});
      std::vector<Source> snapshot;
      {
        std::lock_guard guard(lock);
        snapshot = sources;
      }
      for (const Source& s : snapshot) fds.push_back({s.fd, POLLIN, 0});
      int wait = 10;
      if (!queue.empty()) wait = int(std::min<u64>(10, queue.top().due - std::min(queue.top().due, now)));
      if (poll(fds.data(), fds.size(), wait) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        u64 count = 0;
        (void)!read(wakeFd, &count, sizeof count);
      }
      if (fds[1].revents & POLLIN) {
        for (;;) {
          sockaddr_in from{};
          socklen_t length = sizeof from;
          const ssize_t got = recvfrom(publicFd, buffer.data(), buffer.size(), 0,
                                       reinterpret_cast<sockaddr*>(&from), &length);
          if (got < 0) break;
          int fd = -1;
          {
            std::lock_guard guard(lock);
            if (Source* s = SourceFor(FromSockaddr(from), NowMs())) fd = s->fd;
          }
          if (fd >= 0) Forward(fd, target, buffer.data(), size_t(got), NowMs());
        }
      }
      for (size_t i = 0; i < snapshot.size() && i + 2 < fds.size(); ++i) {
        if (!(fds[i + 2].revents & POLLIN)) continue;
        for (;;) {
          const ssize_t got = recv(snapshot[i].fd, buffer.data(), buffer.size(), 0);
          if (got < 0) break;
          Forward(-1, snapshot[i].remote, buffer.data(), size_t(got), NowMs());
        }
      }
    }
  }
};

UdpRelay::UdpRelay() : state_(std::make_unique<State>()) {}

UdpRelay::~UdpRelay() {
  if (state_->thread.IsStarted()) {
    state_->stop = true;
    const u64 one = 1;
    (void)!write(state_->wakeFd, &one, sizeof one);
    state_->thread.Join();
    ReportCounts(state_->counts);
  }
  for (const Source& s : state_->sources) close(s.fd);
  if (state_->publicFd >= 0) close(state_->publicFd);
  if (state_->wakeFd >= 0) close(state_->wakeFd);
}

bool UdpRelay::Start(u32 bindIp, u16 publicPort, const LinkAddress& target) {
  state_->bindIp = bindIp;
  state_->target = target;
  state_->publicFd = BoundSocket(bindIp, publicPort, &state_->publicPort);
  if (state_->publicFd < 0) return false;
  state_->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  state_->faults = state_->faultSource.At(NowMs());
  state_->dice.Reseed(state_->faults.seed);
  return state_->thread.Start(
      [](void* self) -> u32 {
        static_cast<State*>(self)->Run();
        return 0;
      },
      state_.get());
}

u16 UdpRelay::PublicPort() const { return state_->publicPort; }

bool UdpRelay::RouteTo(const LinkAddress& remote, LinkAddress* via) {
  std::lock_guard guard(state_->lock);
  const Source* s = state_->SourceFor(remote, NowMs());
  if (!s) return false;
  *via = {state_->target.ip, s->localPort};
  // The relay's poll takes the new socket in at its next turn; a wake makes that now.
  const u64 one = 1;
  if (state_->wakeFd >= 0) (void)!write(state_->wakeFd, &one, sizeof one);
  return true;
}

bool UdpRelay::SourceOf(const LinkAddress& relaySocket, LinkAddress* source) const {
  if (relaySocket.ip != state_->target.ip) return false;
  std::lock_guard guard(state_->lock);
  for (const Source& s : state_->sources)
    if (s.localPort == relaySocket.port) {
      *source = s.remote;
      return true;
    }
  return false;
}

}  // namespace platform
