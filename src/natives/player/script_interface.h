// What the group and selection natives hand to the local user's in-game interface. The
// defaults are "no interface": nothing is selected and no group keeps anything.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class CGeneric;
class CPlayer;

inline constexpr i32 kFirstInterfaceGroup = 1;
inline constexpr i32 kLastInterfaceGroup = 10;

class IScriptInterface {
 public:
  virtual ~IScriptInterface() = default;
  // The selection of the player's world: the object alone, or empty for null.
  virtual void SelectSingle(CPlayer& player, CGeneric* object) { (void)player, (void)object; }
  virtual void AddToSelection(CPlayer& player, CGeneric* object) { (void)player, (void)object; }
  // Interface group kFirstInterfaceGroup..kLastInterfaceGroup; other numbers keep nothing.
  virtual void AddObjectToGroup(CPlayer& player, CGeneric* object, i32 group) {
    (void)player, (void)object, (void)group;
  }
};
extern CServiceSlot<IScriptInterface> scriptInterface;
