// CRefPtrArray: a growable array of counted references that is never part of a stream;
// removing an element releases it.
#pragma once

#include <memory>
#include <new>

#include "core/base_objects.h"
#include "core/grow_array.h"

template <class T>
struct CRefPtrTraits {
  static constexpr u32 kMinStreamBytes = 1;
  static void Construct(CRefPtr<T>* element) { new (element) CRefPtr<T>(); }
  static void Destroy(CRefPtr<T>* element) { std::destroy_at(element); }
  static void Load(CStream&, CRefPtr<T>&) {}
  static void Save(CStream&, const CRefPtr<T>&) {}
};

template <class T>
class CRefPtrArray : public CGrowArray<CRefPtr<T>, CRefPtrTraits<T>> {
 public:
  bool Load(CStream&) override { return true; }
  bool Save(CStream&) override { return true; }
};
