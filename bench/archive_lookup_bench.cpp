// Registration of archives of 10,000 and 40,000 entries (its time per entry should not grow
// with the count), a hit's cost at 1,000 and at 40,000 entries against a std::unordered_map
// of the same names probed in the same order (growth and ratio), and name lookups, searches
// and entry opening over the larger one. The floor is what any index pays at least: the
// probe name read and hashed, and one random slot of a table of that size loaded; its growth
// is the share of the hit's growth that comes from the caches alone.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/file_system.h"
#include "core/name_hash.h"
#include "core/virtual_file.h"
#include "support/wd_archive_writer.h"

namespace {

constexpr int kEntries = 40000;
// Below the size the allocator maps on its own, above its small bins.
constexpr std::size_t kMergeRequest = 64 * 1024;
constexpr const char* kKey = "Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem";

std::string EntryName(int i) {
  return "Folder" + std::to_string(i % 37) + "\\entry" + std::to_string(i) + ".dat";
}

// One archive on disk, found through a temporary "DataPath".
struct ArchiveSetup {
  fixture::TempFolder data;
  std::unique_ptr<fixture::TempConfig> config;
  std::vector<std::string> names;

  explicit ArchiveSetup(int entries) {
    fixture::WdArchiveWriter writer;
    writer.Stamp(fixture::FileTimeFromUnix(1600000000));
    for (int i = 0; i < entries; ++i) {
      names.push_back(EntryName(i));
      if (i % 4 == 0)
        writer.Deflated(names.back(), "deflated entry " + std::to_string(i));
      else
        writer.Raw(names.back(), "entry " + std::to_string(i));
    }
    fixture::WriteHostFile(data.HostOf("WDFiles/big.wd"), writer.Build(),
                           fixture::FileTimeFromUnix(1500000000));
    config = std::make_unique<fixture::TempConfig>(
        std::vector<fixture::RegValue>{{kKey, "DataPath", data.Game() + "/WDFiles\\*.wd"}},
        std::vector<fixture::RegValue>{});
  }
  void Start() { StartVirtualFileSystem("bench", "Bench", "", 0); }
  // A file system of its own, read while this setup's settings are the current ones.
  std::unique_ptr<CFileSystem> Open() const {
    return std::make_unique<CFileSystem>("bench", "Bench", "", 0, "FileSystem", "DataPath", "OutputDir");
  }
};

// One archive at a time: each setup points the settings at its own folder. The last one is
// left to the end of the process, which the global file system outlives.
ArchiveSetup& Setup(int entries = kEntries) {
  static ArchiveSetup* setup = nullptr;
  if (!setup || i32(setup->names.size()) != entries) {
    delete setup;
    setup = new ArchiveSetup(entries);
  }
  return *setup;
}

void BM_RegisterArchive(benchmark::State& state) {
  const int entries = int(state.range(0));
  ArchiveSetup& setup = Setup(entries);
  // Only the registration counts: the previous file system goes while the clock stands.
  for (auto _ : state) {
    state.PauseTiming();
    ResetVirtualFileSystem();
    // The allocator leaves merging the freed blocks to its next large request; one made here
    // keeps that work with the teardown instead of the first registration step.
    void* block = std::malloc(kMergeRequest);
    benchmark::DoNotOptimize(block);
    std::free(block);
    state.ResumeTiming();
    setup.Start();
  }
  state.SetItemsProcessed(state.iterations() * entries);
  state.counters["per_entry"] = benchmark::Counter(
      double(entries), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RegisterArchive)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_LookupName(benchmark::State& state) {
  ArchiveSetup& setup = Setup();
  setup.Start();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FileSystem().Lookup(setup.names[i].c_str()));
    i = (i + 7919) % setup.names.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupName);

// Nanoseconds per lookup over the names in a stride that defeats the caches' neighbours.
// Chained, each probe waits for the one before (its result picks the next name), so the
// time is the latency of one hit rather than the throughput of overlapping ones.
template <bool kChained = false, class Find>
double NanosecondsPerHit(const std::vector<std::string>& names, Find find) {
  constexpr size_t kLookups = 200000;
  size_t i = 0;
  i64 found = 0;
  const auto start = std::chrono::steady_clock::now();
  for (size_t n = 0; n < kLookups; ++n) {
    const bool hit = find(names[i]);
    found += hit;
    i = (i + 7919 + (kChained && !hit)) % names.size();
  }
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  benchmark::DoNotOptimize(found);
  return spent.count() / double(kLookups);
}

struct HitCosts {
  double engine = 0;
  double reference = 0;
  double floor = 0;

