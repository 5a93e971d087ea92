// CObjectRefArray: the growable array of counted game-object references, whose stream form
// is an object reference of the archive stream per element.
#pragma once

#include <memory>
#include <new>

#include "core/archive_stream.h"
#include "core/base_objects.h"
#include "core/grow_array.h"

struct CObjectRefTraits {
  static constexpr u32 kMinStreamBytes = 4;  // a null reference is one token
  static void Construct(CObjectRef<>* element) { new (element) CObjectRef<>(); }
  static void Destroy(CObjectRef<>* element) { std::destroy_at(element); }
  // The reference count comes from the object's own stream form, which counted this holder
  // when it was saved, so the slot takes the object over without adding a reference (never
  // more slots than that count).
  static void Load(CStream& stream, CObjectRef<>& element) {
    CArchiveStream* archive = AsArchiveStream(stream);
    if (!archive) {
      stream.SetState(kStreamFailed);
      return;
    }
    element.Attach(archive->ReadCountedObject(0));
  }
  static void Save(CStream& stream, const CObjectRef<>& element) {
    CArchiveStream* archive = AsArchiveStream(stream);
    if (!archive) {
      stream.SetState(kStreamFailed);
      return;
    }
    archive->WriteObjectPtr(element.Get());
  }
};

using CObjectRefArray = CGrowArray<CObjectRef<>, CObjectRefTraits>;
