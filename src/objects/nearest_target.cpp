#include "objects/nearest_target.h"

#include <algorithm>
#include <vector>

#include "gamedata/level.h"
#include "objects/footprints.h"
#include "objects/map_object.h"

namespace {

constexpr i32 kFinePerBlock = 1024;

struct CRingBlock {
  i32 block = 0;
  i32 bx = 0;
  i32 by = 0;
  // Place in the row-order walk.
  i32 rank = 0;
  i32 nearest = 0;
};

// Where a candidate was met: its block's place in the row-order walk, then its place in the
// block's list.
struct CWalkPlace {
  i32 rank = 0;
  i32 entry = 0;
  bool operator<(const CWalkPlace& other) const {
    return rank != other.rank ? rank < other.rank : entry < other.entry;
  }
};

bool HasAttachments(const CMapObject& object) {
  for (i32 i = 0; i < kAttachmentSlots; ++i)
    if (object.GetAttachment(i)) return true;
  return false;
}

i32 GapToSpan(i32 at, i32 from, i32 to) {
  if (at < from) return from - at;
  if (at > to) return at - to;
  return 0;
}

// Whether the row-order walk takes block (bx, by): inside the circle and the world's blocks.
bool WalkTakesBlock(const CTargetSearch& search, i32 bx, i32 by) {
  const CBlockRect& clip = search.clip;
  if (bx < clip.bx0 || bx > clip.bx1 || by < clip.by0 || by > clip.by1) return false;
  const i32 row = by - search.at.BlockY();
  if (row < -search.radius || row > search.radius) return false;
  const CCircleSpan span = circleSpans[search.radius][row + kCircleCentre];
  const i32 column = bx - search.at.BlockX() + kCircleCentre;
  return column >= span.first && column <= span.last;
}

// A block of the rim holds the attachments of objects filed outside the walk, which only
// its own blocks can show: those objects stand up to a block past it.
bool OnRim(const CTargetSearch& search, i32 bx, i32 by) {
  for (i32 dy = -1; dy <= 1; ++dy)
    for (i32 dx = -1; dx <= 1; ++dx)
      if (!WalkTakesBlock(search, bx + dx, by + dy)) return true;
  return false;
}

i32 TopPriority(u32 priorities) {
  const i32 squads = i32(priorities & 0xFF);
  const i32 others = i32((priorities >> 8) & 0xFF);
  const i32 buildings = i32((priorities >> 16) & 0xFF);
  return std::max({squads, others, buildings});
}

i32 NearestWithSlack(const CTargetSearch& search, i32 bx, i32 by, i32 slack) {
  const i32 x0 = bx * kFinePerBlock - slack;
  const i32 y0 = by * kFinePerBlock - slack;
  const i32 x1 = bx * kFinePerBlock + kFinePerBlock - 1 + slack;
  const i32 y1 = by * kFinePerBlock + kFinePerBlock - 1 + slack;
  return OctagonalDistance3(GapToSpan(i32(search.at.x), x0, x1), GapToSpan(i32(search.at.y), y0, y1), 0);
}

}  // namespace

i32 NearestDistanceToBlock(const CTargetSearch& search, i32 bx, i32 by) {
  return NearestWithSlack(search, bx, by, kFiledPositionSlack + (OnRim(search, bx, by) ? kFinePerBlock : 0));
}

bool FindNearestTargetByPriority(const CTargetSearch& search, CMapObject** found) {
  // The game's searches run on one thread at a time; the list keeps its storage between them.
  static std::vector<CRingBlock> blocks;
  blocks.clear();
  i32 rank = 0;
  ForEachBlockInCircle(search.at.BlockX(), search.at.BlockY(), search.radius, search.clip,
                       [&](i32 block, i32 bx, i32 by) {
                         if (cellMaps.blockPlayerMask[block] & search.blockMask)
                           blocks.push_back({block, bx, by, rank, NearestDistanceToBlock(search, bx, by)});
                         ++rank;
                         return false;
                       });
  // A heap with the nearest block (the first in row order among equals) on top: most
  // searches stop after a few blocks, so the rest are never put in order.
  const auto fartherOrLater = [](const CRingBlock& a, const CRingBlock& b) {
    return a.nearest != b.nearest ? a.nearest > b.nearest : a.rank > b.rank;
  };
  std::make_heap(blocks.begin(), blocks.end(), fartherOrLater);
  const i32 top = TopPriority(search.priorities);
  CMapObject* best = nullptr;
  i32 bestPriority = 0;
  i32 bestDistance = 0x7FFFFFFF;
  CWalkPlace bestPlace;
  // An object met nearer than its block allows stands outside the slack; and a tie for the
  // best with an object filed in several blocks may be decided by a block the rings never
  // reach. Either way only the walk in row order answers for certain.
  bool outsideSlack = false;
  bool tiedAcrossBlocks = false;
  while (!blocks.empty()) {
    std::pop_heap(blocks.begin(), blocks.end(), fartherOrLater);
    const CRingBlock ring = blocks.back();
    blocks.pop_back();
    if (best && bestPriority >= top && ring.nearest > bestDistance) break;
    i32 entry = 0;
    ForEachTargetCandidateInBlock(search, ring.block, [&](CMapObject& candidate, i32 priority) {
      const CWalkPlace place{ring.rank, entry++};
      const i32 distance = TargetDistance(search.at, candidate.position);
      // A multi-cell object met through an attachment stands up to a block past it.
      if (distance < (HasAttachments(candidate)
                          ? NearestWithSlack(search, ring.bx, ring.by, kFiledPositionSlack + kFinePerBlock)
                          : ring.nearest))
        outsideSlack = true;
      if (&candidate == best) {
        bestPlace = std::min(bestPlace, place);
        return;
      }
      if (best && priority == bestPriority && distance == bestDistance) {
        if (HasAttachments(candidate) || HasAttachments(*best)) tiedAcrossBlocks = true;
        if (!(place < bestPlace)) return;
      } else if (best && (priority < bestPriority || (priority == bestPriority && distance > bestDistance))) {
        return;
      } else {
        tiedAcrossBlocks = false;
      }
      best = &candidate;
      bestPriority = priority;
      bestDistance = distance;
      bestPlace = place;
    });
    if (outsideSlack) return false;
  }
  if (tiedAcrossBlocks) return false;
  *found = best;
  return true;
}
