// Ammunition, supply and firepower over the parts that carry ammunition: each weapon, the
// part mounted on it, the gunners firing from the object, and a mine layer's mines.
#include "objects/owned_object.h"

namespace {

constexpr i32 kPartValueAmmoType = 28;
constexpr i32 kPartValueMaxAmmo = 40;
constexpr i32 kMinerValueMineType = 111;
constexpr i32 kMinerValueMaxMines = 112;
constexpr u16 kAmmoUsesSupply = 1u << 0;
constexpr u16 kAmmoExemptFromSupply = 1u << 12;

// The exemption bit wins over the supply bit: flags holding both mask to a value other than
// kAmmoUsesSupply, so such a part counts as not using supply.
bool IsSupplyUsing(CObjectWeapon& part) {
  return (part.GetAmmoFlags() & (kAmmoUsesSupply | kAmmoExemptFromSupply)) == kAmmoUsesSupply;
}

i32 MaxAmmoOf(CObjectWeapon& part) { return i32(RecordValue(part, kPartValueMaxAmmo)); }

// maximum x percent / 100, halves rounding up.
i32 PercentOf(i32 maximum, i32 percent) { return i32((i64(maximum) * percent + 50) / 100); }

}  // namespace

bool COwnedObject::IsMiner() const { return IsOfClass(GetClassId(), kClassMiner); }

bool COwnedObject::HasFittedWeapon() {
  for (i32 w = 0; w < kWeaponSlots; ++w)
    if (AsWeapon(GetWeapon(w))) return true;
  return false;
}

// Gives the record to resupply the part with, taken through the owner's GetUpdatedRecord. An
// object without a player, or a negative ammo type, yields -1, which the refill methods take as a
// sign to skip the part.
i32 COwnedObject::AmmoRecordOf(CObjectWeapon& part) {
  const i32 type = i32(RecordValue(part, kPartValueAmmoType));
  return player && type >= 0 ? player->GetUpdatedRecord(type) : -1;
}

// Gunners count only when no slot holds a fitted weapon, and parts of other kinds are left out of
// both totals. The sum is built in 32 bits and cut to 16 on return, so a total of 65536 would read
// as 0.
u16 COwnedObject::SumAmmo(bool maximum) {
  u32 sum = 0;
  const bool weapons = HasFittedWeapon();
  ForEachAmmoPart([&](CObjectWeapon& part, AmmoPartKind kind) {
    if (kind == AmmoPartKind::kWeapon || (!weapons && kind == AmmoPartKind::kGunner))
      sum += maximum ? part.GetMaxAmmo() : part.GetAmmo();
    return false;
  });
  return u16(sum);
}

u16 COwnedObject::GetAmmo() { return SumAmmo(false); }
u16 COwnedObject::GetMaxAmmo() { return SumAmmo(true); }

bool COwnedObject::UsesSupply() {
  return ForEachAmmoPart([](CObjectWeapon& part, AmmoPartKind) { return IsSupplyUsing(part); }) ||
         IsMiner();
}

// The test is for inequality, so a part or mine store above its maximum also reports a need, not
// just one below it.
bool COwnedObject::NeedsResupply() {
  if (ForEachAmmoPart([](CObjectWeapon& part, AmmoPartKind) {
        return IsSupplyUsing(part) && part.GetCurrentAmmo() != MaxAmmoOf(part);
      }))
    return true;
  return IsMiner() && GetMineCount() != RecordValue(*this, kMinerValueMaxMines);
}

// Kinds 7 and 8 never count as armed. Kind 0 is refused only for a gunner; a weapon or mounted
// part of kind 0 still counts.
bool COwnedObject::HasArmedWeapon() {
  return ForEachAmmoPart([](CObjectWeapon& part, AmmoPartKind kind) {
    const i32 weaponKind = part.GetWeaponKind();
    if (weaponKind == 7 || weaponKind == 8) return false;
    return kind != AmmoPartKind::kGunner || weaponKind != 0;
  });
}

bool COwnedObject::HasWeaponKind9() {
  return ForEachAmmoPart([](CObjectWeapon& part, AmmoPartKind) { return part.GetWeaponKind() == 9; });
}

// With force set, a miner that is already full still goes through AddMines, with an amount of 0,
// and the method reports true. Without force, a full store returns false untouched.
bool COwnedObject::RefillMines(bool force) {
  if (!IsMiner()) return false;
  const i32 maximum = i32(RecordValue(*this, kMinerValueMaxMines));
  const i32 current = i32(GetMineCount());
  if (current == maximum && !force) return false;
  AddMines(i32(RecordValue(*this, kMinerValueMineType)), maximum - current, 1);
  return true;
}

