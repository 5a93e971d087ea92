// The order path's packet work for a selection of 500 units: the difference to the list sent
// before and the packet written with its two id planes (goal: 20 us); a received packet's ids
// turned back and found by id (goal: 50 us); and a peer's list of 1,000 ids losing 500 of them
// (goal: 200 us). Each prints its ratio to a plain copy of the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "core/object_list.h"
#include "hud/game_interface.h"
#include "hud/order_packets.h"
#include "objects/map_object.h"
#include "objects/object_ids.h"
#include "objects/order.h"
#include "players/player.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr i32 kSelected = 500;
constexpr i32 kPeerList = 1000;

class TIdUnit : public CMapObject {
 public:
  i32 CountsAsNeutral() override { return 1; }
};

// Units with network ids, all found through the id table.
struct TUnits {
  explicit TUnits(i32 count) {
    for (i32 i = 0; i < count; ++i) {
      TIdUnit* unit = new TIdUnit;
      unit->Initialize();
      unit->objectId = 0x30001 + u32(i) * 7;
      InsertObjectId(unit->objectId, unit);
      units.push_back(unit);
    }
  }
  ~TUnits() {
    ClearObjectIdTable();
    for (TIdUnit* unit : units) unit->Release();
  }
  std::vector<TIdUnit*> units;
};

// Microseconds per pass of work, the least of three rounds of passes.
template <class Work>
double LeastUs(i32 passes, Work work) {
  double least = 0;
  for (i32 round = 0; round < 3; ++round) {
    const auto start = Clock::now();
    for (i32 pass = 0; pass < passes; ++pass) work();
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / passes;
    if (round == 0 || us < least) least = us;
  }
  return least;
}

double CopyUs(u32 bytes) {
  std::vector<u8> from(bytes, 1), to(bytes);
  return LeastUs(2000, [&] {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  });
}

void BM_DeltaAndSerialise500Ids(benchmark::State& state) {
  TUnits units(kSelected);
  CPlayer player;
  player.playerNumber = 1;
  CGameInterface gameInterface;
  gameInterface.player = &player;
  gameInterface.selections[0] = new CObjectRefArray;
  for (TIdUnit* unit : units.units) gameInterface.selections[0]->Add(CObjectRef<>(unit));
  CRefPtr<COrder> order;
  order.Attach(new COrder(kCommandMove));
  i32 length = 0;
  double us = 0;
  for (auto _ : state) {
    us = LeastUs(200, [&] {
      // The peers' list forgotten: every pass sends the whole selection.
      gameInterface.orderChannel.sentSelectionIds.Clear();
      const u8* packet = nullptr;
      length = gameInterface.SerializeOrder(packet, order.Get(), nullptr);
      benchmark::DoNotOptimize(packet);
    });
  }
  gameInterface.player = nullptr;
  state.counters["us"] = us;
  state.counters["packet_bytes"] = length;
  state.counters["ratio_to_memcpy"] = us / CopyUs(u32(length));
  state.counters["goal_us"] = 20;
}
BENCHMARK(BM_DeltaAndSerialise500Ids)->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_Decode500IdsById(benchmark::State& state) {
  TUnits units(kSelected);
  std::vector<u32> sent(kSelected);
  for (i32 i = 0; i < kSelected; ++i) sent[size_t(i)] = units.units[size_t(i)]->objectId;
  CPacketBuffer scratch;
  TransposeObjectIds(scratch, true, sent.data(), kSelected);
  std::vector<u32> ids(kSelected);
  i32 found = 0;
  double us = 0;
  for (auto _ : state) {
    us = LeastUs(200, [&] {
      std::memcpy(ids.data(), sent.data(), sizeof(u32) * kSelected);
      TransposeObjectIds(scratch, false, ids.data(), kSelected);
      found = 0;
      for (u32 id : ids) found += FindObjectById(id) != nullptr;
      benchmark::DoNotOptimize(found);
    });
  }
  state.counters["us"] = us;
  state.counters["found"] = found;
  state.counters["ratio_to_memcpy"] = us / CopyUs(sizeof(u32) * kSelected);
  state.counters["goal_us"] = 50;
}
BENCHMARK(BM_Decode500IdsById)->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_RemoveValues500From1000(benchmark::State& state) {
  std::vector<u32> list(kPeerList), removed;
  for (i32 i = 0; i < kPeerList; ++i) list[size_t(i)] = 0x30001 + u32(i);
  // Every second id, from the back: the removals that cost the most moves.
  for (i32 i = kPeerList - 1; i >= 0; i -= 2) removed.push_back(list[size_t(i)]);
  CObjectIdArray peer;
  double us = 0;
  for (auto _ : state) {
    us = LeastUs(50, [&] {
      peer.Assign(list.data(), kPeerList);
      peer.RemoveValues(removed.data(), i32(removed.size()));
      benchmark::DoNotOptimize(peer.Data());
    });
  }
  state.counters["us"] = us;
  state.counters["left"] = peer.Count();
  state.counters["ratio_to_memcpy"] = us / CopyUs(sizeof(u32) * kPeerList);
  state.counters["goal_us"] = 200;
}
BENCHMARK(BM_RemoveValues500From1000)->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
