// SavedUnitRecord: a unit carried from one mission to the next in its player slot's
// buffers, with its ammunition and its crew. Its stream form is its fields in order, u32 each.
#pragma once

#include <array>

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
};

struct SavedUnitRecord {
  i32 recordId = -1;
  u32 hitPoints = 0;
  u32 maxHitPoints = 1;
  u32 experienceLevel = 0;
  u32 mineCount = 0;
  u32 ammo[kSavedWeaponSlots] = {};
  SavedCrewEntry crew[kSavedCrewSeats];

  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
  // The fields in stream order.
  std::array<u32, kSavedUnitWords> ToWords() const;
  void FromWords(const std::array<u32, kSavedUnitWords>& words);
  bool operator==(const SavedUnitRecord& other) const { return ToWords() == other.ToWords(); }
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
};
extern CServiceSlot<ISavedUnitParts> savedUnitParts;
