// The play entry points and the per-update sound step in a small world: the unit-sound rate
// and the categories' percentages, request bits that wait 20 ticks at most, the listener from
// the camera, the window of blocks in rings, and the rain and wind loops.
#include "audio/playing_sounds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <tuple>

#include "audio/ambient_loops.h"
#include "audio/sound_blocks.h"
#include "audio/sound_pack.h"
#include "audio/sound_scene.h"
#include "audio/sound_volumes.h"
#include "audio/voice_player.h"
#include "audio/voice_service.h"
#include "mesh/camera.h"
#include "objects/map_object_fixture.h"
#include "voice_fixture.h"

namespace {

using namespace testing_support;
namespace headless = platform::audio::headless;

// Real CSoundPack objects are handed out here, which is what makes the cast in TankPack valid.
class RealSoundPacks final : public ISoundPackSource {
 public:
  CRefCounted* GetSoundPack(i32 id) override { return CSoundPack::Get(id); }
};

// The tick is read from FakeTick, so a test ages a sound request by assigning to it between the
// request and the update.
class InGame final : public ISessionState {
 public:
  i32 GameMode() override { return kGameModeSinglePlayer; }
  u32 GameTick() override { return FakeTick(); }
};

// A null world also means no local player, so clearing one pointer takes the scene out of the
// game. The mask, 1, is among the bits PlaceTank makes visible.
class TestScene final : public ISoundScene {
 public:
  bool HasLocalPlayer() override { return world != nullptr; }
  u16 LocalPlayerMask() override { return 1; }
  CLevel* CurrentWorld() override { return world; }
  const CCamera* CurrentCamera() override { return &camera; }
  CLevel* world = nullptr;
  CCamera camera;
};

class SoundUpdateTest : public MapObjectTest {
 protected:
  SoundUpdateTest() {
    SoundEngine().outputRate = 22050;
    Put("Wave22KH\\Default\\Default.wav", sound_test::ToneWave(22050, 100));
    // 44,100 frames at 22,050 Hz last two seconds, so a shot still sounds when HeardTest measures
    // a fifth of a second.
    Put("Wave22KH\\shot.wav", sound_test::ToneWave(22050, 44100));
    Put("Wave22KH\\engine.wav", sound_test::ToneWave(22050, 44100));
    Put("sounds\\Shots.wpk", Pack("shot.wav", 100));
    Put("sounds\\Engine.wpk", Pack("engine.wav", 100));
    // The same wave as Shots at half the percentage, so slots 0 and 2 differ in volume through the
    // pack entry alone.
    Put("sounds\\Voices.wpk", Pack("shot.wav", 50));
    files.Mount();
    ParRecord sounds = data_writers::DataRecord("TankSounds", 8);
    // The field index is the slot PlayUnitSound takes, and also the bit in the object's flag byte:
    // bit 0 asks for Shots, bit 4 (0x10) for the Engine loop.
    sounds.fields[0] = data_writers::Str("Shots");
    sounds.fields[2] = data_writers::Str("Voices");
    sounds.fields[4] = data_writers::Str("Engine");
    ParRecord tank = MeshRecord("Tank", 0x201, {"Small"});
    SetNameField(tank, 36, "TankSounds");  // the name just before the id it resolves into
    ParFile file;
    file.groups.push_back(ParGroup{0, 8, {sounds}});
    file.groups.push_back(ParGroup{0, 0x201, {tank}});
    AddFile(1, file);
    EXPECT_EQ(Load({1}), 1);
    // The voice limits and the hearing range must be in place before StartSound.
    std::copy(std::begin(sound_test::kStartupParameters), std::end(sound_test::kStartupParameters),
              soundStartupParameters);
    EXPECT_EQ(ProbeSoundDevice(0, 2, 22050), 1u);
    EXPECT_EQ(StartSound(22050, 1), 1u);
    AllowHardwareVoices();
    ResetSoundVolumes();
    level.rect = {0, 0, 256, 256};
    scene.world = &level;
    LookDownAt(128.0f, 128.0f);
    // The counter and the ambient state are globals that outlive a test, so each test starts them
    // afresh.
    unitSoundCounter = 0;
    ambientState = AmbientState{};
  }
  // Sounds stop before the objects they follow are released. The members go after this body, so
  // the scoped services are still installed while it runs.
  ~SoundUpdateTest() override {
    StopAllSounds();
    for (CMapObject* object : placed) object->Release();
    ClearBlockGrid();
    std::memset(cellMaps.cover, 0, sizeof cellMaps.cover);
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    CWavePack::ReleaseAll();
    ShutdownSoundSystem();
    std::fill(std::begin(soundStartupParameters), std::end(soundStartupParameters), 0);
    SoundEngine().outputRate = 0;
    soundListener = SoundListener{};
  }
  static std::vector<u8> Pack(const char* wave, u32 percentage) {
    WavePackFields fields;
    WavePackEntryBytes entry;
    entry.percentage = percentage;
    entry.priority = 50;
    entry.name = wave;
    fields.entries.push_back(entry);
    return WavePackBytes(fields);
  }
  void Put(const std::string& name, const std::vector<u8>& bytes) {
    files.Put(name, std::string(bytes.begin(), bytes.end()));
  }
  // The camera straight above the point, 10 cells up, heading 0.
  void LookDownAt(float x, float y) {
    CCamera& camera = scene.camera;
    camera.x = x;
    camera.y = y;
    camera.height = 0.0f;
    camera.distance = 10.0f;
    // These are the cosine and sine of the pitch: 1 and 0 put the eye exactly over the point, so
    // the listener has the same x and y.
    camera.pitchRotation[0] = 1.0f;
    camera.pitchRotation[1] = 0.0f;
  }
  // The fixture keeps the pointer and releases it in its destructor, so a test must not release
  // the tank itself.
  CMapObject* PlaceTank(i32 x, i32 y) {
    CMapObject* tank = Make("Tank");
    tank->PlaceAtCell(x, y, 0, 0, 1);
    tank->SetVisibleMask(0xFFFF);
    placed.push_back(tank);
    return tank;
  }
  // Needs a tank placed first; at() throws when there is none.
  CSoundPack* TankPack() { return static_cast<CSoundPack*>(placed.at(0)->GetSoundPack()); }

