// CWeather: the running weather effects of one world, their saved-game form, their tick with
// the cover they lay on the level's blocks, and the wind they drift by. Lightning, meteors and
// snow on objects go through the weather behaviour of the level services.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "platform/types.h"

class CLevel;
class CStream;

inline constexpr u8 kWeatherRain = 0;
inline constexpr u8 kWeatherSnow = 1;
inline constexpr u8 kWeatherClouds = 2;
inline constexpr u8 kWeatherMeteorRain = 3;
inline constexpr u8 kWeatherWind = 4;

struct CWeatherEffect {
  u8 type = 0;
  i32 id = 0;
  i32 x = 0;
  i32 y = 0;
  i32 radius = 0;
  i32 fadeIn = 0;
  i32 duration = 0;
  i32 fadeOut = 0;
  i32 strength = 0;
  i32 power = 0;
  i32 direction = 0;
  i32 angle = 0;
  CSerializable* player = nullptr;  // not counted; the player credited with projectiles
  i32 fullEnd = 0;
  i32 end = 0;
  u8 phase = 0;
  i32 lastUpdate = 0;
  i32 age = 0;
  i32 nextUpdate = 0;
  i32 currentStrength = 0;
  i32 overlapping = 0;
  i32 driftX = 0;
  i32 driftY = 0;

  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
};

// Smallest stream form of an effect: two bytes, 20 i32 and an empty reference word.
inline constexpr u32 kWeatherEffectStreamBytes = 2 + 21 * 4;
using CWeatherEffectArray =
    CGrowArray<CWeatherEffect, CPlainTraits<CWeatherEffect, kWeatherEffectStreamBytes>>;

// Scripts and saves may hand any tick count; three of them still add up within an i32.
inline constexpr i32 kMaxWeatherTicks = 1 << 28;

class CWeather : public CFlagObject {
 public:
  CWeather();
  CWeather(const CWeather&) = delete;
  CWeather& operator=(const CWeather&) = delete;

  u32 GetClassId() const override { return 0; }
  // Effects come back through the clamps of the Add operations; an effect of an unknown type
  // fails the stream.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  // Rain and snow take cells and keep blocks; id -1 takes the next effect id.
  void AddRain(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut, i32 strength,
               i32 id);
  void AddSnow(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut, i32 strength);
  void AddClouds(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut, i32 strength,
                 i32 power, i32 id, CSerializable* player);
  // Rain and clouds under one id, so that removing either fades both.
  void AddStorm(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut,
                i32 rainStrength, i32 cloudStrength, i32 power, CSerializable* player);
  // direction and angle -1 are drawn at random.
  void AddMeteorRain(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut,
                     i32 strength, i32 power, i32 direction, i32 angle, CSerializable* player);
  void AddWind(i32 fadeIn, i32 duration, i32 fadeOut, i32 strength, i32 direction);
  // Fades out the area under the cell with the most time left, with its storm half.
  void RemoveCloud(i32 x, i32 y);
  // One bolt or meteor on a cell of the level; nothing off it.
  void Lightning(i32 x, i32 y, i32 power, CSerializable* player);
  void Meteor(i32 x, i32 y, i32 power, CSerializable* player);
  bool IsRaining() const { return typeCounts[kWeatherRain] > 0; }
  bool IsSnowing() const { return typeCounts[kWeatherSnow] > 0; }

  // One world tick; answers 1.
  i32 Tick(u32 tickFlags);
  // The cover map is not saved: after a load it is laid again from the areas.
  void RebuildCover();
  // The lightning and meteor records from the special updates of the loaded parameter set.
  void RefreshRecords();

  CLevel* level = nullptr;  // not counted
  CWeatherEffectArray effects;
  i32 nextEffectId = 0;
  i32 typeCounts[5] = {};
  i32 overlap = 0;
  i32 rebuildPending = 0;
  i32 overlapCountdown = 0;
  i32 snowOnObjects = 0;
  i32 snowOnObjectsCountdown = 60;
  i32 windCountdown = 90;
  i32 gustX = 0;
  i32 gustY = 0;
  i32 gustCountdown = 20;
  i32 spare = -1;
  // Recomputed from the special updates at construction and after loading; never saved.
  i32 lightningRecord = -1;
  i32 lightningRecordCount = 0;
  i32 meteorRecord = -1;
  i32 meteorRecordCount = 0;

 private:
  void Append(const CWeatherEffect& effect);
  bool UpdateEffect(CWeatherEffect& effect, i32 rebuild, i32 windSum[2]);
  void UpdateRainSnow(CWeatherEffect& effect, i32 rebuild);
  void EndEffect(const CWeatherEffect& effect);
  void RecomputeOverlaps();
  void AddCover(i32 bx, i32 by, i32 radius, i32 amount);
  void SetCover(i32 bx, i32 by, i32 radius, i32 value);
  void SpawnCloudLightning(const CWeatherEffect& clouds);
  void SpawnRainMeteor(const CWeatherEffect& meteorRain);
  void ApplyWindSum(const i32 windSum[2]);
  void WindGust();
};

// The strength an effect has at its age in its phase.
i32 WeatherStrengthByPhase(const CWeatherEffect& effect);
