// The player slots whose side colours the renderer holds, as slots are created, loaded and
// destroyed. The renderer draws an object in its side colour read from the object and its
// player at each frame, so it keeps only which slots are registered.
#pragma once

#include "core/service.h"
#include "platform/types.h"

// The bodies are the renderer's own and keep the mask that GetRegisteredPlayerColours answers;
// the slot lets a test watch the shell's calls.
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
