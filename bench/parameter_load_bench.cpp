// Loading parameter sets of 2,500 to 40,000 records from memory, name maps and descriptors
// included, with the record-name map at the game's 199 buckets (and 10,000 at the default 17);
// the time per record should not grow with the count. The growth from 2,500 to 40,000 is
// printed from one run, beside that of a plain reference: the file's bytes copied as the
// source does and the record names put into and looked up in a std::unordered_map.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/memory_stream.h"
#include "gamedata/parameter_database.h"
#include "support/par_records.h"
#include "support/stream_buffers.h"

namespace {

using namespace testing_support;

// Builds a parameter file in memory, serves it through a file source and times loading it into the
// global parameter database. One benchmark reports each record count by itself, the other compares
// the smallest and largest count in one run. Both install a local source and take it out again
// before it goes out of scope, and both clear the database before each load so that no load meets
// the records of the last.
std::vector<u8> RecordsFile(u32 records) {
  ParFile file;
  u32 made = 0;
  for (u32 g = 0; made < records; ++g) {
    // Every fifth group, from the first on, holds plain data records: 2,500 records make 25
    // groups, 5 of them of kind 8.
    ParGroup group{g % 4, g % 5 == 0 ? 8u : 0x500101u, {}};
    for (u32 r = 0; r < 100 && made < records; ++r, ++made) {
      std::string name = "Record" + std::to_string(made);
      if (group.kind == 8) {
        group.records.push_back(DataRecord(name, 8));
        continue;
      }
      ParRecord unit = ObjectRecord(name, 0x500101, 110);
      // Both names point at records already made, so they resolve at any count: record 101 names
      // Record50 and Record33.
      SetNameField(unit, 36, "Record" + std::to_string(made / 2));
      SetNameField(unit, 388, "Record" + std::to_string(made / 3));
      unit.research = {"Research" + std::to_string(made % 50)};
      group.records.push_back(unit);
    }
    file.groups.push_back(group);
  }
  for (u32 i = 0; i < 50; ++i) {
    ParResearch item;
    item.name = "Research" + std::to_string(i);
    // A chain: each item needs the one before it, and the first needs none.
    if (i) item.prerequisites = {"Research" + std::to_string(i - 1)};
    file.research.push_back(item);
  }
  return WriteParFile(file);
}

class MemorySource : public CParameterFileSource {
 public:
  // Any guid gets the same file. Each read works on a fresh copy of the bytes, and that copy is
  // part of the load time.
  i32 ReadFileByGuid(const CInt4&) override {
    OwnedBuffer buffer(bytes);
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    return ReadParameterFile(stream);
  }
  CInt4 GetGuidOfName(const char*) override { return CInt4(); }
  std::vector<u8> bytes;
};

void BM_LoadRecords(benchmark::State& state) {
  const u32 records = u32(state.range(0));
  MemorySource source;
  source.bytes = RecordsFile(records);
  SetParameterFileSource(&source);
  SetParameterMapSizes(u32(state.range(1)), kResearchNameMapBuckets);
  CInt4Array guids;
  // One guid, so one file is asked for per load.
  guids.Add(CInt4());
  for (auto _ : state) {
    // Inside the timed loop, so emptying the database counts here, unlike in MeasurePerRecord.
    ClearParameterDatabase();
    benchmark::DoNotOptimize(LoadParameterSet(guids));
  }
  state.SetItemsProcessed(state.iterations() * records);
  state.counters["per_record"] = benchmark::Counter(
      double(records), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(state.iterations() * i64(source.bytes.size()));
  SetParameterFileSource(nullptr);
  // The map sizes outlive this run, so the 17-bucket case must not leave its size to later ones.
  SetParameterMapSizes(kRecordNameMapBuckets, kResearchNameMapBuckets);
  ClearParameterDatabase();
}
// 10,000 records are about 50 per bucket at 199 buckets and about 588 at 17.
BENCHMARK(BM_LoadRecords)
    ->ArgNames({"records", "buckets"})
    ->Args({2500, kRecordNameMapBuckets})
    ->Args({5000, kRecordNameMapBuckets})
    ->Args({10000, kRecordNameMapBuckets})
    ->Args({20000, kRecordNameMapBuckets})
    ->Args({40000, kRecordNameMapBuckets})
    ->Args({10000, 17})
    ->Unit(benchmark::kMillisecond);

// Microseconds per record of one load, and of the reference over the same records.
struct PerRecord {
  double load = 0;
  double reference = 0;
};

// Uses the map sizes in force, so the caller sets them first. Load and reference each keep their
// own least time, which may come from different rounds.
PerRecord MeasurePerRecord(u32 records) {
  using Clock = std::chrono::steady_clock;
  MemorySource source;
  source.bytes = RecordsFile(records);
  SetParameterFileSource(&source);
  CInt4Array guids;
  guids.Add(CInt4());
  constexpr i32 kRounds = 3;
  // Start values in microseconds, far above a real round, so the first round replaces them.
  PerRecord best{1e9, 1e9};
  for (i32 round = 0; round < kRounds; ++round) {
    ClearParameterDatabase();
    auto start = Clock::now();
    benchmark::DoNotOptimize(LoadParameterSet(guids));
    best.load = std::min(best.load, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    start = Clock::now();
    std::vector<u8> copy(source.bytes);
    std::unordered_map<std::string, i32> names;
    for (u32 n = 0; n < records; ++n) names.emplace("Record" + std::to_string(n), i32(n));
    i64 found = 0;
    // Two lookups per record, at the same halves and thirds as the name fields in the file; all of
    // them hit, so found ends at twice the record count.
    for (u32 n = 0; n < records; ++n)
      found += names.count("Record" + std::to_string(n / 2)) + names.count("Record" + std::to_string(n / 3));
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(copy.data());
    // Read before copy and names are destroyed, so freeing them is not timed.
    best.reference = std::min(best.reference, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  SetParameterFileSource(nullptr);
  ClearParameterDatabase();
  return {best.load / records, best.reference / records};
}

void BM_PerRecordGrowth(benchmark::State& state) {
  SetParameterMapSizes(kRecordNameMapBuckets, kResearchNameMapBuckets);
  PerRecord small, large;
  for (auto _ : state) {
    small = MeasurePerRecord(2500);
    large = MeasurePerRecord(40000);
  }
  state.counters["us_per_record_2500"] = small.load;
  state.counters["us_per_record_40000"] = large.load;
  // 1.0 means a flat cost per record: 2 us at 2,500 and 3 us at 40,000 would give 1.5.
  state.counters["growth"] = large.load / small.load;
  state.counters["reference_growth"] = large.reference / small.reference;
  state.counters["ratio_40000"] = large.load / large.reference;
}
// One iteration is enough, as MeasurePerRecord repeats its own rounds and a further iteration
// would overwrite the results.
BENCHMARK(BM_PerRecordGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
