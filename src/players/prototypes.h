// CPrototypeEntry: the template object of one parameter record with its footprint at the
// four directions, computed once; the player's cache of them is sorted by record id.
#pragma once

#include "core/base_objects.h"
#include "objects/generic.h"
#include "platform/types.h"
#include "players/player_containers.h"

inline constexpr i32 kPrototypeDirections = 4;  // directions 0, 64, 128, 192

struct CPrototypeEntry {
  static constexpr u32 kMinStreamBytes = 104;
  static constexpr const char* kStreamName = "prototypes";

  u32 Key() const { return u32(recordId); }
  void SetKey(u32 key) { recordId = i32(key); }
  // The four footprints go interleaved by direction.
  template <class Io>
  void Fields(Io& io) {
    io.Record(recordId);
    io.Object(templateObject, kClassGeneric);
    for (i32 d = 0; d < kPrototypeDirections; ++d) {
      io.Value(occupiedMasks[d]);
      io.Value(secondMasks[d]);
      io.Value(footprintX[d]);
      io.Value(footprintY[d]);
    }
  }

  i32 recordId = -1;
  CObjectRef<CGeneric> templateObject{};  // copies of the entry hold a reference each
  u64 occupiedMasks[kPrototypeDirections] = {};
  u64 secondMasks[kPrototypeDirections] = {};
  u32 footprintX[kPrototypeDirections] = {};
  u32 footprintY[kPrototypeDirections] = {};
};

using CPrototypeArray = CSortedRecordArray<CPrototypeEntry>;
