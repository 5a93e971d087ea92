// String bodies and their sharing rules, substrings, trimming, joins, conversions and key
// hashing.
#include "core/strings.h"

#include <atomic>
#include <cstring>

#include "core/memory.h"
#include "platform/codepage.h"

namespace {

// Lays the terminator directly behind the header, where Chars looks for the text, so an empty
// string reads as "" without an allocation.
template <class C>
struct EmptyBodyStorage {
  CStringBody head;
  C terminator{};
};

// Constant-initialised, so they exist before any dynamic initialisation uses a string. They
// are never counted: strings on every thread point at them, and they are never freed.
constinit EmptyBodyStorage<char> narrowEmpty = {{1, 0, 0}, 0};
constinit EmptyBodyStorage<char16_t> wideEmpty = {{1, 0, 0}, 0};

template <class C>
CStringBody* SharedEmpty() {
  if constexpr (sizeof(C) == 1)
    return &narrowEmpty.head;
  else
    return &wideEmpty.head;
}

bool IsSharedEmpty(const CStringBody* body) {
  return body == &narrowEmpty.head || body == &wideEmpty.head;
}

template <class C>
C* Chars(CStringBody* body) {
  return reinterpret_cast<C*>(reinterpret_cast<char*>(body) + sizeof(CStringBody));
}

// The extra unit is the terminator, which capacity does not count: a wide body of capacity 5 takes
// the header plus 12 bytes. Zeroed memory makes the body terminated from the start, and its single
// reference belongs to the caller.
template <class C>
CStringBody* NewBody(i32 capacity) {
  if (capacity < 0) capacity = 0;
  auto* body = static_cast<CStringBody*>(
      AllocateZeroed(sizeof(CStringBody) + (std::size_t(capacity) + 1) * sizeof(C)));
  body->refCount = 1;
  body->capacity = u32(capacity);
  body->length = 0;
  return body;
}

// Counts change atomically: a text copied out of a locked table on one thread shares its body
// with the table, and either side may drop its reference while the other copies.
void AddBodyRef(CStringBody* body) {
  if (body && !IsSharedEmpty(body))
    std::atomic_ref<u32>(body->refCount).fetch_add(1, std::memory_order_relaxed);
}

// fetch_sub gives the count before the decrease, so 1 marks the last reference. The acq_rel order
// makes what other owners did with the body visible before it is freed.
void ReleaseBody(CStringBody* body) {
  if (body && !IsSharedEmpty(body) &&
      std::atomic_ref<u32>(body->refCount).fetch_sub(1, std::memory_order_acq_rel) == 1)
    FreeAllocated(body);
}

template <class C>
i32 TextLength(const C* text) {
  if (!text) return 0;
  i32 length = 0;
  while (text[length]) ++length;
  return length;
}

// A body holding a copy of count characters; the shared empty body for none.
template <class C>
CStringBody* BodyWithText(const C* text, i32 count) {
  if (count <= 0) return SharedEmpty<C>();
  CStringBody* body = NewBody<C>(count);
  std::memcpy(Chars<C>(body), text, std::size_t(count) * sizeof(C));
  body->length = u32(count);
  return body;
}

// The sets differ: narrow text also loses vertical tabs and carriage returns, wide text keeps
// them.
template <class C>
bool IsTrimmed(C c) {
  if constexpr (sizeof(C) == 1)
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  else
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f';
}

template <class C>
bool Contains(const C* set, C c) {
  if (!set) return false;
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

}  // namespace

template <class C, class S>
CRefString<C, S>::CRefString() : body(SharedEmpty<C>()) {}

template <class C, class S>
CRefString<C, S>::CRefString(const C* text) : body(BodyWithText(text, TextLength(text))) {}

// Copies length units, zeros among them, without looking for a terminator; a null text or a length
// of 0 or less gives the shared empty body.
template <class C, class S>
CRefString<C, S>::CRefString(const C* text, i32 length)
    : body(BodyWithText(text, text ? length : 0)) {}

template <class C, class S>
CRefString<C, S>::CRefString(const CRefString& other) : body(other.body) {
  AddBodyRef(body);
}

template <class C, class S>
CRefString<C, S>::~CRefString() {
  ReleaseBody(body);
}

template <class C, class S>
CRefString<C, S>& CRefString<C, S>::operator=(const CRefString& other) {
  // Added before the release: on self-assignment the release could otherwise free the body that is
  // about to be kept.
  AddBodyRef(other.body);
  ReleaseBody(body);
  body = other.body;
  return *this;
}

template <class C, class S>
CRefString<C, S>& CRefString<C, S>::operator=(CRefString&& other) noexcept {
  if (this != &other) {
    ReleaseBody(body);
    body = other.body;
    // The source keeps a null body, so its destructor releases nothing.
    other.body = nullptr;
  }
  return *this;
}

template <class C, class S>
CRefString<C, S>& CRefString<C, S>::operator=(const C* text) {
  Assign(text);
  return *this;
}

template <class C, class S>
bool CRefString<C, S>::HasSharedEmptyBody() const {
  return body == SharedEmpty<C>();
}

// The current body is dropped without a release, so this is for strings made with kNullBody. The
// length covers all n characters at once, and the caller then fills them in.
template <class C, class S>
void CRefString<C, S>::AllocBuffer(i32 n) {
  body = NewBody<C>(n);
  body->length = body->capacity;
}

template <class C, class S>
void CRefString<C, S>::AllocEmpty(i32 n) {
  CStringBody* old = body;
  body = NewBody<C>(n);
  ReleaseBody(old);
}

namespace {

// True when the string may write in place. Null and shared empty bodies give false, so that
// writers allocate first. The acquire load pairs with the decrease in ReleaseBody, so a former
// owner's use of the body is over before it is written.
template <class C>
bool IsUnshared(const CStringBody* body) {
  if (!body || IsSharedEmpty(body)) return false;
  auto& count = const_cast<u32&>(body->refCount);
  return std::atomic_ref<u32>(count).load(std::memory_order_acquire) == 1;
}

// Keeps characters [from, from + count) of *body: in place when unshared, else in a new body
// of exactly count characters.
template <class C>
void KeepRange(CStringBody*& body, i32 from, i32 count) {
  if (IsUnshared<C>(body)) {
    // memmove, as the ranges can overlap: keeping 4 of 6 characters from 2 on moves 2..5 to 0..3.
    // The capacity stays.
    std::memmove(Chars<C>(body), Chars<C>(body) + from, std::size_t(count) * sizeof(C));
    body->length = u32(count);
    Chars<C>(body)[count] = 0;
    return;
  }
  CStringBody* kept = NewBody<C>(count);
  if (count > 0) std::memcpy(Chars<C>(kept), Chars<C>(body) + from, std::size_t(count) * sizeof(C));
  kept->length = u32(count);
  ReleaseBody(body);
  body = kept;
}

}  // namespace

template <class C, class S>
void CRefString<C, S>::Reserve(i32 n) {
  i32 length = Length();
  i32 required = n > length ? n : length;
  if (IsUnshared<C>(body) && i32(body->capacity) >= required) return;
  CStringBody* grown = NewBody<C>(required);
  if (length > 0) std::memcpy(CharsOf(grown), Text(), std::size_t(length) * sizeof(C));
  grown->length = u32(length);
  ReleaseBody(body);
  body = grown;
}

// A negative size asks for the current length. Writing through the pointer does not update the
// length, so CommitLength must follow unless the length already fits. The pointer is good only
// until the body is next replaced.
template <class C, class S>
C* CRefString<C, S>::WritableBuffer(i32 size, bool clear) {
  if (!IsUnshared<C>(body) || (size >= 0 && size > i32(body->capacity)))
    Reserve(size < 0 ? Length() : size);
  if (clear) CharsOf(body)[0] = 0;
  return CharsOf(body);
}

template <class C, class S>
void CRefString<C, S>::CommitLength(i32 n) {
  // Writing the terminator into a shared body would change its other owners.
  if (!IsUnshared<C>(body)) Reserve(Length());
  i32 capacity = i32(body->capacity);
  // A negative n takes the text up to its first zero, or the whole capacity if there is none.
  if (n < 0) {
    n = 0;
    while (n < capacity && CharsOf(body)[n]) ++n;
  }
  if (n > capacity) n = capacity;
  body->length = u32(n);
  CharsOf(body)[n] = 0;
}

template <class C, class S>
void CRefString<C, S>::Assign(const C* text, i32 length) {
  if (length < 0) length = TextLength(text);
  if (!text) length = 0;
  // text may point into the old body, so that is released only after the copy.
  CStringBody* old = body;
  body = BodyWithText(text, length);
  ReleaseBody(old);
}

// Grows to exactly the needed size without slack: length 5, capacity 8 and 4 more characters make
// a new body of 9. Repeated appends therefore gain from a Reserve beforehand.
template <class C, class S>
void CRefString<C, S>::Append(const C* text, i32 count) {
  if (count < 0) count = TextLength(text);
  if (!text || count == 0) return;
  i32 length = Length();
  i32 required = length + count;
  if (IsUnshared<C>(body) && i32(body->capacity) >= required) {
    // text may be part of this same body, hence memmove.
    std::memmove(CharsOf(body) + length, text, std::size_t(count) * sizeof(C));
  } else {
    // text may lie in the old body, which stays alive until both copies are made.
    CStringBody* grown = NewBody<C>(required);
    if (length > 0) std::memcpy(CharsOf(grown), Text(), std::size_t(length) * sizeof(C));
    std::memcpy(CharsOf(grown) + length, text, std::size_t(count) * sizeof(C));
    ReleaseBody(body);
    body = grown;
  }
  body->length = u32(required);
  CharsOf(body)[required] = 0;
}

template <class C, class S>
void CRefString<C, S>::Append(const CRefString& other) {
  Append(other.Text(), other.Length());
}

template <class C, class S>
void CRefString<C, S>::AppendChar(C c) {
  Append(&c, 1);
}

template <class C, class S>
void CRefString<C, S>::Clear() {
  ReleaseBody(body);
  body = SharedEmpty<C>();
}

// A negative start becomes 0 without shortening count: on "hello", (-2, 3) gives "hel" and (3, 10)
// gives "lo". Comparing with length - start avoids the overflow that start + count could have.
template <class C, class S>
S CRefString<C, S>::Substring(i32 start, i32 count) const {
  i32 length = Length();
  if (start < 0) start = 0;
  if (count < 0) count = 0;
  if (start >= length) return S();
  if (count > length - start) count = length - start;
  return S(Text() + start, count);
}

template <class C, class S>
S CRefString<C, S>::Head(i32 count) const {
  i32 length = Length();
  count = count < 0 ? 0 : (count > length ? length : count);
  return S(Text(), count);
}

template <class C, class S>
S CRefString<C, S>::Tail(i32 count) const {
  i32 length = Length();
  count = count < 0 ? 0 : (count > length ? length : count);
  return S(Text() + length - count, count);
}

// Removes the head from this string and leaves the found character at the front: "key=val" with
// "=" returns "key" and keeps "=val". With no match the whole text is returned and this string
// ends empty; with a match at 0 nothing changes, so a loop must take that character off itself.
template <class C, class S>
S CRefString<C, S>::HeadUntilAny(const C* set) {
  i32 length = Length();
  const C* text = Text();
  i32 cut = 0;
  while (cut < length && !Contains(set, text[cut])) ++cut;
  S head(text, cut);
  if (cut > 0) KeepRange<C>(body, cut, length - cut);
  return head;
}

// after is the last position not searched, so passing the previous result goes on from there: ','
// in "a,b,c" gives 1 for after -1, 3 for after 1 and -1 for after 3.
template <class C, class S>
i32 CRefString<C, S>::FindChar(C c, i32 after) const {
  i32 length = Length();
  const C* text = Text();
  for (i32 i = after < -1 ? 0 : after + 1; i < length; ++i)
    if (text[i] == c) return i;
  return -1;
}

template <class C, class S>
i32 CRefString<C, S>::FindLastChar(C c, i32 after) const {
  const C* text = Text();
  i32 first = after < -1 ? 0 : after + 1;
  for (i32 i = Length() - 1; i >= first; --i)
    if (text[i] == c) return i;
  return -1;
}

template <class C, class S>
void CRefString<C, S>::TrimStart() {
  i32 length = Length();
  const C* text = Text();
  i32 from = 0;
  while (from < length && IsTrimmed(text[from])) ++from;
  if (from > 0) KeepRange<C>(body, from, length - from);
}

template <class C, class S>
void CRefString<C, S>::TrimEnd() {
  i32 length = Length();
  const C* text = Text();
  i32 count = length;
  while (count > 0 && IsTrimmed(text[count - 1])) --count;
  if (count < length) KeepRange<C>(body, 0, count);
}

template <class C, class S>
void CRefString<C, S>::Format(const C* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

template <class C, class S>
bool CRefString<C, S>::operator==(const CRefString& other) const {
  i32 length = Length();
  return length == other.Length() &&
         std::memcmp(Text(), other.Text(), std::size_t(length) * sizeof(C)) == 0;
}

// A null text equals an empty string; a string with a zero inside its length equals none.
template <class C, class S>
bool CRefString<C, S>::operator==(const C* text) const {
  i32 length = Length();
  return length == TextLength(text) &&
         (length == 0 || std::memcmp(Text(), text, std::size_t(length) * sizeof(C)) == 0);
}

// Must follow the member definitions above: an explicit instantiation emits only the members
// already defined at this point.
template class CRefString<char, CNarrowString>;
template class CRefString<char16_t, CWideString>;

CWideString CNarrowString::ToWide() const {
  // The first call, without a buffer, only measures. The second may write count + 1 units, since
  // the body holds one more than its capacity for the terminator.
  i32 count = platform::NarrowToWide(Text(), Length(), nullptr, 0);
  if (count <= 0) return CWideString();
  CWideString wide(kNullBody);
  wide.AllocBuffer(count);
  platform::NarrowToWide(Text(), Length(), wide.WritableBuffer(-1, false), count + 1);
  return wide;
}

CNarrowString CWideString::ToNarrow() const {
  i32 count = platform::WideToNarrow(Text(), Length(), nullptr, 0);
  if (count <= 0) return CNarrowString();
  CNarrowString narrow(kNullBody);
  narrow.AllocBuffer(count);
  platform::WideToNarrow(Text(), Length(), narrow.WritableBuffer(-1, false), count + 1);
  return narrow;
}

namespace {

template <class S>
S Join(const typename S::Char* a, i32 aLength, const typename S::Char* b, i32 bLength) {
  if (aLength + bLength == 0) return S();
  using C = typename S::Char;
  S joined(kNullBody);
  joined.AllocBuffer(aLength + bLength);
  C* out = joined.WritableBuffer(-1, false);
  if (aLength > 0) std::memcpy(out, a, std::size_t(aLength) * sizeof(C));
  if (bLength > 0) std::memcpy(out + aLength, b, std::size_t(bLength) * sizeof(C));
  return joined;
}

}  // namespace

CWideString CWideString::Concat(const CWideString& other) const {
  return Join<CWideString>(Text(), Length(), other.Text(), other.Length());
}

CNarrowString JoinNarrow(const CNarrowString& a, const CNarrowString& b) {
  return Join<CNarrowString>(a.Text(), a.Length(), b.Text(), b.Length());
}

CNarrowString JoinNarrowText(const CNarrowString& a, const char* b) {
  return Join<CNarrowString>(a.Text(), a.Length(), b, TextLength(b));
}

CNarrowString JoinTextNarrow(const char* a, const CNarrowString& b) {
  return Join<CNarrowString>(a, TextLength(a), b.Text(), b.Length());
}

CWideString JoinWideText(const CWideString& a, const char16_t* b) {
  return Join<CWideString>(a.Text(), a.Length(), b, TextLength(b));
}

CWideString JoinTextWide(const char16_t* a, const CWideString& b) {
  return Join<CWideString>(a, TextLength(a), b.Text(), b.Length());
}

i32 WideToNarrow(const char16_t* text, char* buffer, i32 size) {
  return platform::WideToNarrow(text, -1, buffer, size);
}

i32 NarrowToWide(const char* text, char16_t* buffer, i32 size) {
  return platform::NarrowToWide(text, -1, buffer, size);
}

// Lower-cased to agree with CompareNarrowKey, which treats such keys as equal: "Ab" and "ab" both
// give 97 * 33 + 98 = 3299. The signed char cast makes bytes from 0x80 up add a negative value
// whatever the signedness of plain char: 0xE9 adds -23 modulo 2^32.
u32 HashNarrowKey(const char* text) {
  u32 hash = 0;
  if (text)
    for (; *text; ++text)
      hash = hash * 33 + u32(i32(static_cast<signed char>(platform::AsciiLower(*text))));
  return hash;
}

// Units are added unsigned, so ASCII text hashes as in HashNarrowKey, but characters above 0x7F
// need not.
u32 HashWideKey(const char16_t* text) {
  u32 hash = 0;
  if (text)
    for (; *text; ++text) hash = hash * 33 + u32(platform::AsciiLower(*text));
  return hash;
}

namespace {

template <class C>
bool EqualIgnoringCase(const C* a, const C* b) {
  static constexpr C kNone[1] = {};
  if (!a) a = kNone;
  if (!b) b = kNone;
  for (;; ++a, ++b) {
    if (platform::AsciiLower(*a) != platform::AsciiLower(*b)) return false;
    if (*a == 0) return true;
  }
}

}  // namespace

// True means equal, unlike the 0 of strcmp, and a null key equals an empty one.
bool CompareNarrowKey(const char* a, const char* b) { return EqualIgnoringCase(a, b); }
bool CompareWideKey(const char16_t* a, const char16_t* b) { return EqualIgnoringCase(a, b); }
