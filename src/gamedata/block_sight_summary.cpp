/*
 * Keeps one bit per block for each own mask that has recorded blocks as seen, in a few slots
 * shared by all masks. A slot counts only while its generation equals the current one, so raising
 * the counter drops every record without touching the bits. Recording claims a slot for a new
 * mask, while the queries only look one up and treat a mask without a slot as having seen nothing.
 */
#include "gamedata/block_sight_summary.h"

#include "gamedata/cell_maps.h"

namespace {

static_assert(kBlockMapSize == 64, "a row of blocks is one 64-bit word");

// Four sides cover the usual game; a fifth takes the place of the one claimed longest ago.
constexpr i32 kSides = 4;

struct CSideSeen {
  u32 generation = 0;  // 0 never names a live generation
  u16 ownMask = 0;
  u64 rows[kBlockMapSize] = {};
};

CSideSeen sides[kSides];
i32 nextClaim = 0;
u32 generation = 1;

CSideSeen* SideOf(u16 ownMask) {
  for (CSideSeen& side : sides)
    if (side.generation == generation && side.ownMask == ownMask) return &side;
  return nullptr;
}

CSideSeen& ClaimSide(u16 ownMask) {
  CSideSeen* claimed = nullptr;
  // Slots of an older generation are used up first; only when all are live does nextClaim pick one
  // to overwrite.
  for (CSideSeen& side : sides)
    if (!claimed && side.generation != generation) claimed = &side;
  if (!claimed) {
    claimed = &sides[nextClaim];
    nextClaim = (nextClaim + 1) % kSides;
  }
  *claimed = CSideSeen{generation, ownMask, {}};
  return *claimed;
}

}  // namespace

void ForgetBlockSightSummaries() {
  // When the counter wraps to 0, slots from long ago could match a reused number, so all are set
  // to 0 and counting restarts at 1.
  if (++generation != 0) return;
  for (CSideSeen& side : sides) side.generation = 0;
  generation = 1;
}

void ForgetBlockSightSummary(i32 block) {
  if (block < 0 || block >= kBlockCount) return;
  // Block 200 is bit 8 of row 3.
  for (CSideSeen& side : sides) side.rows[block / kBlockMapSize] &= ~(u64(1) << (block % kBlockMapSize));
}

bool IsBlockSeenBy(i32 block, u16 ownMask) {
  const CSideSeen* side = SideOf(ownMask);
  return side && (side->rows[block / kBlockMapSize] >> (block % kBlockMapSize) & 1);
}

void RecordBlockSeenBy(i32 block, u16 ownMask) {
  CSideSeen* side = SideOf(ownMask);
  if (!side) side = &ClaimSide(ownMask);
  side->rows[block / kBlockMapSize] |= u64(1) << (block % kBlockMapSize);
}

u64 UnseenBlocksInRow(i32 by, u16 ownMask) {
  const CSideSeen* side = SideOf(ownMask);
  return side ? ~side->rows[by] : ~u64(0);
}

u32 BlockSightGeneration() { return generation; }
