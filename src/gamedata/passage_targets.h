// What the region graph asks of the objects for its passage links: where the passage object
// standing on a marked cell leads. No object of the game names such a cell (the object search
// for a passage finds none), so the game serves nothing here and its graph has no passage link.
#pragma once

#include "core/base_objects.h"
#include "core/service.h"
#include "platform/types.h"

class IPassageTargets {
 public:
  virtual ~IPassageTargets() = default;
  // The cell the passage on (x, y, layer) leads to, its layer in z; false when there is none.
  virtual bool FindPassageTarget(i32 x, i32 y, i32 layer, CMapPos* target) {
    (void)x, (void)y, (void)layer, (void)target;
    return false;
  }
};
extern CServiceSlot<IPassageTargets> passageTargets;
