/*
 * Asks the session on each call and keeps no copy.
 */
#include "hud/campaign_interface_mask.h"

#include "gamedata/session_state.h"

u32 CurrentInterfaceMask() { return sessionState->CampaignInterfaceMask(); }
