// The first rule that matches gives a unit its kind bit; equipment is looked for in the four
// weapon slots and in the first slot of what they hold.
#include "natives/player/unit_kind_mask.h"

#include "core/object_list.h"
#include "gamedata/class_ids.h"
#include "gamedata/record_values.h"
#include "objects/generic.h"
#include "objects/owned_object.h"
#include "players/player.h"

namespace unit_kind_mask {

constexpr u32 kMinerBit = 0x100;
constexpr u32 kBuildRobotBit = 0x200;
constexpr u32 kSupplyUnitBit = 0x800;
constexpr u32 kToolUnitBit = 0x40000;
constexpr u32 kEquipment4Bit = 0x8000;
constexpr u32 kEquipment8Bit = 0x4000;
constexpr u32 kEquipment2Bit = 0x10000;
constexpr u32 kArmedBit = 0x2000;
constexpr u32 kUnarmedBit = 0x1000;
constexpr u32 kFlyingBit = 0x8;

struct CKindRule {
  u32 classPath;
  u32 bit;
};
constexpr CKindRule kClassRules[] = {{kClassMiner, kMinerBit},
                                     {kClassBuildRobot, kBuildRobotBit},
                                     {kClassSupplyUnit, kSupplyUnitBit},
                                     {kClassToolUnit, kToolUnitBit}};

u32 CarriedKindBit(CGeneric& unit) {
  u32 equipment = 0;
  bool armed = false;
  for (i32 slot = 0; slot < kWeaponSlots; ++slot) {
    CGeneric* part = unit.GetWeapon(slot);
    if (!part) continue;
    for (CGeneric* carried : {part, part->GetWeapon(0)}) {
      if (!carried) continue;
      const u32 classId = carried->GetClassId();
      if (IsOfClass(classId, kClassRotatingSubObject)) equipment |= carried->GetSensorAbilities();
      if (IsOfClass(classId, kClassWeapon)) armed = true;
    }
  }
  if (equipment & 4) return kEquipment4Bit;
  if (equipment & 8) return kEquipment8Bit;
  if (equipment & 2) return kEquipment2Bit;
  return armed ? kArmedBit : kUnarmedBit;
}

u32 MovementBit(const CGeneric& unit) {
  const u32 kind = (RecordValue(unit, kValueMovementWord) >> 3) & 7;
  if (kind <= 2) return 1u << kind;
  return kind <= 5 ? kFlyingBit : 0;
}

// The kind bit of a unit whose movement bit is known.
u32 KindBit(CGeneric& unit) {
  const u32 classId = unit.GetClassId();
  for (const CKindRule& rule : kClassRules)
    if (IsOfClass(classId, rule.classPath)) return rule.bit;
  return CarriedKindBit(unit);
}

}  // namespace unit_kind_mask

u32 UnitKindBits(CGeneric& unit) {
  using namespace unit_kind_mask;
  const u32 movement = MovementBit(unit);
  return movement == 0 ? 0 : KindBit(unit) | movement;
}

i32 CountUnitsOfMask(CPlayer& player, u32 mask, u64& walked) {
  using namespace unit_kind_mask;
  constexpr u32 kMovementBits = 0xF;
  i32 count = 0;
  for (i32 index = -1; NextLive(player.units, index);) {
    ++walked;
    CGeneric* unit = AsGenericOrNull((*player.units)[index].Get());
    // The movement bit is the cheaper test: it goes first.
    if (!unit || !unit->IsActive() || (MovementBit(*unit) & mask) == 0) continue;
    if (KindBit(*unit) & mask & ~kMovementBits) ++count;
  }
  return count;
}
