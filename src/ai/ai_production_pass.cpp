// The think's production pass: the enemy's strength against the own, and the requests that
// answer it. Integer arithmetic only; divisions truncate.
#include "ai/ai_player.h"

#include "ai/ai_cells.h"
#include "ai/ai_behaviours.h"
#include "ai/ai_production_list.h"
#include "core/object_list.h"
#include "objects/generic.h"
#include "players/player.h"

namespace {

// Decides which units to request in one think. It first considers a category 10 unit, a category 5
// unit and, when advanced, a crew type; then a mode 3 pick may end the pass. If nothing was asked
// for by then, enemy counts are set against the own rated units as two ratios scaled by 256, which
// choose between mode 1 and mode 2 picks. When an advanced player finds nothing to pick, the pass
// may raise the development level instead.
constexpr i32 kNoRatio = 1000000;
constexpr i32 kRequestMode = 4;

// Takes hex digit n counted from the low end: Nibble(0x1234, 2) is 2.
i32 Nibble(i32 rating, i32 n) { return (rating >> (4 * n)) & 0xF; }

// Pools and pending counts over a category range.
struct CStock {
  const CAIPlayer& ai;

  // Ordered records and queued requests are both counted. A successful purchase adds its record to
  // orderedRecords as the request leaves the queue, so it is not counted twice.
  i32 Pending(i32 category) const {
    i32 count = 0;
    for (i32 record : ai.orderedRecords) count += ai.GetTypeCategory(record) == category;
    for (const CAIRequest& request : ai.requestQueue)
      count += ai.GetTypeCategory(request.recordId) == category;
    return count;
  }
  i32 Pools(i32 first, i32 last) const {
    i32 count = 0;
    for (i32 c = first; c <= last; ++c) count += ai.Pool(c).GetSize();
    return count;
  }
  i32 Both(i32 first, i32 last) const {
    i32 count = Pools(first, last);
    for (i32 c = first; c <= last; ++c) count += Pending(c);
    return count;
  }
};

// Whether a live building of the player fills the slot.
bool OwnsSlotBuilding(const CAIPlayer& ai, CPlayer& player, i32 slot) {
  CObjectList& buildings = *player.GetBuildings();
  for (i32 i = -1; NextLive(buildings, i);)
    if (ai.GetSlotOfRecord(RecordOf((*buildings)[i].Get())) == slot) return true;
  return false;
}

}  // namespace

