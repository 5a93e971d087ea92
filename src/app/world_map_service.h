// The world map's view of the running campaign, served from the campaign's state.
#pragma once

// Installs it in `worldMapCampaign`.
void RegisterWorldMapService();
