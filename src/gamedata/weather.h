// CWeather: the running weather effects of one world and their saved-game form; what the
// effects do each tick comes with the weather behaviour.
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

class CWeather : public CFlagObject {
 public:
  CWeather() = default;
  CWeather(const CWeather&) = delete;
  CWeather& operator=(const CWeather&) = delete;

  u32 GetClassId() const override { return 0; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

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
};