  void Add(const HitCosts& other) {
    engine += other.engine;
    reference += other.reference;
    floor += other.floor;
  }
};

// One random slot per name of a table at most half full, as the engine's index keeps it.
class CFloorTable {
 public:
  explicit CFloorTable(size_t names) {
    while ((1ull << (32 - shift)) < 2 * names) --shift;
    slots.resize(size_t(1) << (32 - shift));
    for (size_t n = 0; n < slots.size(); ++n) slots[n][0] = u32(n);
  }
  bool Probe(const std::string& name) const {
    const u32 hash = HashFoldedName(name.data(), u32(name.size()));
    return slots[(hash * 0x9E3779B1u) >> shift][0] != ~0u;
  }
 private:
  u32 shift = 32;
  std::vector<std::array<u32, 4>> slots;
};

// Nanoseconds per load of a chase through 16 MB of cache lines in a random cycle: one load
// that misses every cache, the unit the hit latencies are counted in.
double MissLatency() {
  struct alignas(64) Line {
    u32 next = 0;
  };
  std::vector<Line> lines(16 << 20 >> 6);
  std::vector<u32> order(lines.size());
  for (u32 n = 0; n < order.size(); ++n) order[n] = n;
  u64 random = 88172645463325252ull;
  for (size_t n = order.size() - 1; n > 0; --n) {
    random ^= random << 13, random ^= random >> 7, random ^= random << 17;
    std::swap(order[n], order[random % (n + 1)]);
  }
  for (size_t n = 0; n < order.size(); ++n) lines[order[n]].next = order[(n + 1) % order.size()];
  constexpr size_t kLoads = 400000;
  u32 at = order[0];
  const auto start = std::chrono::steady_clock::now();
  for (size_t n = 0; n < kLoads; ++n) at = lines[at].next;
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  benchmark::DoNotOptimize(at);
  return spent.count() / double(kLoads);
}

double FloorPerHit(const std::vector<std::string>& names) {
  const CFloorTable floor(names.size());
  return NanosecondsPerHit(names, [&](const std::string& name) { return floor.Probe(name); });
}

HitCosts MeasureHits(const ArchiveSetup& setup, const CFileSystem& files) {
  std::unordered_map<std::string, i32> reference;
  for (size_t n = 0; n < setup.names.size(); ++n) reference.emplace(setup.names[n], i32(n));
  HitCosts costs;
  costs.engine = NanosecondsPerHit(setup.names, [&](const std::string& name) {
    return files.Lookup(name.c_str()) != nullptr;
  });
  costs.reference = NanosecondsPerHit(setup.names, [&](const std::string& name) {
    return reference.find(name) != reference.end();
  });
  costs.floor = FloorPerHit(setup.names);
  return costs;
}

void BM_HitGrowth(benchmark::State& state) {
  constexpr int kSmall = 1000;
  ArchiveSetup smallSetup(kSmall);
  const std::unique_ptr<CFileSystem> smallFiles = smallSetup.Open();
  ArchiveSetup largeSetup(kEntries);
  const std::unique_ptr<CFileSystem> largeFiles = largeSetup.Open();
  HitCosts small, large;
  for (auto _ : state) {
    small.Add(MeasureHits(smallSetup, *smallFiles));
    large.Add(MeasureHits(largeSetup, *largeFiles));
  }
  const double rounds = double(state.iterations());
  state.counters["hit_ns_1000"] = small.engine / rounds;
  state.counters["hit_ns_40000"] = large.engine / rounds;
  state.counters["growth"] = large.engine / small.engine;
  state.counters["reference_growth"] = large.reference / small.reference;
  state.counters["ratio_40000"] = large.engine / large.reference;
  state.counters["floor_ns_1000"] = small.floor / rounds;
  state.counters["floor_ns_40000"] = large.floor / rounds;
  state.counters["floor_growth"] = large.floor / small.floor;
}
BENCHMARK(BM_HitGrowth)->Unit(benchmark::kMillisecond)->Iterations(5);

// Latencies among 40,000 entries in units of one load that misses every cache: what a hit
// waits for beyond the probe name being read and hashed.
void BM_HitLatency(benchmark::State& state) {
  ArchiveSetup setup(kEntries);
  const std::unique_ptr<CFileSystem> files = setup.Open();
  std::unordered_map<std::string, i32> reference;
  for (size_t n = 0; n < setup.names.size(); ++n) reference.emplace(setup.names[n], i32(n));
  const CFloorTable floor(setup.names.size());
  double engine = 0, map = 0, slot = 0, probe = 0, load = 0;
  for (auto _ : state) {
    engine += NanosecondsPerHit<true>(setup.names, [&](const std::string& name) {
      return files->Lookup(name.c_str()) != nullptr;
    });
    map += NanosecondsPerHit<true>(setup.names, [&](const std::string& name) {
      return reference.find(name) != reference.end();
    });
    slot += NanosecondsPerHit<true>(setup.names,
                                    [&](const std::string& name) { return floor.Probe(name); });
    probe += NanosecondsPerHit<true>(setup.names, [&](const std::string& name) {
      return HashFoldedName(name.data(), u32(name.size())) != 0;
    });
    load += MissLatency();
  }
  const double rounds = double(state.iterations());
  state.counters["miss_ns"] = load / rounds;
  state.counters["probe_name_ns"] = probe / rounds;
  state.counters["hit_ns"] = engine / rounds;
  state.counters["misses_per_hit"] = (engine - probe) / load;
  state.counters["reference_misses_per_hit"] = (map - probe) / load;
  state.counters["floor_misses_per_hit"] = (slot - probe) / load;
}
BENCHMARK(BM_HitLatency)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LookupMissingName(benchmark::State& state) {
  Setup().Start();
  for (auto _ : state) benchmark::DoNotOptimize(FileSystem().Lookup("Folder3\\absent.dat"));
}
BENCHMARK(BM_LookupMissingName);

void BM_SearchAllNames(benchmark::State& state) {
  Setup().Start();
  for (auto _ : state) {
    CNarrowString name;
    int found = 0;
    const i32 handle = FileSystem().FindFirst("Folder1?\\*.dat", &name);
    if (handle >= 0) {
      do ++found;
      while (FileSystem().FindNext(handle, &name) == 0);
      FileSystem().FindClose(handle);
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_SearchAllNames)->Unit(benchmark::kMicrosecond);

void BM_OpenAndReadEntry(benchmark::State& state) {
  ArchiveSetup& setup = Setup();
  setup.Start();
  size_t i = 0;
  char bytes[64];
  for (auto _ : state) {
    CVirtualFile file(setup.names[i].c_str(), kModeRead);
    u32 got = 0;
    file.ReadCounted(bytes, sizeof bytes, &got);
    benchmark::DoNotOptimize(got);
    i = (i + 7919) % setup.names.size();
  }
}
BENCHMARK(BM_OpenAndReadEntry)->Unit(benchmark::kMicrosecond);

}  // namespace
