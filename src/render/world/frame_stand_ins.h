// The passes the frame calls whose own modules are still to come: the terrain's rain and snow.
// Each draws nothing yet. Main thread only.
#pragma once

#include "platform/types.h"

void DrawRainDrops();
void DrawSnowflakes();
