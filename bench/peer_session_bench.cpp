// The peer layer on ENet at 127.0.0.1: 100,000 unguaranteed 64-byte sends beside the same
// datagrams through plain sendto/recvfrom in the same run (the goal is at most 3 times as long),
// and the guaranteed round trip through both service threads.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/guid.h"
#include "platform/peer_session.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

// Both sides send this many datagrams, and both drain loops stop early once this count has
// arrived.
constexpr u32 kSends = 100000;
constexpr u32 kBytes = 64;

// What one session's handler shares with the benchmark thread. The counts are atomic because the
// handler raises them while the benchmark polls them, and the lock and condition only serve the
// round trip's wait.
struct Counter {
  std::atomic<u32> received{0};
  std::atomic<u32> echoes{0};
  // Turned on for the host alone. If both ends echoed, one message would bounce between them
  // without end.
  bool echo = false;
  PeerSession* session = nullptr;
  std::mutex lock;
  std::condition_variable changed;
};

// With echo on, the message goes back to its sender and nothing is counted; otherwise both counts
// rise and a waiter is woken. Other message kinds are accepted and ignored.
u32 Handle(void* context, u32 messageId, void* message) {
  auto* counter = static_cast<Counter*>(context);
  if (messageId == kPeerMsgReceive) {
    const auto* m = static_cast<PeerReceive*>(message);
    if (counter->echo) {
      counter->session->SendTo(m->sender, m->data, m->size, 0, nullptr, nullptr, kSendGuaranteed | kSendNoComplete);
    } else {
      counter->received.fetch_add(1);
      counter->echoes.fetch_add(1);
      // The count rises before the lock is taken. A waiter that saw the old count under this lock
      // is therefore already waiting when the notification comes, so the wake-up cannot be lost.
      std::lock_guard guard(counter->lock);
      counter->changed.notify_all();
    }
  }
  return kPeerOk;
}

// A host and a joiner on ENet; empty when the two could not meet.
struct Pair {
  // Declared before the sessions so that they are destroyed after them: the sessions were given
  // pointers to these counters.
  Counter hostCounter, joinerCounter;
  std::unique_ptr<PeerSession> host = CreateEnetPeerSession();
  std::unique_ptr<PeerSession> joiner = CreateEnetPeerSession();
  bool ready = false;

