// The interface slot of the frame and the frame animation counter.
#include "render_world/frame_interface.h"

CServiceSlot<IFrameInterface> frameInterface("frame interface");
u32 FrameAnimationCounter = 0;
