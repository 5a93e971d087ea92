// The slots of the world's services.
#include "gamedata/level_services.h"

#include "gamedata/level.h"

CServiceSlot<ILoadingProgress> loadingProgress("loading progress");
CServiceSlot<ILevelObjects> levelObjects("level objects");
CServiceSlot<IWeatherBehaviour> weatherBehaviour("weather behaviour");
CServiceSlot<IEffectSequences> sequenceSteps("effect sequence steps");
CServiceSlot<ITrains> trainSteps("train steps");
CServiceSlot<ILevelObjectLines> levelObjectLines("level object lines");

// With no server in the weatherBehaviour slot the tick lands here, so a level's weather still
// runs; a server that overrides it must call weather.Tick itself to keep that.
void IWeatherBehaviour::Tick(CLevel& level, u32 tickFlags) { level.weather.Tick(tickFlags); }
