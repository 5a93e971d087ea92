// Force assembly: the defence and attack builders weigh, unit by unit, the hits their own
// units need against the enemies they meet and the hits those enemies need against them,
// drawing from the pools until the force is strong enough; the capture builder sends one crew
// unit along a free route. Taken units are stopped and stay in the group when a builder fails.
#include "ai/ai_player.h"

#include "ai/ai_behaviours.h"
#include "ai/ai_cells.h"
#include "ai/ai_group.h"
#include "ai/ai_hit_estimates.h"
#include "ai/ai_orders.h"
#include "ai/ai_production_list.h"
#include "objects/owned_object.h"
#include "players/player.h"

namespace {

// Smallest number of units the duel and top-up must yield before an attack force goes on to its
// escorts.
constexpr i32 kLeastAttackForce = 3;
constexpr i32 kCoverCategory = 5;
constexpr i32 kEscortCategory = 9;
constexpr u32 kCoverRatingMask = 0x0F00;

bool HasAmmo(CObjectBase* object) {
  auto* owned = dynamic_cast<COwnedObject*>(object);
  return owned && owned->GetAmmo() != 0;
}

// What a duel draws from: the categories in order and the place reached.
struct CDraw {
  const i32* categories;
  i32 count;
  bool needsAmmo;
  i32 category = 0;  // index into categories
  i32 entry = 0;
};

}  // namespace

// Falls back to the unrated type, so callers get a usable reference for an object without a table
// entry.
const CAITypeInfo& CAIPlayer::TypeOf(CObjectBase* object) const {
  const CAITypeInfo* info = FindTypeInfo(RecordOf(object));
  return info ? *info : UnratedType();
}

// The container the lone soldier is in, or null. DuelForce and the capture builder pass over this
// entry when they draw.
CObjectBase* CAIPlayer::ReservedSquad() {
  auto* soldier = AsGenericOrNull(loneSoldier.Get());
  return IsLiveObject(soldier) ? soldier->container : nullptr;
}

void CAIPlayer::TakeFromPool(CAIGroup& group, CAIUnitPool& pool, i32 index) {
  // Holds a reference of its own, since the pool gives up its entry before the unit has joined the
  // group.
  CObjectRef<> held(pool[index].Get());
  pool.RemoveAt(index);
  auto* unit = AsGenericOrNull(held.Get());
  // An entry that is no unit has left the pool by now but does not join the group.
  if (!IsOfClassPath(unit, kClassUnit)) return;
  group.AddMember(unit);
  BeginAIOrder(unit, kCommandStop);
}

// forceSize works in 128ths: at 128 the points are unchanged, at 192 an enemy with 200 points
// counts as 300. The product is formed in 64 bits so that it cannot overflow before the shift.
i64 CAIPlayer::ScaledHitPoints(const CAITypeInfo& enemy) const {
  return (i64(enemy.words[kAITypeHitPoints]) * forceSize) >> 7;
}

// Only the enemy's hit points are scaled, not ours in TheirHits, so a larger forceSize makes the
// builders draw more units for the same enemies.
i32 CAIPlayer::OurHits(const CAITypeInfo& ours, const CAITypeInfo& enemy) const {
  return HitsToDestroy(ours, enemy, ScaledHitPoints(enemy));
}

i32 CAIPlayer::TheirHits(const CAITypeInfo& enemy, const CAITypeInfo& ours) const {
  return HitsToDestroy(enemy, ours, ours.words[kAITypeHitPoints]);
}

// Removes and answers the first rated enemy that can hurt the type, null when none.
const CAITypeInfo* CAIPlayer::TakeEnemyThatHurts(CAIObjectRefArray& enemies,
                                                 const CAITypeInfo& ours) {
  for (i32 i = 0; i < enemies.GetSize(); ++i) {
    const CAITypeInfo* enemy = FindTypeInfo(RecordOf(enemies[i].Get()));
    // Enemies that are unrated or cannot hurt the type stay in the list, where a later call with
    // another type may still take them.
    if (!enemy || TheirHits(*enemy, ours) == 0) continue;
    enemies.RemoveAt(i);
    return enemy;
  }
  return nullptr;
}

