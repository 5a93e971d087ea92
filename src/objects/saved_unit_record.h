// SavedUnitRecord: a unit carried from one mission to the next in its player slot's
// buffers, with its ammunition, its crew and a transport's cargo. Its own stream form is its
// fixed fields in order, u32 each, without the cargo; the buffers write the cargo too.
#pragma once

#include <array>
#include <vector>

#include "core/service.h"
#include "platform/types.h"

class CGeneric;
class CStream;

inline constexpr i32 kSavedWeaponSlots = 4;
inline constexpr i32 kSavedCrewSeats = 9;
inline constexpr i32 kSavedUnitWords = 5 + kSavedWeaponSlots + 5 * kSavedCrewSeats;

struct SavedCrewEntry {
  i32 recordId = -1;  // -1: the seat is empty
  u32 experience = 0;
  u32 hitPoints = 0;
  u32 experienceLevel = 0;
  u32 ammo = 0;
  bool operator==(const SavedCrewEntry&) const = default;
};

// The humans of one cargo group of a transport.
struct SavedCargoItem {
  i32 recordId = -1;  // the squad they form again
  std::vector<SavedCrewEntry> members{};
  u32 membersGrowBy = 0;
  i32 value = -1;  // the transport's value of the group
  bool operator==(const SavedCargoItem&) const = default;
};

struct SavedUnitRecord {
  i32 recordId = -1;
  u32 hitPoints = 0;
  u32 maxHitPoints = 1;
  u32 experienceLevel = 0;
  u32 mineCount = 0;
  u32 ammo[kSavedWeaponSlots] = {};
  SavedCrewEntry crew[kSavedCrewSeats];
  std::vector<SavedCargoItem> cargo{};
  u32 cargoGrowBy = 0;

  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
  // The fields in stream order.
  std::array<u32, kSavedUnitWords> ToWords() const;
  void FromWords(const std::array<u32, kSavedUnitWords>& words);
  bool operator==(const SavedUnitRecord& other) const {
    return ToWords() == other.ToWords() && cargo == other.cargo;
  }
};

// What carrying a unit asks of the unit kinds and the humans above the object model; while no
// one serves it, nothing but the hit points and the crew seats travel.
class ISavedUnitParts {
 public:
  virtual ~ISavedUnitParts() = default;
  // A miner's mines; 0 for every other unit.
  virtual u32 MineCount(CGeneric& unit) { (void)unit; return 0; }
  virtual void SetMineCount(CGeneric& unit, u32 count) { (void)unit, (void)count; }
  // Sets a weapon's or a human's ammunition and tells it.
  virtual void SetAmmo(CGeneric& part, u32 ammo) { (void)part, (void)ammo; }
  // A seated human's experience, hit points and experience level.
  virtual void SetHumanValues(CGeneric& human, u32 experience, u32 hitPoints, u32 level) {
    (void)human, (void)experience, (void)hitPoints, (void)level;
  }
  // A new squad of the squad record of the human's kind, for the player of the human's
  // container, holding a copy of the human; null when the human has none of these. The caller
  // holds the one reference.
  virtual CGeneric* SquadHoldingCopy(CGeneric& human) { (void)human; return nullptr; }
};
extern CServiceSlot<ISavedUnitParts> savedUnitParts;
