// The player slots whose side colours the renderer holds, as slots are created, loaded and
// destroyed. The colour tables themselves come with the renderer.
#pragma once

#include "core/service.h"
#include "platform/types.h"

// The bodies keep the mask that GetRegisteredPlayerColours answers.
class IPlayerColours {
 public:
  virtual ~IPlayerColours() = default;
  // The slot of that player bit gained or lost its colours.
  virtual void RegisterPlayerColours(u16 playerBit);
  virtual void UnregisterPlayerColours(u16 playerBit);
};
extern CServiceSlot<IPlayerColours> playerColours;

// The player bits of the registered slots.
u16 GetRegisteredPlayerColours();
