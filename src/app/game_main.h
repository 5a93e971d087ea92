// The game's entry function: environment checks, the start of every subsystem in a fixed
// order, the frame loop, and the shutdown in the reverse order.
#pragma once

#include "platform/types.h"

// Always 0.
i32 GameMain(const char* commandLine, i32 showCommand);
