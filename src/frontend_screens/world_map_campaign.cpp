// The world map's slot on the running campaign.
#include "frontend_screens/world_map_campaign.h"

CServiceSlot<IWorldMapCampaign> worldMapCampaign("world-map campaign");
