// The lookups the in-game interface makes on the skin table: the width of its command buttons,
// from the button skin that skin 168 (or 8) names.
#pragma once

#include "platform/types.h"

// |fixed width of the button skin| x 5 / 3; 0 without the skins it needs.
i32 GetInterfaceButtonWidth();
