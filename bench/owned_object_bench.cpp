// The owned-object tick over 2,000 objects and the delivery of 10,000 orders through their
// queues, each per object or per order and as a ratio against a reference run beside it:
// the plain map-object tick, and the bare cost of making, holding and freeing the orders.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_objects.h"
#include "core/object_ref_array.h"
#include "objects/map_object.h"
#include "objects/order.h"
#include "objects/owned_object.h"

namespace {

// Both benchmarks time the reference first, then the library's own loop, then the measured work
// once more with the reference's timer; the ratio comes from that last pass. The stub ends an
// order only when FinishCommand is called, so the delivery run steps each queue by hand. The
// objects are made once per benchmark and used by every pass, so a delivery pass has to leave no
// order pending.
constexpr i32 kTickedObjects = 2000;
constexpr i32 kQueues = 100;
constexpr i32 kOrdersPerQueue = 100;
constexpr i32 kReferenceRounds = 20;

// An owned object whose command execution is a stub: it holds the order until the queue
// moves on.
class StubCommanded : public COwnedObject {
 public:
  i32 BeginOrder(COrder* order) override {
    current.Reset(order);
    return 1;
  }
  bool IsExecutingOrder() override { return current.Get() != nullptr; }
  void FinishCommand() {
    // Keeps the order alive through the call below, as current may hold the last reference to it.
    CRefPtr<COrder> finished(current.Get());
    // Cleared before the queue advances, since clearing afterwards would wipe an order that
    // BeginOrder stored during the call.
    current.Reset(nullptr);
    AdvanceOrderQueue(finished.Get(), 1);
  }
  CRefPtr<COrder> current;
};

// The mean over all rounds, not the least; for 2,000 items the divisor is 20 * 2,000 = 40,000.
template <class Work>
double NanosecondsPer(i32 items, Work work) {
  const auto start = std::chrono::steady_clock::now();
  for (i32 round = 0; round < kReferenceRounds; ++round) work();
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / (double(kReferenceRounds) * items);
}

void ReportAgainstReference(benchmark::State& state, double items, double referenceNs) {
  // Takes items per iteration: the flags multiply by the iterations, divide by the time and invert
  // the rate into time per item.
  state.counters["per_item_ns"] = benchmark::Counter(
      items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
  state.counters["reference_ns"] = referenceNs;
  state.SetItemsProcessed(i64(state.iterations() * items));
}

void BM_OwnedObjectTick(benchmark::State& state) {
  std::vector<StubCommanded*> owned = MakeObjects<StubCommanded>(kTickedObjects);
  std::vector<CMapObject*> plain = MakeObjects<CMapObject>(kTickedObjects);
  for (StubCommanded* object : owned) {
    object->crewFlags = kCrewCanDrive;
    object->flags |= kFlagRegenerates | kFlagRegenerating;
    object->SetHitPoints(1);
  }
  u32 tickFlags = 0;
  const double referenceNs = NanosecondsPer(kTickedObjects, [&] {
    for (CMapObject* object : plain) object->Tick(tickFlags);
  });
  for (auto _ : state) {
    // Cycles 1, 2, 3, 0, as the mask turns 4 back to 0.
    tickFlags = (tickFlags + 1) & 3;
    for (StubCommanded* object : owned) benchmark::DoNotOptimize(object->Tick(tickFlags));
  }
  const double ownedNs = NanosecondsPer(kTickedObjects, [&] {
    for (StubCommanded* object : owned) object->Tick(tickFlags);
  });
  ReportAgainstReference(state, kTickedObjects, referenceNs);
  state.counters["ratio"] = ownedNs / referenceNs;
  ReleaseAll(owned);
  ReleaseAll(plain);
}
BENCHMARK(BM_OwnedObjectTick)->Unit(benchmark::kMicrosecond);

// Quick recording on every queue, the orders chained, then each run to its end.
void DeliverThroughQueues(std::vector<StubCommanded*>& objects) {
  for (StubCommanded* object : objects) {
    COrder* begin = new COrder(253);
    object->ReceiveOrder(begin, 0);
    // Gives up the maker's reference; whatever ReceiveOrder kept is then all that holds the order.
    begin->Release();
    for (i32 n = 0; n < kOrdersPerQueue; ++n) {
      COrder* order = new COrder(u16(9 + n % 2));
      object->ReceiveOrder(order, 0);
      order->Release();
    }
    COrder* end = new COrder(254);
    object->ReceiveOrder(end, 0);
    end->Release();
  }
  for (StubCommanded* object : objects) {
    // Runs until nothing is pending, so the next pass can record on the same objects.
    while (object->pendingOrder) {
      object->Tick(0);
      object->FinishCommand();
    }
  }
}

void BM_OrderDeliveryThroughQueues(benchmark::State& state) {
  std::vector<StubCommanded*> objects = MakeObjects<StubCommanded>(kQueues);
  // 100 * 100 = 10,000; the opening and closing orders, 200 a pass, are timed but not counted
  // here.
  constexpr i32 kOrders = kQueues * kOrdersPerQueue;
  CObjectRefArray held;
  const double referenceNs = NanosecondsPer(kOrders, [&] {
    for (i32 n = 0; n < kOrders; ++n) {
      COrder* order = new COrder(u16(9 + n % 2));
      held.Add(CObjectRef<>(order));
      order->Release();
    }
    // Timed too, so that freeing counts and each round starts with an empty array.
    held.RemoveAll();
  });
  for (auto _ : state) DeliverThroughQueues(objects);
  const double queuedNs = NanosecondsPer(kOrders, [&] { DeliverThroughQueues(objects); });
  ReportAgainstReference(state, kOrders, referenceNs);
  state.counters["ratio"] = queuedNs / referenceNs;
  ReleaseAll(objects);
}
BENCHMARK(BM_OrderDeliveryThroughQueues)->Unit(benchmark::kMillisecond);

}  // namespace
