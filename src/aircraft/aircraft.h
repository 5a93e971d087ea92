// CAircraft: the player-owned object that flies over the map by steps of its own (bombers,
// paratroopers): no script and no orders, listed in the block grid, keeping bit 15 of the
// cells' flier word set while at least one aircraft is over a cell. Also the family's shared
// record words, the direction rule and the level rectangle its flights are clamped to.
#pragma once

#include "core/base_objects.h"
#include "gamedata/cell_maps.h"
#include "objects/owned_object.h"
#include "platform/types.h"

class CTargetCommandTable;

// The flier word's bit that only aircraft set; ground movement masks it away.
inline constexpr u16 kAircraftCellBit = 0x8000;
// Record words every aircraft record has.
inline constexpr i32 kAircraftValueSpeed = 86;
inline constexpr i32 kAircraftValueSpinFlags = 87;
inline constexpr u8 kSpinFlagSpinning = 1;
inline constexpr u8 kSpinPhaseStep = 22;
inline constexpr u16 kSpinningPose = 24;
// The flag byte bit of objects drawn as flying.
inline constexpr u8 kFlagByteFlying = 0x10;

class CAircraft : public COwnedObject {
 public:
  CAircraft() = default;

  u32 GetClassId() const override { return kClassAircraft; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 id) override;
  void Remove(i32 reason, CObjectOwner* killer) override;
  i32 IsAircraft() override { return 1; }
  // The level's rebuild registers its grid's objects again: the cell bit comes back with it.
  void RegisterSlot() override;

  u8 GetSpinPhase() override { return spinPhase; }
  // Moves the aircraft, keeping the cell bits of the old and the new cell right; answers
  // what SetPosition answers.
  using CGeneric::MoveTo;
  virtual i32 MoveTo(const CMapPos& to, const CByte3& turn);

  // Enters the world at a fine position: the grid, the cell bit, an object id, a variant.
  void PlaceAt(const CMapPos& at, const CByte3& turn);
  // Once per tick of a powered flight: the phase runs 22 a tick, the pose held at 24.
  void AdvanceSpin();
  // The interface default in every kind.
  void FillTargetCommands(CTargetCommandTable& table);
  void FillCursorKinds(CTargetCommandTable& table) override { FillTargetCommands(table); }
  // Whether another aircraft stands on the aircraft's current cell (any level), from the
  // block's list; dead entries are dropped on the way.
  bool IsAnotherAircraftOnCell();
  // The speed word of the record; a speed below 1 counts as 1 (logged once), so that the
  // timing that divides by it stays defined.
  i32 GetSpeed();
  // The owner's world's rectangle, the whole map without one.
  CCellRect GetLevelRect();

  u8 spinFlags = 0;
  u8 spinPhase = 0;
};

// The direction byte from one fine position to another, by the shared arctangent table.
u8 DirectionBetween(const CMapPos& from, const CMapPos& to);
// max(|dx|, |dy|) + min(|dx|, |dy|) / 2 over x and y.
i32 OctagonalFineDistance(const CMapPos& a, const CMapPos& b);
// The integer part of the Euclidean distance over x and y, in double.
i32 EuclideanFineDistance(const CMapPos& a, const CMapPos& b);
// The player bits of the block a fine position lies in.
u16 BlockPlayersAt(const CMapPos& at);
void SetAircraftCellBit(i32 x, i32 y);
void ClearAircraftCellBit(i32 x, i32 y);
bool HasAircraftCellBit(i32 x, i32 y);
// The aircraft behind a generic object, or null.
CAircraft* AsAircraft(CGeneric* object);
