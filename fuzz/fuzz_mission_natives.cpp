// Calls the mission natives' bodies with arbitrary words on a world with its host and mark
// points: no word may reach outside the maps, the block grid, the sign list or the host, and
// no call may overflow. Each step takes one byte for the native, one for the object (the
// host, none or a stale handle) and nine words.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/worlds.h"
#include "natives/mission/mission_natives.h"
#include "natives/native_bodies.h"
#include "script/builtin_natives.h"
#include "script/native_descriptor.h"
#include "script/native_registration.h"
#include "script/native_slots.h"
#include "script/sandbox/machine.h"
#include "script/script_code.h"
#include "script/script_stream.h"

namespace {

constexpr std::size_t kWords = 9;
constexpr std::size_t kStep = 2 + 4 * kWords;

bool Ready() {
  static const bool ready =
      BuildNativeTable() && InstallBuiltinNatives(&CurrentScriptStream) && InstallNativeBodies();
  return ready;
}

void Ignore(const char*) {}

// The natives of the mission modules in one list.
std::vector<i32> MissionIndices() {
  std::vector<i32> indices;
  for (auto list : {&MissionWorldNatives, &WeatherNatives, &AreaNatives, &MapQueryNatives,
                    &MarkPointNatives, &ArtefactNatives, &RegenerationNatives, &MapSignNatives})
    for (const CNamedNative& native : list()) indices.push_back(native.index);
  return indices;
}

u32 Word(const uint8_t* bytes) {
  u32 word = 0;
  std::memcpy(&word, bytes, 4);
  return word;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!Ready()) return 0;
  static const std::vector<i32> indices = MissionIndices();
  sandbox::Machine& machine = ScriptMachine();
  machine.SetReportHook(&Ignore);
  auto world = std::make_unique<CLevel>();
  world->SetRectangle(32, 16, 160, 208);
  world->SetMarkPoint(3, 40, 20, 1, 7);
  worlds[0] = currentWorld = world.get();
  CMissionScriptHost* host = world->missionHost;
  const u32 handles[] = {host ? host->ScriptHandle() : 0, 0, 0x7FFFFFFF};
  for (; size >= kStep; data += kStep, size -= kStep) {
    u32 words[1 + kWords] = {handles[data[1] % 3]};
    for (std::size_t i = 0; i < kWords; ++i) words[1 + i] = Word(data + 2 + 4 * i);
    const i32 index = indices[data[0] % indices.size()];
    NativeTable[index](machine, std::span<const u32>(words));
  }
  worlds[0] = currentWorld = nullptr;
  world.reset();
  ClearBlockGrid();
  return 0;
}
