// The world map's slot on the running campaign.
#include "frontend/screens/world_map_campaign.h"

CServiceSlot<IWorldMapCampaign> worldMapCampaign("world-map campaign");
