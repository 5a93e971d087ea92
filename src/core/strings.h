// Reference-counted, copy-on-write narrow (system code page) and wide (UTF-16) strings, their
// conversions, key hashing, formatting, translation with arguments and stream form.
#pragma once

#include <cstdarg>

#include "platform/types.h"

class CStream;

// Header of a string body; the characters and one terminator follow it directly.
struct CStringBody {
  u32 refCount = 0;
  u32 capacity = 0;  // characters, terminator not counted
  u32 length = 0;
};

// Selects the constructor that leaves the body pointer null (fresh array slots); every
// operation treats a null body as the empty string.
struct NullBodyTag {};
inline constexpr NullBodyTag kNullBody{};

// The common implementation of both widths. S is the concrete string class returned by the
// operations that make new strings.
template <class C, class S>
class CRefString {
 public:
  using Char = C;

  CRefString();  // the shared empty body of this width
  explicit CRefString(NullBodyTag) : body(nullptr) {}
  CRefString(const C* text);  // NOLINT: implicit from literals on purpose
  CRefString(const C* text, i32 length);
  CRefString(const CRefString& other);
  CRefString(CRefString&& other) noexcept : body(other.body) { other.body = nullptr; }
  ~CRefString();
  CRefString& operator=(const CRefString& other);
  CRefString& operator=(CRefString&& other) noexcept;
  CRefString& operator=(const C* text);

  const C* Text() const { return body ? CharsOf(body) : kNoText; }
  i32 Length() const { return body ? i32(body->length) : 0; }
  i32 Capacity() const { return body ? i32(body->capacity) : 0; }
  bool IsEmpty() const { return Length() == 0; }
  C operator[](i32 index) const { return Text()[index]; }

  // Body inspection, for callers that rely on the sharing rules.
  u32 RefCount() const { return body ? body->refCount : 0; }
  bool SharesBodyWith(const CRefString& other) const { return body == other.body; }
  bool HasNullBody() const { return body == nullptr; }
  bool HasSharedEmptyBody() const;

  // Installs a body of capacity and length n for the caller to fill; the previous body is
  // not released, so only for fresh or temporary strings.
  void AllocBuffer(i32 n);
  // Replaces the body by an unshared one of capacity n and length 0.
  void AllocEmpty(i32 n);
  // Unshared body with capacity max(n, length), characters kept.
  void Reserve(i32 n);
  // Characters for direct writing: the current body when unshared and size < 0 or fits,
  // else the string reserved to size (size < 0: the length). clear writes a terminator at 0.
  C* WritableBuffer(i32 size, bool clear);
  // After direct writing: length n (n < 0: up to the first terminator), terminator written.
  void CommitLength(i32 n);

  void Assign(const C* text, i32 length = -1);
  void Append(const C* text, i32 length = -1);
  void Append(const CRefString& other);
  void AppendChar(C c);
  CRefString& operator+=(const CRefString& other) {
    Append(other);
    return *this;
  }
  CRefString& operator+=(const C* text) {
    Append(text);
    return *this;
  }
  CRefString& operator+=(C c) {
    AppendChar(c);
    return *this;
  }
  // Back to the shared empty body.
  void Clear();

  S Substring(i32 start, i32 count) const;
  S SubstringFrom(i32 start) const { return Substring(start, Length() - start); }
  S Head(i32 count) const;
  S Tail(i32 count) const;
  // Takes the leading characters before the first one found in set off this string and
  // returns them; the delimiter stays at the front of this string.
  S HeadUntilAny(const C* set);

  // First c at or after index after + 1 (after = -1: from the start), or -1.
  i32 FindChar(C c, i32 after = -1) const;
  // Last c at or after index after + 1, or -1.
  i32 FindLastChar(C c, i32 after = -1) const;

  // Narrow strings drop the C library's white space; wide strings drop only blank, tab,
  // line feed and form feed (carriage return and vertical tab stay).
  void TrimStart();
  void TrimEnd();

  // printf-style; %n is ignored. See string_format.cpp for the directives understood.
  void FormatV(const C* format, va_list args);
  void Format(const C* format, ...);

  bool operator==(const CRefString& other) const;
  bool operator==(const C* text) const;

 protected:
  static C* CharsOf(CStringBody* b) {
    return reinterpret_cast<C*>(reinterpret_cast<char*>(b) + sizeof(CStringBody));
  }
  static constexpr C kNoText[1] = {};

  CStringBody* body;
};

class CWideString;

class CNarrowString : public CRefString<char, CNarrowString> {
 public:
  using CRefString::CRefString;
  using CRefString::operator=;

  // The system code page's wide text; the shared empty string when the result is empty.
  CWideString ToWide() const;
};

class CWideString : public CRefString<char16_t, CWideString> {
 public:
  using CRefString::CRefString;
  using CRefString::operator=;

  CNarrowString ToNarrow() const;
  CWideString Concat(const CWideString& other) const;
};

extern template class CRefString<char, CNarrowString>;
extern template class CRefString<char16_t, CWideString>;

// Each result has capacity exactly the sum of the two lengths.
CNarrowString JoinNarrow(const CNarrowString& a, const CNarrowString& b);
CNarrowString JoinNarrowText(const CNarrowString& a, const char* b);
CNarrowString JoinTextNarrow(const char* a, const CNarrowString& b);
CWideString JoinWideText(const CWideString& a, const char16_t* b);
CWideString JoinTextWide(const char16_t* a, const CWideString& b);

// Convert through the system code page into a caller buffer of size characters including
// the terminator; unmappable characters become '-'. Return the characters written without
// the terminator.
i32 WideToNarrow(const char16_t* text, char* buffer, i32 size);
i32 NarrowToWide(const char* text, char16_t* buffer, i32 size);

// h = h * 33 + lower(c) over the text, u32 arithmetic; narrow characters count as signed.
// Folding is ASCII-only, as the C runtime's in the "C" locale, because the hashes decide
// orders that files and saves keep.
u32 HashNarrowKey(const char* text);
u32 HashWideKey(const char16_t* text);
// True when the texts are equal ignoring ASCII letter case.
bool CompareNarrowKey(const char* a, const char* b);
bool CompareWideKey(const char16_t* a, const char16_t* b);

void FormatString(CNarrowString& out, const char* format, ...);
void FormatString(CWideString& out, const char16_t* format, ...);

// Turns a translation key into display text; returns true.
using TranslationHook = bool (*)(CWideString& out, const char* key);
// The default hook: the key itself as wide text.
bool KeyToWideText(CWideString& out, const char* key);
// A null hook restores KeyToWideText.
void SetTranslationHook(TranslationHook hook);
TranslationHook GetTranslationHook();

// out = the key's text with each <%n> replaced by argument n (from 0), "<null>" when there
// are fewer arguments. The arguments are const char16_t* ending with a null pointer (pass
// nullptr, not 0).
void TranslateWithArgs(CWideString& out, const char* key, ...);
void TranslateWithArgs(CWideString& out, const char* key, const char16_t* const* args,
                       int count);

// Stream form: u32 count of characters, then the characters (bytes, or UTF-16 units little
// endian) without terminator. A count beyond the bytes left or the cap sets stream state 2
// and leaves the target empty.
inline constexpr u32 kMaxStreamStringLength = 16u << 20;
CStream& ReadNarrowString(CStream& stream, CNarrowString& out);
CStream& ReadWideString(CStream& stream, CWideString& out);
CStream& WriteNarrowString(CStream& stream, const CNarrowString& text);
CStream& WriteWideString(CStream& stream, const CWideString& text);
