// The weather debug commands: each reads its integers and runs the weather operation on the
// current world; a text that does not give every value changes nothing.
#include <cmath>
#include <cstdio>

#include "app/debug_command_handlers.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"

namespace {

using WeatherAction = void (*)(CLevel& level, const i32* v);

// 1 when the commands may run, there is a current world and the text holds all count values.
i32 RunWithValues(const char* text, const char* format, i32 count, WeatherAction action) {
  // These tests come before the parse because sscanf must not be given a null text and the action
  // gets the world by reference.
  if (!DebugInterface() || !currentWorld || !text) return 0;
  // Ten slots fit the longest command, DebugMeteorRain. sscanf is handed all ten pointers whatever
  // the format, and the standard lets it ignore the spare ones, so a format may hold at most ten
  // conversions.
  i32 v[10] = {};
  const i32 read = std::sscanf(text, format, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                               &v[7], &v[8], &v[9]);
  // sscanf stops at the first mismatch, and an empty text yields EOF, so neither reaches count.
  // Text after the last value is not looked at: with kTwo, "3, 4, 9" reads 2 and runs. The count
  // must equal the conversions in the format.
  if (read != count) return 0;
  action(*currentWorld, v);
  return 1;
}

// A comma has to follow the digits directly, but the blank after it is optional: "3,4" and "3, 4"
// both pass, while "3 ,4" stops after one value.
constexpr const char* kSeven = "%d, %d, %d, %d, %d, %d, %d";
constexpr const char* kTwo = "%d, %d";

// The products are formed in double, so large components do not overflow i32. The cast drops the
// fraction: (3, 4) gives 5 and (1, 1) gives 1.
i32 Length(i32 x, i32 y) { return i32(std::sqrt(double(x) * x + double(y) * y)); }

}  // namespace

i32 DebugRain(const char* text) {
  return RunWithValues(text, kSeven, 7, [](CLevel& level, const i32* v) {
    level.Rain(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  });
}

i32 DebugSnow(const char* text) {
  return RunWithValues(text, kSeven, 7, [](CLevel& level, const i32* v) {
    level.Snow(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  });
}

i32 DebugClouds(const char* text) {
  return RunWithValues(text, "%d, %d, %d, %d, %d, %d, %d, %d", 8, [](CLevel& level, const i32* v) {
    level.Clouds(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], nullptr);
  });
}

i32 DebugStorm(const char* text) {
  return RunWithValues(text, "%d, %d, %d, %d, %d, %d, %d, %d, %d", 9,
                       [](CLevel& level, const i32* v) {
                         level.Storm(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                                     nullptr);
                       });
}

i32 DebugMeteorRain(const char* text) {
  return RunWithValues(text, "%d, %d, %d, %d, %d, %d, %d, %d, %d, %d", 10,
                       [](CLevel& level, const i32* v) {
                         level.MeteorRain(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                                          v[9], nullptr);
                       });
}

i32 DebugWind(const char* text) {
  return RunWithValues(text, "%d, %d, %d, %d, %d", 5, [](CLevel& level, const i32* v) {
    level.Wind(v[0], v[1], v[2], v[3], v[4]);
  });
}

i32 DebugRemoveCloud(const char* text) {
  return RunWithValues(text, kTwo, 2,
                       [](CLevel& level, const i32* v) { level.RemoveCloud(v[0], v[1]); });
}

// The base wind is where the gusts vary from; both it and the current wind are set.
i32 DebugSetWind(const char* text) {
  return RunWithValues(text, kTwo, 2, [](CLevel& level, const i32* v) {
    i32* wind = level.wind;
    // Slots 0 to 2 hold the current x, y and length, and slots 3 to 5 the base in the same order.
    // The text "3, 4" leaves 3, 4, 5, 3, 4, 5.
    wind[0] = wind[3] = v[0];
    wind[1] = wind[4] = v[1];
    wind[2] = wind[5] = Length(v[0], v[1]);
  });
}

i32 DebugShiftWind(const char* text) {
  return RunWithValues(text, kTwo, 2, [](CLevel& level, const i32* v) {
    i32* wind = level.wind;
    // The shift is added to the base, not to the current wind, so repeating a command does not add
    // up: base (3, 4) shifted by (3, 4) is (6, 8) each time.
    wind[0] = wind[3] + v[0];
    wind[1] = wind[4] + v[1];
    // Needs the two sums stored just above; the base slots stay as they were.
    wind[2] = Length(wind[0], wind[1]);
  });
}

i32 DebugMeteor(const char* text) {
  return RunWithValues(text, "%d, %d %d", 3,
                       [](CLevel& level, const i32* v) { level.Meteor(v[0], v[1], v[2], nullptr); });
}

i32 DebugAcceptNumber(const char* text) {
  // The empty action leaves the world alone, so the result only tells whether a number could be
  // read.
  return RunWithValues(text, "%d", 1, [](CLevel&, const i32*) {});
}
