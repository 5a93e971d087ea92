// The voice service on the headless device: ended voices dropped and their buffers cached and
// aged, the quadratic fade of a loop nobody asks for, voices that end with their object or the
// view's layer, and the pause that lets interface clicks play on.
#include "audio/voice_service.h"

#include <gtest/gtest.h>

#include "voice_fixture.h"

namespace {

using namespace sound_test;
namespace headless = platform::audio::headless;

// The voice is dropped only by an UpdateVoices call that finds it ended: the first update sees it
// still playing, and the one after the 20 ms advance moves its buffer into the free cache.
TEST_F(VoiceTest, AnEndedVoiceIsDroppedAndItsBufferCachedThenAged) {
  CSound* blip = Sound("blip.wav");
  ASSERT_EQ(PlayVoice(nullptr, blip, Params(nullptr), 255, 255, 255, 0, -1, 0), 1u);
  UpdateVoices();
  ASSERT_EQ(OneShotVoices().GetSize(), 1) << "still playing";
  headless::AdvanceMilliseconds(20);
  const i32 cachedBefore = FreeBufferCacheSize();
  UpdateVoices();
  EXPECT_EQ(OneShotVoices().GetSize(), 0);
  ASSERT_EQ(FreeBufferCacheSize(), cachedBefore + 1);
  // Ageing is measured in sound time steps, so the step at which the buffer was cached is kept as
  // the starting point.
  const u32 cachedAt = SoundEngine().soundTimeStep;
  u32 goneAt = 0;
  // The cap of 1000 updates keeps a buffer that is not freed from hanging the test. In that case
  // goneAt stays 0, the unsigned difference is 0 or wraps to a huge number, and one of the two
  // bounds below fails.
  for (u32 k = 0; k < 1000 && !goneAt; ++k) {
    UpdateVoices();
    if (FreeBufferCacheSize() == cachedBefore) goneAt = SoundEngine().soundTimeStep;
  }
  EXPECT_GE(goneAt - cachedAt, 513u);
  EXPECT_LE(goneAt - cachedAt, 769u);
}

TEST_F(VoiceTest, ALoopWhoseOwnerStopsAskingFadesOutInElevenUpdates) {
  CSound* engine = Sound("engine.wav");
  CGeneric* tank = Unit(512, 512);
  // This flag byte is what counts as the owner asking for the loop. While it is set an update
  // leaves fading at 0; clearing it further down starts the fade.
  tank->SetFlagByteStamped(0x10);
  ASSERT_EQ(PlayLoopVoice(tank, tank, engine, Params(&enginePack), 100, 100, 255, 100), 1u);
  UpdateVoices();
  ASSERT_EQ(LoopVoices().GetSize(), 1);
  EXPECT_EQ(Loop(0).fading, 0u) << "the owner still asks";
  tank->ClearFlagByte(0x10);
  // At update n the level is 255 - (n + 5)²: the first gives 255 - 36 = 219 and the tenth 255 -
  // 225 = 30. The eleventh would give 255 - 256 = -1, which is where the loop ends.
  const i32 expected[] = {219, 206, 191, 174, 155, 134, 111, 86, 59, 30};
  for (i32 v : expected) {
    UpdateVoices();
    ASSERT_EQ(LoopVoices().GetSize(), 1) << v;
    // The fade scales the loop's own 255 before the jitter is added, so v = 219 gives (255 * 219)
    // >> 8 = 218. The clamp keeps the jittered sum a valid volume index.
    const i32 index = std::clamp(((255 * v) >> 8) + LoopVolumeJitter(), 0, 255);
    EXPECT_EQ(Loop(0).volume, VolumeOfIndex(index)) << v;
  }
  UpdateVoices();
  EXPECT_EQ(LoopVoices().GetSize(), 0) << "ended at the 11th update";
}

TEST_F(VoiceTest, VoicesEndWithTheirObjectOrTheViewsLayer) {
  CSound* shot = Sound("shot.wav");
  CGeneric* bound = Unit(0, 0);
  CGeneric* free = Unit(4096, 0);
  ASSERT_EQ(PlayVoice(bound, shot, Params(&shotPack, 50, kVoiceEndsWithObject), 255, 255, 255, 0, -1, 0), 1u);
  ASSERT_EQ(PlayVoice(free, shot, Params(&enginePack), 255, 255, 255, 0, -1, 0), 1u);
  // Both objects go inactive together, so the flag passed to PlayVoice is the only thing that
  // decides which voice survives the update.
  bound->flags &= ~kFlagActive;
  free->flags &= ~kFlagActive;
  UpdateVoices();
  ASSERT_EQ(OneShotVoices().GetSize(), 1);
  EXPECT_EQ(VoiceObject(OneShot(0)), free) << "without bit 0 it plays out";
  // The surviving voice was started with the view on the other layer. Its object is already
  // inactive and did not end it, so the change of layer is what does.
  soundListener.viewLayer = 1;
  UpdateVoices();
  EXPECT_EQ(OneShotVoices().GetSize(), 0) << "the view went underground";
}

TEST_F(VoiceTest, APauseKeepsInterfaceClicksAndResumesTheRestFromTheirCursors) {
  CSound* click = Sound("Interface\\Click.wav");
  CSound* shot = Sound("shot.wav");
  CSound* engine = Sound("engine.wav");
  CGeneric* tank = Unit(256, 0);
  tank->SetFlagByteStamped(0x10);
  ASSERT_EQ(PlayVoice(nullptr, click, Params(nullptr), 255, 255, 255, 0, -1, 0), 1u);
  ASSERT_EQ(PlayVoice(tank, shot, Params(&shotPack), 255, 255, 255, 0, -1, 0), 1u);
  ASSERT_EQ(PlayLoopVoice(tank, tank, engine, Params(&enginePack), 100, 100, 255, 100), 1u);
  // The advance moves the cursors off 0; otherwise a resume from the saved cursor would look the
  // same as a restart.
  headless::AdvanceMilliseconds(100);
  PauseSounds(1);
  EXPECT_TRUE(IsSoundPaused());
  // This asks the device buffer itself, because a paused voice stays in the service's lists and
  // its presence there says nothing about playback.
  const auto playing = [](CSoundBuffer& voice) {
    u32 status = 0;
    voice.buffer->GetStatus(&status);
    return (status & platform::audio::kStatusPlaying) != 0;
  };
  // One-shot voices stand in the order they were started: index 0 is the click and index 1 the
  // shot.
  EXPECT_TRUE(playing(OneShot(0)));
  EXPECT_FALSE(playing(OneShot(1)));
  EXPECT_FALSE(playing(Loop(0)));
  const u32 shotCursor = OneShot(1).currentPosition;
  const u32 loopCursor = Loop(0).currentPosition;
  EXPECT_GT(shotCursor, 0u);
  EXPECT_GT(loopCursor, 0u);
  headless::AdvanceMilliseconds(500);
  UpdateOneShotVoices();
  EXPECT_EQ(OneShotVoices().GetSize(), 2) << "no voice ends while paused";
  // The log is emptied first, so the calls checked below come from the resume alone.
  headless::TakeCallLog();
  PauseSounds(0);
  EXPECT_FALSE(IsSoundPaused());
  const std::vector<std::string> log = headless::TakeCallLog();
  EXPECT_TRUE(Logged(log, "SetCurrentPosition " + std::to_string(shotCursor)));
  EXPECT_TRUE(Logged(log, "SetCurrentPosition " + std::to_string(loopCursor)));
  EXPECT_TRUE(playing(OneShot(1)));
  EXPECT_TRUE(playing(Loop(0)));
  PauseSounds(0);  // no change: nothing happens
  EXPECT_TRUE(headless::TakeCallLog().empty());
}

}  // namespace

// A fresh engine plays: a pause asked before the start does not survive it (the shell pauses
// the engine again for a game that stands paused).
TEST_F(VoiceTest, TheStartClearsAPauseAskedBeforeIt) {
  // The engine is shut down before the pause is asked, so the request is held with no engine
  // running and StartEngine has to clear it.
  ShutdownSoundSystem();
  PauseSounds(1);
  EXPECT_TRUE(IsSoundPaused());
  StartEngine();
  AllowHardwareVoices();
  EXPECT_FALSE(IsSoundPaused());
  CSound* blip = Sound("blip.wav");
  ASSERT_EQ(PlayVoice(nullptr, blip, Params(nullptr), 255, 255, 255, 0, -1, 0), 1u);
  headless::AdvanceMilliseconds(120);
  NextFrame();
  UpdateVoices();
  EXPECT_EQ(OneShotVoices().GetSize(), 0) << "the voice played out and went";
}