  Pair() {
    // Set before either session is initialised or opens a port. The last argument replaces a value
    // already in the environment, and the setting stays for the rest of the process.
    setenv("ORVANTA_NET_BIND", "127.0.0.1", 1);
    hostCounter.session = host.get();
    joinerCounter.session = joiner.get();
    host->Initialize(&hostCounter, &Handle, 0);
    joiner->Initialize(&joinerCounter, &Handle, 0);
    PeerApplicationDesc desc;
    NewGuid(desc.application.bytes);
    PeerAddress device;
    // Starts between 30000 and 49999, depending on the process, so that two runs at once seldom
    // try the same port. Process 12345 starts at 42345.
    u32 port = 30000 + u32(getpid()) % 20000;
    for (int tries = 0; tries < 50; ++tries, ++port) {
      device.port = port;
      // The break skips the loop's increment, so port still names the hosted port when the
      // joiner's address is filled in.
      if (host->Host(desc, device) == kPeerOk) break;
      device.port = 0;
    }
    // Zero here means that all 50 tries failed, since each failure clears the field. The pair
    // stays not ready and the benchmark reports an error.
    if (!device.port) return;
    PeerAddress address;
    address.hostname = u"127.0.0.1";
    address.port = port;
    PeerHandle handle = 0;
    // Connecting only starts here. The loop below learns that it finished by asking for the
    // description until it shows two players, for at most five seconds.
    if (joiner->Connect(desc, address, nullptr, nullptr, &handle) != kPeerPending) return;
    const auto end = Clock::now() + std::chrono::seconds(5);
    PeerApplicationDesc now;
    while (Clock::now() < end) {
      if (joiner->GetApplicationDesc(&now) == kPeerOk && now.currentPlayers == 2) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ready = now.currentPlayers == 2;
  }
};

// Plain datagrams from one socket to another, drained by a thread: the fair reference.
double PlainUdpSeconds(u32* received) {
  const int to = socket(AF_INET, SOCK_DGRAM, 0);
  const int from = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero, so the system picks a free one; getsockname then writes it into the
  // address that the sends use.
  bind(to, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(to, reinterpret_cast<sockaddr*>(&address), &length);
  // 200 ms without a datagram makes recvfrom fail, which is the reader thread's only way to end.
  timeval wait{0, 200000};
  setsockopt(to, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  std::atomic<u32> count{0};
  std::thread reader([&] {
    u8 buffer[2048];
    while (recvfrom(to, buffer, sizeof buffer, 0, nullptr, nullptr) > 0) count.fetch_add(1);
  });
  const u8 payload[kBytes] = {};
  const auto start = Clock::now();
  for (u32 i = 0; i < kSends; ++i)
    sendto(from, payload, kBytes, 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
  auto last = Clock::now();
  // Runs on while the count moves or the last rise is under 50 ms old, so lost datagrams cannot
  // hang it. With 99,990 arrived, it leaves 50 ms after the last of them.
  for (u32 seen = 0; count.load() != seen || Clock::now() - last < std::chrono::milliseconds(50);) {
    if (count.load() != seen) {
      seen = count.load();
      last = Clock::now();
    }
    if (seen == kSends) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // Measured to the last rise seen, so neither the silent 50 ms nor the reader's timeout is
  // counted.
  const double seconds = std::chrono::duration<double>(last - start).count();
  // The reader still uses the receiving socket, so it must end before the socket is closed.
  reader.join();
  close(to);
  close(from);
  *received = count.load();
  return seconds;
}

void BM_UnguaranteedSendsBesidePlainUdp(benchmark::State& state) {
  Pair pair;
  if (!pair.ready) {
    state.SkipWithError("the two sessions did not meet");
    return;
  }
  const u8 payload[kBytes] = {};
  double layer = 0, plain = 0;
  u32 layerReceived = 0, plainReceived = 0;
  for (auto _ : state) {
    pair.hostCounter.received = 0;
    const auto start = Clock::now();
    for (u32 i = 0; i < kSends; ++i)
      pair.joiner->SendTo(0, payload, kBytes, 0, nullptr, nullptr, kSendNoComplete | kSendNoLoopback);
    auto last = Clock::now();
    // Drains by the same rules as the plain reference, with a 200 us poll and 50 ms of silence, so
    // that both times carry the same error.
    for (u32 seen = 0;;) {
      const u32 now = pair.hostCounter.received.load();
      if (now != seen) {
        seen = now;
        last = Clock::now();
      }
      if (seen == kSends || Clock::now() - last > std::chrono::milliseconds(50)) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    layer = std::chrono::duration<double>(last - start).count();
    layerReceived = pair.hostCounter.received.load();
    plain = PlainUdpSeconds(&plainReceived);
  }
  state.counters["layer_ms"] = layer * 1000;
  state.counters["udp_ms"] = plain * 1000;
  state.counters["ratio"] = plain > 0 ? layer / plain : 0;
  state.counters["layer_received"] = layerReceived;
  state.counters["udp_received"] = plainReceived;
}
// One iteration already sends the full load through both paths, and the counters keep only the
// last iteration's figures.
BENCHMARK(BM_UnguaranteedSendsBesidePlainUdp)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GuaranteedRoundTrip(benchmark::State& state) {
  Pair pair;
  if (!pair.ready) {
    state.SkipWithError("the two sessions did not meet");
    return;
  }
  pair.hostCounter.echo = true;
  const u8 payload[kBytes] = {};
  for (auto _ : state) {
    // Read before sending, because the echo may return before the wait begins; the predicate then
    // holds at once. Only one message is in flight, so a changed count means this one came back.
    const u32 before = pair.joinerCounter.echoes.load();
    pair.joiner->SendTo(0, payload, kBytes, 0, nullptr, nullptr, kSendGuaranteed | kSendNoComplete | kSendNoLoopback);
    std::unique_lock guard(pair.joinerCounter.lock);
    if (!pair.joinerCounter.changed.wait_for(guard, std::chrono::seconds(2),
                                             [&] { return pair.joinerCounter.echoes.load() != before; })) {
      state.SkipWithError("no echo");
      return;
    }
  }
}
BENCHMARK(BM_GuaranteedRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
