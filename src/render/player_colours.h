// The player slots whose side colours the renderer holds, as slots are created, loaded and
// destroyed. The colour tables themselves come with the renderer.
#pragma once

#include "core/types.h"

class CGlobalPlayer;

void RegisterPlayerColours(CGlobalPlayer* player);
void UnregisterPlayerColours(CGlobalPlayer* player);
// The player bits of the registered slots.
u16 GetRegisteredPlayerColours();
