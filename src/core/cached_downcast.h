// A dynamic_cast that keeps its answer for the last dynamic type, per target class: the walks
// over requests, weapons and stores meet one kind of object again and again, and a full cast
// walks the class tree comparing type names each time. No class here has virtual bases, so a
// given dynamic type always sits at one offset from each of its bases.
#pragma once

#include <cstddef>
#include <typeinfo>

template <class To, class From>
To* CachedDowncast(From* object) {
  struct CLastType {
    const std::type_info* type = nullptr;
    bool matches = false;
    std::ptrdiff_t offset = 0;
  };
  static thread_local CLastType last;
  if (!object) return nullptr;
  const std::type_info& type = typeid(*object);
  if (last.type != &type) {
    To* cast = dynamic_cast<To*>(object);
    last.type = &type;
    last.matches = cast != nullptr;
    last.offset = cast ? reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(object) : 0;
    return cast;
  }
  return last.matches ? reinterpret_cast<To*>(reinterpret_cast<char*>(object) + last.offset) : nullptr;
}
