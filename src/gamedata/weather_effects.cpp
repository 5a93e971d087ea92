// Starting weather effects and fading an area out early.
#include "core/random.h"
#include "gamedata/weather.h"
#include "gamedata/weather_rules.h"

namespace {

// The effect starts at age 0 in phase 0, with its place and strength left for the caller to fill
// in. Tick raises the age before comparing it, so a firstUpdate of 20 falls on the effect's 20th
// tick.
CWeatherEffect NewEffect(u8 type, i32 id, i32 fadeIn, i32 duration, i32 fadeOut,
                         i32 firstUpdate) {
  CWeatherEffect effect;
  effect.type = type;
  effect.id = id;
  SetWeatherTimes(effect, fadeIn, duration, fadeOut);
  effect.nextUpdate = firstUpdate;
  return effect;
}

// Rain and snow keep blocks and store their strength as cover; rain looks again every 40
// ticks, snow every 60. Every centre is clamped as script cells are, so that distances between
// effects stay in range.
CWeatherEffect NewArea(u8 type, i32 id, i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration,
                       i32 fadeOut, i32 strength) {
  CWeatherEffect effect =
      NewEffect(type, id, fadeIn, duration, fadeOut, type == kWeatherRain ? 40 : 60);
  // Cells become blocks of four here, so cell 42 is kept as block 10. Anything compared with an
  // area's centre has to be divided the same way.
  effect.x = ClampScriptCell(x) / 4;
  effect.y = ClampScriptCell(y) / 4;
  effect.radius = ClampWeather(radius, kMinAreaRadius, kMaxWeatherRadius) / 4;
  // Strength 1 becomes 25, 3 becomes 76 and 10 becomes 255, the full cover of a block.
  effect.strength = ClampWeather(strength, 1, 10) * 255 / 10;
  return effect;
}

// Fades one effect towards its end; an effect already at its end is left alone.
void ShortenEffect(CWeatherEffect& effect) {
  if (effect.age < effect.fullEnd) {
    effect.age = effect.fullEnd;
  } else if (effect.age < effect.end) {
    // Skips half of the remaining fade: with end 1200 and age 1100, the age becomes 1150.
    effect.age += (effect.end - effect.age) / 2;
  } else {
    return;
  }
  // Tick updates on the exact age in nextUpdate. The jump may have passed the old value, which
  // would then never match, so the next tick is named instead.
  effect.nextUpdate = effect.age + 1;
}

}  // namespace

// The count raised here is the one EndEffect lowers, and IsRaining, IsSnowing and the wind
// countdown rely on it. Effects should enter the array through here to keep the two in step.
void CWeather::Append(const CWeatherEffect& effect) {
  effects.Add(effect);
  ++typeCounts[effect.type];
}

void CWeather::AddRain(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut,
                       i32 strength, i32 id) {
  Append(NewArea(kWeatherRain, id == -1 ? nextEffectId++ : id, x, y, radius, fadeIn, duration,
                 fadeOut, strength));
  // Has to follow Append, since the new area may touch ones already running and they must all be
  // marked.
  RecomputeOverlaps();
}

void CWeather::AddSnow(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut,
                       i32 strength) {
  Append(NewArea(kWeatherSnow, nextEffectId++, x, y, radius, fadeIn, duration, fadeOut,
                 strength));
  RecomputeOverlaps();
}

void CWeather::AddClouds(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut,
                         i32 strength, i32 power, i32 id, CSerializable* player) {
  CWeatherEffect effect =
      NewEffect(kWeatherClouds, id == -1 ? nextEffectId++ : id, fadeIn, duration, fadeOut, 20);
  // Clouds stay in cells and keep strength as 1 to 10, unlike the rain of the same storm. They lay
  // no cover, so overlaps need no recount.
  effect.x = ClampScriptCell(x);
  effect.y = ClampScriptCell(y);
  effect.radius = ClampWeather(radius, 1, kMaxWeatherRadius);
  effect.strength = ClampWeather(strength, 1, 10);
  effect.power = ClampWeather(power, 1, 10);
  effect.player = player;
  Append(effect);
}

