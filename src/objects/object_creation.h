// Creating the game object a parameter record describes, for a player. The class-registry
// step is the object model's; the whole creation, with the unit script a commandable object
// gets from its owner's kind, is the players' and reaches the object model through a slot.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class CGeneric;
class CObjectOwner;

// The object of the record's class, initialised from it and given the player (when not
// null); one reference for the caller. Null, with nothing left behind, when the record is
// not loaded, its class is not registered or is no game object, or the object refuses the
// record or the player.
CGeneric* CreateObjectOfRecordClass(i32 recordId, CObjectOwner* player);

// The creation that every subsystem calls; with complete set the object is also equipped,
// scripted and finished.
class IRecordObjects {
 public:
  virtual ~IRecordObjects() = default;
  // Without the players: no unit script is attached.
  virtual CGeneric* Create(i32 recordId, CObjectOwner* player, i32 complete);
};
extern CServiceSlot<IRecordObjects> recordObjects;

inline CGeneric* CreateObjectFromRecord(i32 recordId, CObjectOwner* player, i32 complete) {
  return recordObjects->Create(recordId, player, complete);
}
