// The multiplayer setup's state word.
#include "net_setup/setup_state.h"

u32 SetupState = 0;
