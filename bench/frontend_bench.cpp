// Listing 50 player profiles (goal: at most 300 ms), beside inflating the first 64 bytes of
// each of their files alone, which is what the listing cannot do without, timed in the same
// iterations.
#include <benchmark/benchmark.h>

#include <string>

#include "core/string_arrays.h"
#include "core/virtual_file.h"
#include "frontend/screens/player_profile_store.h"
#include "paired_runs.h"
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

// The reference: the first 64 bytes of each profile's file inflated, which any listing of them
// reads.
void InflateFirstBytesOfFifty() {
  for (int i = 0; i < kProfiles; ++i) {
    const std::string path = "Players\\Player " + std::to_string(i) + "\\UserInfo.dat";
    CVirtualFile file(path.c_str(), kModeRead | kModeDeflate6);
    u8 head[64];
    u32 got = 0;
    file.ReadCounted(head, sizeof head, &got);
    benchmark::DoNotOptimize(got);
  }
}

// Both timed back to back in each iteration, so that they share the machine's state and load.
void ListFiftyProfilesBesideTheirFirstBytes(benchmark::State& state) {
  Folders();
  i32 listed = 0;
  CPaired time;
  time.Run(state,
           [&] {
             CWideStringArray names;
             ListProfileNames(names);
             listed = names.GetSize();
             benchmark::DoNotOptimize(names.GetSize());
           },
           [] { InflateFirstBytesOfFifty(); });
  time.Report(state, "us_listing_goal_300000", "us_first_64_bytes_inflated");
  state.counters["profiles"] = double(listed);
}
BENCHMARK(ListFiftyProfilesBesideTheirFirstBytes)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
