// Objects made and freed in bulk for the benchmarks.
#pragma once

#include <vector>

#include "platform/types.h"

// count objects of type T, each initialised from the record (-1: none).
template <class T>
std::vector<T*> MakeObjects(i32 count, i32 recordId = -1) {
  std::vector<T*> objects;
  for (i32 n = 0; n < count; ++n) {
    T* object = new T;
    object->InitFromRecord(recordId);
    objects.push_back(object);
  }
  return objects;
}

template <class T>
void ReleaseAll(std::vector<T*>& objects) {
  for (T* object : objects) object->Release();
  objects.clear();
}
