// What the weather does to objects: bolts and meteors as projectiles of their record groups,
// snow cover settling on the objects of snowy blocks.
#pragma once

#include "gamedata/level_services.h"

class CWeatherBehaviour : public IWeatherBehaviour {
 public:
  void SpawnLightning(CLevel& level, const CMapPos& position, i32 recordId,
                      CSerializable* player) override;
  void SpawnMeteor(CLevel& level, const CMapPos& start, const CMapPos& target, i32 recordId,
                   CSerializable* player) override;
  i32 UpdateSnowOnObjects(CLevel& level) override;
};

void RegisterWeatherBehaviour();
