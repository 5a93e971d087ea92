// What the object model asks of the subsystems above it: sound packs, effects, players,
// projectiles, units, squads and passives. Each interface's bodies are what an object does
// while no one serves it.
#pragma once

#include <atomic>

#include "core/base_objects.h"
#include "core/object_ref_array.h"
#include "core/service.h"
#include "objects/object_owner.h"
#include "platform/types.h"

class CGeneric;
class CMapObject;

class ISoundPackSource {
 public:
  virtual ~ISoundPackSource() = default;
  // A new reference to the loaded sounds of a sound-pack record, or null.
  virtual CRefCounted* GetSoundPack(i32 soundPackRecordId) { (void)soundPackRecordId; return nullptr; }
};

class IObjectEffects {
 public:
  virtual ~IObjectEffects() = default;
  // Shows a destruction effect or starts an effect sequence for an effect record.
  virtual void SpawnEffect(i32 effectRecordId, CGeneric& source, const CMapPos& position,
                           const CByte3& angles) {
    (void)effectRecordId, (void)source, (void)position, (void)angles;
  }
  // Starts an attached effect of the record, visible to the mask; attachTo (may be null) is
  // the unit or aircraft it follows.
  virtual void SpawnAttachedEffect(i32 effectRecordId, u16 visibleMask, const CMapPos& position,
                                   const CByte3& angles, CGeneric* attachTo) {
    (void)effectRecordId, (void)visibleMask, (void)position, (void)angles, (void)attachTo;
  }
  // Shows that an enemy spotted the object to the players of visibleMask: a building gets a
  // placed effect at its top, any other object an effect bound to it.
  virtual void SpawnSpottedEffect(i32 effectRecordId, u16 visibleMask, CGeneric& spotted) {
    (void)effectRecordId, (void)visibleMask, (void)spotted;
  }
  // Launches a flying remains object from a position and angles.
  virtual void LaunchFlyingEffect(CGeneric& object, const CMapPos& position, const CByte3& angles) {
    (void)object, (void)position, (void)angles;
  }
};

class IProjectileCredit {
 public:
  virtual ~IProjectileCredit() = default;
  // The object that fired the projectile, or null.
  virtual CGeneric* Shooter(CGeneric& projectile) { (void)projectile; return nullptr; }
  // The player the projectile credits, or null.
  virtual CObjectOwner* CreditedPlayer(CGeneric& projectile) { (void)projectile; return nullptr; }
};

class IUnitQueries {
 public:
  virtual ~IUnitQueries() = default;
  // The roll a unit of movement class 3 leans by: its lean byte, 0 while it stands still.
  virtual i8 LeanRoll(CGeneric& unit) { (void)unit; return 0; }
  virtual bool PassesFlightClass(CGeneric& unit, i32 heightClass) { (void)unit, (void)heightClass; return false; }
  // Whether both flight values of the unit are 0, as for every unit on the ground.
  virtual bool HasLanded(CGeneric& unit) { (void)unit; return true; }
  // Whether a unit claims the cell (it may be moving into it); the default: the cells it covers.
  virtual bool ClaimsCell(CMapObject& unit, i32 x, i32 y, i32 level);
};

class ISquadMembers {
 public:
  virtual ~ISquadMembers() = default;
  // Appends a human squad's members in its place; the default appends the squad itself.
  virtual void CollectSquadMembers(CGeneric& squad, CObjectRefArray& out);
};

class IPassiveQueries {
 public:
  virtual ~IPassiveQueries() = default;
  virtual bool IsBridgePassive(CGeneric& object) { (void)object; return false; }
  // The side byte (0..3) of a side-blocking passive; -1 for every other passive.
  virtual i32 BlockingSide(CGeneric& passive) { (void)passive; return -1; }
  // Whether the passive flag word of the object's record has every bit of flags.
  virtual bool HasPassiveFlags(CGeneric& object, u32 flags) { (void)object, (void)flags; return false; }
  // The production-point object record of the first race, or -1.
  virtual i32 ProductionPointRecord() { return -1; }
};

// Mission objects that the level brings back later with what they held.
class IDeferredObjects {
 public:
  virtual ~IDeferredObjects() = default;
  // False when the record is none of them: the level then creates a plain object.
  virtual bool Create(i32 recordId, i32 x, i32 y, i32 layer, u32 value, i32 player) {
    (void)recordId, (void)x, (void)y, (void)layer, (void)value, (void)player;
    return false;
  }
};

extern CServiceSlot<ISoundPackSource> soundPackSource;
extern CServiceSlot<IObjectEffects> objectEffects;
extern CServiceSlot<IProjectileCredit> projectileCredit;
extern CServiceSlot<IUnitQueries> unitQueries;
extern CServiceSlot<ISquadMembers> squadMembers;
extern CServiceSlot<IPassiveQueries> passiveQueries;
extern CServiceSlot<IDeferredObjects> deferredObjects;

// Made and freed on the logic thread, read by the renderer's statistics overlay.
extern std::atomic<u32> liveGenericCount;

// Resets the object model's globals at game start-up.
void InitObjectGlobals();
// The session's tick.
u32 CurrentGameTick();
