// CStrikeBuildingEntry: what the strike page keeps per type of strike building: the building
// that stands for the type (none for a type only offered), the state, charge and limit last
// shown, whether the item is active and the action's required buildings. CStrikeBuildingArray
// keeps the entries in ascending record ids; its stream form holds only each entry's building
// reference, since the page makes its entries again from the buildings.
#pragma once

#include <memory>

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/stream.h"
#include "platform/types.h"

class CBuilding;

inline constexpr i32 kStrikeRequirements = 2;

struct CStrikeBuildingEntry {
  u32 recordId = 0;
  u32 iconRecordId = 0;
  CObjectRef<> building;
  i32 typeOnly = 0;
  i32 state = 0;
  i32 charge = 0;
  i32 chargeLimit = 0;
  i32 available = 0;
  i32 requirementCount = 0;
  u32 requirements[kStrikeRequirements] = {0xFFFFFFFF, 0xFFFFFFFF};
  i32 requirementMet[kStrikeRequirements] = {1, 1};

  CBuilding* Building() const;
};

struct CStrikeBuildingTraits {
  static constexpr u32 kMinStreamBytes = 4;
  static void Construct(CStrikeBuildingEntry* entry) { new (entry) CStrikeBuildingEntry(); }
  static void Destroy(CStrikeBuildingEntry* entry) { std::destroy_at(entry); }
  // A reference that names no building reads as none and fails the stream (state 2).
  static void Load(CStream& stream, CStrikeBuildingEntry& entry);
  static void Save(CStream& stream, const CStrikeBuildingEntry& entry);
};

class CStrikeBuildingArray : public CGrowArray<CStrikeBuildingEntry, CStrikeBuildingTraits> {
 public:
  // The first entry whose record id is not below recordId (unsigned), or the size.
  i32 LowerBound(u32 recordId) const;
  // The entry of the record, or -1.
  i32 Find(u32 recordId) const;
  // Inserts at the entry's sorted place; its index.
  i32 InsertSorted(const CStrikeBuildingEntry& entry);
};
