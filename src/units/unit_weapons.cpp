// The unit's two weapon choices and the weapon it takes against a target, the weapon queries
// of the computer player, and the mine clearing of mine sweepers.
#include "effects/mine.h"
#include "core/direction_math.h"
#include "core/random.h"
#include "gamedata/level.h"
#include "objects/map_scans.h"
#include "objects/target_filter.h"
#include "objects/top_objects.h"
#include "units/unit.h"
#include "units/unit_record.h"

namespace {

// Rates a unit's manned weapon slots and armed crew members by range and keeps two winners: choice
// A against objects, choice B against crews. ChooseWeapons stores them as small codes with their
// ranges, and GetChosenWeapon turns a code back into a weapon. ChooseWeaponAgainst works from the
// stored values, so they must be chosen again after weapons or crew change, while the firing
// queries look at the slots afresh. DetectMines shows the mines around the unit and SweepMines
// destroys those just ahead.
constexpr u32 kCrewAttacksObjects = 0x100000;
constexpr u32 kCrewAttacksCrews = 0x200000;
constexpr u32 kCrewFightingSeat = 0x80000;
constexpr u32 kNoCrewProtection = 100;
constexpr i32 kMineKillDamage = 32767;

// Takes null, so callers can pass a nested weapon unchecked. Humans are left out although they
// convert to weapons too.
bool IsEngaged(CGeneric* part) {
  CObjectWeapon* weapon = part ? AsWeapon(part) : nullptr;
  if (!weapon || IsOfClass(part->GetClassId(), kClassHuman)) return false;
  const u8 state = weapon->GetFireState();
  return state >= 2 && state <= 4;
}

}  // namespace

void CUnit::ChooseMainFiringPoint() { ChooseWeapons(); }

void CUnit::ChooseWeapons() {
  weaponChoiceA = rangeA = weaponChoiceB = rangeB = -1;
  crewFlags &= ~(kCrewAttacksObjects | kCrewAttacksCrews);
  auto consider = [&](CObjectWeapon& weapon, i32 range, i32 choice) {
    if (weapon.CanAttackObjects()) {
      crewFlags |= kCrewAttacksObjects;
      // Strictly greater, so on equal ranges the first one considered stays: slots in order, then
      // crew seats. The starting -1 lets a range of 0 win.
      if (range > rangeA) {
        rangeA = i8(range);
        weaponChoiceA = i8(choice);
      }
    }
    if (weapon.CanAttackCrews()) {
      crewFlags |= kCrewAttacksCrews;
      if (range > rangeB) {
        rangeB = i8(range);
        weaponChoiceB = i8(choice);
      }
    }
  };
  if (crewFlags & kCrewWeaponsManned & ~kCrewFightingSeat) {
    for (i32 i = 0; i < kWeaponSlots; ++i) {
      CGeneric* part = GetWeapon(i);
      CObjectWeapon* weapon = part ? AsWeapon(part) : nullptr;
      if (!weapon || !(crewFlags & (kCrewFirstWeaponManned << i))) continue;
      // Slot i is coded 2 * i and seat s is coded -2 - s, which leaves -1 for none: slot 3 gives
      // 6, seat 0 gives -2.
      consider(*weapon, i32(RecordValue(*part, kWeaponRecordRange)), 2 * i);
    }
  }
  if (crewFlags & kCrewFightingSeat) {
    for (i32 s = 0; s < kCrewSeats; ++s) {
      CObjectHuman* human = GetCrewHuman(s);
      if (!human || !human->IsState2Or3() ||
          RecordValue(*human, kHumanRecordWeaponType) == kPassiveHumanWeaponType)
        continue;
      consider(*human, i32(RecordValue(*human, kHumanRecordRange)), -2 - s);
    }
  }
  // On equal ranges choice B wins here, while ChooseWeaponAgainst keeps A.
  const i8 choice = rangeB < rangeA ? weaponChoiceA : weaponChoiceB;
  CGeneric* chosen = GetChosenWeapon(choice);
  CObjectWeapon* weapon = chosen ? AsWeapon(chosen) : nullptr;
  // High half the choice, low half the firing height; the mask keeps a negative height out of the
  // high half. Choice 2 at height 5 gives 0x00020005, choice -2 gives 0xFFFE0005.
  mainFiringPoint = choice == -1 ? 0xFFFFFFFF
                                 : (u32(i32(choice)) << 16) +
                                       (u32(weapon ? weapon->GetFiringHeight() : 0) & 0xFFFF);
}

// Undoes the coding of ChooseWeapons: 6 gives slot 3, -4 gives seat 2. -1 and codes out of range
// give null.
CGeneric* CUnit::GetChosenWeapon(i8 choice) {
  if (choice >= 0 && choice <= 7) return GetWeapon(choice / 2);
  if (choice >= -10 && choice <= -2) {
    CGeneric* member = GetCrewMember(-2 - choice);
    return member && IsOfClass(member->GetClassId(), kClassWeapon) ? member : nullptr;
  }
  return nullptr;
}

