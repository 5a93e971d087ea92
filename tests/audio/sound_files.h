// The sound tests' files: waves and wave packs served from an archive, the output rate that
// picks the wave folder, and the headless device on its virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "audio/sound_buffer.h"
#include "audio/sound_engine.h"
#include "audio/wave_pack.h"
#include "support/headless_audio.h"
#include "support/mesh_files.h"
#include "data_writers/sound_file_bytes.h"

namespace sound_test {

using testing_support::WaveFields;

inline bool Logged(const std::vector<std::string>& log, const std::string& call) {
  return std::find(log.begin(), log.end(), call) != log.end();
}

inline std::string AsText(const std::vector<u8>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A mono 16-bit wave of the rate with frames of a 1 kHz tone.
inline std::vector<u8> ToneWave(u32 rate, u32 frames, u16 channels = 1) {
  WaveFields fields;
  fields.channels = channels;
  fields.sampleRate = rate;
  fields.samples = testing_support::ToneSamples(rate, 1000, frames, 8000, channels);
  return testing_support::WaveFileBytes(fields);
}

class SoundFilesTest : public ::testing::Test {
 protected:
  SoundFilesTest() {
    SoundEngine().outputRate = 22050;
    Put("Wave22KH\\Default\\Default.wav", ToneWave(22050, 100));
    Put("Wave44KH\\Default\\Default.wav", ToneWave(44100, 100));
  }
  ~SoundFilesTest() override {
    CWavePack::ReleaseAll();
    ShutdownSoundSystem();
    SoundEngine().paused = 0;  // a pause outlasts the engine, not the test
    EXPECT_EQ(SoundCacheSize(), 0u) << "a test left sounds referenced";
    EXPECT_EQ(WavePackCacheSize(), 0u) << "a test left wave packs referenced";
    SoundEngine().outputRate = 0;
  }
  void Put(const std::string& name, const std::vector<u8>& bytes) { files.Put(name, AsText(bytes)); }
  void Mount() { files.Mount(); }
  // The engine started on the headless device (probe first, so 3D is on).
  void StartEngine(u32 rate = 22050) {
    Mount();
    ASSERT_EQ(ProbeSoundDevice(0, 2, rate), 1u);
    ASSERT_EQ(StartSound(rate, 1), 1u);
  }

  testing_support::HeadlessAudio audio;
  fixture::MeshArchive files;
};

}  // namespace sound_test