void CAIPlayer::ProductionPass(u32 tick) {
  CAIBehaviours& b = AIBehaviours();
  const CStock stock{*this};
  CAIEnemyStrength enemy;
  b.CountEnemyOrders(*this, enemy);
  b.CountEnemyUnits(*this, enemy);
  // A reference, unlike the copies below: the enemy's buildings are added to it late in the pass,
  // so the category 5 test still sees the count without them.
  i32& e1 = enemy.counts[0];
  const i32 e2 = enemy.counts[1], e3 = enemy.counts[2], e4 = enemy.counts[3], e5 = enemy.counts[4];

  const bool advanced = e2 + e3 > 8 || (featureWord3 & kAIAdvancedProductionBit) ||
                        advancedProduction != 0 ||
                        (player && OwnsSlotBuilding(*this, *player, 4) &&
                         OwnsSlotBuilding(*this, *player, 2));
  auto queue = [&](i32 record, i32 mode) { b.QueueRequest(*this, record, mode, 0, 0, 0); };

  // Means that a request was asked for, not that the queue took it; the outcome of the call is not
  // looked at.
  bool ordered = false;
  if (tick > 12000) {
    const i32 type = FindTypeOfCategory(10);
    i32 count = Pool(10).GetSize();
    for (const CAIRequest& request : requestQueue) count += request.recordId == type;
    for (i32 record : orderedRecords) count += record == type;
    if (count < 2 && type != -1) {
      queue(type, kRequestMode);
      ordered = true;
    }
  }

  const i32 w = Pool(5).GetSize() + stock.Pending(5);
  const i32 s = stock.Both(5, 9);
  // Asks below three of category 5, or when they are under a sixth of categories 5 to 9 while e1
  // is not zero. With w = 3, s = 19 asks (18 < 19) and s = 18 does not.
  if (w < 3 || (e1 != 0 && 6 * w < s)) {
    const CAITypeInfo* best = nullptr;
    for (const CAITypeInfo& info : typeTable) {
      const i32 rating = info.words[16];
      if (info.words[1] != 5 || info.words[2] == 0 || Nibble(rating, 2) == 0) continue;
      if (!IsInProductionUnits(player, info.words[0]) ||
          !player->HasRequiredBuildings(info.words[0]))
        continue;
      const i32 bestRating = best ? best->words[16] : 0;
      // Digit 2 of the rating decides and digit 3 breaks a tie: 0x2300 beats 0x5200, and 0x3300
      // beats 0x2300. On a full tie the earlier table entry stays.
      if (!best || Nibble(rating, 2) > Nibble(bestRating, 2) ||
          (Nibble(rating, 2) == Nibble(bestRating, 2) && Nibble(rating, 3) > Nibble(bestRating, 3)))
        best = &info;
    }
    if (best) {
      queue(best->words[0], kRequestMode);
      ordered = true;
    }
  }

  if (advanced) {
    const i32 x = b.CountPendingCategories5To9(*this) + stock.Pools(6, 9);
    const i32 y = b.CountPendingCrewCategories(*this) + stock.Pools(14, 23);
    // Wants at least one crew for every four others: x = 5 with y = 1 asks, x = 4 does not. Units
    // already in the category 5 pool are left out of x.
    if (4 * y < x) {
      i32 type = FindTypeOfCategory(21);
      if (type == -1 || (IsInProductionUnits(player, type) && !player->HasRequiredBuildings(type))) {
        const i32 medic = FindTypeOfCategory(18);
        const i32 fallback = FindTypeOfCategory(14);
        if (medic != -1 && b.CanProduceUnit(*this, medic) != 0)
          type = medic;
        else if (fallback != -1 && b.CanProduceUnit(*this, fallback) != 0)
          type = fallback;
        else
          type = -1;
      }
      // A crew type of category 14 is left to the request server. No type at all still asks
      // (the queue refuses it) and ends the pass: a player without crews buys nothing else here.
      if (GetTypeCategory(type) != 14) {
        queue(type, kRequestMode);
        ordered = true;
      }
    }
  }

  const i32 n78 = stock.Both(7, 8);
  const i32 n9 = stock.Both(9, 9);
  // Wants more than one category 9 unit for every three of categories 7 and 8: n78 = 3 with n9 = 1
  // still picks, n78 = 2 does not. This runs even after an earlier request, and a pick ends the
  // pass.
  if (n78 > 0 && 3 * n9 <= n78) {
    const i32 type = b.PickUnitForMode3(*this);
    if (type != -1) {
      queue(type, 3);
      return;
    }
  }
  if (ordered) return;

  if (CPlayer* enemyPlayer = GetEnemyWorldPlayer()) {
    CObjectList buildings = *enemyPlayer->GetBuildings();
    // Each two buildings weigh as three; the division truncates, so five buildings add 7.
    e1 += (3 * (buildings ? buildings->GetSize() : 0)) / 2;
  }

  i32 a = b.CountOrderedWithFlags(*this, 0xF000);
  i32 bCount = b.CountOrderedWithFlags(*this, 0x0F00);
  for (i32 category = 0; category <= 12; ++category) {
    for (const CObjectRef<>& unit : Pool(category)) {
      // The start value -1 has all bits set, so if the call leaves it unwritten the unit counts in
      // both a and bCount. A rating such as 0x2300 also counts in both.
      i32 rating = -1;
      GetTypeRating(RecordOf(unit.Get()), rating);
      a += (rating & 0xF000) != 0;
      bCount += (rating & 0x0F00) != 0;
    }
  }

  const i32 ra = a == 0 ? kNoRatio : ((e2 + e3 + e4 + e5 + 1) * 256) / a;
  i32 rb = kNoRatio;
  if (bCount != 0) {
    rb = ((e1 + 1) * 256) / bCount;
    // A ratio of 128 or more collapses to 1, which then rarely exceeds ra. With bCount = 8, e1 = 1
    // gives 64 and stays, while e1 = 3 gives 128 and becomes 1. The no-ratio value is set outside
    // this branch and keeps its size.
    if (rb >= 128) rb = 1;
  }

  bool queued = false;
  auto pick = [&](i32 type, i32 mode) {
    if (type == -1) return false;
    queue(type, mode);
    queued = true;
    return true;
  };
  bool chosen = false;
  if (ra != kNoRatio && ra >= rb && advanced)
    chosen = pick(b.PickUnitForMode1(*this), 1);
  else if (rb != kNoRatio && rb > ra)
    chosen = pick(b.PickUnitForMode2(*this), 2);
  if (!chosen) {
    const i32 type = b.PickUnitForMode2(*this);
    // Reached when neither ratio led to a pick. With bCount = 1, a = 4 takes the mode 2 type,
    // while a = 3 goes on to mode 1, which needs the advanced state.
    if (3 * bCount < a && type != -1) {
      pick(type, 2);
    } else {
      if (!advanced) return;
      pick(b.PickUnitForMode1(*this), 1);
    }
  }
  if (!advanced || queued || !player) return;

  CObjectList& buildings = *player->GetBuildings();
  for (i32 i = -1; NextLive(buildings, i);) {
    if (GetSlotOfRecord(RecordOf((*buildings)[i].Get())) != 1) continue;
    // The return after the first live slot 1 building keeps this to one step per pass. Planned or
    // started constructions hold the level where it is.
    if (constructionPlan.IsEmpty() && startedConstructions.IsEmpty()) ++developmentLevel;
    return;
  }
}
