// What the players ask of owned objects and buildings beyond what CGeneric declares: the
// order reception, the producer number and owner mark, the change of owner and of unit
// script, a building's function kind and whether it works. Each body is the answer for an
// object that has none of it.
#pragma once

#include "core/base_objects.h"
#include "core/service.h"
#include "platform/types.h"

class CGeneric;
class COrder;
class CObjectOwner;

class IPlayerObjectQueries {
 public:
  virtual ~IPlayerObjectQueries() = default;
  virtual i32 ReceiveOrder(CGeneric& object, COrder* order, i32 replaceLastMove) {
    (void)object, (void)order, (void)replaceLastMove;
    return 0;
  }
  // Signed byte, -1 for none.
  virtual i32 GetProducerNumber(CGeneric& object) { (void)object; return -1; }
  virtual void SetProducerNumber(CGeneric& object, i32 number) { (void)object, (void)number; }
  virtual i32 GetOwnerMark(CGeneric& object) { (void)object; return -1; }
  // Sets the mark to -1 and tells the object.
  virtual void ClearOwnerMark(CGeneric& object) { (void)object; }
  virtual void ChangePlayer(CGeneric& object, CObjectOwner* player, i32 mode) {
    (void)object, (void)player, (void)mode;
  }
  virtual void ChangeScript(CGeneric& object, const CInt4& fileId) { (void)object, (void)fileId; }
  virtual i32 GetFunctionKind(CGeneric& building) { (void)building; return 0; }
  virtual i32 IsOperational(CGeneric& building) { (void)building; return 0; }
  virtual u32 GetCrewFlags(CGeneric& object) { (void)object; return 0; }
  // The military bit of the unit's category flags.
  virtual i32 IsMilitary(CGeneric& unit) { (void)unit; return 0; }
};
extern CServiceSlot<IPlayerObjectQueries> playerObjectQueries;