// Returns whether at least one part was resupplied. Parts with no ammo record are passed over even
// under force; force only lifts the check for a full part.
bool COwnedObject::RefillParts(RefillFilter filter, bool force) {
  bool refilled = false;
  ForEachAmmoPart([&](CObjectWeapon& part, AmmoPartKind) {
    const i32 ammoRecord = AmmoRecordOf(part);
    if (ammoRecord == -1 || (filter == RefillFilter::kSupplyUsing && !IsSupplyUsing(part)) ||
        (filter == RefillFilter::kOther && IsSupplyUsing(part)))
      return false;
    // The amount handed over is the difference, not the target: a maximum of 20 with 15 left gives
    // 5.
    const i32 missing = MaxAmmoOf(part) - part.GetCurrentAmmo();
    if (missing == 0 && !force) return false;
    part.Resupply(ammoRecord, missing, 1);
    refilled = true;
    return false;
  });
  return refilled;
}

bool COwnedObject::RegenerateAmmo(bool force) {
  const bool parts = RefillParts(RefillFilter::kAll, force);
  // RefillMines stands on the left so that it runs even when parts were refilled; swapping the
  // operands would let the short circuit skip the mines.
  return RefillMines(force) || parts;
}

// Mines are forced while parts are not, so for a miner this returns true even when nothing was
// short.
bool COwnedObject::RefillSupplyWeapons() {
  const bool parts = RefillParts(RefillFilter::kSupplyUsing, false);
  return RefillMines(true) || parts;
}

bool COwnedObject::RefillOtherWeapons() { return RefillParts(RefillFilter::kOther, false); }

// Unlike the refills, this passes the share of the maximum itself and a last argument of 0. After
// clamping percent to 0..100, a maximum of 15 at 50 percent gives (750 + 50) / 100 = 8. A miner
// returns true whether or not a part was set.
bool COwnedObject::InitAmmoPercent(i32 percent) {
  percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  bool set = false;
  ForEachAmmoPart([&](CObjectWeapon& part, AmmoPartKind) {
    const i32 ammoRecord = AmmoRecordOf(part);
    if (ammoRecord == -1) return false;
    part.Resupply(ammoRecord, PercentOf(MaxAmmoOf(part), percent), 0);
    set = true;
    return false;
  });
  if (!IsMiner()) return set;
  AddMines(i32(RecordValue(*this, kMinerValueMineType)),
           PercentOf(i32(RecordValue(*this, kMinerValueMaxMines)), percent), 0);
  return true;
}

i32 COwnedObject::RequestSupply() { return player ? player->RequestSupply(this, 0) : 0; }

// A rating of -1 means the part has none. The sum stays -1 until the first real rating replaces it
// with 0, so ratings -1, 5 and 0 give 5, while an object with no rated part gives -1 rather than
// 0.
i32 COwnedObject::SumFirepower(i32 (CObjectWeapon::*rating)()) {
  i32 sum = -1;
  ForEachAmmoPart([&](CObjectWeapon& part, AmmoPartKind) {
    const i32 value = (part.*rating)();
    if (value != -1) sum = (sum == -1 ? 0 : sum) + value;
    return false;
  });
  return sum;
}

i32 COwnedObject::GetFirepowerA() { return SumFirepower(&CObjectWeapon::GetFirepowerA); }
i32 COwnedObject::GetFirepowerB() { return SumFirepower(&CObjectWeapon::GetFirepowerB); }

i32 COwnedObject::GetMaxRange() {
  i32 longest = -1;
  ForEachAmmoPart([&](CObjectWeapon& part, AmmoPartKind) {
    // Range is cut to whole cells of 256 units: 1280 gives 5 and 1279 gives 4. With no ammo parts
    // the result stays -1.
    const i32 cells = part.GetFireRange() / 256;
    if (cells > longest) longest = cells;
    return false;
  });
  return longest;
}

i32 COwnedObject::GetMaxFiringHeight() {
  i32 highest = -1;
  ForEachAmmoPart([&](CObjectWeapon& part, AmmoPartKind) {
    const i32 height = part.GetFiringHeight();
    if (height > highest) highest = height;
    return false;
  });
  return highest;
}

// Visits slots and seats directly instead of using ForEachAmmoPart. The class test matters because
// seats can hold humans, which must not be cast to CObjectWeapon.
void COwnedObject::SetUnlimitedAmmo(i32 flag) {
  auto pass = [flag](CGeneric* part) {
    if (part && IsOfClass(part->GetClassId(), kClassWeapon))
      static_cast<CObjectWeapon*>(part)->SetUnlimitedAmmo(flag);
  };
  for (i32 slot = 0; slot < 4; ++slot) pass(GetWeapon(slot));
  for (i32 seat = 0; seat < 9; ++seat) pass(GetCrewMember(seat));
}
