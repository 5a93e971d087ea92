// The ranges every weather value is held to, whether it comes from a script, a debug command
// or a saved game (rates below 1 would divide by zero, a power off its table would overrun
// it), and the distance the areas are compared by.
#pragma once

#include "core/random.h"
#include "gamedata/cell_distance.h"
#include "platform/types.h"

struct CWeatherEffect;

// Weather draws from the game generator, so every peer throws the same strikes.
inline i32 WeatherDraw() { return i32(RandomDraw(kRandomGame)); }

constexpr i32 ClampWeather(i32 value, i32 low, i32 high) {
  return value < low ? low : value > high ? high : value;
}

// Rain and snow radii in cells, clouds and meteor rain radii in cells.
inline constexpr i32 kMinAreaRadius = 4;
inline constexpr i32 kMaxWeatherRadius = 127;
// Rain and snow strengths are stored as cover: 1..10 becomes 25..255.
inline constexpr i32 kMinCover = 10 * 255 / 100;
inline constexpr i32 kMaxCover = 255;
inline constexpr i32 kMinMeteorAngle = 48;
inline constexpr i32 kMaxMeteorAngle = 64;

// Fade-in, duration and fade-out held to their range, the two ends derived from them.
void SetWeatherTimes(CWeatherEffect& effect, i32 fadeIn, i32 duration, i32 fadeOut);
// The fields an effect of its type uses, held to the ranges the Add operations give them;
// false for an unknown type.
bool ClampLoadedEffect(CWeatherEffect& effect);

