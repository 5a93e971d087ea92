// The weather's tick: effects age and update on their intervals, overlapping areas are rebuilt
// together, the wind effects add up to the level's wind, gusts vary it, snow settles on objects.
#include "gamedata/level.h"
#include "gamedata/level_services.h"
#include "gamedata/weather.h"
#include "gamedata/weather_rules.h"

namespace {

// Indices into the level's wind array. The base half comes from the wind effects alone, and the
// current half adds the gust on top.
enum WindField : i32 { kBaseX, kBaseY, kBaseStrength, kCurrentX, kCurrentY, kCurrentStrength };

// Runs when the value before the step was below 1 and starts again at start: start 60 fires
// every 61 ticks.
bool Countdown(i32& countdown, i32 start) {
  // After firing, the values 60 down to 1 pass without effect and the call that finds 0 fires
  // again.
  const i32 before = countdown--;
  if (before >= 1) return false;
  countdown = start;
  return true;
}

// 400 / (radius x strength) ticks on average, at random around it.
i32 ThrowInterval(i32 base, i32 radius, i32 strength) {
  // Radius and strength must be at least 1. Base 400 with radius 10 and strength 4 gives 10, so
  // the wait is 5 to 14 ticks. Small results become 1, since a wait of 0 would set nextUpdate to
  // an age already reached.
  const i32 interval = base / (radius * strength);
  return interval < 2 ? 1 : WeatherDraw() % interval + interval / 2;
}

}  // namespace

i32 WeatherStrengthByPhase(const CWeatherEffect& effect) {
  switch (effect.phase) {
    case 0:
      // Strength 100 with a fadeIn of 200 gives 25 at age 50. The product is widened because 255
      // times the longest fade exceeds an i32. Phase changes only at updates, so an age already
      // past fadeIn is given full strength.
      return effect.age <= effect.fadeIn
                 ? i32(i64(effect.strength) * effect.age / effect.fadeIn)
                 : effect.strength;
    case 1:
      return effect.strength;
    case 2:
      return i32(i64(effect.end - effect.age) * effect.strength / effect.fadeOut);
    default:
      return 0;
  }
}

void CWeather::UpdateRainSnow(CWeatherEffect& effect, i32 rebuild) {
  const i32 dt = effect.age - effect.lastUpdate;
  // Areas drift by the base wind, so gusts do not move them. The division by 4 turns cell movement
  // into block movement, 1024 units to a block.
  effect.driftX += i32(i64(level->wind[kBaseX]) * dt / 4);
  effect.driftY += i32(i64(level->wind[kBaseY]) * dt / 4);
  const i32 oldX = effect.x;
  const i32 oldY = effect.y;
  bool moved = false;
  auto drift = [&moved](i32& centre, i32& accumulator) {
    // The shift rounds down, so a small negative drift steps back at once: -8 moves the centre by
    // -1 and leaves 1016.
    if ((accumulator >> 10) == 0) return;
    centre += accumulator >> 10;
    accumulator += accumulator > 0 ? -1024 : 1024;
    moved = true;
  };
  drift(effect.x, effect.driftX);
  drift(effect.y, effect.driftY);
  // The old disc has to be lifted from the old centre before the new one is laid. In a rebuild the
  // map was already cleared.
  if (moved && !rebuild && effect.currentStrength > 0)
    AddCover(oldX, oldY, effect.radius, -effect.currentStrength);
  const i32 s = WeatherStrengthByPhase(effect);
  // In a rebuild areas add up on the cleared map. An area on its own overwrites its blocks
  // instead, which also lets its cover shrink while fading.
  if (rebuild) {
    AddCover(effect.x, effect.y, effect.radius, s);
    effect.currentStrength = s;
  } else if (moved || s != effect.currentStrength) {
    SetCover(effect.x, effect.y, effect.radius, s);
    effect.currentStrength = s;
  }
}

// False when the effect ended and has to go.
bool CWeather::UpdateEffect(CWeatherEffect& effect, i32 rebuild, i32 windSum[2]) {
  if (effect.age < effect.fadeIn) {
    effect.phase = 0;
  } else if (effect.age < effect.fullEnd) {
    effect.phase = 1;
  } else if (effect.age < effect.end) {
    effect.phase = 2;
  } else {
    return false;
  }
  i32 interval = 90;
  switch (effect.type) {
    case kWeatherRain:
    case kWeatherSnow:
      UpdateRainSnow(effect, rebuild);
      interval = effect.type == kWeatherRain ? 40 : 60;
      break;
    case kWeatherClouds:
    case kWeatherMeteorRain: {
      effect.currentStrength = WeatherStrengthByPhase(effect);
      const bool clouds = effect.type == kWeatherClouds;
      // With strength 0, ThrowInterval would divide by zero, so nothing is thrown and the effect
      // looks again in 20 ticks.
      if (effect.currentStrength == 0) {
        interval = 20;
        break;
      }
      if (clouds) {
        SpawnCloudLightning(effect);
      } else {
        SpawnRainMeteor(effect);
      }
      // The interval uses the present strength, so strikes come thicker as the effect fades in and
      // thinner as it fades out.
      interval = ThrowInterval(clouds ? 400 : 500, effect.radius, effect.currentStrength);
      break;
    }
    default: {
      const i32 s = WeatherStrengthByPhase(effect);
      const u8 direction = u8(effect.direction);
      windSum[0] += i32(float(s) * Sine(direction));
      windSum[1] -= i32(float(s) * Cosine(direction));
      break;
    }
  }
  effect.lastUpdate = effect.age;
  effect.nextUpdate = effect.age + interval;
  return true;
}

