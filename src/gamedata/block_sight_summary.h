// Per block, the own masks of the sides whose last walk of the block found every owned object
// in it seen: a scan of such a side cannot change anything there. A record holds until the
// block takes a new entry or some visible mask may have lost bits (a new period, a load, a
// new record, a change of container).
#pragma once

#include "platform/types.h"

// Some object's visible mask may have lost bits: every record goes.
void ForgetBlockSightSummaries();
// The block took a new entry.
void ForgetBlockSightSummary(i32 block);
bool IsBlockSeenBy(i32 block, u16 ownMask);
void RecordBlockSeenBy(i32 block, u16 ownMask);
// Changes with every ForgetBlockSightSummaries, so a walk can tell it was overtaken.
u32 BlockSightGeneration();
