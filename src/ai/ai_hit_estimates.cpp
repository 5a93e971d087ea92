// The hit estimate of the computer player's duels and attacks.
#include "ai/ai_hit_estimates.h"

#include "ai/ai_player.h"
#include "objects/generic.h"

namespace {

// Estimates shots from rated type records alone. GetShotsToDestroy finds both records and feeds
// the target's rated hit points to HitsToDestroy, so damage already taken does not count; a
// missing record gives 0, the same answer as for a target that cannot be hurt.
constexpr i32 kFirstCrewCategory = 14;
constexpr i32 kLastCrewCategory = 23;
constexpr i32 kLeastCrewDamage = 20;

CAITypeInfo MakeUnratedType() {
  CAITypeInfo info;
  info.words[kAITypeCategory] = kAINoCategory;
  return info;
}

}  // namespace

const CAITypeInfo& UnratedType() {
  static const CAITypeInfo unrated = MakeUnratedType();
  return unrated;
}

i32 HitsToDestroy(const CAITypeInfo& attacker, const CAITypeInfo& target, i64 targetHitPoints) {
  const i32 category = target.words[kAITypeCategory];
  if (category >= kFirstCrewCategory && category <= kLastCrewCategory) {
    const i64 damage = attacker.words[kAITypeCrewDamage];
    return damage > kLeastCrewDamage ? i32(targetHitPoints / damage + 1) : 0;
  }
  if (target.words[kAITypeArmourClass] > attacker.words[kAITypePiercing]) return 0;
  const i64 damage = attacker.words[kAITypeDamage];
  // With damage 50 and 30 percent armour a hit does 50 - 15 = 35, so 100 hit points take 100 / 35
  // + 1 = 3 hits. Full armour gives 0 per hit and must be caught before the division.
  const i64 perHit = damage - (i64(target.words[kAITypeArmourPercent]) * damage) / 100;
  return perHit == 0 ? 0 : i32(targetHitPoints / perHit + 1);
}

const CAITypeInfo* CAIPlayer::FindTypeInfo(i32 recordId) const {
  for (const CAITypeInfo& info : typeTable)
    if (info.words[0] == recordId) return &info;
  return nullptr;
}

i32 CAIPlayer::GetShotsToDestroy(CGeneric* attacker, CGeneric* target) const {
  const CAITypeInfo* a = attacker ? FindTypeInfo(attacker->recordId) : nullptr;
  const CAITypeInfo* t = target ? FindTypeInfo(target->recordId) : nullptr;
  if (!a || !t) return 0;
  return HitsToDestroy(*a, *t, t->words[kAITypeHitPoints]);
}
