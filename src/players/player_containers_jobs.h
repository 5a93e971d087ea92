// The player's object jobs: each watches the objects an aircraft dropped and collects the
// objects that take their place.
#pragma once

#include "core/base_objects.h"
#include "core/object_ref_array.h"
#include "objects/generic.h"
#include "platform/types.h"
#include "players/player_containers.h"

struct CObjectJob {
  static constexpr u32 kMinStreamBytes = 32;
  static constexpr const char* kStreamName = "object jobs";

  template <class Io>
  void Fields(Io& io) {
    io.Value(jobId);
    io.Value(settled);
    io.Object(owner, kClassGeneric);
    io.Value(parameter);
    io.Embedded(watched);
    io.Embedded(successors);
  }

  i32 jobId = 0;                 // from the player's objectJobCounter
  u32 settled = 0;               // 1 once a watched object has been replaced
  CObjectRef<CGeneric> owner{};  // the dropping aircraft
  i32 parameter = 0;
  CObjectRefArray watched{};
  CObjectRefArray successors{};  // parallel to watched; null until replaced
};

using CObjectJobArray = CRecordArray<CObjectJob>;
