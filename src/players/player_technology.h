// CPlayerTechnology: what a player slot's race may research and has researched, the version
// of each object type it builds now (one "line" per record group: the record id of the
// version reached), and its production lists of buildings and units.
//
// Invariants: a line list holds at most one id per group, ascending unsigned; the research
// lists ascend signed; productionUnitFlags runs parallel to productionUnits.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/sorted_array.h"
#include "platform/types.h"

class CGlobalPlayer;
class CRecordEntry;

class CPlayerTechnology : public CSerializable {
 public:
  CPlayerTechnology() = default;
  CPlayerTechnology(const CPlayerTechnology&) = delete;
  CPlayerTechnology& operator=(const CPlayerTechnology&) = delete;

  // Empties every list, then makes available the research and the first versions that need
  // nothing for this race (and the ammunition groups of no race).
  void Init(CGlobalPlayer* owner, i32 race);
  // Invents research (an index outside the research table is refused), makes available what
  // it completes and moves each line on by the versions it completes, one after another.
  void AddResearch(i32 research);
  bool IsResearchInvented(i32 research) const;
  bool IsResearchAvailable(i32 research) const;
  // Copies the research and line lists of a technology of the same race; null or another
  // race: nothing. The production lists stay.
  void CopyFrom(const CPlayerTechnology* other);

  // The current version of the record's group: ammunition, else -1.
  i32 GetUpdatedRecord(i32 recordId) const;
  // The current version among the kinds whose versions an object's weapons take, else -1.
  i32 GetUpdatedObjectRecord(i32 recordId) const;
  // The line entry of the record's group in the line list of a group kind, -1 for none.
  i32 GetLine(u32 groupKind, i32 recordId) const;

  // 1 when listed now or already (a record of the same group); 0 when its group is not
  // available. position 0..count-1 inserts there, any other appends.
  i32 AddProductionUnit(i32 recordId, i32 position);
  i32 RemoveProductionUnit(i32 recordId);
  void RemoveAllProductionUnits();
  i32 AddProductionBuilding(i32 recordId, i32 position);
  i32 RemoveProductionBuilding(i32 recordId);
  void RemoveAllProductionBuildings();

  // Stops at the first failure with state 2; lists of indices that the current tables
  // resolve differently are sorted again.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  CGlobalPlayer* owner = nullptr;
  i32 race = 0;
  CSortedIntArray inventedResearch{&LessSigned32};
  CSortedIntArray availableResearch{&LessSigned32};
  CSortedIntArray buildingLines{&LessUnsigned32};    // group kind 4
  CSortedIntArray unitLines{&LessUnsigned32};        // kind 1
  CSortedIntArray weaponLines{&LessUnsigned32};      // kind 2
  CSortedIntArray kindSixLines{&LessUnsigned32};     // kind 6
  CSortedIntArray ammunitionLines{&LessUnsigned32};  // kind 3
  CIntArray productionBuildings{};
  CIntArray productionUnits{};
  CIntArray productionUnitFlags{};

 private:
  CSortedIntArray* LineListOfKind(u32 groupKind);
  const CSortedIntArray* LineListOfKind(u32 groupKind) const;
  bool RaceHasGroup(u32 groupRace, u32 groupKind) const;
  bool RaceHasResearch(u32 researchRace) const;
  bool AllInvented(const CRecordEntry& record) const;
};
