// The campaign script's one way to talk to the player between and during missions: the 131
// members of ShowMissionScreen, which differ only in the values formatted into the message.
// In a game the mission screen opens at once; in the front end the screen waits as the
// campaign start's deferred request. A null message key does nothing.
#pragma once

#include <span>

#include "script/native_slots.h"

// Every member by native number: the value-less one, the four all-int ones with 10 to 7
// values and the 126 members of one to six ints or strings.
std::span<const CNamedNative> MissionMessageNatives();
// False, installing nothing, when a committed row does not take the arguments its member reads.
bool InstallMissionMessageNatives();
void UninstallMissionMessageNatives();
