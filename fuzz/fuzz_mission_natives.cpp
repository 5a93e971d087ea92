// Calls the mission natives' bodies with arbitrary words on a world with its host and mark
// points: no word may reach outside the maps, the block grid, the sign list or the host, and
// no call may overflow. Each step takes one byte for the native, one for the object (the
// host, none or a stale handle) and four bytes for each of the native's words. The world
// stays from run to run; its weather and signs are cleared once they grow.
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
#include "script/native_table.h"
#include "sandbox/machine.h"
#include "script/script_code.h"
#include "script/script_stream.h"

namespace {

constexpr std::size_t kWords = 9;
constexpr i32 kMostKeptEffects = 64;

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

struct World {
  std::unique_ptr<CLevel> level;

  CLevel& Fresh() {
    if (!level || level->weather.effects.GetSize() > kMostKeptEffects) {
      worlds[0] = currentWorld = nullptr;
      level = std::make_unique<CLevel>();
      level->SetRectangle(32, 16, 160, 208);
      level->SetMarkPoint(3, 40, 20, 1, 7);
      worlds[0] = currentWorld = level.get();
    }
    level->signs.SetSize(0);
    return *level;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!Ready()) return 0;
  static const std::vector<i32> indices = MissionIndices();
  static World world;
  sandbox::Machine& machine = ScriptMachine();
  machine.SetReportHook(&Ignore);
  CMissionScriptHost* host = world.Fresh().missionHost;
  const u32 handles[] = {host ? host->ScriptHandle() : 0, 0, 0x7FFFFFFF};
  while (size >= 2) {
    const i32 index = indices[data[0] % indices.size()];
    const std::size_t count = std::size_t(NativeRows()[std::size_t(index)].ArgumentCount());
    if (size < 2 + 4 * count) break;
    u32 words[1 + kWords] = {handles[data[1] % 3]};
    for (std::size_t i = 0; i < count && i < kWords; ++i) words[1 + i] = Word(data + 2 + 4 * i);
    NativeTable[index](machine, std::span<const u32>(words, 1 + count));
    data += 2 + 4 * count;
    size -= 2 + 4 * count;
  }
  ClearBlockGrid();
  return 0;
}
