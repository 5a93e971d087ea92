// The mission script class's natives on its world: clock, timers, the end of the mission and
// players; weather, areas and map queries; mark points, artefacts, passives, the terrain type
// and the game rectangle; area regeneration and production points; map signs and the sound
// switches; the end-of-mission statistics. Each module below hands its bodies by native number and committed name.
#pragma once

#include <span>

#include "script/native_slots.h"

std::span<const CNamedNative> MissionWorldNatives();
std::span<const CNamedNative> WeatherNatives();
std::span<const CNamedNative> AreaNatives();
std::span<const CNamedNative> MapQueryNatives();
std::span<const CNamedNative> MarkPointNatives();
std::span<const CNamedNative> ArtefactNatives();
std::span<const CNamedNative> RegenerationNatives();
std::span<const CNamedNative> MapSignNatives();
std::span<const CNamedNative> StatisticsNatives();

bool InstallMissionNatives();
void UninstallMissionNatives();
