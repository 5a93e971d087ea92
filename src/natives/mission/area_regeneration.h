// The area callbacks that restore hit points and refill ammunition of the objects an area
// walk hands them, in list order. The mission's area natives and the player natives of the
// same kind share them.
#pragma once

#include "core/object_ref_array.h"
#include "platform/types.h"

// Every object's hit points are raised to its maximum; passives too.
void RegenerateHPOfList(CObjectRefArray& objects, i32 argument);
// Every owned object brings its ammunition to its record's amounts (not forced).
void RegenerateAmmoOfList(CObjectRefArray& objects, i32 argument);
