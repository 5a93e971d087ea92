// CGrowArray: the serializable growable array with the engine's fixed growth rule, its
// element traits and the plain instances.
#pragma once

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "core/base_objects.h"
#include "core/memory.h"
#include "platform/types.h"

// Loads refuse counts above this, whatever the stream still holds.
inline constexpr u32 kMaxArrayLoadCount = 1u << 24;

// Reads the u32 count and u32 grow-by that open every array's stream form. False when the
// stream is not good afterwards or the count cannot be real (more elements than the bytes
// left can hold at minElementBytes each, or above kMaxArrayLoadCount); a refused count sets
// stream state 2.
bool ReadArrayHeader(CStream& stream, u32 minElementBytes, u32& count, u32& growBy);
void WriteArrayHeader(CStream& stream, u32 size, u32 growBy);
bool IsStreamGood(const CStream& stream);

// Stream forms of the plain element kinds.
void LoadElement(CStream& stream, u8& value);
void SaveElement(CStream& stream, const u8& value);
void LoadElement(CStream& stream, u16& value);
void SaveElement(CStream& stream, const u16& value);
void LoadElement(CStream& stream, u32& value);
void SaveElement(CStream& stream, const u32& value);
void LoadElement(CStream& stream, i32& value);
void SaveElement(CStream& stream, const i32& value);
template <class R>
  requires requires(R r, const R cr, CStream& s) { r.Load(s); cr.Save(s); }
void LoadElement(CStream& stream, R& record) {
  record.Load(stream);
}
template <class R>
  requires requires(R r, const R cr, CStream& s) { r.Load(s); cr.Save(s); }
void SaveElement(CStream& stream, const R& record) {
  record.Save(stream);
}

// Moves whole runs of elements whose memory is their stream form (below). A short read zeroes
// the field it cut, as a field read leaves its field; answers the bytes read.
u32 ReadElementBytes(CStream& stream, void* data, u32 bytes, u32 fieldBytes);
void WriteElementBytes(CStream& stream, const void* data, u32 bytes);

struct CU32Pair {
  u32 first = 0;
  u32 second = 0;

  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
  bool operator==(const CU32Pair&) const = default;
};

// The width of each field of an element whose memory, on a little-endian host, is its stream
// form: little-endian fields without padding, in stream order. 0 for every other element, and
// for bytes, whose writer also raises the size limit.
template <class E>
constexpr u32 RawStreamFieldBytes() {
  if constexpr (std::is_same_v<E, u16> || std::is_same_v<E, u32> || std::is_same_v<E, i32>)
    return sizeof(E);
  else if constexpr (std::is_same_v<E, CMapPos>)
    return 2;
  else if constexpr (std::is_same_v<E, CU32Pair> || std::is_same_v<E, CInt4>)
    return 4;
  else
    return 0;
}
static_assert(sizeof(CMapPos) == 6 && sizeof(CU32Pair) == 8 && sizeof(CInt4) == 16);

// Element traits: how a slot is constructed on zero-filled storage, destroyed, and written.
// kMinStreamBytes bounds the count a Load may accept. Another element kind brings its own
// traits struct of the same shape.
template <class E, u32 MinStreamBytes = sizeof(E)>
struct CPlainTraits {
  static constexpr u32 kMinStreamBytes = MinStreamBytes;
  // Nonzero: runs of elements move as their bytes.
  static constexpr u32 kRawFieldBytes =
      std::endian::native == std::endian::little ? RawStreamFieldBytes<E>() : 0;
  static void Construct(E*) {}  // zeroed storage is the fresh state
  static void Destroy(E*) {}
  static void Load(CStream& stream, E& element) { LoadElement(stream, element); }
  static void Save(CStream& stream, const E& element) { SaveElement(stream, element); }
};