// Answers the number of units taken, or -1 when the pools run out first. The balance adds the hits
// the enemies need and subtracts those of each further unit; above 0 the force is too weak. Say
// the first unit needs 6 hits and its enemy 4: the balance is 2. A second unit needing 5 brings it
// to -3, and if no enemy left can hurt that unit, the answer is 2. The enemy list is used up on
// the way.
i32 CAIPlayer::DuelForce(CAIGroup& group, CAIObjectRefArray& enemies, const i32* categories,
                         i32 count, bool needsAmmo) {
  CObjectBase* reserved = ReservedSquad();
  auto usable = [&](CObjectBase* entry) {
    return entry != reserved && (!needsAmmo || HasAmmo(entry));
  };
  // The first unit.
  i32 c = 0, e = 0;
  for (; c < count; ++c) {
    CAIUnitPool& pool = Pool(categories[c]);
    for (e = 0; e < pool.GetSize() && !usable(pool[e].Get()); ++e) {
    }
    if (e < pool.GetSize()) break;
  }
  if (c == count) return -1;
  const CAITypeInfo* ours = &TypeOf(Pool(categories[c])[e].Get());
  TakeFromPool(group, Pool(categories[c]), e);
  i32 taken = 1;
  const CAITypeInfo* enemy = TakeEnemyThatHurts(enemies, *ours);
  if (!enemy) return taken;
  i32 balance = OurHits(*ours, *enemy) - TheirHits(*enemy, *ours);
  for (;;) {
    while (balance <= 0) {
      const CAITypeInfo* next = TakeEnemyThatHurts(enemies, *ours);
      if (!next) return taken;
      enemy = next;
      balance += TheirHits(*enemy, *ours);
      // The search restarts from the first category, because units passed over as harmless to the
      // previous enemy may hurt this one.
      c = e = 0;
    }
    // Too weak: the next usable unit that can hurt the enemy met last.
    bool found = false;
    for (; c < count && !found; ++c, e = 0) {
      CAIUnitPool& pool = Pool(categories[c]);
      for (; e < pool.GetSize(); ++e) {
        CObjectBase* entry = pool[e].Get();
        const CAITypeInfo* candidate = FindTypeInfo(RecordOf(entry));
        if (!usable(entry) || !candidate || OurHits(*candidate, *enemy) == 0) continue;
        ours = candidate;
        balance -= OurHits(*ours, *enemy);
        TakeFromPool(group, pool, e);
        ++taken;
        found = true;
        break;
      }
      // Leaves before the loop's step runs, so the next draw against the same enemy goes on from
      // this category and entry.
      if (found) break;
    }
    if (!found) return -1;
  }
}

bool CAIPlayer::AnyEnemyOfCategory(const CAIObjectRefArray& enemies, i32 first, i32 last) const {
  for (const CObjectRef<>& entry : enemies) {
    const CAITypeInfo* enemy = FindTypeInfo(RecordOf(entry.Get()));
    if (enemy && enemy->words[kAITypeCategory] >= first && enemy->words[kAITypeCategory] <= last)
      return true;
  }
  return false;
}

i32 CAIPlayer::AssembleDefenceForce(CAIGroup& group, CAIObjectRefArray& enemies) {
  group.mode = kGroupDefenceForce;
  // Categories are drawn in the order listed. Two fixed ones, three against category 5 and one
  // against 14 to 23 fill the six places exactly.
  i32 draw[6] = {8, 7};
  i32 count = 2;
  if (AnyEnemyOfCategory(enemies, 5, 5)) {
    for (const i32 category : {18, 21, 6}) draw[count++] = category;
  }
  if (AnyEnemyOfCategory(enemies, 14, 23)) draw[count++] = 5;
  return DuelForce(group, enemies, draw, count, false);
}

