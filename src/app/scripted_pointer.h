// Console lines put off to a frame of the frame loop, and a pointer that the console moves and
// presses as a person moves the mouse: through the main window's mouse events, which the input
// devices record and the interface reads in its next frame, as it reads a real mouse. For
// unattended runs that click in the game's own picture.
//   AtFrame <n> <line>   runs the line at the start of frame n of the loop (0 the first)
//   AtTick <n> <line>    runs the line at the start of the first frame of a game whose tick
//                        has reached n (a network game's ticks come when its peers allow)
//   PointerMove <x>, <y> moves the pointer to that pixel of the screen
//   PointerPress <b>, PointerRelease <b>, PointerClick <b>   button 0 left, 1 right, 2 middle
//   KeyPress <k>, KeyRelease <k>   virtual key k goes down or up and stays so (Ctrl held over
//                        a digit)
// Main thread.
#pragma once

#include "platform/types.h"

// At most this many lines wait for their frame; a line past it is refused.
inline constexpr i32 kMaxFrameLines = 256;

i32 RegisterScriptedPointerEntries();
// The loop's frame n begins: the lines due by it or by the game's tick run, in the order they
// were given.
void RunLinesDueAtFrame(u32 frame);
// Forgets the lines still waiting (a new run of the loop).
void ClearFrameLines();
// True while lines wait for their frame or tick.
bool FrameLinesWaiting();

// The mouse counts that move the cursor from cursorEighths (eighths of a pixel) into pixel,
// when the interface turns a count into scale eighths; the nearest the counts can reach.
i32 CountsToPixel(i32 cursorEighths, i32 pixel, float scale);