// Pointers to objects the array owns and deletes. Their stream form is the object's own
// Load/Save; loading creates each object with new T (types without a default constructor
// cannot be loaded: stream state 2).
template <class T>
struct COwnedPtrTraits {
  static constexpr u32 kMinStreamBytes = 1;
  static void Construct(T**) {}
  static void Destroy(T** element) {
    delete *element;
    *element = nullptr;
  }
  static void Load(CStream& stream, T*& element);
  static void Save(CStream& stream, T* const& element) {
    if (element) element->Save(stream);
  }
};

void MarkStreamFailed(CStream& stream);

// Array slots of records that have no stream form: loading one marks the stream failed.
template <class T>
struct CUnsavedRecordTraits {
  static constexpr u32 kMinStreamBytes = 1;
  static void Construct(T* record) { new (record) T; }
  static void Destroy(T* record) { record->~T(); }
  static void Load(CStream& stream, T&) { MarkStreamFailed(stream); }
  static void Save(CStream&, const T&) {}
};

template <class T>
void COwnedPtrTraits<T>::Load(CStream& stream, T*& element) {
  if constexpr (std::is_default_constructible_v<T>) {
    delete element;
    element = new T;
    element->Load(stream);
  } else {
    MarkStreamFailed(stream);
  }
}

// Elements live in one zero-filled block and move bit for bit when it grows, so element
// types must be trivially relocatable (all engine element types are).
template <class Traits>
constexpr u32 RawFieldBytesOf() {
  if constexpr (requires { Traits::kRawFieldBytes; })
    return Traits::kRawFieldBytes;
  else
    return 0;
}

template <class E, class Traits = CPlainTraits<E>>
class CGrowArray : public CSerializable {
 public:
  using Element = E;

  CGrowArray() = default;
  CGrowArray(const CGrowArray&) = delete;
  CGrowArray& operator=(const CGrowArray&) = delete;
  ~CGrowArray() override { SetSize(0, -1, true); }

  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  i32 GetSize() const { return size; }
  i32 GetCapacity() const { return capacity; }
  i32 GetGrowBy() const { return growBy; }
  bool IsEmpty() const { return size == 0; }
  // No bounds checks, as everywhere in the engine's arrays.
  E* ElementAt(i32 index) { return data + index; }
  const E* ElementAt(i32 index) const { return data + index; }
  E& operator[](i32 index) { return data[index]; }
  const E& operator[](i32 index) const { return data[index]; }
  E* begin() { return data; }
  E* end() { return data + size; }
  const E* begin() const { return data; }
  const E* end() const { return data + size; }

  // growBy -1 keeps the stored one. Growth beyond the capacity adds the grow-by, or when it
  // is 0 size / 8 limited to 4..1024, and at least reaches newSize.
  void SetSize(i32 newSize, i32 newGrowBy = -1, bool freeWhenEmpty = false);
  void RemoveAll() { SetSize(0, -1, true); }
  // Appends; returns the new element's index.
  i32 Add(E value);
  // Appends count elements the caller writes at once, without zeroing them first: only for
  // elements that need no construction. The first new element.
  E* AppendUnwritten(i32 count);
  // Index >= size first grows the array to index + 1.
  void InsertAt(i32 index, E value);
  // Out-of-range indices are ignored.
  void RemoveAt(i32 index);

 protected:
  void ConstructRange(i32 from, i32 to);
  void DestroyRange(i32 from, i32 to);
  // The capacity count appends to an empty array reach under the growth rule.
  i32 CapacityAfterAppends(i32 count) const;
  // Loads take at most this many bytes of storage before the elements arrive.
  static constexpr u32 kLoadReserveCount = sizeof(E) >= 65536 ? 1 : u32(65536 / sizeof(E));

  E* data = nullptr;
  i32 size = 0;
  i32 capacity = 0;
  i32 growBy = 0;
};

// Grow-by values larger than this are used as this much: a hostile grow-by from a file must
// not make one append allocate gigabytes. Capacity is never stored, so nothing observable
// changes.
inline constexpr i32 kMaxEffectiveGrowBy = 1 << 16;

