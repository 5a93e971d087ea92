// The object model's service slots, the defaults that need the object model, and its
// start-up reset.
#include "objects/object_services.h"

#include "gamedata/session_state.h"
#include "objects/map_object.h"

// Puts a slot behind each interface the object model calls upward through, and gives the fallback
// bodies that need more than the header's forward declarations.
CServiceSlot<ISoundPackSource> soundPackSource("sound pack source");
CServiceSlot<IObjectOwners> objectOwners("object owners");
CServiceSlot<IObjectEffects> objectEffects("object effects");
CServiceSlot<IProjectileCredit> projectileCredit("projectile credit");
CServiceSlot<IUnitQueries> unitQueries("unit queries");
CServiceSlot<ISquadMembers> squadMembers("squad members");
CServiceSlot<IPassiveQueries> passiveQueries("passive queries");
CServiceSlot<IDeferredObjects> deferredObjects("deferred objects");

std::atomic<u32> liveGenericCount{0};

// CMapObject is only forward-declared beside the interface, so this body sits here.
bool IUnitQueries::ClaimsCell(CMapObject& unit, i32 x, i32 y, i32 level) {
  return unit.OccupiesCell(x, y, level);
}

// The squad counts as one entry, so the caller's array gains an element even with no squad
// service.
void ISquadMembers::CollectSquadMembers(CGeneric& squad, CObjectRefArray& out) {
  out.Add(CObjectRef<>(&squad));
}

// Resets just the number and frees nothing.
void InitObjectGlobals() { liveGenericCount = 0; }

u32 CurrentGameTick() { return sessionState->GameTick(); }
