// The player slot's saved-unit buffers: numbered lists of units carried from one mission to
// the next, each a SavedUnitRecord with its crew and cargo. Ids are the scripts' own, each at
// most once, found from the front. Stream form: u32 count, u32 grow-by, per buffer its id and
// its units; per unit the record (by name), hit points, maximum, level, mines, four weapon
// ammunitions, nine crew entries (record by name and four u32) and the cargo (count, grow-by,
// per item its squad record by name, its members as crew entries, its value).
#pragma once

#include "objects/saved_unit_record.h"
#include "platform/types.h"
#include "players/player_containers.h"

class CSavedUnitEntry {
 public:
  // A record of an empty name, eight words, nine crew entries and an empty cargo.
  static constexpr u32 kMinStreamBytes = 4 + 8 * 4 + kSavedCrewSeats * 20 + 8;
  static constexpr const char* kStreamName = "saved units";

  void Fields(CFieldTransfer& io);

  SavedUnitRecord unit{};
};
using CSavedUnitArray = CRecordArray<CSavedUnitEntry>;

struct CSavedUnitBuffer {
  static constexpr u32 kMinStreamBytes = 12;
  static constexpr const char* kStreamName = "saved-unit buffers";

  template <class Io>
  void Fields(Io& io) {
    io.Value(bufferId);
    io.Embedded(units);
  }

  i32 bufferId = 0;
  CSavedUnitArray units{};
};

class CSavedUnitBuffers : public CRecordArray<CSavedUnitBuffer> {
 public:
  CSavedUnitBuffer* Find(i32 bufferId);
  // The buffer of the id, appended empty when there is none.
  CSavedUnitBuffer& FindOrAdd(i32 bufferId);
  void Remove(i32 bufferId);
  i32 CountOf(i32 bufferId);
};

// Which saved units the sort puts first: bit 1 hit points, bit 2 condition (hit points per
// maximum), bit 4 experience level, bit 8 descending. Flags without 1, 2 or 4 sort by hit points.
void SortSavedUnits(CSavedUnitArray& units, u32 flags);
