// The player slots whose side colours the renderer holds, as slots are created, loaded and
// destroyed. The colour tables themselves come with the renderer.
#pragma once

#include "platform/types.h"

// The slot of that player bit gained or lost its colours.
void RegisterPlayerColours(u16 playerBit);
void UnregisterPlayerColours(u16 playerBit);
// The player bits of the registered slots.
u16 GetRegisteredPlayerColours();
