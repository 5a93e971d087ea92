// Where the train classes' records keep what the controller reads: a player's wagon in its
// vehicle record, a passive wagon in its passive record.
#pragma once

#include "gamedata/record_values.h"

inline constexpr i32 kValueTrainFlags = 86;
inline constexpr i32 kValueTrainSpeed = 87;
inline constexpr i32 kValueTrainEffect = 88;  // a record reference over values 88 and 89
inline constexpr i32 kValuePassiveTrainSpeed = 45;
inline constexpr i32 kValuePassiveTrainEffect = 46;  // values 46 and 47

// Bits of the train flag word (the passive flag word for a passive wagon).
inline constexpr u32 kTrainLocomotive = 1u << 7;
inline constexpr u32 kTrainMarkBits = 0xFC00;
// The mesh slot that the running effect starts from.
inline constexpr i32 kRunningEffectPoint = 46;
