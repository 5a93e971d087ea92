// CSortedArray: a growable array kept in order by a stored comparator, searched by
// bisection; CSortedIntArray, its instance for 32-bit values.
#pragma once

#include "core/grow_array.h"

template <class E, class Traits = CPlainTraits<E>>
class CSortedArray : public CGrowArray<E, Traits> {
 public:
  // True when a goes before b.
  using Comparator = bool (*)(const E& a, const E& b);

  explicit CSortedArray(Comparator before) : comparator(before) {}

  Comparator GetComparator() const { return comparator; }

  // First index whose element does not go before key.
  i32 LowerBound(const E& key) const {
    i32 lo = 0;
    i32 hi = this->size;
    while (lo < hi) {
      i32 mid = (lo + hi) / 2;
      if (comparator(this->data[mid], key))
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }
  // Index of an element equal to key, or -1.
  i32 Find(const E& key) const {
    i32 at = LowerBound(key);
    return (at < this->size && !comparator(key, this->data[at])) ? at : -1;
  }
  bool Contains(const E& key) const { return Find(key) >= 0; }
  // Inserts at the lower bound; returns the index. (A comparator that answers true when a
  // does not go after b puts equal keys after the ones present.)
  i32 Insert(E value) {
    i32 at = LowerBound(value);
    this->InsertAt(at, std::move(value));
    return at;
  }
  // Inserts unless an equal element is present; returns its index either way.
  i32 InsertUnique(E value) {
    i32 at = Find(value);
    return at >= 0 ? at : Insert(std::move(value));
  }
  bool RemoveKey(const E& key) {
    i32 at = Find(key);
    if (at < 0) return false;
    this->RemoveAt(at);
    return true;
  }

 protected:
  Comparator comparator;
};

inline bool LessSigned32(const u32& a, const u32& b) { return i32(a) < i32(b); }
inline bool LessUnsigned32(const u32& a, const u32& b) { return a < b; }

// Stream form as CIntArray's. Default order: ascending signed values.
class CSortedIntArray : public CSortedArray<u32> {
 public:
  explicit CSortedIntArray(Comparator before = &LessSigned32) : CSortedArray(before) {}
};
