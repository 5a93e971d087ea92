// The front end's state word and the slot of its screens.
#include "frontend/front_end_state.h"

std::atomic<u32> frontEndState{0};

CServiceSlot<IFrontEndScreens> frontEndScreens("front-end screens");
