// Creating the game object a parameter record describes, for a player.
#pragma once

#include "platform/types.h"

class CGeneric;
class CObjectOwner;

// The object of the record's class, initialised from it, given the player (when not null) and,
// with complete set, equipped and finished; one reference for the caller. Null when the class
// is not registered, is no game object or a step fails.
CGeneric* CreateObjectFromRecord(i32 recordId, CObjectOwner* player, i32 complete);
