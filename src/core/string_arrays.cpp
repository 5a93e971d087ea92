// String arrays: their elements' stream form and the splitting inserters.
#include "core/string_arrays.h"

#include "core/stream.h"

template <>
void CStringTraits<CNarrowString>::Load(CStream& stream, CNarrowString& element) {
  ReadNarrowString(stream, element);
}
template <>
void CStringTraits<CNarrowString>::Save(CStream& stream, const CNarrowString& element) {
  WriteNarrowString(stream, element);
}
template <>
void CStringTraits<CWideString>::Load(CStream& stream, CWideString& element) {
  ReadWideString(stream, element);
}
template <>
void CStringTraits<CWideString>::Save(CStream& stream, const CWideString& element) {
  WriteWideString(stream, element);
}

namespace {

template <class Array, class C>
i32 SplitInto(Array& array, i32 index, const C* text, C delimiter) {
  // Tested first, so an empty text leaves the array's size alone even when index lies past the
  // end.
  if (!text || !*text) return 0;
  if (index < 0) index = 0;
  if (index > array.GetSize()) array.SetSize(index);
  i32 added = 0;
  // run marks the start of the current piece and added counts the finished ones: "a,,b" split at
  // ',' with index 2 puts "a", "" and "b" at 2, 3 and 4.
  for (const C* run = text;; ++added) {
    const C* end = run;
    while (*end && *end != delimiter) ++end;
    array.InsertAt(index + added, typename Array::Element(run, i32(end - run)));
    // Tested only after the run is stored, so "a," also gives its trailing empty string.
    if (!*end) return added + 1;
    run = end + 1;
  }
}

}  // namespace

i32 CNarrowStringArray::AppendSplit(i32 index, const char* text, char delimiter) {
  return SplitInto(*this, index, text, delimiter);
}

i32 CWideStringArray::AppendSplit(i32 index, const char16_t* text, char16_t delimiter) {
  return SplitInto(*this, index, text, delimiter);
}
