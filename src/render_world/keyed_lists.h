// Keyed value lists: keyframes of a time of day and values, their token-form reader, the
// search for the two keys around a time and the evaluation between them.
#pragma once

#include "core/grow_array.h"
#include "platform/types.h"

class CStream;

inline constexpr i32 kKeyedTokenLength = 260;

// A key time and N values (3, 4 or 5); 16, 20 or 24 bytes.
template <i32 N>
struct CKeyedVec {
  float key = 0.0f;
  float values[N] = {};
};
using CKeyedVec3 = CKeyedVec<3>;
using CKeyedVec4 = CKeyedVec<4>;
using CKeyedVec5 = CKeyedVec<5>;
template <i32 N>
using CKeyedList = CGrowArray<CKeyedVec<N>, CUnsavedRecordTraits<CKeyedVec<N>>>;

// "key,v1,...,vN" as "%f,..." reads it, in the C locale; false (key unchanged) when a value
// is missing.
template <i32 N>
bool ParseKeyedLine(const char* text, CKeyedVec<N>& key);

// One "//"-skipping token, trimmed of bytes that are blanks as signed bytes (codes up to 32
// and 0x80 and up); empty at the end of the stream.
void ReadTrimmedToken(CStream& stream, char (&buffer)[kKeyedTokenLength + 1]);

// "{", a count, the count lines "key,v1,...,vN", "}". 1 on success; 0 on a format error: a
// count that is not a number, negative or larger than the rest of the stream can hold leaves
// the list unchanged; a bad line keeps the lines before it and zeros after.
template <i32 N>
i32 ReadKeyedList(CKeyedList<N>& list, CStream& stream, char (&buffer)[kKeyedTokenLength + 1]);
i32 ReadKeyedVec3List(CKeyedList<3>& list, CStream& stream, char (&buffer)[kKeyedTokenLength + 1]);
i32 ReadKeyedVec4List(CKeyedList<4>& list, CStream& stream, char (&buffer)[kKeyedTokenLength + 1]);

// 0 with the first pair key[i] <= t <= key[i + 1] copied out, -1 (outputs unchanged) when none.
template <i32 N>
i32 FindKeyedSpan(const CKeyedList<N>& list, float t, CKeyedVec<N>& before, CKeyedVec<N>& after);

// The values at t, interpolated between the keys around it. Between keys of equal time the
// later key's values; one key gives its values; a time outside the keys the nearer end key's.
// False, out unchanged, for an empty list.
template <i32 N>
bool EvaluateKeyedList(const CKeyedList<N>& list, float t, float (&out)[N]);
