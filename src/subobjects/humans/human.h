// CHuman: a soldier, itself a weapon: a crew member in a seat of a vehicle or building, or a
// member of a squad. Hit points, armour by posture, experience and its voice.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"
#include "subobjects/weapon.h"

inline constexpr i32 kHumanValueVoicePack = 47;
inline constexpr i32 kHumanValueHitPoints = 51;
inline constexpr i32 kHumanValueArmourStanding = 53;
inline constexpr i32 kHumanValueArmourLying = 54;
inline constexpr u8 kHumanStanding = 2;
inline constexpr u8 kHumanLying = 3;

class CHuman : public CWeaponOf<CObjectHuman> {
 public:
  CHuman();

  u32 GetClassId() const override { return kClassHuman; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 id) override;
  // With flag, the voice pack when the owner's player has voices on.
  void CreateParts(i32 flag) override;
  u16 GetHitPoints() override { return hitPoints; }
  u16 GetMaxExperienceLevel() override { return 8; }

  bool TakeHumanDamage(i32& damage, bool ignoreArmour) override;
  void SetPlacement(i32 x, i32 y, i32 level, u8 direction) override;
  void SetState(u8 state) override;
  CRefCounted* GetVoicePack() override { return voicePack.Get(); }

  u16 hitPoints = 0;
  CRefPtr<CRefCounted> voicePack;

 private:
  void TakeVoicePack();
};
