// The weather debug commands: each reads its integers and runs the weather operation on the
// current world; a text that does not give every value changes nothing.
#include <cmath>
#include <cstdio>

#include "app/debug_command_handlers.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"

namespace {

// The current world when the commands may run and the text holds all count values.
CLevel* ReadWeatherValues(const char* text, const char* format, i32 count, i32* v) {
  if (!DebugInterface() || !currentWorld || !text) return nullptr;
  const i32 read = std::sscanf(text, format, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                               &v[7], &v[8], &v[9]);
  return read == count ? currentWorld : nullptr;
}

i32 Length(i32 x, i32 y) { return i32(std::sqrt(double(x) * x + double(y) * y)); }

}  // namespace

i32 DebugRain(const char* text) {
  i32 v[10] = {};
  CLevel* level = ReadWeatherValues(text, "%d, %d, %d, %d, %d, %d, %d", 7, v);
  if (!level) return 0;
  level->Rain(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  return 1;
}

i32 DebugSnow(const char* text) {
  i32 v[10] = {};
  CLevel* level = ReadWeatherValues(text, "%d, %d, %d, %d, %d, %d, %d", 7, v);
  if (!level) return 0;
  level->Snow(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  return 1;
}

i32 DebugClouds(const char* text) {
  i32 v[10] = {};
  CLevel* level = ReadWeatherValues(text, "%d, %d, %d, %d, %d, %d, %d, %d", 8, v);
  if (!level) return 0;
  level->Clouds(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], nullptr);
  return 1;
}

i32 DebugStorm(const char* text) {
  i32 v[10] = {};
  CLevel* level = ReadWeatherValues(text, "%d, %d, %d, %d, %d, %d, %d, %d, %d", 9, v);
  if (!level) return 0;
  level->Storm(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], nullptr);
  return 1;
}

i32 DebugMeteorRain(const char* text) {
  i32 v[10] = {};
  CLevel* level = ReadWeatherValues(text, "%d, %d, %d, %d, %d, %d, %d, %d, %d, %d", 10, v);
  if (!level) return 0;
  level->MeteorRain(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], nullptr);
  return 1;
}

i32 DebugWind(const char* text) {
  i32 v[10] = {};
  CLevel* level = ReadWeatherValues(text, "%d, %d, %d, %d, %d", 5, v);
  if (!level) return 0;
  level->Wind(v[0], v[1], v[2], v[3], v[4]);
  return 1;
}

i32 DebugRemoveCloud(const char* text) {
  i32 v[10] = {};
  CLevel* level = ReadWeatherValues(text, "%d, %d", 2, v);
  if (!level) return 0;
  level->RemoveCloud(v[0], v[1]);
  return 1;
}

// The base wind is where the gusts vary from; both it and the current wind are set.
i32 DebugSetWind(const char* text) {
  i32 v[10] = {};
  CLevel* level = ReadWeatherValues(text, "%d, %d", 2, v);
  if (!level) return 0;
  i32* wind = level->wind;
  wind[0] = wind[3] = v[0];
  wind[1] = wind[4] = v[1];
  wind[2] = wind[5] = Length(v[0], v[1]);
  return 1;
}

i32 DebugShiftWind(const char* text) {
  i32 v[10] = {};
  CLevel* level = ReadWeatherValues(text, "%d, %d", 2, v);
  if (!level) return 0;
  i32* wind = level->wind;
  wind[0] = wind[3] + v[0];
  wind[1] = wind[4] + v[1];
  wind[2] = Length(wind[0], wind[1]);
  return 1;
}

i32 DebugMeteor(const char* text) {
  i32 v[10] = {};
  CLevel* level = ReadWeatherValues(text, "%d, %d %d", 3, v);
  if (!level) return 0;
  level->Meteor(v[0], v[1], v[2], nullptr);
  return 1;
}

i32 DebugAcceptNumber(const char* text) {
  i32 v[10] = {};
  return ReadWeatherValues(text, "%d", 1, v) ? 1 : 0;
}
