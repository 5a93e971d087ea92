// What the players ask of objects whose classes sit above them or are still to come: the
// notice that an owner mark was cleared, the change of unit script, a building's function
// kind and whether it works. Each body is the answer for an object that has none of it.
#pragma once

#include "core/base_objects.h"
#include "core/service.h"
#include "platform/types.h"

class CGeneric;
class COwnedObject;

class IPlayerObjectQueries {
 public:
  virtual ~IPlayerObjectQueries() = default;
  // Units pass it to their script as event 7.
  virtual void OnOwnerMarkCleared(COwnedObject& object) { (void)object; }
  virtual void ChangeScript(CGeneric& object, const CInt4& fileId) { (void)object, (void)fileId; }
  virtual i32 GetFunctionKind(CGeneric& building) { (void)building; return 0; }
  virtual i32 IsOperational(CGeneric& building) { (void)building; return 0; }
};
extern CServiceSlot<IPlayerObjectQueries> playerObjectQueries;
