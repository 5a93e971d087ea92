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

i32 W(Args args, std::size_t i) { return IntArg(args, i + 1); }

u32 RainBody(sandbox::Machine& machine, Args args) {
  if (CLevel* world = WeatherWorld<7>(machine, args, "Rain"))
    world->Rain(W(args, 0), W(args, 1), W(args, 2), W(args, 3), W(args, 4), W(args, 5), W(args, 6));
  return 0;
}

u32 SnowBody(sandbox::Machine& machine, Args args) {
  if (CLevel* world = WeatherWorld<7>(machine, args, "Snow"))
    world->Snow(W(args, 0), W(args, 1), W(args, 2), W(args, 3), W(args, 4), W(args, 5), W(args, 6));
  return 0;
}

u32 StormBody(sandbox::Machine& machine, Args args) {
  if (CLevel* world = WeatherWorld<9>(machine, args, "Storm"))
    world->Storm(W(args, 0), W(args, 1), W(args, 2), W(args, 3), W(args, 4), W(args, 5),
                 W(args, 6), W(args, 7), W(args, 8), nullptr);
  return 0;
}

// The weather draws the direction and angle at random for -1.
u32 MeteorRainBody(sandbox::Machine& machine, Args args) {
  if (CLevel* world = WeatherWorld<8>(machine, args, "MeteorRain"))
    world->MeteorRain(W(args, 0), W(args, 1), W(args, 2), W(args, 3), W(args, 4), W(args, 5),
                      W(args, 6), W(args, 7), -1, -1, nullptr);
  return 0;
}

u32 WindBody(sandbox::Machine& machine, Args args) {
  if (CLevel* world = WeatherWorld<5>(machine, args, "Wind"))
    world->Wind(W(args, 0), W(args, 1), W(args, 2), W(args, 3), W(args, 4));
  return 0;
}

u32 RemoveCloudBody(sandbox::Machine& machine, Args args) {
  if (CLevel* world = WeatherWorld<2>(machine, args, "RemoveCloud"))
    world->RemoveCloud(W(args, 0), W(args, 1));
  return 0;
}

u32 LightingBody(sandbox::Machine& machine, Args args) {
  if (CLevel* world = WeatherWorld<3>(machine, args, "Lighting"))
    world->Lighting(W(args, 0), W(args, 1), W(args, 2), nullptr);
  return 0;
}

u32 MeteorBody(sandbox::Machine& machine, Args args) {
  if (CLevel* world = WeatherWorld<3>(machine, args, "Meteor"))
    world->Meteor(W(args, 0), W(args, 1), W(args, 2), nullptr);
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
