// The campaign script's natives over the mission table, the queued mission starts, the
// campaign timers and the mission-screen words. None prints a line: a bad value leaves the
// state as it was and answers the neutral value (0, -1 for GetMissionValue).
#pragma once

#include <span>

#include "script/native_slots.h"

// AddMission refuses entries outside this range rather than grow the table to any index.
inline constexpr i32 kHighestMissionEntry = 65535;

// The bodies by native number and committed name.
std::span<const CNamedNative> CampaignNatives();
bool InstallCampaignNatives();
void UninstallCampaignNatives();

// Adds the installers of the campaign, player-slot and session natives; once, from the
// start-up order.
void RegisterCampaignNatives();
