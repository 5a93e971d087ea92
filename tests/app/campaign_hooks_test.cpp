// The campaign's sounds as the game plays them: a campaign script's sound, at once or from the
// queue, is heard unplaced on the headless device at the buildings volume or at its category's,
// and a missing file plays the Default wave.
#include "app/campaign_manager.h"

#include <gtest/gtest.h>

#include "audio/playing_sounds.h"
#include "audio/sound_files.h"
#include "audio/sound_services.h"
#include "audio/sound_volumes.h"
#include "support/headless_audio.h"

namespace campaign_hooks_test {

using namespace sound_test;
namespace headless = platform::audio::headless;

constexpr const char* kHorn = "Campaign\\Horn.wav";

class CampaignSoundTest : public SoundFilesTest {
 protected:
  CampaignSoundTest() {
    Put(std::string("Wave44KH\\") + kHorn, ToneWave(44100, 8820));
    RegisterPlaySoundServices();
  }
  ~CampaignSoundTest() override { ResetSoundVolumes(); }

  // The tone heard in the 100 ms after the sound was asked for.
  static testing_support::ChannelMeasure Heard(const char* name, i32 category) {
    headless::TakeMix();
    ICampaignHooks().PlayDelayedSound(name, category);
    headless::AdvanceMilliseconds(100);
    return testing_support::MeasureChannel(headless::TakeMix(), 0);
  }
};

TEST_F(CampaignSoundTest, ACampaignSoundIsHeardAtItsCategorysVolume) {
  StartEngine(44100);
  SetSoundEnabled(1);
  const struct {
    i32 category;
    i32 buildingsVolume, briefingsVolume;
    bool heard;
  } cases[] = {
      {-1, 255, 0, true},                 // PlaySound: the buildings volume
      {-1, 0, 255, false},
      {kSoundBriefings, 0, 255, true},    // PlayCategorySound: its own category's
      {kSoundBriefings, 255, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "category " << c.category << ", buildings " << c.buildingsVolume);
    soundVolumes[kSoundBuildings] = c.buildingsVolume;
    soundVolumes[kSoundBriefings] = c.briefingsVolume;
    const testing_support::ChannelMeasure tone = Heard(kHorn, c.category);
    if (c.heard) {
      EXPECT_GT(tone.rms, 300.0);
      EXPECT_NEAR(tone.hertz, 1000.0, 30.0);
    } else {
      EXPECT_EQ(tone.peak, 0);
    }
    headless::AdvanceMilliseconds(200);
  }
}

TEST_F(CampaignSoundTest, AMissingCampaignSoundPlaysTheDefaultWave) {
  StartEngine(44100);
  SetSoundEnabled(1);
  EXPECT_GT(Heard("Campaign\\Missing.wav", -1).peak, 1000);
}

}  // namespace campaign_hooks_test
