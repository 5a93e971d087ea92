// One request a supply building hands to its player when it stops serving: the requester,
// the tick it was raised at and its flag.
#pragma once

#include "platform/types.h"

class CGeneric;

struct CSupplyHandOff {
  CGeneric* requester = nullptr;
  u32 tick = 0;
  i32 flag = 0;
};
