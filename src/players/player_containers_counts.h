// CBuildingTypeCountMap: the player's count of buildings per type key, a chained hash map of
// 17 buckets whose nodes come in blocks of 10. It is written in place by the player's own
// stream form; its Load and Save are the no-ops of CSerializable.
#pragma once

#include "core/hash_map.h"
#include "platform/types.h"

struct CBuildingTypeCount {
  i32 recordId = -1;
  i32 count = 0;
};

class CBuildingTypeCountMap : public CHashMap<CU32KeyTraits, CBuildingTypeCount> {
 public:
  static constexpr u32 kMinStreamBytes = 12;

  // u32 node count, then per node in bucket order, each chain from its head: key and value
  // record id as record references, the count as u32.
  void SaveCounts(CStream& stream);
  // Replaces the map's nodes by the stream's. Each chain is rebuilt in the order the stream
  // holds it, so saving again writes the same bytes; of two entries with one key the later
  // one counts. Stops at the first failure (state 2), leaving the map empty.
  void LoadCounts(CStream& stream);
};
