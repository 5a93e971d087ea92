// Which unit a production request of mode 1, 2 or 3 buys: among the usable types of the
// categories of a pass that the player can produce now, the highest rating field, then the
// higher tie-break field, then the first met.
#include "ai/ai_player.h"

namespace {

// Rating fields of the type record's rating word.
constexpr i32 kRatingA = 12;
constexpr i32 kRatingB = 8;
constexpr i32 kRatingC = 4;
constexpr i32 kRatingD = 0;

i32 RatingField(const CAITypeInfo& info, i32 shift) { return (info.words[16] >> shift) & 0xF; }

i32 PickInPass(const CAIPlayer& ai, i32 firstCategory, i32 lastCategory, i32 pShift,
               i32 qShift) {
  i32 best = -1, bestP = 0, bestQ = -1;
  for (const CAITypeInfo& info : ai.typeTable) {
    const i32 category = info.words[1];
    if (category < firstCategory || category > lastCategory || info.words[2] == 0) continue;
    const i32 p = RatingField(info, pShift);
    if (p == 0 || p < bestP) continue;
    const i32 q = RatingField(info, qShift);
    if (p == bestP && q <= bestQ) continue;
    if (ai.CanProduceUnit(info.words[0]) != 1) continue;
    best = info.words[0];
    bestP = p;
    bestQ = q;
  }
  return best;
}

i32 PickOverPasses(const CAIPlayer& ai, i32 pShift, i32 qShift) {
  for (i32 category : {8, 7, 6, 5}) {
    const i32 picked = PickInPass(ai, category, category, pShift, qShift);
    if (picked != -1) return picked;
  }
  return -1;
}

}  // namespace

i32 CAIPlayer::PickUnitForMode1() const { return PickOverPasses(*this, kRatingA, kRatingB); }

i32 CAIPlayer::PickUnitForMode2() const { return PickOverPasses(*this, kRatingB, kRatingA); }

i32 CAIPlayer::PickUnitForMode3() const { return PickInPass(*this, 6, 12, kRatingC, kRatingD); }
