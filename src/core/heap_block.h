// CHeapBlock: a growable array of 4-byte values held as a member that is never saved through
// its own stream slots; DestructPlainElements, the destruction step of plain elements.
#pragma once

#include "core/grow_array.h"
#include "platform/types.h"

// The same block, size, capacity and growth rule as CIntArray; its virtual Load and Save
// write and read nothing and answer true, so the owner saves what it needs itself.
class CHeapBlock : public CIntArray {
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

// Plain elements (values, codes, record ids) need nothing done before their block is freed.
template <class E>
void DestructPlainElements(E* elements, i32 count) {
  (void)elements, (void)count;
}