void CWeather::ApplyWindSum(const i32 windSum[2]) {
  i32* wind = level->wind;
  const i32 m = EuclideanDistance(windSum[0], windSum[1]);
  // Strength is one and a half times the sum's length, 15 at most. A sum of (6, -8) has length 10,
  // so k is 15 and the wind becomes (9, -12). A sum of length 0 is handled apart, as it cannot be
  // divided by.
  const i32 k = m * 15 / 10 < 15 ? m * 15 / 10 : 15;
  if (m < 1) {
    wind[kBaseX] = wind[kBaseY] = wind[kCurrentX] = wind[kCurrentY] = 0;
  } else {
    wind[kBaseX] = wind[kCurrentX] = k * windSum[0] / m;
    wind[kBaseY] = wind[kCurrentY] = k * windSum[1] / m;
  }
  wind[kBaseStrength] = wind[kCurrentStrength] = k;
}

void CWeather::WindGust() {
  // Each part takes a small random step from its last value, x before y. The base wind is left as
  // it is, so gusts do not pile up in it.
  gustX = ClampWeather(gustX + WeatherDraw() % 3 - 1, -4, 4);
  gustY = ClampWeather(gustY + WeatherDraw() % 3 - 1, -4, 4);
  i32* wind = level->wind;
  wind[kCurrentX] = wind[kBaseX] + gustX;
  wind[kCurrentY] = wind[kBaseY] + gustY;
  wind[kCurrentStrength] = EuclideanDistance(wind[kCurrentX], wind[kCurrentY]);
}

i32 CWeather::Tick(u32) {
  if (!level) return 1;
  i32 rebuild = 0;
  // The countdown stands on the right of the &&, so it runs only while areas overlap or a rebuild
  // is pending.
  if ((overlap || rebuildPending) && Countdown(overlapCountdown, IsRaining() ? 40 : 60)) {
    rebuildPending = 0;
    rebuild = 1;
    level->ClearCoverMap();
  }
  bool windUpdate = false;
  i32 windSum[2] = {0, 0};
  if (typeCounts[kWeatherWind] > 0 && Countdown(windCountdown, 90)) {
    windUpdate = true;
    for (i32& field : level->wind) field = 0;
  }
  // Areas that overlap wait for the common rebuild; the wind waits for its own countdown.
  const bool areasTogether = overlap || rebuildPending || rebuild;
  for (i32 i = 0; i < effects.GetSize();) {
    CWeatherEffect& effect = effects[i];
    ++effect.age;
    const bool area = effect.type == kWeatherRain || effect.type == kWeatherSnow;
    bool due = effect.age == effect.nextUpdate;
    // Waiting areas may age past their nextUpdate, which then no longer matches. The rebuild
    // updates them all and sets a new one, so they can return to their own intervals afterwards.
    if (area && areasTogether) due = rebuild != 0;
    if (effect.type == kWeatherWind) due = windUpdate;
    if (due && !UpdateEffect(effect, rebuild, windSum)) {
      // Copied first, because the reference no longer stands for this effect after RemoveAt.
      // EndEffect and RecomputeOverlaps then work on the remaining effects, and i stays put for
      // the one that moved into its place.
      const CWeatherEffect ended = effect;
      effects.RemoveAt(i);
      EndEffect(ended);
      RecomputeOverlaps();
      continue;
    }
    ++i;
  }
  if (windUpdate) ApplyWindSum(windSum);
  // The countdown comes first, so it keeps running without snow. A non-zero last answer keeps the
  // calls going after the snow has stopped.
  if (Countdown(snowOnObjectsCountdown, 60) && (IsSnowing() || snowOnObjects))
    snowOnObjects = weatherBehaviour->UpdateSnowOnObjects(*level);
  // Runs after ApplyWindSum, so a gust in the same tick builds on the new base wind.
  if (Countdown(gustCountdown, 20)) WindGust();
  return 1;
}
