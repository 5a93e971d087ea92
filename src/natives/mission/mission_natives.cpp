/*
 * Installs and restores the mission natives from one table of list functions, so a list named
 * there is covered both ways.
 */
#include "natives/mission/mission_natives.h"

namespace {

using NativeList = std::span<const CNamedNative> (*)();

constexpr NativeList kMissionNativeLists[] = {
    &MissionWorldNatives, &WeatherNatives,      &AreaNatives,         &MapQueryNatives,
    &MarkPointNatives,    &ArtefactNatives,     &RegenerationNatives, &MapSignNatives,
    &StatisticsNatives,
};

}  // namespace

bool InstallMissionNatives() {
  bool installed = true;
  // InstallNamedNatives stands left of the &&, so one failed list does not keep the later ones
  // from being installed.
  for (NativeList list : kMissionNativeLists) installed = InstallNamedNatives(list()) && installed;
  return installed;
}

void UninstallMissionNatives() {
  for (NativeList list : kMissionNativeLists) RestoreNamedStandIns(list());
}
