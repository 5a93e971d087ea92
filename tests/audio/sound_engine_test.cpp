// The sound engine on the headless device: the volume table, the refused starts that leave
// nothing made, the start's listener, ambient loops and stream ring, a restart and the stop.
#include "audio/sound_engine.h"

#include <gtest/gtest.h>

#include "audio/sound_system.h"
#include "sound_files.h"

namespace {

using namespace sound_test;
namespace headless = platform::audio::headless;

TEST(SoundVolumeTable, IndexesMapToHundredthsOfADecibelAndBack) {
  struct Case {
    i32 index;
    i32 volume;
  } cases[] = {{0, -10000}, {49, -2160}, {50, -2000}, {150, -1000}, {250, 0}, {255, 0}, {-5, -10000}, {300, 0}};
  // The table is built by a start; a refused rate never reaches it, so start once.
  testing_support::HeadlessAudio audio;
  SoundEngine().outputRate = 22050;
  ASSERT_EQ(StartSoundThread(0, 2, 22050, 0), 1u);
  for (const Case& c : cases) EXPECT_EQ(VolumeOfIndex(c.index), c.volume) << c.index;
  EXPECT_EQ(IndexOfVolume(0), 255);
  EXPECT_EQ(IndexOfVolume(-10000), 0);
  EXPECT_EQ(IndexOfVolume(-2000), 50);
  EXPECT_EQ(IndexOfVolume(-2005), 0);  // not in the table
  ShutdownSoundSystem();
  SoundEngine().outputRate = 0;
}

class SoundEngineTest : public SoundFilesTest {
 protected:
  SoundEngineTest() {
    soundStartupParameters[0] = 13;
    soundStartupParameters[1] = 15;
    soundStartupParameters[2] = 30;
    soundStartupParameters[3] = 900;
    Put("Wave44KH\\special\\rain.wav", ToneWave(44100, 4410));
    Put("Wave44KH\\special\\wind.wav", ToneWave(44100, 4410));
    Mount();
    baseline = headless::LiveObjectCount();
  }
  void ExpectNothingAlive() {
    EXPECT_EQ(SoundEngine().flags, 0u);
    EXPECT_EQ(SoundEngine().device, nullptr);
    EXPECT_FALSE(IsSoundThreadRunning());
    EXPECT_EQ(FreeBufferCacheSize(), 0);
    EXPECT_EQ(LiveSoundBufferCount(), 0u);
    EXPECT_EQ(headless::LiveObjectCount(), baseline);
  }
  i32 baseline = 0;
};

TEST_F(SoundEngineTest, RefusedStartsLeaveNothingMade) {
  struct Case {
    const char* what;
    u32 rate;
    headless::Faults faults;
  } cases[] = {
      {"rate 11025", 11025, {}},
      {"an emulated driver", 44100, {.emulatedDriver = true}},
      {"no stereo 16-bit output", 44100, {.noStereo16 = true}},
      {"no device", 44100, {.noDevice = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headless::SetFaults(c.faults);
    EXPECT_EQ(StartSound(c.rate, 1), 0u);
    ExpectNothingAlive();
    headless::SetFaults({});
  }
  // The probe answers whether 3D works and leaves nothing either.
  EXPECT_EQ(ProbeSoundDevice(0, 2, 44100), 1u);
  ExpectNothingAlive();
  headless::SetFaults({.no3D = true});
  EXPECT_EQ(ProbeSoundDevice(0, 2, 44100), 0u);
  EXPECT_EQ(ProbeSoundDevice(0, 2, 11025), 0u);
  ExpectNothingAlive();
}

TEST_F(SoundEngineTest, TheStartSetsUpTheListenerTheAmbientLoopsAndTheStreamRing) {
  ASSERT_EQ(ProbeSoundDevice(0, 2, 44100), 1u);
  headless::TakeCallLog();
  ASSERT_EQ(StartSound(44100, 1), 1u);
  const SoundEngineState& engine = SoundEngine();
  EXPECT_EQ(engine.flags, kSoundRunning | kSound3DListener);
  EXPECT_EQ(engine.outputRate, 44100u);
  EXPECT_EQ(engine.oneShotVoiceLimit, 13u);
  EXPECT_EQ(engine.loopVoiceLimit, 15u);
  EXPECT_EQ(engine.devices[0].name, CNarrowString("Headless mixer (headless)"));
  ASSERT_NE(engine.rain, nullptr);
  ASSERT_NE(engine.wind, nullptr);
  EXPECT_EQ(engine.rain->sound, nullptr);  // the device buffer keeps the samples
  EXPECT_EQ(engine.streamRingBytes, 44100u * 12);
  const std::vector<std::string> log = headless::TakeCallLog();
  for (const char* call :
       {"CreateSoundBuffer 0x11 0", "SetFormat 2 22050 16", "Listener SetOrientation 0 0 1 0 1 0",
        "Listener SetRolloffFactor 1", "Listener SetDopplerFactor 0", "3D SetConeAngles 360 360",
        "3D SetMinDistance 1024", "3D SetMaxDistance 7680", "3D SetMode 1", "3D SetPosition 0 -2 3",
        "3D SetPosition 0 0 3", "CreateSoundBuffer 0x100AA 529200"})
    EXPECT_TRUE(Logged(log, call)) << call;
  // Rolloff 2, as the shell asks through the slot.
  EXPECT_EQ(SetListenerRolloff(2.0f), 1u);
  EXPECT_TRUE(Logged(headless::TakeCallLog(), "Listener SetRolloffFactor 2"));
  StopSound();
  ExpectNothingAlive();
}

TEST_F(SoundEngineTest, ASecondStartJoinsTheFirstThreadAndTheStopReleasesEverything) {
  ASSERT_EQ(ProbeSoundDevice(0, 2, 44100), 1u);
  ASSERT_EQ(StartSound(44100, 1), 1u);
  AllowHardwareVoices();
  EXPECT_TRUE(SoundEngine().flags & kSoundHardwareVoices);
  EXPECT_TRUE(IsSoundThreadRunning());
  ASSERT_EQ(StartSoundThread(0, 2, 44100, 1), 1u);  // already running: nothing happens
  ASSERT_EQ(StartSound(44100, 1), 1u);               // a full shutdown, then a new start
  EXPECT_FALSE(SoundEngine().flags & kSoundHardwareVoices);
  EXPECT_TRUE(IsSoundThreadRunning());
  const u32 passes = SoundThreadPassCount();
  RunSoundThreadPass();  // the thread's work, run here beside the thread
  EXPECT_GT(SoundThreadPassCount(), passes);
  StopSound();
  ExpectNothingAlive();
  StopSound();  // a stopped engine stops again without harm
  ExpectNothingAlive();
}

TEST_F(SoundEngineTest, TheServiceRunsTheProbeAloneWhenSoundIsOff) {
  ISoundSystem* before = soundSystem.Install(nullptr);
  RegisterSoundServices();
  EXPECT_TRUE(soundSystem->InitSoundSystem(0, 2, 44100));
  EXPECT_FALSE(IsSoundThreadRunning());
  EXPECT_FALSE(IsSoundOutputStarted());
  ExpectNothingAlive();
  EXPECT_TRUE(soundSystem->StartSoundOutput(44100, 1));
  EXPECT_TRUE(IsSoundOutputStarted());
  soundSystem->SetSoftwareSound();
  EXPECT_FALSE(SoundEngine().flags & kSoundHardwareVoices);
  soundSystem->StopSoundOutput();
  EXPECT_FALSE(IsSoundOutputStarted());
  ExpectNothingAlive();
  EXPECT_FALSE(soundSystem->StartSoundOutput(11025, 1));
  EXPECT_FALSE(IsSoundOutputStarted());
  soundSystem.Install(before);
}

}  // namespace

namespace {

// A game the start-up scripts begin loads its packs before the engine has a rate: no wave
// folder, no sounds. The start gives them their waves.
class EarlyPackTest : public sound_test::SoundFilesTest {};

TEST_F(EarlyPackTest, PacksLoadedBeforeTheStartTakeTheirWavesAtIt) {
  Put("Wave44KH\\shot.wav", sound_test::ToneWave(44100, 441));
  testing_support::WavePackFields fields;
  testing_support::WavePackEntryBytes entry;
  entry.name = "shot.wav";
  fields.entries.push_back(entry);
  Put("sounds\\Early.wpk", testing_support::WavePackBytes(fields));
  Mount();
  SoundEngine().outputRate = 0;
  CWavePack* pack = CWavePack::GetByName("Early");
  ASSERT_NE(pack, nullptr);
  ASSERT_EQ(pack->GetEntryCount(), 1);
  EXPECT_EQ(pack->GetEntry(0).sound.Get(), nullptr);
  soundStartupParameters[0] = 13;
  soundStartupParameters[1] = 15;
  ASSERT_EQ(ProbeSoundDevice(0, 2, 44100), 1u);
  ASSERT_EQ(StartSound(44100, 1), 1u);
  ASSERT_NE(pack->GetEntry(0).sound.Get(), nullptr);
  EXPECT_EQ(pack->GetEntry(0).sound->GetSampleRate(), 44100u);
  EXPECT_FALSE(pack->GetEntry(0).sound->IsDefault());
  pack->Release();
  soundStartupParameters[0] = soundStartupParameters[1] = 0;
}

}  // namespace