  HeadlessAudio audio;
  fixture::MeshArchive files;
  RealSoundPacks packs;
  InGame session;
  TestScene scene;
  // Declared after the services they install, so they are destroyed before them and no slot is
  // left pointing at a dead object.
  ScopedService<ISoundPackSource> packSlot{soundPackSource, packs};
  ScopedService<ISessionState> sessionSlot{sessionState, session};
  ScopedService<ISoundScene> sceneSlot{soundScene, scene};
  std::vector<CMapObject*> placed;
};

TEST_F(SoundUpdateTest, UnitSoundsComeOncePerSixtyUpdatesAtTheirPercentage) {
  PlaceTank(10, 10);
  ASSERT_NE(TankPack(), nullptr);
  ASSERT_EQ(TankPack()->GetSlotCount(), 8);
  struct Case {
    u32 counter;
    i32 units;
    i32 slot;
    i32 voices;
    u32 counterAfter;
    i32 volume;
  };
  // The third case gives (255 x 255) >> 8 = 254. The last starts at 75 and ends at 0, so the
  // counter is cleared rather than reduced by 60.
  const Case cases[] = {
      {59, 255, 0, 0, 59, 0},   // too soon
      {60, 0, 0, 0, 60, 0},     // Units at 0: nothing, the counter kept
      {60, 255, 0, 1, 0, 254},  // percentage 100
      {75, 200, 2, 1, 0, 99},   // percentage 50 of 200 is 100 before General: (255 x 100) >> 8
  };
  for (const Case& c : cases) {
    StopAllVoices();
    unitSoundCounter = c.counter;
    SetSoundVolume(kSoundUnits, c.units);
    // The result is 1 even when nothing plays, so the voice list and the counter are what tell the
    // cases apart.
    EXPECT_EQ(PlayUnitSound(nullptr, TankPack(), c.slot, 0), 1u);
    ASSERT_EQ(OneShotVoices().GetSize(), c.voices) << c.counter << " " << c.units;
    EXPECT_EQ(unitSoundCounter, c.counterAfter);
    if (c.voices) {
      EXPECT_EQ(OneShotVoices()[0]->volume, VolumeOfIndex(c.volume));
    }
  }
  // The categories outside 0..9 are refused.
  SetSoundVolume(10, 7);
  SetSoundVolume(-1, 7);
  EXPECT_EQ(GetSoundVolume(10), 0);
  EXPECT_EQ(GetSoundVolume(kSoundEnvironment), 220);
  CSound* shot = CSound::GetByName("shot.wav", 0, 0);
  StopAllVoices();
  // A refused category also reports 1 and merely starts no voice.
  EXPECT_EQ(PlaySoundInCategory(shot, 10), 1u);
  EXPECT_EQ(OneShotVoices().GetSize(), 0);
  EXPECT_EQ(PlaySoundInCategory(shot, kSoundBriefings), 1u);
  EXPECT_EQ(OneShotVoices().GetSize(), 1);
  shot->Release();
}

TEST_F(SoundUpdateTest, ARequestWaitsTwentyTicksForItsObjectToBeReached) {
  CMapObject* near = PlaceTank(128, 128);
  CMapObject* far = PlaceTank(20, 20);
  FakeTick() = 100;
  near->SetFlagByteStamped(1);
  // The request was stamped at 100, so its age is 21. Dropping it also clears the bit, which the
  // check on flagByte shows.
  FakeTick() = 121;
  UpdateSounds();
  EXPECT_EQ(OneShotVoices().GetSize(), 0) << "21 ticks old: dropped";
  EXPECT_EQ(near->flagByte & 1, 0);
  near->SetFlagByteStamped(1);
  far->SetFlagByteStamped(1);
  // Both requests were stamped at 121 and are 9 ticks old. The window around cell 128 starts at
  // block 24, cell 96, so the tank at cell 20 is not reached.
  FakeTick() = 130;
  UpdateSounds();
  ASSERT_EQ(OneShotVoices().GetSize(), 1);
  EXPECT_EQ(VoiceObject(*OneShotVoices()[0]), near);
  EXPECT_EQ(far->flagByte & 1, 1) << "outside the window the request waits";
  LookDownAt(20.5f, 20.5f);
  // 141 - 121 = 20, the greatest age at which a request still plays.
  FakeTick() = 141;
  UpdateSounds();
  ASSERT_EQ(OneShotVoices().GetSize(), 2);
  EXPECT_EQ(VoiceObject(*OneShotVoices()[1]), far);
  // A loop asked by bit 4 plays while it stays set.
  near->SetFlagByte(0x10);
  UpdateSounds();
  EXPECT_EQ(LoopVoices().GetSize(), 0) << "the camera left the near tank";
  LookDownAt(128.5f, 128.5f);
  UpdateSounds();
  ASSERT_EQ(LoopVoices().GetSize(), 1);
  // The bit is still set, and a second update must keep the running loop rather than add another.
  UpdateSounds();
  EXPECT_EQ(LoopVoices().GetSize(), 1);
}

TEST_F(SoundUpdateTest, TheListenerLiesBetweenTheEyeAndTheLookAtPoint) {
  CCamera& camera = scene.camera;
  camera.x = 100.0f;
  camera.y = 80.0f;
  camera.height = 0.0f;
  camera.distance = 10.0f;
  camera.pitchRotation[0] = 0.8f;  // cos: the eye 8 cells up
  camera.pitchRotation[1] = 0.6f;  // sin: 6 cells back along y at heading 0
  camera.yawByte = 64;
  // The ground height is taken under the eye, not under the look-at point: 80 + 6 = 86.
  cellMaps.altitude[CellIndex(100, 86)] = 512;
  UpdateSounds();
  EXPECT_FLOAT_EQ(soundListener.x, 100.0f * 256.0f);
  // The listener lies 30 percent of the way from the eye to the look-at point: 86 - 1.8 = 84.2
  // cells, in units of 256 to a cell.
  EXPECT_NEAR(soundListener.y, (86.0f - 0.3f * 6.0f) * 256.0f, 0.01f);
  // Half the sum of the eye's height and the ground below it: (2048 + 512) / 2 = 1280.
  EXPECT_FLOAT_EQ(soundListener.height, (8.0f * 256.0f + 512.0f) / 2.0f);
  EXPECT_EQ(soundListener.heading, 64);
  EXPECT_EQ(soundListener.viewLayer, 0);
  camera.layer = 1;
  UpdateSounds();
  EXPECT_EQ(soundListener.viewLayer, 1);
  scene.world = nullptr;
  UpdateSounds();
  EXPECT_EQ(soundListener.viewLayer, kListenerOutsideGame);
}

TEST(SoundBlocks, TheWindowIsCutAtTheWorldAndListedInRingsOutward) {
  struct Case {
    i32 cx, cy;
    CCellRect world;
    i32 x0, x1, y0, y1;
    size_t listed;
  };
  // Bounds are inclusive and count blocks of 4 cells. In the first case the listener is in block
  // 32 and the rings reach back to 25, so columns 25 to 38 are listed, 14 of them, and column 24
  // of the window is left out. In the third, the world's edge at cell 64 makes 15 the last column,
  // and seven steps back give 8 to 15.
  const Case cases[] = {
      {128, 128, {0, 0, 256, 256}, 24, 38, 24, 38, 14 * 14},
      {2, 2, {0, 0, 256, 256}, 0, 7, 0, 7, 8 * 8},
      {60, 10, {16, 0, 64, 48}, 7, 15, 0, 9, 8 * 10},
  };
  for (const Case& c : cases) {
    const SoundBlockWindow window = SoundWindowAround(c.cx, c.cy, 30, c.world);
    EXPECT_EQ(window.x0, c.x0);
    EXPECT_EQ(window.x1, c.x1);
    EXPECT_EQ(window.y0, c.y0);
    EXPECT_EQ(window.y1, c.y1);
    std::vector<i32> xs, ys;
    ListBlocksOutward(window, c.cx, c.cy, 30, xs, ys);
    // The rings reach 2 x (30 / 4) + 1 steps: seven blocks left of the listener's, eight right.
    EXPECT_EQ(xs.size(), c.listed);
    std::set<std::pair<i32, i32>> seen;
    i32 ring = 0;
    for (size_t k = 0; k < xs.size(); ++k) {
      EXPECT_TRUE(seen.insert({xs[k], ys[k]}).second);
      EXPECT_TRUE(window.Contains(xs[k], ys[k]));
      // The ring number is the larger of the two block distances. It may stay equal or grow along
      // the list, but must not fall.
      const i32 r = std::max(std::abs(xs[k] - c.cx / 4), std::abs(ys[k] - c.cy / 4));
      EXPECT_GE(r, ring) << k;
      ring = r;
    }
    EXPECT_EQ(xs[0], c.cx / 4);
    EXPECT_EQ(ys[0], c.cy / 4);
  }
}

TEST_F(SoundUpdateTest, GeneralZeroStopsTheRainAtOnceAndTheWindClimbsToEnvironment) {
  level.weather.typeCounts[kWeatherRain] = 1;
  level.wind[2] = 15;
  std::memset(cellMaps.cover, 255, sizeof cellMaps.cover);
  UpdateSounds();
  EXPECT_EQ(ambientState.playing, kRainLoopPlaying | kWindLoopPlaying);
  EXPECT_EQ(ambientState.rainLevel, 0);
  EXPECT_EQ(ambientState.windLevel, 0);
  // The first update started both loops at level 0, and each later one adds 1. Wind stops at
  // Environment's default of 220, while rain goes on to 230.
  for (i32 k = 1; k <= 230; ++k) {
    UpdateSounds();
    EXPECT_EQ(ambientState.windLevel, std::min(k, 220));
  }
  EXPECT_EQ(ambientState.rainLevel, 230);
  // No update runs between this call and the checks, so the setter itself must stop the loops.
  SetSoundVolume(kSoundGeneral, 0);
  EXPECT_EQ(ambientState.playing, 0u);
  EXPECT_EQ(ambientState.rainLevel, 0);
  // The device buffer is asked too, because the playing bits alone would not show that the sound
  // stopped.
  u32 status = 0;
  SoundEngine().rain->buffer->GetStatus(&status);
  EXPECT_EQ(status & platform::audio::kStatusPlaying, 0u);
  SetSoundVolume(kSoundGeneral, 255);
  UpdateSounds();
  EXPECT_EQ(ambientState.playing & kRainLoopPlaying, kRainLoopPlaying);
  EXPECT_EQ(ambientState.rainLevel, 0);
  UpdateSounds();
  EXPECT_EQ(ambientState.rainLevel, 1);
  // A window of one row has no area: the rain fades.
  LookDownAt(128.5f, 1.0f);
  level.rect = {0, 0, 256, 4};
  // The rain stood at level 1, so a single update is enough to bring it down and clear its bit.
  UpdateSounds();
  EXPECT_EQ(ambientState.playing & kRainLoopPlaying, 0u);
}

}  // namespace

