// The sound step's costs on the headless device: UpdateSounds over the 15 x 15 blocks of the
// hearing range holding 2,000 armed, crewed objects (the goal: 0.3 ms), beside a walk over the
// same blocks and lists that only counts; and a PlayVoice call with 64 one-shots and 15 loops
// playing (the goal: 2 us), which walks the voices, steals one and makes its own, beside the
// same walk over the voice list alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/playing_sounds.h"
#include "audio/sound_blocks.h"
#include "audio/sound_engine.h"
#include "audio/sound_scene.h"
#include "audio/sound_system.h"
#include "audio/sound_volumes.h"
#include "audio/voice_player.h"
#include "audio/voice_service.h"
#include "audio/wave_pack.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "mesh/camera.h"
#include "objects/owned_object.h"
#include "platform/audio_headless.h"
#include "support/mesh_files.h"
#include "support/scoped_service.h"
#include "data_writers/sound_file_bytes.h"

namespace {

using testing_support::ScopedService;

constexpr i32 kObjects = 2000;
constexpr i32 kCentre = 128;
constexpr i32 kHearingCells = 30;
// Within the blocks the walk's rings reach.
constexpr i32 kPlacedCells = 28;
constexpr i32 kOneShots = 64;
constexpr i32 kLoops = 15;
constexpr i32 kCallers = 64;
// The voice limits and hearing range the program sets before the start, with room for the
// 64 one-shots.
constexpr i32 kStartupParameters[4] = {kOneShots, kLoops, kHearingCells, 900};

double Milliseconds(std::chrono::steady_clock::duration took) {
  return std::chrono::duration<double, std::milli>(took).count();
}

std::string ToneWave(u32 frames) {
  testing_support::WaveFields fields;
  fields.channels = 1;
  fields.sampleRate = 22050;
  fields.samples = testing_support::ToneSamples(22050, 1000, frames, 8000, 1);
  const std::vector<u8> bytes = testing_support::WaveFileBytes(fields);
  return std::string(bytes.begin(), bytes.end());
}

class InGame final : public ISessionState {
 public:
  i32 GameMode() override { return kGameModeSinglePlayer; }
};

class BenchScene final : public ISoundScene {
 public:
  bool HasLocalPlayer() override { return true; }
  u16 LocalPlayerMask() override { return 1; }
  CLevel* CurrentWorld() override { return world; }
  const CCamera* CurrentCamera() override { return &camera; }
  CLevel* world = nullptr;
  CCamera camera;
};

// A tank: a gun in its first weapon slot and a gunner in its seats.
class ArmedCrewed final : public COwnedObject {
 public:
  CGeneric* GetWeapon(i32 slot) override { return slot == 0 ? gun : nullptr; }
  CGeneric* GetCrewMember(i32 seat) override { return seat == 0 ? gunner : nullptr; }
  CGeneric* gun = nullptr;
  CGeneric* gunner = nullptr;
};

// The engine on the headless device with its default wave, a shot and an engine loop.
struct HeadlessSound {
  HeadlessSound() {
    setenv("ORVANTA_AUDIO", "headless", 1);
    platform::audio::headless::Reset();
    platform::audio::headless::UseVirtualClock();
    // The game's back ends keep no call log; measuring one would measure text formatting.
    platform::audio::headless::KeepCallLog(false);
    SoundEngine().outputRate = 22050;
    files.Put("Wave22KH\\Default\\Default.wav", ToneWave(100));
    files.Put("Wave22KH\\shot.wav", ToneWave(44100));
    files.Put("Wave22KH\\engine.wav", ToneWave(44100));
    files.Mount();
    std::copy(std::begin(kStartupParameters), std::end(kStartupParameters), soundStartupParameters);
    ProbeSoundDevice(0, 2, 22050);
    StartSound(22050, 1);
    AllowHardwareVoices();
    ResetSoundVolumes();
    soundListener = SoundListener{};
  }
  ~HeadlessSound() {
    StopAllSounds();
    CWavePack::ReleaseAll();
    ShutdownSoundSystem();
    std::fill(std::begin(soundStartupParameters), std::end(soundStartupParameters), 0);
    SoundEngine().outputRate = 0;
    platform::audio::headless::Reset();
  }
  fixture::MeshArchive files;
};

struct SoundWorld {
  SoundWorld() {
    ClearBlockGrid();
    level.rect = {0, 0, kMapSize, kMapSize};
    worlds[0] = &level;
    currentWorld = &level;
    scene.world = &level;
    scene.camera.x = float(kCentre);
    scene.camera.y = float(kCentre);
    scene.camera.distance = 10.0f;
    scene.camera.pitchRotation[0] = 1.0f;
    gun->InitFromRecord(-1);
    gunner->InitFromRecord(-1);
    u32 seed = 12345;
    for (i32 n = 0; n < kObjects; ++n) {
      seed = seed * 1103515245u + 12345u;
      const i32 x = kCentre - kPlacedCells + i32((seed >> 8) % (2 * kPlacedCells));
      const i32 y = kCentre - kPlacedCells + i32((seed >> 20) % (2 * kPlacedCells));
      auto* object = new ArmedCrewed;
      object->InitFromRecord(-1);
      object->gun = gun;
      object->gunner = gunner;
      object->crewFlags |= kCrewGunnerSeated;
      object->PlaceAtCell(x, y, 0, 0, 1);
      object->SetVisibleMask(0xFFFF);
      objects.push_back(object);
    }
  }
  ~SoundWorld() {
    for (ArmedCrewed* object : objects) {
      object->SetPosition(object->position, object->angles, 2);
      object->Release();
    }
    gun->Release();
    gunner->Release();
    ClearBlockGrid();
    worlds[0] = nullptr;
    currentWorld = nullptr;
  }

