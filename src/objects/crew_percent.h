// The crew of an owned object as a percentage of its record's seats, as object lines store it.
#pragma once

#include "platform/types.h"

class COwnedObject;

// crew x 100 / seats, rounded up while some but not all seats are taken; -1 when the object
// or its record has no crew seats.
i32 GetCrewPercent(COwnedObject& object);
