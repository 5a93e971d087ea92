// The session's hot paths: received messages queued by the handler on the peer's thread (in
// batches that a frame step drains, as in a game), the re-entrant lock's take and leave beside a
// std::mutex pair in the same run, and the frame step of an idle session of 8 players.
// Goals: a receive at most 2 us (median of the batches), a lock pair at most 1 us, the idle step
// at most 20 us.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "net/net_frame_step.h"
#include "net/net_receive.h"
#include "net/net_session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr u32 kReceives = 100000;
constexpr u32 kBatch = 200;  // below the flood limit of a frame step

// A hosting session without a peer and its 8 players, all present.
void FillSession(CNetSession& net) {
  net.Start(1, 0);
  net.SetFlags(NET_HOSTING);
  for (u32 slot = 0; slot < kNetMaxPlayers; ++slot) {
    net.netPlayerTable[slot].id = 0x100 + slot * 0x10;
    net.netPlayerTable[slot].state = kNetPlayerPresent;
    net.netPlayerTable[slot].name = u"Player";
    net.netPlayerSlotMap.SetAt(0x100 + slot * 0x10, slot);
  }
}

void BM_ReceivesFromThePeerThread(benchmark::State& state) {
  CNetSession net(nullptr);
  FillSession(net);
  static const u8 chat[] = {0, 0, 0, 0, 'h', 0, 'i', 0, 0, 0};
  std::vector<double> perReceiveUs;
  for (auto _ : state) {
    perReceiveUs.clear();
    for (u32 done = 0; done < kReceives; done += kBatch) {
      double batchUs = 0;
      std::thread peer([&] {
        platform::PeerReceive m{0x110, nullptr, chat, sizeof chat, 1};
        const auto start = Clock::now();
        for (u32 i = 0; i < kBatch; ++i) HandleDirectPlayMessage(&net, platform::kPeerMsgReceive, &m);
        batchUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
      });
      peer.join();
      perReceiveUs.push_back(batchUs / kBatch);
      NetworkFrameStep(net);
    }
  }
  std::sort(perReceiveUs.begin(), perReceiveUs.end());
  state.counters["receive_median_us"] = perReceiveUs[perReceiveUs.size() / 2];
  state.counters["refused"] = net.RefusalCount(1, CNetResult::kFlood);
  net.Close();
}
BENCHMARK(BM_ReceivesFromThePeerThread)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LockPairBesideAMutexPair(benchmark::State& state) {
  CNetSession net(nullptr);
  net.Start(1, 0);
  std::mutex mutex;
  constexpr u32 kPairs = 1000000;
  double lockNs = 0, mutexNs = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (u32 i = 0; i < kPairs; ++i) {
      net.Lock();
      net.Unlock();
    }
    lockNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kPairs;
    start = Clock::now();
    for (u32 i = 0; i < kPairs; ++i) {
      mutex.lock();
      benchmark::ClobberMemory();
      mutex.unlock();
    }
    mutexNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kPairs;
  }
  state.counters["lock_pair_ns"] = lockNs;
  state.counters["mutex_pair_ns"] = mutexNs;
  state.counters["ratio"] = mutexNs > 0 ? lockNs / mutexNs : 0;
  net.Close();
}
BENCHMARK(BM_LockPairBesideAMutexPair)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IdleFrameStepOfEightPlayers(benchmark::State& state) {
  CNetSession net(nullptr);
  FillSession(net);
  for (auto _ : state) NetworkFrameStep(net);
  net.Close();
}
BENCHMARK(BM_IdleFrameStepOfEightPlayers)->Unit(benchmark::kMicrosecond);

}  // namespace
