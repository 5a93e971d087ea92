// What the room's slot table shows through: the setup screens serve it; without them nothing
// is drawn, so the default does nothing.
#pragma once

#include "platform/types.h"

class IRoomView {
 public:
  virtual ~IRoomView() = default;
  // The slot's row as its state, player, race and ready bit say now.
  virtual void ShowSlot(u32 index) { (void)index; }
  // Greys the row (never hides it): a slot the map does not offer.
  virtual void DisableSlot(u32 index) { (void)index; }
};
