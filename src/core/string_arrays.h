// Growable arrays of narrow and wide strings, with the constructors and inserters that split
// a text at a delimiter.
#pragma once

#include "core/grow_array.h"
#include "core/strings.h"

// Fresh slots hold a null body; removed ones release theirs. Stream form as in strings.h.
template <class S>
struct CStringTraits {
  static constexpr u32 kMinStreamBytes = 4;
  static void Construct(S* element) { new (element) S(kNullBody); }
  static void Destroy(S* element) { element->~S(); }
  static void Load(CStream& stream, S& element);
  static void Save(CStream& stream, const S& element);
};

class CNarrowStringArray : public CGrowArray<CNarrowString, CStringTraits<CNarrowString>> {
 public:
  CNarrowStringArray() = default;
  CNarrowStringArray(const char* text, char delimiter) { AppendSplit(0, text, delimiter); }

  // Inserts the runs of text between delimiters (empty runs and the run after the last
  // delimiter included) at index, index + 1, ...; an index past the end first grows the
  // array with empty slots. An empty or null text adds nothing. Returns the count added.
  i32 AppendSplit(i32 index, const char* text, char delimiter);
};

class CWideStringArray : public CGrowArray<CWideString, CStringTraits<CWideString>> {
 public:
  CWideStringArray() = default;
  CWideStringArray(const CWideString& text, char16_t delimiter) {
    AppendSplit(0, text.Text(), delimiter);
  }

  i32 AppendSplit(i32 index, const char16_t* text, char16_t delimiter);
};
