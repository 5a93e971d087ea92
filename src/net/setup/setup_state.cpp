// The multiplayer setup's state word.
#include "net/setup/setup_state.h"

u32 SetupState = 0;
