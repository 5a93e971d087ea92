// The interface's sounds by name through the play services on the headless device: the demo's
// countdown tone (Interface\Countdown.wav, which the game room plays once a step) is heard
// each of the six times it is asked for, at its own pitch, and silence follows each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/playing_sounds.h"
#include "audio/sound_engine.h"
#include "audio/sound_services.h"
#include "audio/sound_volumes.h"
#include "demo_data/demo_sounds.h"
#include "sound_files.h"
#include "support/source_tree.h"
#include "ui/interface_sounds.h"

namespace {

using namespace sound_test;
namespace headless = platform::audio::headless;

constexpr const char* kCountdownWave = "Interface\\Countdown.wav";

class InterfaceSoundTest : public SoundFilesTest {
 protected:
  InterfaceSoundTest() {
    std::vector<demo_data::DemoFile> built;
    std::string error;
    EXPECT_TRUE(demo_data::BuildDemoSounds(testing_support::SourceTreePath("data/demo"), built, error)) << error;
    for (const demo_data::DemoFile& file : built)
      if (file.path.size() > 9 && file.path.substr(9) == kCountdownWave) {
        Put(file.path, file.bytes);
        ++waves;
      }
    hadSounds = interfaceSounds.IsServed();
    RegisterPlaySoundServices();
  }
  ~InterfaceSoundTest() override {
    if (!hadSounds) interfaceSounds.Install(nullptr);
    ResetSoundVolumes();
  }

  u32 waves = 0;
  bool hadSounds = false;
};

TEST_F(InterfaceSoundTest, TheCountdownToneIsHeardEachOfTheSixTimesTheRoomPlaysIt) {
  ASSERT_EQ(waves, 2u) << "the demo writes the tone at both output rates";
  StartEngine(44100);
  SetSoundEnabled(1);
  soundVolumes[kSoundInterface] = 255;
  headless::TakeMix();
  for (u32 step = 1; step <= 6; ++step) {
    SCOPED_TRACE(step);
    interfaceSounds->PlayInterfaceSound(-1, CNarrowString("Countdown"));
    headless::AdvanceMilliseconds(100);
    const testing_support::ChannelMeasure tone = testing_support::MeasureChannel(headless::TakeMix(), 0);
    EXPECT_GT(tone.rms, 300.0);
    EXPECT_NEAR(tone.hertz, 880.0, 30.0);
    // The tone lasts 150 ms; the rest of the step's second and a half is quiet.
    headless::AdvanceMilliseconds(100);
    headless::TakeMix();
    headless::AdvanceMilliseconds(1300);
    EXPECT_EQ(testing_support::MeasureChannel(headless::TakeMix(), 0).peak, 0);
  }
}

}  // namespace
