// The session's growable arrays: mission results as player records, parameter-file ids and
// world rectangles, each in the array stream form (count, grow-by, elements).
#pragma once

#include <memory>
#include <new>

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/stream.h"
#include "objects/player_record.h"
#include "platform/types.h"

// A short element read leaves stream state 2 and the element appended as read; the array
// reads no further.
template <class E, u32 MinStreamBytes>
struct CSessionRecordTraits {
  static constexpr u32 kMinStreamBytes = MinStreamBytes;
  static void Construct(E* element) { new (element) E(); }
  static void Destroy(E* element) { std::destroy_at(element); }
  static void Load(CStream& stream, E& element) {
    element.Load(stream);
    if (!stream.IsGood()) stream.SetState(kStreamFailed);
  }
  static void Save(CStream& stream, const E& element) { element.Save(stream); }
};

// 86 values before the name, its u32 length, 7 values and the 16-byte identifier.
inline constexpr u32 kPlayerRecordMinStreamBytes = 86 * 4 + 4 + 7 * 4 + 16;

// Copies of records share their name strings.
using CPlayerRecordArray =
    CGrowArray<CPlayerRecord, CSessionRecordTraits<CPlayerRecord, kPlayerRecordMinStreamBytes>>;

// A parameter file's 16-byte id, kept and written as raw bytes.
struct CFileId {
  u8 bytes[16] = {};

  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
  bool operator==(const CFileId&) const = default;
};
using CFileIdArray = CGrowArray<CFileId, CSessionRecordTraits<CFileId, 16>>;

// Cell rectangles x0, y0, x1, y1 of a save header's worlds.
using CWorldRectArray = CGrowArray<CInt4, CSessionRecordTraits<CInt4, 16>>;

// Pairs of u32 are the core's CU32PairArray.
