#include "gamedata/block_sight_summary.h"

#include "gamedata/cell_maps.h"

namespace {

// Four sides per block cover the usual game; more only cost walks, never answers.
constexpr i32 kSlots = 4;

struct CBlockSeen {
  u32 generation[kSlots] = {};
  u16 ownMask[kSlots] = {};
  u8 nextSlot = 0;
};

CBlockSeen summaries[kBlockCount];
// 0 never names a live generation: a cleared slot is stale by construction.
u32 generation = 1;

}  // namespace

void ForgetBlockSightSummaries() {
  if (++generation != 0) return;
  for (CBlockSeen& summary : summaries) summary = CBlockSeen{};
  generation = 1;
}

void ForgetBlockSightSummary(i32 block) {
  if (block >= 0 && block < kBlockCount) summaries[block] = CBlockSeen{};
}

bool IsBlockSeenBy(i32 block, u16 ownMask) {
  const CBlockSeen& summary = summaries[block];
  for (i32 slot = 0; slot < kSlots; ++slot)
    if (summary.generation[slot] == generation && summary.ownMask[slot] == ownMask) return true;
  return false;
}

void RecordBlockSeenBy(i32 block, u16 ownMask) {
  CBlockSeen& summary = summaries[block];
  i32 slot = -1;
  for (i32 n = 0; n < kSlots && slot < 0; ++n)
    if (summary.generation[n] != generation || summary.ownMask[n] == ownMask) slot = n;
  if (slot < 0) {
    slot = summary.nextSlot;
    summary.nextSlot = u8((slot + 1) % kSlots);
  }
  summary.generation[slot] = generation;
  summary.ownMask[slot] = ownMask;
}

u32 BlockSightGeneration() { return generation; }
