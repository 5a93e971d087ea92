// CWeapon: a weapon in a weapon slot of its carrier (or mounted on another weapon) with its
// ammunition, the one part mounted on it and its five inner seats. Humans are weapons too:
// CWeaponOf gives both classes the same body over their object-model faces.
#pragma once

#include "core/base_objects.h"
#include "objects/object_parts.h"
#include "platform/types.h"
#include "subobjects/sub_object.h"

class CStream;

inline constexpr i32 kInnerSeats = kSubObjectSeats;
inline constexpr i32 kWeaponValueAmmoType = 28;
inline constexpr i32 kWeaponValueType = 29;
inline constexpr i32 kWeaponValueUsesAmmo = 38;
inline constexpr i32 kWeaponValueMaxAmmo = 40;

// Weapon flag bit 0: the weapon uses supplied ammunition.
inline constexpr u16 kWeaponUsesSupply = 1u << 0;

template <class Face>
class CWeaponOf : public CSubObjectOf<Face> {
 public:
  CWeaponOf() = default;

  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 id) override;
  // Fills the ammunition from the owner's current version of the record's ammunition.
  void CreateParts(i32 flag) override;

  // With the mounted part's.
  u16 GetAmmo() override;
  u16 GetMaxAmmo() override;
  i32 GetCurrentAmmo() override { return ammo; }
  u16 GetAmmoFlags() override { return weaponFlags; }
  void Resupply(i32 ammoRecord, i32 amount, i32 add) override;
  void SetAmmo(i32 amount, i32 notify) override;
  void Stop() override { fireState = 0; }
  i32 GetFiringHeight() override;
  i32 GetFirepowerA() override { return Firepower(kProjectileValueHardDamage); }
  i32 GetFirepowerB() override { return Firepower(kProjectileValueSoftDamage); }
  i32 GetWeaponKind() override;

  u8 fireState = 0;
  u16 weaponFlags = 0;
  // The projectile record fired, the owner's version of the record's ammunition type.
  i32 projectileRecord = -1;
  i32 ammo = 0;

 private:
  static constexpr i32 kProjectileValueHardDamage = 50;
  static constexpr i32 kProjectileValueSoftDamage = 51;
  i32 Firepower(i32 projectileValue);
};

class CWeapon : public CWeaponOf<CObjectWeapon> {
 public:
  u32 GetClassId() const override { return kClassWeapon; }
};

// The owned object above part in its container chain; the immediate container when none.
CGeneric* FindOwnerObject(CGeneric* part);

extern template class CWeaponOf<CObjectWeapon>;
extern template class CWeaponOf<CObjectHuman>;
