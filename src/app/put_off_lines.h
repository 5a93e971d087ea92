// SPDX-License-Identifier: GPL-3.0-or-later
// Console lines that met the frame semaphore held by their own thread: the console entry typed
// during a frame's body, a line scheduled for a logic tick, a console script a screen runs. They
// wait for the next frame's start, where the frame is free, and run there as the input console's
// lines do, under a CLinesFrameHold. Any thread may put a line off; the frame loop's main thread
// runs them.
#pragma once

#include "platform/types.h"

// At most this many lines wait; a line past it is refused (0) with a trace line.
inline constexpr i32 kMaxPutOffLines = 64;

// From a console entry's handler: the entry's line, "<name> <argument>" (the argument may be null
// or empty), waits for the next frame, where the console finds the entry by its name again; 1
// when taken. Refused (0) outside a handler.
i32 PutOffUntilFrameFree(const char* argument);
// The same with a number for an argument.
i32 PutOffUntilFrameFree(i32 argument);
// The frame loop, before it takes the frame for its body: the lines put off run in the order they
// came.
void RunLinesPutOffForTheFrame();
