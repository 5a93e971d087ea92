// The slot of the session's state.
#include "gamedata/session_state.h"

CServiceSlot<ISessionState> sessionState("session state");

bool missionResultShown = false;
