// The game setting that shortens artefact respawn delays; every peer starts from the same one.
#pragma once

#include "platform/types.h"

inline constexpr i32 kArtefactRespawnOff = -1;
// Respawn ticks are divided by it when above 0; -1 keeps taken artefacts away for good.
inline i32 artefactRespawnDivisor = 4;
