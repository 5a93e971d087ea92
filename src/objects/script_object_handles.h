// The game object behind a script's handle, for every library that serves natives: a handle
// names an entry of the script's table, which may hold any persistent object, so the kind of
// object is tested before it is used as a game object.
#pragma once

#include "platform/types.h"

class CGeneric;

namespace sandbox {
class Machine;
}

// Null for 0, a stale handle, or an object that is no game object. Prints nothing. Calls on
// one kind of object after another cost a type comparison, not a walk of the class tree.
CGeneric* ResolveGameObject(sandbox::Machine& machine, u32 handle);