namespace {

// What the update makes heard, through the headless mixer: nothing before a shot, a shot on
// the side of the camera it comes from, an engine loop while the tank asks for it, a voice,
// and the rain.
class HeardTest : public SoundUpdateTest {
 protected:
  // One update, then a fifth of a second mixed: each channel's RMS.
  static std::pair<double, double> UpdateAndListen() {
    UpdateSounds();
    headless::AdvanceMilliseconds(200);
    const std::vector<i16> mix = headless::TakeMix();
    return {MeasureChannel(mix, 0).rms, MeasureChannel(mix, 1).rms};
  }
};

constexpr double kHeard = 300.0;

TEST_F(HeardTest, ShotsComeFromTheirSideAndLoopsLastWhileAsked) {
  CMapObject* west = PlaceTank(120, 128);
  CMapObject* east = PlaceTank(136, 128);
  // Discards whatever was mixed earlier, so the first measurement covers its own 200 ms.
  headless::TakeMix();
  auto [left, right] = UpdateAndListen();
  EXPECT_EQ(left, 0.0);
  EXPECT_EQ(right, 0.0) << "silence before the first shot";
  FakeTick() = 10;
  west->SetFlagByteStamped(1);
  std::tie(left, right) = UpdateAndListen();
  EXPECT_GT(left, kHeard);
  EXPECT_GT(left, 4 * right) << "the shot west of the camera is heard on the left";
  // The west shot lasts two seconds and would otherwise leak into the measurement of the east one.
  StopAllVoices();
  east->SetFlagByteStamped(1);
  std::tie(left, right) = UpdateAndListen();
  EXPECT_GT(right, kHeard);
  EXPECT_GT(right, 4 * left);
  StopAllVoices();
  east->SetFlagByte(0x10);
  for (i32 k = 0; k < 5; ++k) {
    std::tie(left, right) = UpdateAndListen();
    EXPECT_GT(left + right, kHeard) << "the engine runs while the tank moves " << k;
  }
  east->ClearFlagByte(0x10);
  // Twelve updates mix 2.4 seconds, leaving the fade time to finish before exact silence is
  // required.
  for (i32 k = 0; k < 12; ++k) UpdateAndListen();
  std::tie(left, right) = UpdateAndListen();
  EXPECT_EQ(left + right, 0.0) << "and fades out once it stops";
}

TEST_F(HeardTest, AVoiceAndTheRainAreHeard) {
  PlaceTank(128, 128);
  UpdateAndListen();  // voices take the layer of the view the last update heard
  // A counter below the interval would make PlayUnitSound return 1 without a voice.
  unitSoundCounter = kUnitSoundInterval;
  EXPECT_EQ(PlayUnitSound(nullptr, TankPack(), 2, 0), 1u);
  auto [left, right] = UpdateAndListen();
  EXPECT_GT(left, kHeard);
  EXPECT_NEAR(left, right, left / 20) << "an unplaced voice plays in the middle";
  StopAllVoices();
  level.weather.typeCounts[kWeatherRain] = 1;
  std::memset(cellMaps.cover, 255, sizeof cellMaps.cover);
  // Rain starts at level 0 and gains 1 per update, so it needs many updates to become loud enough:
  // the measured one is the 61st, at level 60.
  for (i32 k = 0; k < 60; ++k) UpdateAndListen();
  std::tie(left, right) = UpdateAndListen();
  EXPECT_GT(left + right, kHeard) << "rain";
}

}  // namespace
