// 300 squads of nine walking for 1,000 ticks: the members carried along, their walk cycles
// and body phases, and the squads' speed, against the bare carrying of the same members
// (ratio). Prints the time of one squad step and of one tick of all squads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "core/base_objects.h"
#include "core/random.h"
#include "subobjects/humans/human.h"
#include "subobjects/humans/human_squad.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr i32 kSquads = 300;
constexpr i32 kTicks = 1000;
constexpr i32 kStep = 8;

class Squads {
 public:
  Squads() {
    BuildMathTables();
    squads.reserve(kSquads);
    for (i32 i = 0; i < kSquads; ++i) {
      CRefPtr<CHumanSquad> squad;
      squad.Attach(new CHumanSquad);
      squad->position = CMapPos{u16(256 * (i % 200) + 128), u16(256 * (i / 200) + 128), 0};
      for (i32 s = 0; s < kCrewSeats; ++s) {
        CHuman* human = new CHuman;
        squad->SetCrewMember(human, s);
        human->ownerObject = squad.Get();
        human->JoinFormation(s, 0, 64, -1, 0, 0);
        human->Release();
      }
      squad->startSpeed = 20;
      squad->startSpeedCells = 2;
      squad->flags |= kUnitMoving;
      squad->BeginMove();
      squads.push_back(std::move(squad));
    }
  }
  // One tick of every squad; bare carries the members only.
  void Tick(bool bare) {
    for (CRefPtr<CHumanSquad>& squad : squads) {
      const CMapPos before = squad->position;
      squad->position.x = u16(squad->position.x + kStep);
      if (bare) {
        for (i32 s = 0; s < kCrewSeats; ++s)
          if (CHuman* member = squad->GetMember(s)) member->mountOffset.x = u16(member->mountOffset.x + 1);
        continue;
      }
      squad->CarryMembers(before, squad->position);
      for (i32 s = 0; s < kCrewSeats; ++s)
        if (CHuman* member = squad->GetMember(s)) member->Tick(0);
      squad->SlowDownAfterStep(kStep, 0);
    }
  }
  std::vector<CRefPtr<CHumanSquad>> squads;
};

template <class Work>
double MillisecondsPer(Work work) {
  const auto start = Clock::now();
  work();
  const std::chrono::duration<double, std::milli> spent = Clock::now() - start;
  return spent.count();
}

void BM_SquadsWalking(benchmark::State& state) {
  Squads walking;
  Squads carried;
  auto walk = [&] {
    for (i32 t = 0; t < kTicks; ++t) walking.Tick(false);
  };
  const double referenceMs = MillisecondsPer([&] {
    for (i32 t = 0; t < kTicks; ++t) carried.Tick(true);
  });
  for (auto _ : state) walk();
  const double walkMs = MillisecondsPer(walk);
  state.counters["ms_per_tick"] = walkMs / kTicks;
  state.counters["us_per_squad_step"] = walkMs * 1000.0 / (double(kTicks) * kSquads);
  state.counters["reference_ms_per_tick"] = referenceMs / kTicks;
  state.counters["ratio"] = walkMs / referenceMs;
}
BENCHMARK(BM_SquadsWalking)->Unit(benchmark::kMillisecond);

}  // namespace
