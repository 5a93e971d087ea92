// The game room's lists and refresh over a folder of 300 fixture missions and one game type:
// the lists' build as a room opens (every mission's headers read afresh, the game type run, the
// sorts), and the room's refresh of the chosen map, which its level cache serves. The reference
// is the plain read of the 300 missions' headers once, through the same reader, in the same run.
// Goals: the build at most 300 ms, the refresh at most 1 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/virtual_file.h"
#include "net/net_session.h"
#include "net_setup/game_room.h"
#include "net_setup/room_choice_build.h"
#include "net_setup/room_game_type.h"
#include "net_setup/room_level_cache.h"
#include "net_setup/room_refresh.h"
#include "script/script_class_fixture.h"
#include "support/wd_archive_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr u32 kMissions = 300;

fixture::Guid MissionGuid(u32 index) {
  fixture::Guid guid = fixture::MakeGuid(200);
  guid[12] = u8(index);
  guid[13] = u8(index >> 8);
  return guid;
}

// A fixture mission's headers: its width and number of start points, read from its file.
i32 ReadBenchLevel(const u8 missionId[16], CLevelListEntry& entry, u32) {
  CVirtualFile file(missionId, kModeRead);
  if (!file.IsOpen()) return 0;
  u16 width = 0;
  u8 points = 0;
  file.ReadU16(width).ReadU8(points);
  if (!file.IsGood()) return 0;
  entry = CLevelListEntry();
  entry.record.width = width;
  for (u32 p = 0; p < points && p < kLevelPlayerEntries; ++p) entry.record.players[p].flags = kEntryStartSet;
  return 1;
}

// The data folder: the game type, its official list and the missions, all known to the file
// system.
struct RoomFolder {
  RoomFolder() {
    script_testing::EnsureScriptRuntime();
    Put("Scripts\\GameTypes\\Skirmish.ubx", "Skirmish", 15, fixture::MakeGuid(1),
        script_testing::Assemble("  .text\n  nop\nfunction_2:\n  ret $4\n"));
    for (u32 i = 0; i < kMissions; ++i) {
      char name[40];
      std::snprintf(name, sizeof name, "Levels\\Mission%03u.mis", i);
      const u16 width = u16(64 + 32 * (i % 5));
      Put(name, "", 0, MissionGuid(i), {u8(width), u8(width >> 8), u8(2 + i % 7)});
    }
    SetRoomLevelReader(&ReadBenchLevel);
  }
  ~RoomFolder() { SetRoomLevelReader(nullptr); }
  void Put(const std::string& name, const std::string& headerName, u32 tag, const fixture::Guid& guid,
           const fixture::Bytes& body) {
    fixture::HeaderParts header;
    header.name = headerName;
    header.tag = tag;
    header.guid = guid;
    fixture::WriteHostFile(data.HostOf(name), fixture::LooseFile(header, body), fixture::FileTimeFromUnix(1600000000));
    FileSystem().AddFile(data.Game().c_str(), name.c_str());
  }
  fixture::TempFolder data;
};

RoomFolder& Folder() {
  static RoomFolder folder;
  return folder;
}

// Microseconds of reading every mission's headers once.
double ReadAllHeadersUs() {
  CLevelListEntry entry;
  const auto start = Clock::now();
  u32 read = 0;
  for (u32 i = 0; i < kMissions; ++i) read += u32(ReadBenchLevel(MissionGuid(i).data(), entry, 0));
  benchmark::DoNotOptimize(read);
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void BM_ReadingTheMissionHeadersOnce(benchmark::State& state) {
  Folder();
  double us = 0;
  for (auto _ : state) us = ReadAllHeadersUs();
  state.counters["headers_us"] = us;
}

void BM_BuildTheRoomsLists(benchmark::State& state) {
  Folder();
  double buildUs = 0, referenceUs = 0;
  size_t maps = 0;
  for (auto _ : state) {
    CRoomChoices choices;
    CSettingsChange opening;
    const auto start = Clock::now();
    benchmark::DoNotOptimize(BuildRoomChoices(choices, true, opening));
    buildUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    maps = choices.maps.size();
    DropRoomGameType(choices);
    state.PauseTiming();
    referenceUs = ReadAllHeadersUs();
    state.ResumeTiming();
  }
  state.counters["build_ms"] = buildUs / 1000.0;
  state.counters["maps_listed"] = double(maps);
  state.counters["ratio_to_reading_headers"] = referenceUs > 0 ? buildUs / referenceUs : 0;
}

void BM_RefreshTheRoomsSlotsWithTheCache(benchmark::State& state) {
  Folder();
  CNetSession net(nullptr);
  net.Start(1, 0);
  net.SetFlags(NET_HOSTING);
  CGameRoom room;
  CSettingsChange opening;
  BuildRoomChoices(room.choices, true, opening);
  room.choices.selectedGameType = opening.gameType;
  room.choices.selectedMap = opening.map;
  double refreshUs = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(RefreshRoomSlots(room, net));
    refreshUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
  const double referenceUs = ReadAllHeadersUs();
  state.counters["refresh_us"] = refreshUs;
  state.counters["slots_offered"] = room.slots.roomSlotCount;
  state.counters["ratio_to_reading_headers"] = referenceUs > 0 ? refreshUs / referenceUs : 0;
  DropRoomGameType(room.choices);
  net.Close();
}

BENCHMARK(BM_ReadingTheMissionHeadersOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildTheRoomsLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshTheRoomsSlotsWithTheCache)->Unit(benchmark::kMicrosecond);

}  // namespace
