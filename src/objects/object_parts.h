// The weapons and humans that owned objects carry, as the object model sees them: the
// sub-object library derives CWeapon and CHuman from these, and each body here is what a
// part does while nothing more specific serves it.
#pragma once

#include "core/base_objects.h"
#include "objects/generic.h"
#include "platform/types.h"

inline constexpr u8 kHumanDead = 16;
// The seat kind of a human that rides as a passenger: it holds no crew post.
inline constexpr u8 kPassengerState = 21;
inline constexpr i32 kMaxExperienceLevel = 8;
// The inner seats where a weapon keeps its shot effects.
inline constexpr i32 kPartEffectSlots = 5;

// A weapon sub-object (class id AND 0x102 equal to 0x102).
class CObjectWeapon : public CGeneric {
 public:
  u32 GetClassId() const override { return kClassWeapon; }

  // A human of the carrier now serves (or no longer serves) this weapon.
  virtual void CrewAdded(CGeneric* human) { (void)human; }
  virtual void CrewRemoved(CGeneric* human) { (void)human; }
  // Stops firing and aiming.
  virtual void Stop() {}
  // The player's unlimited ammunition switched on or off.
  virtual void SetUnlimitedAmmo(i32 flag) { (void)flag; }
  // A shot meant for intendedTarget met objectHit instead; the weapon may give its target up.
  virtual void NotifyShotBlocked(CGeneric* intendedTarget, CGeneric* objectHit) {
    (void)intendedTarget, (void)objectHit;
  }
  virtual void GetFiringPoint(CMapPos* position, CByte3* turn) { (void)position, (void)turn; }
  // The firing point's height in 8.8 fixed point.
  virtual i32 GetFiringHeight() { return 0; }
  // The crew bonus of a kind (1 damage, 2 reload, 3 range): a weapon's comes from the human
  // who mans it, a human's is its own.
  virtual i32 GetCrewBonus(i32 kind) { (void)kind; return 0; }
  // -1 when the weapon has no ammunition record or its kind has no rating.
  i32 GetFirepowerA() override { return -1; }
  i32 GetFirepowerB() override { return -1; }
  i32 GetWeaponKind() override { return 1; }

  // Ammunition, which the carrier reads and refills: the weapon's own (without the part
  // mounted on it), its supply bits (0 uses supply, 12 exempt) and the refill.
  virtual i32 GetCurrentAmmo() { return 0; }
  virtual u16 GetAmmoFlags() { return 0; }
  // Takes the ammunition record; add 0 sets the ammunition to amount.
  virtual void Resupply(i32 ammoRecord, i32 amount, i32 add) { (void)ammoRecord, (void)amount, (void)add; }
  virtual void SetAmmo(i32 amount, i32 notify) { (void)amount, (void)notify; }

  // What units read to choose weapons: whether the ammunition damages objects, respectively
  // crews (-1 without an ammunition record), the firing state (2-4 engaged) and the target.
  virtual i32 CanAttackObjects() { return -1; }
  virtual i32 CanAttackCrews() { return -1; }
  virtual u8 GetFireState() { return 0; }
  virtual CGeneric* GetTarget() { return nullptr; }
  // How far a shot reaches, in 1/256 cell.
  virtual i32 GetFireRange() { return 0; }
};

// A human (class 0x10102), itself a weapon: crew member of vehicles and member of squads.
class CObjectHuman : public CObjectWeapon {
 public:
  u32 GetClassId() const override { return kClassHuman; }
  u16 GetExperience() override { return experience; }
  u16 GetExperienceLevel() override { return experienceLevel; }

  // Lowers the hit points by damage (after armour unless ignoreArmour) and leaves in damage
  // what the human did not absorb; true when the human died.
  virtual bool TakeHumanDamage(i32& damage, bool ignoreArmour) {
    (void)ignoreArmour;
    damage = 0;
    return false;
  }
  // Experience for a damage result: 3 for a destruction plus the humans it killed; the
  // level rises through the experience table. Answers the gain.
  virtual i32 AddExperience(i32 damageResult, bool* promoted);
  // Levels 0..8 set the level and its required experience; others are ignored.
  virtual void SetLevel(i32 level);
  // A carried human's values come back; hit points above its record's are ignored.
  virtual void SetHitPoints(u16 points, u16 newExperience, u8 level) {
    (void)points;
    experience = newExperience;
    experienceLevel = level > kMaxExperienceLevel ? u8(kMaxExperienceLevel) : level;
  }
  virtual void SetPlacement(i32 x, i32 y, i32 level, u8 direction) {
    (void)x, (void)y, (void)level, (void)direction;
  }
  virtual void SetState(u8 state) { actionState = state; }
  // The human follows its vehicle to a new owner.
  virtual void ChangePlayer(CObjectOwner* newPlayer, i32 reason) { (void)newPlayer, (void)reason; }
  // Dying in its seat, when the carrier does not remove it.
  virtual void HandleDeath() {}
  // The loaded sounds of the human's voice pack, or null.
  virtual CRefCounted* GetVoicePack() { return nullptr; }
  // Takes the voice pack again for the player the human speaks for; nothing when that player
  // hears no voices.
  virtual void ReloadSoundPack(CObjectOwner* player) { (void)player; }

  // What the weapon a human mans asks of it: the ticks before a seated shot leaves.
  virtual i32 StartSeatFiring() { return 0; }

  // Boarded from a squad into a seat.
  virtual void NotifyBoarded() {}
  // Aboard a transport as cargo: the transport it rides in, null once it left.
  virtual void SetCarrier(CGeneric* transport) { (void)transport; }
  // One tick aboard: regeneration and the human's weapon; owner may be null.
  virtual void TickCarried(const CMapPos& at, CGeneric* transport, CObjectOwner* owner) {
    (void)at, (void)transport, (void)owner;
  }
  // Whether the state may leave its seat by joining a squad beside the vehicle.
  virtual bool HasExitEntry() { return actionState >= 1 && actionState <= 21; }

  bool IsAlive() const { return lifeState != kHumanDead; }
  // A gunner firing from the object, or a squad member standing or lying.
  bool IsState2Or3() const { return actionState == 2 || actionState == 3; }

  u8 lifeState = 0;
  // A seated human's action state is its seat's kind.
  u8 actionState = 0;
  u16 experience = 0;
  u8 experienceLevel = 0;
  // Bit 1: the human whose record gives the carrier's icon.
  u8 markerByte = 0;
};

// The weapon or human behind an object handed to a slot or seat, or null.
CObjectWeapon* AsWeapon(CGeneric* object);
CObjectHuman* AsHuman(CGeneric* object);

// The experience required for each level 0..8 and the per-level abilities humans read.
struct CExperienceLevel {
  u32 required = 0;
  u32 abilities[3] = {};
};
extern CExperienceLevel experienceTable[kMaxExperienceLevel + 1];
// From start-up on, every load of the parameter database refills the table
// (COwnedObject::LoadExperienceTable).
void RegisterExperienceTableRefill();
