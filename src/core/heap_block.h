// CHeapBlock: a growable array of 4-byte values held as a member that is never saved through
// its own stream slots; DestructPlainElements, the destruction step of plain elements.
#pragma once

#include "core/grow_array.h"
#include "platform/types.h"

// An array whose virtual Load and Save write and read nothing and answer true: a member of
// this kind is saved by its owner, if at all.
template <class Array>
class CSavedByOwner : public Array {
 public:
  bool Load(CStream& stream) override {
    (void)stream;
    return true;
  }
  bool Save(CStream& stream) override {
    (void)stream;
    return true;
  }
};

// The same block, size, capacity and growth rule as CIntArray, never saved through its slots.
class CHeapBlock : public CSavedByOwner<CIntArray> {};

// Plain elements (values, codes, record ids) need nothing done before their block is freed.
template <class E>
void DestructPlainElements(E* elements, i32 count) {
  (void)elements, (void)count;
}
