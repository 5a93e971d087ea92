// The interface slot of the frame and the input values it reads.
#include "render/world/frame_interface.h"

CServiceSlot<IFrameInterface> frameInterface("frame interface");
i32 MouseCursorPosition[2] = {};
u32 FrameAnimationCounter = 0;