template <class E, class Traits>
void CGrowArray<E, Traits>::ConstructRange(i32 from, i32 to) {
  if (from >= to) return;
  std::memset(static_cast<void*>(data + from), 0, sizeof(E) * std::size_t(to - from));
  for (i32 i = from; i < to; ++i) Traits::Construct(data + i);
}

template <class E, class Traits>
void CGrowArray<E, Traits>::DestroyRange(i32 from, i32 to) {
  for (i32 i = from; i < to; ++i) Traits::Destroy(data + i);
}

template <class E, class Traits>
void CGrowArray<E, Traits>::SetSize(i32 newSize, i32 newGrowBy, bool freeWhenEmpty) {
  if (newGrowBy != -1) growBy = newGrowBy;
  if (newSize < 0) newSize = 0;
  if (newSize == 0 && freeWhenEmpty) {
    DestroyRange(0, size);
    FreeAllocated(data);
    data = nullptr;
    size = capacity = 0;
    return;
  }
  if (!data) {
    if (newSize == 0) return;
    data = static_cast<E*>(AllocateZeroed(sizeof(E) * std::size_t(newSize)));
    size = capacity = newSize;
    ConstructRange(0, newSize);
    return;
  }
  if (newSize <= capacity) {
    if (newSize > size)
      ConstructRange(size, newSize);
    else
      DestroyRange(newSize, size);
    size = newSize;
    return;
  }
  i64 step = growBy;
  if (step == 0) step = size / 8 < 4 ? 4 : (size / 8 > 1024 ? 1024 : size / 8);
  if (step > kMaxEffectiveGrowBy) step = kMaxEffectiveGrowBy;
  i64 newCapacity = i64(capacity) + step;
  if (newCapacity < newSize) newCapacity = newSize;
  if (newCapacity > 0x7FFFFFFF) newCapacity = 0x7FFFFFFF;
  E* grown = static_cast<E*>(AllocateZeroed(sizeof(E) * std::size_t(newCapacity)));
  std::memcpy(static_cast<void*>(grown), static_cast<const void*>(data),
              sizeof(E) * std::size_t(size));
  FreeAllocated(data);
  data = grown;
  capacity = i32(newCapacity);
  ConstructRange(size, newSize);
  size = newSize;
}

template <class E, class Traits>
i32 CGrowArray<E, Traits>::Add(E value) {
  SetSize(size + 1);
  data[size - 1] = std::move(value);
  return size - 1;
}

template <class E, class Traits>
E* CGrowArray<E, Traits>::AppendUnwritten(i32 count) {
  static_assert(std::is_trivially_copyable_v<E>);
  const i32 first = size;
  if (size + count <= capacity) {
    size += count;
  } else {
    SetSize(size + count);
  }
  return data + first;
}

template <class E, class Traits>
void CGrowArray<E, Traits>::InsertAt(i32 index, E value) {
  if (index < 0) index = 0;
  if (index >= size) {
    SetSize(index + 1);
  } else {
    SetSize(size + 1);
    std::memmove(static_cast<void*>(data + index + 1), static_cast<const void*>(data + index),
                 sizeof(E) * std::size_t(size - 1 - index));
    ConstructRange(index, index + 1);
  }
  data[index] = std::move(value);
}

template <class E, class Traits>
void CGrowArray<E, Traits>::RemoveAt(i32 index) {
  if (index < 0 || index >= size) return;
  Traits::Destroy(data + index);
  std::memmove(static_cast<void*>(data + index), static_cast<const void*>(data + index + 1),
               sizeof(E) * std::size_t(size - 1 - index));
  --size;
}

