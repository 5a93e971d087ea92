// How many hits one rated type needs to destroy another: by the target's category, either the
// attacker's damage against crews (above 20 only) or its damage through the target's armour,
// nothing when the armour class is above the piercing class. Hit points come in 64 bits, since
// the force builders scale them by a script's parameter first. A damage per hit of 0 means the
// attacker cannot hurt the target: 0 hits.
#pragma once

#include "ai/ai_containers.h"
#include "platform/types.h"

// Words of a type record the estimate reads.
inline constexpr i32 kAITypeCategory = 1;
inline constexpr i32 kAITypeHitPoints = 4;
inline constexpr i32 kAITypeArmourPercent = 5;
inline constexpr i32 kAITypeArmourClass = 6;
inline constexpr i32 kAITypeDamage = 7;
inline constexpr i32 kAITypeCrewDamage = 8;
inline constexpr i32 kAITypePiercing = 9;
inline constexpr i32 kAITypeRating = 16;

// The record an unrated object counts as where an entry is needed: category 24, all 0.
const CAITypeInfo& UnratedType();

// Hits attacker needs against target, whose hit points are targetHitPoints.
i32 HitsToDestroy(const CAITypeInfo& attacker, const CAITypeInfo& target, i64 targetHitPoints);
