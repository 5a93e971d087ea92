/*
 * Reads lists of timed keys from a text stream and works out their values at a given time.
 * ReadKeyedList takes trimmed tokens one by one, checks the count before it sizes the list, and
 * hands each key line to ParseKeyedLine. EvaluateKeyedList asks FindKeyedSpan for the two keys
 * around the time and blends them, or falls back to an end key. The search takes the first pair
 * that fits, so keys are expected in rising time order.
 */
#include "render_world/keyed_lists.h"

#include <cstring>

#include "core/stream.h"
#include "mesh/mesh_number.h"

namespace {

bool IsTokenBlank(char c) { return static_cast<signed char>(c) <= 32; }

// The shortest line a key of N values can take: digits and commas and a line end.
template <i32 N>
constexpr u64 kShortestKeyLine = 2 * (N + 1);

}  // namespace

template <i32 N>
bool ParseKeyedLine(const char* text, CKeyedVec<N>& key) {
  float values[N + 1] = {};
  // The values go to a local array first, so a line that breaks off halfway leaves the caller's
  // key as it was.
  if (ScanMeshFloats(text, values, N + 1) != N + 1) return false;
  key.key = values[0];
  for (i32 i = 0; i < N; ++i) key.values[i] = values[i + 1];
  return true;
}

void ReadTrimmedToken(CStream& stream, char (&buffer)[kKeyedTokenLength + 1]) {
  buffer[0] = 0;
  stream.ReadTextToken(buffer, kKeyedTokenLength + 1, kTokenLineComments);
  i32 length = i32(std::strlen(buffer));
  while (length > 0 && IsTokenBlank(buffer[length - 1])) --length;
  buffer[length] = 0;
  i32 start = 0;
  while (start < length && IsTokenBlank(buffer[start])) ++start;
  // The extra byte moves the closing zero along with the text.
  if (start > 0) std::memmove(buffer, buffer + start, size_t(length - start + 1));
}

template <i32 N>
i32 ReadKeyedList(CKeyedList<N>& list, CStream& stream, char (&buffer)[kKeyedTokenLength + 1]) {
  // The first token is the opening brace, which is passed over without a check; the second
  // replaces it in the buffer and is the count.
  ReadTrimmedToken(stream, buffer);
  ReadTrimmedToken(stream, buffer);
  i32 count = 0;
  if (!ReadMeshInt(buffer, count) || count < 0) return 0;
  // Tested before SetSize, so a damaged count cannot ask for a huge list. With N = 3 a line takes
  // at least 8 bytes, so 80 bytes left allow at most 10 keys.
  if (u64(count) > stream.BytesLeftBound() / kShortestKeyLine<N>) return 0;
  if (count == 0) list.RemoveAll();
  else list.SetSize(count);
  for (i32 i = 0; i < count; ++i) {
    ReadTrimmedToken(stream, buffer);
    if (!ParseKeyedLine(buffer, list[i])) return 0;
  }
  ReadTrimmedToken(stream, buffer);
  return std::strcmp(buffer, "}") == 0 ? 1 : 0;
}

i32 ReadKeyedVec3List(CKeyedList<3>& list, CStream& stream, char (&buffer)[kKeyedTokenLength + 1]) {
  return ReadKeyedList(list, stream, buffer);
}

i32 ReadKeyedVec4List(CKeyedList<4>& list, CStream& stream, char (&buffer)[kKeyedTokenLength + 1]) {
  return ReadKeyedList(list, stream, buffer);
}

template <i32 N>
i32 FindKeyedSpan(const CKeyedList<N>& list, float t, CKeyedVec<N>& before, CKeyedVec<N>& after) {
  for (i32 i = 0; i + 1 < list.GetSize(); ++i) {
    if (list[i].key <= t && list[i + 1].key >= t) {
      before = list[i];
      after = list[i + 1];
      return 0;
    }
  }
  return -1;
}

template <i32 N>
bool EvaluateKeyedList(const CKeyedList<N>& list, float t, float (&out)[N]) {
  const i32 size = list.GetSize();
  if (size == 0) return false;
  CKeyedVec<N> a;
  CKeyedVec<N> b;
  const CKeyedVec<N>* use = nullptr;
  if (FindKeyedSpan(list, t, a, b) == 0) {
    const float span = b.key - a.key;
    if (span > 0.0f) {
      // The share of the way from a to b: keys at 6 and 10 with t = 7 give 0.25, so values 100 and
      // 200 give 125.
      const float f = (t - a.key) / span;
      for (i32 i = 0; i < N; ++i) out[i] = a.values[i] + f * (b.values[i] - a.values[i]);
      return true;
    }
    // Both keys have the same time, and dividing by the span would divide by zero.
    use = &b;
  } else {
    // A list of one key also comes here, as it has no pair to search.
    use = t < list[0].key ? &list[0] : &list[size - 1];
  }
  for (i32 i = 0; i < N; ++i) out[i] = use->values[i];
  return true;
}

// The templates are defined in this source file, so another N needs its own line here or its
// callers will not link.
template bool ParseKeyedLine<3>(const char*, CKeyedVec<3>&);
template bool ParseKeyedLine<4>(const char*, CKeyedVec<4>&);
template bool ParseKeyedLine<5>(const char*, CKeyedVec<5>&);
template i32 ReadKeyedList<3>(CKeyedList<3>&, CStream&, char (&)[kKeyedTokenLength + 1]);
template i32 ReadKeyedList<4>(CKeyedList<4>&, CStream&, char (&)[kKeyedTokenLength + 1]);
template i32 FindKeyedSpan<3>(const CKeyedList<3>&, float, CKeyedVec<3>&, CKeyedVec<3>&);
template i32 FindKeyedSpan<4>(const CKeyedList<4>&, float, CKeyedVec<4>&, CKeyedVec<4>&);
template i32 FindKeyedSpan<5>(const CKeyedList<5>&, float, CKeyedVec<5>&, CKeyedVec<5>&);
template bool EvaluateKeyedList<3>(const CKeyedList<3>&, float, float (&)[3]);
template bool EvaluateKeyedList<4>(const CKeyedList<4>&, float, float (&)[4]);
template bool EvaluateKeyedList<5>(const CKeyedList<5>&, float, float (&)[5]);
