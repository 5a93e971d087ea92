// Loading a parameter set of 10,000 records from memory, name maps and descriptors included,
// with the record-name map at its default 17 buckets and at the game's 199.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/memory_stream.h"
#include "gamedata/parameter_database.h"
#include "support/par_writer.h"
#include "support/stream_buffers.h"

namespace {

using namespace testing_support;

constexpr u32 kRecords = 10000;

std::vector<u8> TenThousandRecords() {
  ParFile file;
  u32 made = 0;
  for (u32 g = 0; made < kRecords; ++g) {
    ParGroup group{g % 4, g % 5 == 0 ? 8u : 0x500101u, {}};
    for (u32 r = 0; r < 100 && made < kRecords; ++r, ++made) {
      std::string name = "Record" + std::to_string(made);
      if (group.kind == 8) {
        group.records.push_back(DataRecord(name, 8));
        continue;
      }
      ParRecord unit = ObjectRecord(name, 0x500101, 110);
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
    if (i) item.prerequisites = {"Research" + std::to_string(i - 1)};
    file.research.push_back(item);
  }
  return WriteParFile(file);
}

class MemorySource : public CParameterFileSource {
 public:
  i32 ReadFileByGuid(const CInt4&) override {
    OwnedBuffer buffer(bytes);
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    return ReadParameterFile(stream);
  }
  CInt4 GetGuidOfName(const char*) override { return CInt4(); }
  std::vector<u8> bytes;
};

void BM_LoadTenThousandRecords(benchmark::State& state) {
  MemorySource source;
  source.bytes = TenThousandRecords();
  SetParameterFileSource(&source);
  SetParameterMapSizes(u32(state.range(0)), kResearchNameMapBuckets);
  CInt4Array guids;
  guids.Add(CInt4());
  for (auto _ : state) {
    ClearParameterDatabase();
    benchmark::DoNotOptimize(LoadParameterSet(guids));
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetBytesProcessed(state.iterations() * i64(source.bytes.size()));
  SetParameterFileSource(nullptr);
  SetParameterMapSizes(kRecordNameMapBuckets, kResearchNameMapBuckets);
  ClearParameterDatabase();
}
BENCHMARK(BM_LoadTenThousandRecords)->Arg(17)->Arg(kRecordNameMapBuckets)->Unit(benchmark::kMillisecond);

}  // namespace