template <class E, class Traits>
bool CGrowArray<E, Traits>::Load(CStream& stream) {
  u32 count = 0;
  u32 savedGrowBy = 0;
  bool good = ReadArrayHeader(stream, Traits::kMinStreamBytes, count, savedGrowBy);
  if (good && savedGrowBy != 0xFFFFFFFFu) growBy = i32(savedGrowBy);
  SetSize(0, -1, true);
  // The storage appending the elements one by one would end with is taken at once, up to a
  // bound, so that a count the stream cannot back allocates no more than before; an early end
  // gives back what its appends would not have taken.
  const i32 reserved = good ? i32(count < kLoadReserveCount ? count : kLoadReserveCount) : 0;
  if (reserved > 0) {
    capacity = CapacityAfterAppends(reserved);
    data = static_cast<E*>(AllocateZeroed(sizeof(E) * std::size_t(capacity)));
  }
  if constexpr (RawFieldBytesOf<Traits>() != 0) {
    // Runs up to the capacity the appends would have reached; a cut run ends the array with
    // the element it cut, as the element loop would.
    while (good && u32(size) < count) {
      if (size == capacity) {
        SetSize(size + 1);
        --size;
      }
      const u32 run = std::min(count - u32(size), u32(capacity - size));
      const u32 bytes = run * u32(sizeof(E));
      const u32 got = ReadElementBytes(stream, data + size, bytes, Traits::kRawFieldBytes);
      size += i32(got / sizeof(E));
      if (got < bytes) {
        ++size;
        good = false;
      } else {
        good = IsStreamGood(stream);
      }
    }
  } else {
    for (u32 i = 0; good && i < count; ++i) {
      if (size < capacity) {
        ConstructRange(size, size + 1);
        ++size;
      } else {
        SetSize(size + 1);
      }
      Traits::Load(stream, data[size - 1]);
      good = IsStreamGood(stream);
    }
  }
  if (size < reserved && CapacityAfterAppends(size) < capacity) {
    const i32 kept = CapacityAfterAppends(size);
    E* shrunk = static_cast<E*>(AllocateZeroed(sizeof(E) * std::size_t(kept)));
    std::memcpy(static_cast<void*>(shrunk), static_cast<const void*>(data), sizeof(E) * std::size_t(size));
    FreeAllocated(data);
    data = shrunk;
    capacity = kept;
  }
  return true;
}

template <class E, class Traits>
i32 CGrowArray<E, Traits>::CapacityAfterAppends(i32 count) const {
  i64 reached = 1;  // the first append takes one slot
  while (reached < count) {
    i64 step = growBy;
    if (step == 0) step = reached / 8 < 4 ? 4 : (reached / 8 > 1024 ? 1024 : reached / 8);
    if (step > kMaxEffectiveGrowBy) step = kMaxEffectiveGrowBy;
    reached = step < 1 ? reached + 1 : reached + step;
    if (reached > 0x7FFFFFFF) reached = 0x7FFFFFFF;
  }
  return i32(reached);
}

template <class E, class Traits>
bool CGrowArray<E, Traits>::Save(CStream& stream) {
  WriteArrayHeader(stream, u32(size), u32(growBy));
  if constexpr (RawFieldBytesOf<Traits>() != 0) {
    if (size > 0) WriteElementBytes(stream, data, u32(size) * u32(sizeof(E)));
  } else {
    for (i32 i = 0; i < size; ++i) Traits::Save(stream, data[i]);
  }
  return true;
}

// Arrays of 32-bit values. The engine's array of "32-bit value or plain pointer" holds
// values only: pointers are 64-bit here and go into arrays of their own type.
using CIntArray = CGrowArray<u32>;
using CByteArray = CGrowArray<u8>;
using CU16Array = CGrowArray<u16>;
using CU32PairArray = CGrowArray<CU32Pair, CPlainTraits<CU32Pair, 8>>;
using CInt4Array = CGrowArray<CInt4, CPlainTraits<CInt4, 16>>;
using CMapPosArray = CGrowArray<CMapPos, CPlainTraits<CMapPos, 6>>;
template <class T>
using COwnedPtrArray = CGrowArray<T*, COwnedPtrTraits<T>>;
