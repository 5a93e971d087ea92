// Listing 50 player profiles (goal: at most 300 ms), beside inflating the first 64 bytes of
// each of their files alone, which is what the listing cannot do without.
#include <benchmark/benchmark.h>

#include <string>

#include "core/string_arrays.h"
#include "core/virtual_file.h"
#include "frontend/screens/player_profile_store.h"
#include "support/profile_folders.h"

namespace {

constexpr int kProfiles = 50;

testing_support::ProfileFolders& Folders() {
  static testing_support::ProfileFolders* folders = [] {
    auto* made = new testing_support::ProfileFolders;
    CPlayerProfileStore store;
    for (int i = 0; i < kProfiles; ++i) {
      const std::string name = "Player " + std::to_string(i);
      store.CreatePlayerProfile(CNarrowString(name.c_str()).ToWide());
    }
    made->Restart();  // found on disk, as at the next start
    return made;
  }();
  return *folders;
}

void ListFiftyProfiles(benchmark::State& state) {
  Folders();
  i32 listed = 0;
  for (auto _ : state) {
    CWideStringArray names;
    ListProfileNames(names);
    listed = names.GetSize();
    benchmark::DoNotOptimize(names.GetSize());
  }
  state.counters["profiles"] = double(listed);
}
BENCHMARK(ListFiftyProfiles)->Unit(benchmark::kMillisecond);

void InflateFirstBytesOfFifty(benchmark::State& state) {
  Folders();
  for (auto _ : state) {
    for (int i = 0; i < kProfiles; ++i) {
      const std::string path = "Players\\Player " + std::to_string(i) + "\\UserInfo.dat";
      CVirtualFile file(path.c_str(), kModeRead | kModeDeflate6);
      u8 head[64];
      u32 got = 0;
      file.ReadCounted(head, sizeof head, &got);
      benchmark::DoNotOptimize(got);
    }
  }
}
BENCHMARK(InflateFirstBytesOfFifty)->Unit(benchmark::kMillisecond);

}  // namespace