  HeadlessSound sound;
  InGame session;
  BenchScene scene;
  ScopedService<ISessionState> sessionSlot{sessionState, session};
  ScopedService<ISoundScene> sceneSlot{soundScene, scene};
  CLevel level;
  CGeneric* gun = new CGeneric;
  CGeneric* gunner = new CGeneric;
  std::vector<ArmedCrewed*> objects;
};

// The same blocks in the same order, each entry only counted.
i64 PlainBlockWalk(const CLevel& level) {
  static std::vector<i32> blocksX, blocksY;
  const SoundBlockWindow window = SoundWindowAround(kCentre, kCentre, kHearingCells, level.rect);
  ListBlocksOutward(window, kCentre, kCentre, kHearingCells, blocksX, blocksY);
  i64 entries = 0;
  for (size_t k = 0; k < blocksX.size(); ++k)
    WalkBlockList(BlockIndex(blocksX[k], blocksY[k]), [&](CObjectBase*) { ++entries; });
  return entries;
}

void BM_UpdateSoundsOver2000Objects(benchmark::State& state) {
  SoundWorld world;
  UpdateSounds();  // the first update starts what the scene asks for
  u64 passes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    UpdateSounds();
    ++passes;
  }
  const double updateMs = Milliseconds(std::chrono::steady_clock::now() - start) / double(passes);
  i64 entries = 0;
  const auto walkStart = std::chrono::steady_clock::now();
  for (u64 pass = 0; pass < passes; ++pass) entries += PlainBlockWalk(world.level);
  benchmark::DoNotOptimize(entries);
  const double walkMs = Milliseconds(std::chrono::steady_clock::now() - walkStart) / double(passes);
  state.counters["update_ms"] = updateMs;
  state.counters["goal_ms"] = 0.3;
  state.counters["walk_ms"] = walkMs;
  state.counters["update_per_walk"] = walkMs > 0 ? updateMs / walkMs : 0;
  state.counters["entries"] = double(entries / i64(passes));
}
BENCHMARK(BM_UpdateSoundsOver2000Objects)->Unit(benchmark::kMicrosecond);

// The caller's own like-sound and recent-start checks walk the list as PlayVoice does.
i64 PlainVoiceWalk(CGeneric* caller) {
  i64 seen = 0;
  for (CRefPtr<CSoundBuffer>& voice : OneShotVoices()) seen += VoiceObject(*voice) == caller;
  for (CRefPtr<CSoundBuffer>& voice : OneShotVoices()) seen += voice->playParams.priority;
  return seen;
}

void BM_PlayVoiceWith64OneShotsAnd15Loops(benchmark::State& state) {
  HeadlessSound sound;
  CSound* shot = CSound::GetByName("shot.wav", 0, 0);
  CSound* engine = CSound::GetByName("engine.wav", 0, 0);
  CWavePack shots;
  CWavePack engines[kLoops];  // one pack each: like loops crowd out past four
  std::vector<CGeneric*> units;
  // Callers 4 cells apart and the loops' units in a row, within hearing of the listener at
  // the origin.
  for (i32 n = 0; n < kCallers + kLoops; ++n) {
    auto* unit = new CGeneric;
    unit->flags |= 1 | kFlagActive;
    unit->position = n < kCallers ? CMapPos{u16(1024 * (n % 8)), u16(1024 * (n / 8)), 0}
                                  : CMapPos{u16(256 * (n - kCallers)), 256, 0};
    units.push_back(unit);
  }
  SoundPlayParams shotParams;
  shotParams.wavePack = &shots;
  shotParams.priority = 100;
  for (i32 n = 0; n < kOneShots; ++n) {
    PlayVoice(units[n], shot, shotParams, 255, 255, 255, 0, -1, 0);
    SoundEngine().soundTimeStep += 4;
  }
  SoundPlayParams loopParams;
  for (i32 n = 0; n < kLoops; ++n) {
    loopParams.wavePack = &engines[n];
    PlayLoopVoice(units[kCallers + n], units[kCallers + n], engine, loopParams, 255, 255, 255, 100);
  }
  state.counters["one_shots"] = OneShotVoices().GetSize();
  state.counters["loops"] = LoopVoices().GetSize();
  // Each call comes from a louder sound on another step, so it steals the quietest voice.
  shotParams.priority = 200;
  u64 calls = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    SoundEngine().soundTimeStep += 4;
    PlayVoice(units[calls % kCallers], shot, shotParams, 255, 255, 255, 0, -1, 0);
    // The new voice can be stolen by the next call in its turn.
    OneShotVoices()[OneShotVoices().GetSize() - 1]->playParams.priority = 100;
    ++calls;
  }
  const double callUs = 1000.0 * Milliseconds(std::chrono::steady_clock::now() - start) / double(calls);
  i64 seen = 0;
  const auto walkStart = std::chrono::steady_clock::now();
  for (u64 call = 0; call < calls; ++call) seen += PlainVoiceWalk(units[call % kCallers]);
  benchmark::DoNotOptimize(seen);
  const double walkUs = 1000.0 * Milliseconds(std::chrono::steady_clock::now() - walkStart) / double(calls);
  state.counters["call_us"] = callUs;
  state.counters["goal_us"] = 2.0;
  state.counters["walk_us"] = walkUs;
  state.counters["call_per_walk"] = walkUs > 0 ? callUs / walkUs : 0;
  StopAllVoices();
  shot->Release();
  engine->Release();
  for (CGeneric* unit : units) unit->Release();
}
BENCHMARK(BM_PlayVoiceWith64OneShotsAnd15Loops)->Unit(benchmark::kMicrosecond);

}  // namespace