// A null target returns 0 and leaves *weapon unwritten. When both choices are open the longer
// range wins: ranges 4 and 6 give B, 5 and 5 give A.
i32 CUnit::ChooseWeaponAgainst(CGeneric* target, CGeneric** weapon) {
  if (!target) return 0;
  COwnedObject* owned = AsOwnedObject(target);
  if (!owned || !owned->HasCrew() || RecordValue(*target, kValueCrewProtection) == kNoCrewProtection) {
    *weapon = GetWeaponA();
    return *weapon ? 1 : 0;
  }
  if (IsOfClass(target->GetClassId(), kClassHumanSquad)) {
    *weapon = GetWeaponB();
    return *weapon ? 1 : 0;
  }
  if (weaponChoiceA == -1 && weaponChoiceB == -1) {
    *weapon = nullptr;
    return 0;
  }
  i8 choice = weaponChoiceA;
  if (weaponChoiceA == -1) {
    choice = weaponChoiceB;
  } else if (weaponChoiceB != -1 && rangeA < rangeB) {
    choice = weaponChoiceB;
  }
  *weapon = GetChosenWeapon(choice);
  return 1;
}

i32 CUnit::IsAnyWeaponFiring() {
  for (i32 i = 0; i < kWeaponSlots; ++i) {
    CGeneric* part = GetWeapon(i);
    if (!part) continue;
    if (IsEngaged(part) || IsEngaged(part->GetWeapon(0))) return 1;
  }
  return 0;
}

CGeneric* CUnit::GetWeaponTarget() {
  for (i32 i = 0; i < kWeaponSlots; ++i) {
    CGeneric* part = GetWeapon(i);
    if (!part) continue;
    // A slot's part is asked before the weapon it carries, and the first target found wins.
    for (CGeneric* candidate : {part, part->GetWeapon(0)}) {
      CObjectWeapon* weapon = candidate ? AsWeapon(candidate) : nullptr;
      if (weapon && !IsOfClass(candidate->GetClassId(), kClassHuman) && weapon->GetTarget())
        return weapon->GetTarget();
    }
  }
  return nullptr;
}

void CUnit::SetStandingFlag() {
  if (IsAnyWeaponFiring()) return;
  if (flags & kUnitMayStand) flags |= kUnitStanding;
}

void CUnit::SweepMines() {
  // Without a player every mask bit counts as hostile.
  const u16 enemies = u16(~(player ? player->friendMask : 0));
  const u8 f = angles.values[0];
  struct Probe {
    u8 direction;
    i32 distance;
  };
  // Directions are bytes, 256 to the full turn, so f + 32 is 45 degrees on and wraps by itself.
  // 362 is about 256 times the square root of 2: facing 0, the probes land one cell ahead, at x +
  // 1, x and x - 1.
  const Probe probes[3] = {{u8(f + 32), 362}, {f, 256}, {u8(f - 32), 362}};
  for (const Probe& probe : probes) {
    const i32 x = (position.x + RoundedTableProduct(probe.distance, Sine(probe.direction))) >> 8;
    const i32 y = (position.y - RoundedTableProduct(probe.distance, Cosine(probe.direction))) >> 8;
    CObjectRef<CMine> mine;
    if (!FindPlayerMineAt(x, y, GetLevel(), enemies, mine)) continue;
    mine->TakeDamage(mine->position, mine->angles, 0, kMineKillDamage, 0, 0, 0, kSideTop);
  }
}

void CUnit::UpdateSight() {
  COwnedObject::UpdateSight();
  DetectMines();
}

void CUnit::DetectMines() {
  if (!(RecordValue(*this, kValueUnitFlags) & kUnitRecordSweepsMines)) return;
  const i32 radius = i32(RecordValue(*this, kValueMineDetectionRadius));
  // Only a negative radius turns detection off; 0 still goes on to the search.
  if (radius < 0) return;
  const u16 friends = player ? player->friendMask : 0;
  const i32 layer = GetLevel();
  CLevel* world = SearchWorldOf(*this);
  const CBlockRect clip = BlocksOfWorld(world ? world->rect : CCellRect{0, 0, kMapSize, kMapSize});
  ForEachBlockInCircle(position.BlockX(), position.BlockY(), radius, clip, [&](i32 block, i32, i32) {
    WalkTopObjects(block, [&](CMapObject& object) {
      CMine* mine = AsMine(&object);
      if (mine && !(mine->GetLayerBit() & friends) && mine->GetLevel() == layer)
        mine->ShowTo(friends);
      return false;
    });
    return false;
  });
}
