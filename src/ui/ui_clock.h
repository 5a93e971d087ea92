// Interface time and the spinning phase. UITickCount advances by one when more than 50 ms
// passed since its previous step, at most once a frame (the frame loop steps it), so about 20
// ticks a second. Blinking, typing text, animations and window timers count in it.
#pragma once

#include <atomic>

#include "platform/types.h"

extern std::atomic<u32> UITickCount;

// The angle index spinning mesh parts of the interface turn by: 22 steps on (wrapping at 256)
// at the start of every interface render, handed to the renderer then and again by each
// control that draws meshes, as other drawing changes the renderer's value in between.
inline constexpr u32 kInterfacePhaseStep = 22;
extern u8 InterfacePhase;
void AdvanceInterfacePhase();
