// Per side (an own mask), the blocks whose last walk by that side found every owned object in
// them seen: a scan of the side cannot change anything there. A record holds until the block
// takes a new entry or some visible mask may have lost bits (a new period, a load, a new
// record, a change of container). A few sides are kept at once; others are simply not kept.
#pragma once

#include "platform/types.h"

// Some object's visible mask may have lost bits: every record goes.
void ForgetBlockSightSummaries();
// The block took a new entry.
void ForgetBlockSightSummary(i32 block);
bool IsBlockSeenBy(i32 block, u16 ownMask);
void RecordBlockSeenBy(i32 block, u16 ownMask);
// Bit bx set for each block of row by that the side has not recorded as seen.
u64 UnseenBlocksInRow(i32 by, u16 ownMask);
// Changes with every ForgetBlockSightSummaries, so a walk can tell it was overtaken.
u32 BlockSightGeneration();
