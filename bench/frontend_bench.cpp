// Listing 50 player profiles (goal: at most 300 ms), beside inflating the first 64 bytes of
// each of their files alone, which is what the listing cannot do without, timed in the same
// iterations; the setup screen's map list over 200 missions (goal: at most 300 ms), beside
// reading their 200 headers alone; and the in-game load dialog over 200 saves (goal: at most
// 300 ms), beside reading the 200 save headers alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/string_arrays.h"
#include "core/virtual_file.h"
#include "demo_data/demo_folder.h"
#include "app/save_game.h"
#include "app/session_services.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/player_profile_store.h"
#include "frontend_screens/save_load_dialog.h"
#include "frontend_screens/setup_maps.h"
#include "platform/guid.h"
#include "ui/resource_table.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"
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

constexpr int kMissions = 200;

// The demo data with 198 copies of its duel beside its two missions, each under an id of its
// own, as the game's, the editor's and the downloaded missions come.
testing_support::ProfileFolders& MissionFolders() {
  static testing_support::ProfileFolders* folders = [] {
    auto* made = new testing_support::ProfileFolders;
    demo_data::DemoFolderOptions options;
    options.source = ORVANTA_DEMO_SOURCE;
    options.data = made->data.Host();
    options.introVideo = false;
    std::string error;
    if (!demo_data::WriteDemoFolder(options, error)) std::fprintf(stderr, "demo data: %s\n", error.c_str());
    made->Restart();
    CFileEntry entry;
    FileSystem().Lookup("Levels\\DemoDuel.mis", &entry);
    std::vector<u8> body;
    {
      CVirtualFile duel("Levels\\DemoDuel.mis", kModeRead);
      u8 chunk[4096];
      u32 got = 0;
      while (duel.ReadCounted(chunk, sizeof chunk, &got), got > 0) body.insert(body.end(), chunk, chunk + got);
    }
    for (int i = 0; i < kMissions - 2; ++i) {
      const std::string name = "Levels\\Copy" + std::to_string(i) + ".mis";
      CVirtualFile copy(name.c_str(), kModeWrite);
      u8 guid[16];
      platform::NewGuid(guid);
      copy.WriteStreamHeader(guid, "DemoDuel", entry.tag, false);
      copy.Write(body.data(), u32(body.size()));
      copy.Close();
    }
    made->Restart();
    return made;
  }();
  return *folders;
}

// The reference: each mission's header and its level file's header, read once each, which is
// what the list must read of every mission.
void ListTwoHundredMapsBesideTheirHeaders(benchmark::State& state) {
  MissionFolders();
  CWideStringArray entries;
  CFileIdArray ids;
  BuildSetupMapList(ReadLevelInfo, entries, ids);
  i32 listed = 0;
  CPaired time;
  time.Run(state,
           [&] {
             CWideStringArray shown;
             CFileIdArray found;
             BuildSetupMapList(ReadLevelInfo, shown, found);
             listed = shown.GetSize();
             benchmark::DoNotOptimize(found.GetSize());
           },
           [&] {
             for (i32 i = 0; i < ids.GetSize(); ++i) {
               CLevelListEntry info;
               benchmark::DoNotOptimize(ReadLevelInfo(ids[i].bytes, info, 0));
             }
           });
  time.Report(state, "us_map_list_goal_300000", "us_headers_read");
  state.counters["maps"] = double(listed);
}
BENCHMARK(ListTwoHundredMapsBesideTheirHeaders)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr int kSaves = 200;

// Anna's skirmish folder with 200 saves of headers only, each as a save begins: the stream
// header, the content tag, its description and its time.
testing_support::ProfileFolders& SaveFolders() {
  static testing_support::ProfileFolders* folders = [] {
    auto* made = new testing_support::ProfileFolders;
    RegisterSessionServices();
    RegisterProgramResources();
    SetUIScreenSize(640, 480);
    for (int i = 0; i < kSaves; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "Players\\Anna\\Skirmish\\%06d.sav", i);
      CVirtualFile file(name, kModeWrite);
      u8 guid[16];
      platform::NewGuid(guid);
      file.WriteStreamHeader(guid, nullptr, kSaveContentTag, true);
      WriteSaveHeader(file, CNarrowString(("Bridge " + std::to_string(i)).c_str()).ToWide());
      file.Close();
    }
    made->Restart();
    PlayerProfile().currentPlayerName = CWideString(u"Anna");
    PlayerProfile().currentProfileFolder = CNarrowString("Players\\Anna\\");
    return made;
  }();
  return *folders;
}

// The reference: each save's description and time read once, which the list must read of
// every save.
void LoadDialogOverTwoHundredSavesBesideTheirHeaders(benchmark::State& state) {
  SaveFolders();
  i32 listed = 0;
  CPaired time;
  time.Run(state,
           [&] {
             CSaveLoadDialog* dialog = OpenSaveLoadDialog(kLoadMode, -1);
             if (dialog == nullptr) return;
             listed = dialog->pages.empty() ? 0 : dialog->pages[0]->GetCount();
             dialog->cancelled = 1;
             dialog->EndDialog(-1);
             dialog->Release();
           },
           [] {
             for (int i = 0; i < kSaves; ++i) {
               char name[64];
               std::snprintf(name, sizeof name, "Players\\Anna\\Skirmish\\%06d.sav", i);
               u8 saved[16];
               CWideString description;
               benchmark::DoNotOptimize(ReadSaveDescription(name, saved, description));
             }
           });
  time.Report(state, "us_load_dialog_goal_300000", "us_headers_read");
  state.counters["saves"] = double(listed);
}
BENCHMARK(LoadDialogOverTwoHundredSavesBesideTheirHeaders)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
