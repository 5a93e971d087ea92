// The mission natives that start weather effects on the host's world: each passes its words
// on in order to the world's operation of the same name.
#include "gamedata/level.h"
#include "natives/mission/mission_calls.h"
#include "natives/mission/mission_natives.h"
#include "natives/native_calls.h"
#include "script/native_arguments.h"

namespace {

using Args = std::span<const u32>;

// The world of a weather native; null after the line with all its ints and the object 0.
template <std::size_t Ints>
CLevel* WeatherWorld(sandbox::Machine& machine, Args args, const char* name) {
  if (!ChargeNativeCall(machine)) return nullptr;
  if (!CallHost(machine, args)) {
    ReportIntArgs(machine, name, 0, args, Ints);
    return nullptr;
  }
  return CallWorld(machine, args);
}

// The ints after the host, as the world's operations take them.
struct CWeatherWords {
  i32 v[9] = {};
  i32 operator[](std::size_t i) const { return v[i]; }
};

CWeatherWords WeatherWords(Args args) {
  CWeatherWords words;
  for (std::size_t i = 0; i < std::size(words.v); ++i) words.v[i] = IntArg(args, i + 1);
  return words;
}

u32 RainBody(sandbox::Machine& machine, Args args) {
  if (CLevel* world = WeatherWorld<7>(machine, args, "Rain")) {
    const CWeatherWords w = WeatherWords(args);
    world->Rain(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
  }
  return 0;
}

u32 SnowBody(sandbox::Machine& machine, Args args) {
  if (CLevel* world = WeatherWorld<7>(machine, args, "Snow")) {
    const CWeatherWords w = WeatherWords(args);
    world->Snow(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
  }
  return 0;
}

u32 StormBody(sandbox::Machine& machine, Args args) {
  if (CLevel* world = WeatherWorld<9>(machine, args, "Storm")) {
    const CWeatherWords w = WeatherWords(args);
    world->Storm(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], nullptr);
  }
  return 0;
}

// The weather draws the direction and angle at random for -1.
u32 MeteorRainBody(sandbox::Machine& machine, Args args) {
  if (CLevel* world = WeatherWorld<8>(machine, args, "MeteorRain")) {
    const CWeatherWords w = WeatherWords(args);
    world->MeteorRain(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], -1, -1, nullptr);
  }
  return 0;
}

u32 WindBody(sandbox::Machine& machine, Args args) {
  if (CLevel* world = WeatherWorld<5>(machine, args, "Wind")) {
    const CWeatherWords w = WeatherWords(args);
    world->Wind(w[0], w[1], w[2], w[3], w[4]);
  }
  return 0;
}

u32 RemoveCloudBody(sandbox::Machine& machine, Args args) {
  if (CLevel* world = WeatherWorld<2>(machine, args, "RemoveCloud")) {
    const CWeatherWords w = WeatherWords(args);
    world->RemoveCloud(w[0], w[1]);
  }
  return 0;
}

u32 LightingBody(sandbox::Machine& machine, Args args) {
  if (CLevel* world = WeatherWorld<3>(machine, args, "Lighting")) {
    const CWeatherWords w = WeatherWords(args);
    world->Lighting(w[0], w[1], w[2], nullptr);
  }
  return 0;
}

u32 MeteorBody(sandbox::Machine& machine, Args args) {
  if (CLevel* world = WeatherWorld<3>(machine, args, "Meteor")) {
    const CWeatherWords w = WeatherWords(args);
    world->Meteor(w[0], w[1], w[2], nullptr);
  }
  return 0;
}

constexpr CNamedNative kWeatherNatives[] = {
    {2300, "Meteor", &MeteorBody},         {2301, "Lighting", &LightingBody},
    {2302, "RemoveCloud", &RemoveCloudBody}, {2303, "Wind", &WindBody},
    {2304, "MeteorRain", &MeteorRainBody}, {2305, "Storm", &StormBody},
    {2306, "Snow", &SnowBody},             {2307, "Rain", &RainBody},
};

}  // namespace

std::span<const CNamedNative> WeatherNatives() { return kWeatherNatives; }
