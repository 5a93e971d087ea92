// The session's growable arrays: mission results as player records and world rectangles, each
// in the array stream form (count, grow-by, elements); parameter-file ids are the game setup's.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/stream.h"
#include "gamedata/game_setup.h"
#include "objects/player_record.h"
#include "platform/types.h"

// 86 values before the name, its u32 length, 7 values and the 16-byte identifier.
inline constexpr u32 kPlayerRecordMinStreamBytes = 86 * 4 + 4 + 7 * 4 + 16;

// Copies of records share their name strings.
using CPlayerRecordArray =
    CGrowArray<CPlayerRecord, CSessionRecordTraits<CPlayerRecord, kPlayerRecordMinStreamBytes>>;

// Cell rectangles x0, y0, x1, y1 of a save header's worlds.
using CWorldRectArray = CGrowArray<CInt4, CSessionRecordTraits<CInt4, 16>>;

// Pairs of u32 are the core's CU32PairArray.
