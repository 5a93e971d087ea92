// The nearest-first form of the priority search: the blocks of the circle taken by the least
// distance an object filed in them can have, so that a search in a crowded battle stops at
// the ring beyond its best candidate instead of rating every object in range. It answers
// exactly what the walk in row order answers: the highest priority, then the nearest, then
// the first met in row order.
#pragma once

#include "objects/target_filter.h"

class CMapObject;

// How far an object filed in a block may stand outside it: a unit is filed anew only when it
// crosses into a cell of another block, so its position runs up to a cell past the block's
// edge; two cells leave room for the arc of a turn.
inline constexpr i32 kFiledPositionSlack = 2 * 256;

// The least TargetDistance from the search's centre to any object filed in block (bx, by): to
// any position within the slack of the block, and on the rim of the walk within a block more,
// where the attachments of multi-cell objects filed outside the walk lie.
i32 NearestDistanceToBlock(const CTargetSearch& search, i32 bx, i32 by);

// The best candidate of the search under the nearest rule (null when none qualifies) into
// found; false, leaving found alone, where only the walk in row order over every block can
// answer for certain: an object filed farther from its block than the slack allows, or a tie
// for the best with an object filed in several blocks.
bool FindNearestTargetByPriority(const CTargetSearch& search, CMapObject** found);
