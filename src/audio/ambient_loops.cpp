// The rain and wind loops: started, placed, faded in and out by the sound update.
#include "audio/ambient_loops.h"

#include <cmath>

#include "audio/sound_engine.h"
#include "audio/sound_volumes.h"
#include "gamedata/level.h"

AmbientState ambientState;

namespace {

using namespace platform::audio;

constexpr float kRainBytesPerBlock = 255.0f * 16.0f;
constexpr i32 kRainFadeStep = 5;
constexpr i32 kWindSpeedCount = 15;
constexpr i32 kWindSpeedField = 2;

// Multiplies before dividing to keep precision: a general volume of 128 and a level of 100 give
// 50.
i32 GeneralScaled(i32 level) { return GeneralVolume() * level / 256; }

// Starts silent; the level begins to rise on the next update.
void StartLoop(CSoundBuffer& loop, i32& level, u32 bit) {
  level = 0;
  loop.SetVolumeIndex(0);
  loop.Play(kPlayLooping);
  ambientState.playing |= bit;
}

// Lowers the level by step; below 1 the loop stops.
void FadeLoop(CSoundBuffer& loop, i32& level, i32 step, u32 bit) {
  // With rain's step of 5, a level of 5 drops to 0 and stops the loop, while 6 drops to 1 and
  // plays on.
  level -= step;
  if (level < 1) {
    loop.Stop();
    level = 0;
    ambientState.playing &= ~bit;
    return;
  }
  loop.SetVolumeIndex(GeneralScaled(level));
}

void UpdateRain(CSoundBuffer& rain, const CLevel& world, u32 rainSum, i32 x0, i32 x1, i32 y0, i32 y1,
                float eyeHeight) {
  i32& level = ambientState.rainLevel;
  const bool playing = (ambientState.playing & kRainLoopPlaying) != 0;
  const i32 environment = soundVolumes[kSoundEnvironment];
  if (!world.GetWeatherState() || environment < 1) {
    if (playing) FadeLoop(rain, level, kRainFadeStep, kRainLoopPlaying);
    return;
  }
  // A window of one column or row has no area to spread the rain over: it fades.
  const float divisor = float(x1 - x0) * kRainBytesPerBlock * float(y1 - y0);
  // The share of the largest possible rain: a window of 10 by 10 blocks can hold 408000, so a sum
  // of 204000 gives 0.5.
  const float density = divisor > 0.0f ? float(rainSum) / divisor : 0.0f;
  if (!(density > 0.0f)) {
    if (playing) FadeLoop(rain, level, kRainFadeStep, kRainLoopPlaying);
    return;
  }
  if (!playing) {
    StartLoop(rain, level, kRainLoopPlaying);
    return;
  }
  // Density 0.25 already gives 100 percent. With both volumes at 128 the base is 64, and density
  // 0.5 gives 64 * 200 / 100 = 128.
  const i32 target = (GeneralVolume() * environment / 256) * i32(std::lround(density * 400.0f)) / 100;
  // One step per update avoids jumps in loudness. At the target it steps down, so the level hovers
  // around it.
  level += GeneralScaled(level) < target ? 1 : -1;
  rain.SetPosition(0.0f, eyeHeight * -1.0f / 16.0f, 0.0f);
  rain.SetVolumeIndex(GeneralScaled(level));
}

void UpdateWind(CSoundBuffer& wind, const CLevel& world, float eyeHeight) {
  i32& level = ambientState.windLevel;
  const bool playing = (ambientState.playing & kWindLoopPlaying) != 0;
  // Only whether this is above zero matters; the wind's strength does not scale its loudness.
  const float strength = float(world.wind[kWindSpeedField]) / float(kWindSpeedCount);
  if (strength > 0.0f) {
    if (!playing) {
      StartLoop(wind, level, kWindLoopPlaying);
      return;
    }
    const i32 environment = soundVolumes[kSoundEnvironment];
    // Rises by 1 per update, but a lowered environment volume takes effect at once.
    if (++level > environment) level = environment;
    wind.SetPosition(0.0f, eyeHeight * -0.5f, 0.0f);
    wind.SetVolumeIndex(GeneralScaled(level));
  } else if (playing) {
    // Wind fades by 1 per update, so from level 100 it takes 100 updates, where rain takes 20.
    FadeLoop(wind, level, 1, kWindLoopPlaying);
  }
}

}  // namespace

void StopAmbientLoops() {
  const SoundEngineState& engine = SoundEngine();
  if (engine.rain) engine.rain->Stop();
  if (engine.wind) engine.wind->Stop();
  // With the bits cleared, the next update that calls for a loop goes through StartLoop, which
  // resets its level to 0.
  ambientState.playing = 0;
}

void UpdateAmbientLoops(const CLevel& world, u32 rainSum, i32 x0, i32 x1, i32 y0, i32 y1,
                        float eyeHeight) {
  // A loop whose buffer is absent is skipped, and the other still runs.
  const SoundEngineState& engine = SoundEngine();
  if (engine.rain) UpdateRain(*engine.rain, world, rainSum, x0, x1, y0, y1, eyeHeight);
  if (engine.wind) UpdateWind(*engine.wind, world, eyeHeight);
}
