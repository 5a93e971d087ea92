// CPlayerCatalog: a player slot's index of the object types its race can have, from the
// record groups of the parameter database in database order, sorted into six lists by kind;
// each entry holds the research cost still separating the slot from the type, a second cost
// and a few ratings. It also keeps 21 cached values for the computer player (value 14 depends
// on the research state) and answers alliance proposals.
#pragma once

#include "core/base_objects.h"
#include "gamedata/class_ids.h"
#include "platform/types.h"
#include "players/player_containers.h"

class CGlobalPlayer;
class CRecordEntry;

inline constexpr i32 kCatalogCachedValues = 21;
inline constexpr i32 kCatalogResearchValue = 14;
// The cost of a research item the race can never reach.
inline constexpr u32 kUnreachableResearch = 0x10000;

// A record id (by name in streams), its research cost and second cost, and N - 2 ratings.
template <u32 N, const char* Name>
struct CCatalogEntry {
  static constexpr u32 kMinStreamBytes = 4 + 4 * N;
  static constexpr const char* kStreamName = Name;

  template <class Io>
  void Fields(Io& io) {
    io.Record(recordId);
    for (u32& value : values) io.Value(value);
  }

  i32 recordId = -1;
  u32 values[N] = {};  // research cost, second cost, then the list's own fields
};

inline constexpr char kCatalogWeaponsName[] = "catalog weapons";
inline constexpr char kCatalogAmmunitionName[] = "catalog ammunition";
inline constexpr char kCatalogUnitsName[] = "catalog units";
inline constexpr char kCatalogPlainTypesName[] = "catalog plain types";
inline constexpr char kCatalogRotatingName[] = "catalog rotating equipment";
inline constexpr char kCatalogBuildingsName[] = "catalog buildings";

// Rate, burst value, sustained rate, weapon type, range.
using CCatalogWeaponArray = CRecordArray<CCatalogEntry<7, kCatalogWeaponsName>>;
// Flight type and two more fields of the ammunition record.
using CCatalogAmmunitionArray = CRecordArray<CCatalogEntry<5, kCatalogAmmunitionName>>;
// Category bits, price, average armour.
using CCatalogUnitArray = CRecordArray<CCatalogEntry<5, kCatalogUnitsName>>;
// One field, always 0.
using CCatalogPlainTypeArray = CRecordArray<CCatalogEntry<3, kCatalogPlainTypesName>>;
// The turn rate.
using CCatalogRotatingArray = CRecordArray<CCatalogEntry<3, kCatalogRotatingName>>;
using CCatalogBuildingArray = CRecordArray<CCatalogEntry<2, kCatalogBuildingsName>>;

// A weapon record's three ratings; a zero divisor gives 0.
struct CWeaponRatings {
  u32 rate = 0;
  u32 burst = 0;
  u32 sustained = 0;
};
CWeaponRatings RateWeapon(u32 fireMode, u32 delay, u32 power, u32 limit, u32 interval, u32 sustain);

// The unit category bits of a unit record: movement kind 0, 1, 2 give 1, 2, 4 and the flying
// kinds 8; then 0x100 miner, 0x200 construction unit, 0x800 supply unit or 0x1000 unarmed.
u32 UnitCategoryBits(const CRecordEntry& record);

class CPlayerCatalog : public CRefSerializable {
 public:
  explicit CPlayerCatalog(CGlobalPlayer* catalogOwner = nullptr) : owner(catalogOwner) {}
  u32 GetClassId() const override { return kClassPlayerCatalog; }
  // Stops at the first failing list with state 2.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  // Rebuilds the lists when flag bit 0 is set and clears it; 1.
  i32 Update(u32 tickFlags);
  // Value 14 asked with reset becomes -1 and answers -1; other indices answer -1 out of range.
  i32 GetCachedValue(i32 index, i32 reset);
  void InvalidateResearchValues();
  // A computer player refuses only a human proposer whose world player it attacks.
  bool AcceptsAlliance(i32 proposer) const;
  // The research cost of a record for the owner, its second cost added to second; costs past
  // 32 bits stay at 0xFFFFFFFF.
  u32 ResearchCostOf(const CRecordEntry& record, u32& second) const;

  CGlobalPlayer* owner = nullptr;  // not owned
  u32 catalogFlags = 1;            // bit 0: the lists must be rebuilt
  i32 cachedValues[kCatalogCachedValues] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                            -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  CCatalogWeaponArray weapons{};
  CCatalogAmmunitionArray ammunition{};
  CCatalogUnitArray units{};
  CCatalogPlainTypeArray plainTypes{};
  CCatalogRotatingArray rotatingEquipment{};
  CCatalogBuildingArray buildings{};

 private:
  void Rebuild();
};