i32 CAIPlayer::AssembleAttackForce(CAIGroup& group, CAIObjectRefArray& enemies, i32 s11, i32 s12,
                                   i32 s13) {
  group.mode = kGroupAttackForce;
  // Three or more slot 11 defences, or a single one of slot 12, call for units in pools 7 to 9
  // before anything is drawn.
  if (!(s11 < 3 && s12 == 0) && !PoolsHoldUnits(7, 9)) return -1;
  const bool eager = (featureWord3 & kAIAdvancedProductionBit) != 0;
  i32 draw[6] = {8, 7};
  i32 count = 2;
  if (!AnyEnemyOfCategory(enemies, 5, 5) && s11 + s12 + s13 < 3) {
    draw[count++] = 21;
    draw[count++] = 18;
  }
  if (AnyEnemyOfCategory(enemies, 14, 23)) draw[count++] = 5;
  draw[count++] = 6;
  i32 taken = DuelForce(group, enemies, draw, count, true);
  if (taken < 0) return -1;
  if (taken < kLeastAttackForce) {
    static constexpr i32 kTopUp[] = {8, 7, 6, 5, 14, 18, 21};
    const i32 topUpCount = eager ? 7 : 2;
    for (i32 c = 0; c < topUpCount && taken < kLeastAttackForce; ++c) {
      CAIUnitPool& pool = Pool(kTopUp[c]);
      // Walks from the end so that a removal does not shift entries still to be visited; the
      // bounds test inside covers a pool that shrank by more than the one unit taken.
      for (i32 i = pool.GetSize() - 1; i >= 0 && taken < kLeastAttackForce; --i) {
        if (i >= pool.GetSize() || !HasAmmo(pool[i].Get())) continue;
        TakeFromPool(group, pool, i);
        ++taken;
      }
    }
    if (taken < kLeastAttackForce) {
      enemies.RemoveAll();
      return -1;
    }
  }
  CAIUnitPool& escorts = Pool(kEscortCategory);
  // Without the advanced production bit, five defences of slots 12 and 13 need 5 / 4 + 1 = 2
  // escorts. The pool must hold more than that, so two are not enough and three are. With the bit
  // set, a short pool is simply emptied.
  const i32 need = eager ? 2 : (s12 + s13) / 4 + 1;
  if (escorts.GetSize() > need) {
    for (i32 n = 0; n < need; ++n, ++taken) TakeFromPool(group, escorts, 0);
  } else if (!eager) {
    return -1;
  } else {
    while (!escorts.IsEmpty()) {
      TakeFromPool(group, escorts, 0);
      ++taken;
    }
  }
  for (i32 i = 0; i < group.GetMemberCount(); ++i)
    if (GetTypeCategory(RecordOf(group.GetMember(i))) == kCoverCategory) return taken;
  CAIUnitPool& cover = Pool(kCoverCategory);
  if (cover.GetSize() >= 2) {
    TakeFromPool(group, cover, 0);
    // Index 0 again: the first removal moved the next unit to the front.
    TakeFromPool(group, cover, 0);
    return taken + 2;
  }
  // This attempt fails, but one cover unit may be ordered so that a later one can succeed.
  BuyCoverType();
  return -1;
}

void CAIPlayer::BuyCoverType() {
  const CAITypeInfo* best = nullptr;
  for (const CAITypeInfo& info : typeTable) {
    const u32 rating = u32(info.words[kAITypeRating]);
    if (info.words[2] == 0 || info.words[kAITypeCategory] != kCoverCategory ||
        !(rating & kCoverRatingMask))
      continue;
    if (!IsInProductionUnits(player, info.words[0]) || !player->HasRequiredBuildings(info.words[0]))
      continue;
    if (best) {
      // Bits 8 to 11 of the rating decide, and bits 12 to 15 break a tie: 0x2300 beats 0x1300. On
      // a full tie the earlier table entry stays.
      const u32 bestRating = u32(best->words[kAITypeRating]);
      const u32 a = (rating >> 8) & 15, b = (bestRating >> 8) & 15;
      if (a < b || (a == b && ((rating >> 12) & 15) <= ((bestRating >> 12) & 15))) continue;
    }
    best = &info;
  }
  if (!best) return;
  const i32 record = best->words[0];
  // The shortfall this step is for: fewer than two on order, queued or in the pool.
  const i32 pending =
      AIBehaviours().CountPendingOfRecord(*this, record) + Pool(kCoverCategory).GetSize();
  if (pending < 2) AIBehaviours().BuyUnit(*this, record, 0, 0);
}

i32 CAIPlayer::AssembleCaptureForce(CAIGroup& group, CAIObjectRefArray& enemies, i32 manned,
                                    i32 s11, i32 s12, i32 s13) {
  (void)manned;  // a capture force is one crew unit whatever the site holds
  group.mode = kGroupCaptureForce;
  // Any listed enemy or counted defence rules a capture out, so the crew unit is sent only where
  // the survey found nothing.
  if (!enemies.IsEmpty() || s11 + s12 + s13 != 0) return -1;
  if (!PoolsHoldUnits(14, 23)) return -1;
  CObjectBase* reserved = ReservedSquad();
  // The order is the preference: all categories from 14 to 23 occur, with 20 and 18 tried first.
  for (const i32 category : {20, 18, 14, 15, 16, 17, 19, 21, 22, 23}) {
    CAIUnitPool& pool = Pool(category);
    for (i32 i = pool.GetSize() - 1; i >= 0; --i) {
      if (pool[i].Get() == reserved) continue;
      TakeFromPool(group, pool, i);
      return 1;
    }
  }
  return -1;
}
