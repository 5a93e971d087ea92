// The voice players on the headless device: like sounds and their crowd limit, duplicates,
// voice stealing and the limits priority 255 lifts, the nearest-two loops, the hearing range
// of loops and the refill of double-buffered loops.
#include "audio/voice_player.h"

#include <gtest/gtest.h>

#include "voice_fixture.h"

namespace {

using namespace sound_test;
namespace headless = platform::audio::headless;

// The tanks stand 2048 units, or 8 cells, apart, so the rule against shots within four cells does
// not interfere. The calls past the fourth voice still return 1.
TEST_F(VoiceTest, FifteenTanksFiringOnePackPlayFourAndTheLikeOnesStartPastTheCursor) {
  CSound* shot = Sound("shot.wav");
  for (i32 k = 0; k < 15; ++k) {
    CGeneric* tank = Unit(2048 * (k + 1), 4096);
    EXPECT_EQ(PlayVoice(tank, shot, Params(&shotPack), 255, 255, 255, 0, -1, 0), 1u) << k;
  }
  ASSERT_EQ(OneShotVoices().GetSize(), 4);
  EXPECT_EQ(OneShot(0).currentPosition, 0u);
  const u32 size = shot->GetDataSize();
  // Adding the size before subtracting keeps the unsigned difference from wrapping. With 88,200
  // bytes, a voice at 20,000 after one at 80,000 is 28,200 ahead. The accepted gap runs from a
  // quarter of the wave to just under half.
  for (i32 k = 1; k < 4; ++k) {
    // The like voice whose cursor counts is the last one before it in the list.
    const u32 after = (OneShot(k).currentPosition + size - OneShot(k - 1).currentPosition) % size;
    EXPECT_GE(after, 22050u) << k;
    EXPECT_LE(after, 44099u) << k;
  }
}

TEST_F(VoiceTest, ATankWithinFourCellsOfOneThatJustFiredIsRefused) {
  CSound* shot = Sound("shot.wav");
  struct Case {
    i32 dx, dy;
    i32 voices;
  };
  // Four cells are 1024 units, compared on each axis separately: (1023, 1023) is refused although
  // its straight distance is about 1447, and 1024 on one axis is enough to pass.
  const Case cases[] = {{1023, 1023, 1}, {-1023, 0, 1}, {1024, 0, 2}, {0, 1024, 2}};
  for (const Case& c : cases) {
    StopAllVoices();
    // Each shot comes from a new object, so the rule about the same object and pack plays no part.
    ASSERT_EQ(PlayVoice(Unit(8192, 8192), shot, Params(&shotPack), 255, 255, 255, 0, -1, 0), 1u);
    EXPECT_EQ(PlayVoice(Unit(8192 + c.dx, 8192 + c.dy), shot, Params(&shotPack), 255, 255, 255, 0, -1, 0), 1u);
    EXPECT_EQ(OneShotVoices().GetSize(), c.voices) << c.dx << " " << c.dy;
  }
}

TEST_F(VoiceTest, TheSameObjectAndPackWithinThreeStepsIsRefused) {
  CSound* shot = Sound("shot.wav");
  CGeneric* tank = Unit(1000, 1000);
  ASSERT_EQ(PlayVoice(tank, shot, Params(&shotPack), 255, 255, 255, 0, -1, 0), 1u);
  for (u32 step = 1; step <= 3; ++step) {
    ++SoundEngine().soundTimeStep;
    EXPECT_EQ(PlayVoice(tank, shot, Params(&shotPack), 255, 255, 255, 0, -1, 0), 1u);
    EXPECT_EQ(OneShotVoices().GetSize(), 1) << step;
  }
  // Another pack on the same object is another sound.
  EXPECT_EQ(PlayVoice(tank, shot, Params(&enginePack), 255, 255, 255, 0, -1, 0), 1u);
  EXPECT_EQ(OneShotVoices().GetSize(), 2);
  // This is the fourth step after the first shot, so the same tank and pack may sound again.
  ++SoundEngine().soundTimeStep;
  EXPECT_EQ(PlayVoice(tank, shot, Params(&shotPack), 255, 255, 255, 0, -1, 0), 1u);
  EXPECT_EQ(OneShotVoices().GetSize(), 3);
}

// Thirteen is the first startup parameter. The voices have neither object nor pack, and the limit
// of four like sounds does not hold them back.
TEST_F(VoiceTest, AFourteenthVoiceStealsTheQuietestOfLowerPriority) {
  CSound* shot = Sound("shot.wav");
  struct Case {
    u8 priority;
    i32 voices;
    bool quietestGone;
  };
  // Stealing needs a strictly higher priority: 100 replaces a voice of 50 and the count stays 13,
  // while 50 and 10 leave the others alone and are added as a fourteenth.
  for (const Case c : {Case{100, 13, true}, Case{10, 14, false}, Case{50, 14, false}}) {
    StopAllVoices();
    for (i32 k = 0; k < 13; ++k)
      ASSERT_EQ(PlayVoice(nullptr, shot, Params(nullptr, 50), 255, 255, k == 6 ? 40 : 200, 0, -1, 0), 1u);
    // Slots are reused, so the quietest voice is known by its volume.
    const i32 quietest = OneShot(6).volume;
    EXPECT_EQ(PlayVoice(nullptr, shot, Params(nullptr, c.priority), 255, 255, 255, 0, -1, 0), 1u);
    ASSERT_EQ(OneShotVoices().GetSize(), c.voices) << int(c.priority);
    bool found = false;
    for (CRefPtr<CSoundBuffer>& voice : OneShotVoices()) found |= voice->volume == quietest;
    EXPECT_EQ(found, !c.quietestGone) << int(c.priority);
    // The new voice is last in the list, whether or not another one gave way.
    EXPECT_EQ(OneShot(c.voices - 1).playParams.priority, c.priority);
  }
}

TEST_F(VoiceTest, PriorityTwoHundredFiftyFiveStartsPastSeventyVoices) {
  CSound* shot = Sound("shot.wav");
  for (i32 k = 0; k < 70; ++k)
    ASSERT_EQ(PlayVoice(nullptr, shot, Params(nullptr, 255), 255, 255, 255, 0, -1, 0), 1u);
  EXPECT_EQ(OneShotVoices().GetSize(), 70);
  // At 70 voices a priority of 200 starts nothing, though the call still returns 1; 255 goes past
  // the limit.
  EXPECT_EQ(PlayVoice(nullptr, shot, Params(nullptr, 200), 255, 255, 255, 0, -1, 0), 1u);
  EXPECT_EQ(OneShotVoices().GetSize(), 70);
  EXPECT_EQ(PlayVoice(nullptr, shot, Params(nullptr, 255), 255, 255, 255, 0, -1, 0), 1u);
  EXPECT_EQ(OneShotVoices().GetSize(), 71);
}

TEST_F(VoiceTest, TheNearestTwoLoopsFollowTheNearerUnits) {
  CSound* engine = Sound("engine.wav");
  const SoundPlayParams params = Params(&enginePack, 50, kVoiceNearestTwo);
  // The names give the squared distance in fine units from the listener at the origin: 10 x 10, 20
  // x 20 and 5 x 5 + 5 x 5.
  CGeneric* at100 = Unit(10, 0);
  CGeneric* at400 = Unit(20, 0);
  CGeneric* at50 = Unit(5, 5);
  ASSERT_EQ(PlayLoopVoice(at100, at100, engine, params, 100, 100, 255, 100), 1u);
  ASSERT_EQ(PlayLoopVoice(at400, at400, engine, params, 100, 100, 255, 100), 1u);
  ASSERT_EQ(LoopVoices().GetSize(), 2);
  EXPECT_EQ(PlayLoopVoice(at50, at50, engine, params, 100, 100, 255, 100), 1u);
  ASSERT_EQ(LoopVoices().GetSize(), 2);
  // The first loop moves from the unit at 100 to the one at 50, owner included, and the second
  // stays at 400. No third loop is started.
  EXPECT_EQ(VoiceObject(Loop(0)), at50);
  EXPECT_EQ(Loop(0).owner.Get(), at50);
  EXPECT_EQ(VoiceObject(Loop(1)), at400);
  // Farther than both: neither follows it.
  EXPECT_EQ(PlayLoopVoice(Unit(30, 0), nullptr, engine, params, 100, 100, 255, 100), 1u);
  EXPECT_EQ(VoiceObject(Loop(0)), at50);
  EXPECT_EQ(VoiceObject(Loop(1)), at400);
}

TEST_F(VoiceTest, ALoopBeyondTheHearingRangeIsNotStarted) {
  CSound* engine = Sound("engine.wav");
  // The range is 30 cells of 256 units, checked here along each axis. Out of range returns 0,
  // unlike the refusals of PlayVoice above, which return 1.
  EXPECT_EQ(PlayLoopVoice(Unit(31 * 256, 0), nullptr, engine, Params(&enginePack), 0, 0, 255, 100), 0u);
  EXPECT_EQ(PlayLoopVoice(Unit(0, 31 * 256), nullptr, engine, Params(&enginePack), 0, 0, 255, 100), 0u);
  EXPECT_EQ(LoopVoices().GetSize(), 0);
  EXPECT_EQ(PlayLoopVoice(Unit(29 * 256, 0), nullptr, engine, Params(&enginePack), 0, 0, 255, 100), 1u);
  EXPECT_EQ(LoopVoices().GetSize(), 1);
  // A loop needs both an object to follow and a sound; a null for either returns 0.
  EXPECT_EQ(PlayLoopVoice(nullptr, nullptr, engine, Params(&enginePack), 0, 0, 255, 100), 0u);
  EXPECT_EQ(PlayLoopVoice(Unit(0, 0), nullptr, nullptr, Params(&enginePack), 0, 0, 255, 100), 0u);
}

TEST_F(VoiceTest, ADoubleBufferedLoopRefillsTheHalfItDoesNotPlay) {
  CSound* engine = Sound("engine.wav");
  CGeneric* tank = Unit(256, 256);
  const SoundPlayParams params = Params(&enginePack, 50, kVoiceDoubleBuffered);
  ASSERT_EQ(PlayLoopVoice(tank, tank, engine, params, 0, 0, 255, 100), 1u);
  CSoundBuffer& voice = Loop(0);
  // The buffer holds the wave twice, so one half is the whole wave, 88,200 bytes.
  const u32 half = voice.format.size / 2;
  ASSERT_EQ(half, engine->GetDataSize());
  ASSERT_EQ(voice.halfState, 1u);
  headless::TakeCallLog();
  const std::string refillSecond = "Lock " + std::to_string(half) + " " + std::to_string(half) + " 0";
  const std::string refillFirst = "Lock 0 " + std::to_string(half) + " 0";
  struct Step {
    u32 cursor;
    u32 state;
    const char* refill;
  };
  // State 2 follows a refill of the second half, state 1 a refill of the first. Near the middle
  // nothing happens: half + 512 and half - 1024 keep the state, while half + 2048 and half - 4096
  // change it. A half is refilled once, when the state changes.
  const Step steps[] = {{half - 4096, 2, "second"}, {half + 512, 2, nullptr}, {half + 2048, 1, "first"},
                        {half - 1024, 1, nullptr}, {100, 2, "second"}};
  for (const Step& step : steps) {
    // Without this the player could go on using the cursor it read before the position was moved.
    NextFrame();
    ASSERT_EQ(voice.buffer->SetCurrentPosition(step.cursor), platform::audio::kOk);
    // Drops the entries made by moving the cursor, so the log holds just what PlayLoopVoice does.
    headless::TakeCallLog();
    EXPECT_EQ(PlayLoopVoice(tank, tank, engine, params, 0, 0, 255, 100), 1u);
    EXPECT_EQ(voice.halfState, step.state) << step.cursor;
    const std::vector<std::string> log = headless::TakeCallLog();
    const std::string refill = step.refill == nullptr ? "" : std::string(step.refill) == "first" ? refillFirst : refillSecond;
    EXPECT_EQ(Logged(log, refillFirst) || Logged(log, refillSecond), step.refill != nullptr) << step.cursor;
    if (step.refill) {
      EXPECT_TRUE(Logged(log, refill)) << step.cursor;
    }
  }
  EXPECT_EQ(LoopVoices().GetSize(), 1);
}

TEST_F(VoiceTest, AStereoFallbackFadesWithDistanceInCells) {
  // Without the listener's 3D, a positioned voice plays at half volume at the listener and
  // falls silent 60 cells away; the pan follows right minus left.
  ShutdownSoundSystem();
  // The fault must be set before the probe and the start, so the engine the fixture started is
  // shut down first.
  headless::Faults faults;
  faults.no3D = true;
  headless::SetFaults(faults);
  EXPECT_EQ(ProbeSoundDevice(0, 2, 22050), 0u);
  ASSERT_EQ(StartSound(22050, 1), 1u);
  AllowHardwareVoices();
  CSound* shot = Sound("shot.wav");
  struct Case {
    i32 cells;
    i32 index;
  };
  // The index falls in a straight line from 126: at 30 cells, 126 x (60 - 30) / 60 = 63. Beyond 60
  // it stays at 0.
  for (const Case c : {Case{0, 126}, Case{30, 63}, Case{60, 0}, Case{90, 0}}) {
    StopAllVoices();
    ASSERT_EQ(PlayVoice(Unit(c.cells * 256, 0), shot, Params(nullptr), 0, 255, 255, 0, -1, 0), 1u);
    ASSERT_EQ(OneShotVoices().GetSize(), 1);
    EXPECT_EQ(OneShot(0).buffer3D, nullptr);
    EXPECT_EQ(OneShot(0).volume, VolumeOfIndex(c.index)) << c.cells;
  }
  i32 pan = 0;
  ASSERT_EQ(OneShot(0).buffer->GetPan(&pan), platform::audio::kOk);
  // Left is 0 and right 255 in the call above, so the pan is (255 - 0) x 32 = 8160.
  EXPECT_EQ(pan, 255 * 32);
}

TEST_F(VoiceTest, AUniqueSoundPlaysOncePerObjectAndNotPastItsEnd) {
  CSound* shot = Sound("shot.wav");
  CGeneric* tank = Unit(0, 0);
  ASSERT_EQ(SoundDurationMs(*shot), 2000u);
  EXPECT_EQ(PlayVoice(tank, shot, Params(nullptr), 255, 255, 255, 1, 500, 0), 1u);
  ASSERT_EQ(OneShotVoices().GetSize(), 1);
  // Starting at 500 ms of 2000 skips a quarter of the wave's 88,200 bytes.
  EXPECT_EQ(OneShot(0).currentPosition, 88200u / 4);
  // Ten steps are past the three-step rule, so the next refusal comes from the unique flag.
  SoundEngine().soundTimeStep += 10;
  EXPECT_EQ(PlayVoice(tank, shot, Params(nullptr), 255, 255, 255, 1, -1, 0), 1u);
  // A start at 2000 ms is the very end of the wave, so nothing plays.
  EXPECT_EQ(PlayVoice(nullptr, shot, Params(nullptr), 255, 255, 255, 1, 2000, 0), 1u);
  EXPECT_EQ(OneShotVoices().GetSize(), 1);
}

}  // namespace