void CWeather::AddStorm(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut,
                        i32 rainStrength, i32 cloudStrength, i32 power, CSerializable* player) {
  // One id is drawn up front and handed to both halves; left to themselves, each would take its
  // own and RemoveCloud could not pair them.
  const i32 id = nextEffectId++;
  AddRain(x, y, radius, fadeIn, duration, fadeOut, rainStrength, id);
  AddClouds(x, y, radius, fadeIn, duration, fadeOut, cloudStrength, power, id, player);
}

void CWeather::AddMeteorRain(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut,
                             i32 strength, i32 power, i32 direction, i32 angle,
                             CSerializable* player) {
  CWeatherEffect effect =
      NewEffect(kWeatherMeteorRain, nextEffectId++, fadeIn, duration, fadeOut, 20);
  effect.x = ClampScriptCell(x);
  effect.y = ClampScriptCell(y);
  effect.radius = ClampWeather(radius, 1, kMaxWeatherRadius);
  effect.strength = ClampWeather(strength, 1, 10);
  effect.power = ClampWeather(power, 1, 10);
  // Direction is drawn before angle, in separate statements, which fixes the order in which the
  // shared game generator is used. A drawn angle is 48 plus 0 to 16, the same range a given one is
  // clamped to.
  effect.direction = direction == -1 ? i32(RandomDraw(kRandomGame) & 0xFF) : direction & 0xFF;
  effect.angle = angle == -1 ? kMinMeteorAngle + i32(RandomDraw(kRandomGame) % 17)
                             : ClampWeather(angle, kMinMeteorAngle, kMaxMeteorAngle);
  effect.player = player;
  Append(effect);
}

void CWeather::AddWind(i32 fadeIn, i32 duration, i32 fadeOut, i32 strength, i32 direction) {
  // Wind has no centre or radius. Its updates follow the common wind countdown in Tick, not
  // nextUpdate.
  CWeatherEffect effect = NewEffect(kWeatherWind, nextEffectId++, fadeIn, duration, fadeOut, 90);
  effect.strength = ClampWeather(strength, 1, 10);
  effect.direction = direction & 0xFF;
  Append(effect);
}

void CWeather::RemoveCloud(i32 x, i32 y) {
  // As the areas keep their centres: a script's cell may be anything.
  x = ClampScriptCell(x);
  y = ClampScriptCell(y);
  i32 chosen = -1;
  i32 mostLeft = 0;
  for (i32 i = 0; i < effects.GetSize(); ++i) {
    const CWeatherEffect& effect = effects[i];
    if (effect.type > kWeatherClouds) continue;
    const bool inBlocks = effect.type != kWeatherClouds;
    // The cell is brought to the effect's own unit: cell 42 is compared as 10 with rain and as 42
    // with clouds.
    const i32 dx = (inBlocks ? x / 4 : x) - effect.x;
    const i32 dy = (inBlocks ? y / 4 : y) - effect.y;
    if (EuclideanDistance(dx, dy) > effect.radius) continue;
    const i32 left = effect.end - effect.age;
    // The strict comparison keeps the earlier effect when two have equal time left.
    if (chosen < 0 || left > mostLeft) {
      chosen = i;
      mostLeft = left;
    }
  }
  if (chosen < 0) return;
  const i32 id = effects[chosen].id;
  ShortenEffect(effects[chosen]);
  // The other half of a storm shares the id. Its age is shortened by its own state, and the search
  // stops after one match. Removal itself is left to Tick.
  for (i32 i = 0; i < effects.GetSize(); ++i) {
    if (i != chosen && effects[i].id == id) {
      ShortenEffect(effects[i]);
      break;
    }
  }
}
