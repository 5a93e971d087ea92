// The slots of the cell maps' services.
#include "gamedata/cell_map_services.h"

CServiceSlot<ITerrainAnalysis> terrainAnalysis("terrain analysis");
CServiceSlot<IMiniMapView> miniMapView("mini-map view");
CServiceSlot<ITerrainShading> terrainShading("terrain shading");
CServiceSlot<IUnitSearchCaches> unitSearchCaches("unit search caches");
