// The weather's data, its saved-game form and the ranges its values are held to.
#include "gamedata/weather.h"

#include "core/archive_stream.h"
#include "core/stream.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/weather_rules.h"

namespace {

// Object references need the archive stream; a plain stream cannot carry them.
void WriteRef(CStream& stream, CSerializable* object) {
  if (CArchiveStream* archive = AsArchiveStream(stream)) {
    archive->WriteObjectRef(object);
  } else {
    stream.SetState(kStreamFailed);
  }
}

CSerializable* ReadRef(CStream& stream, u32 expectedClassId) {
  CSerializable* object = nullptr;
  if (CArchiveStream* archive = AsArchiveStream(stream)) {
    archive->ReadObjectRef(object, expectedClassId);
  } else {
    stream.SetState(kStreamFailed);
  }
  return object;
}

i32 RecordGroupSize(i32 recordId) {
  if (recordId < 0) return 0;
  const CRecordGroupTable& groups = GetRecordGroups();
  const i32 group = recordId >> 16;
  return group < groups.GetSize() ? groups[group].records.GetSize() : 0;
}

}  // namespace

void SetWeatherTimes(CWeatherEffect& effect, i32 fadeIn, i32 duration, i32 fadeOut) {
  effect.fadeIn = ClampWeather(fadeIn, 1, kMaxWeatherTicks);
  effect.duration = ClampWeather(duration, 1, kMaxWeatherTicks);
  effect.fadeOut = ClampWeather(fadeOut, 1, kMaxWeatherTicks);
  effect.fullEnd = effect.fadeIn + effect.duration;
  effect.end = effect.fullEnd + effect.fadeOut;
}

bool ClampLoadedEffect(CWeatherEffect& effect) {
  if (effect.type > kWeatherWind) return false;
  SetWeatherTimes(effect, effect.fadeIn, effect.duration, effect.fadeOut);
  switch (effect.type) {
    case kWeatherRain:
    case kWeatherSnow:
      effect.radius = ClampWeather(effect.radius, kMinAreaRadius / 4, kMaxWeatherRadius / 4);
      effect.strength = ClampWeather(effect.strength, kMinCover, kMaxCover);
      effect.currentStrength = ClampWeather(effect.currentStrength, 0, kMaxCover);
      break;
    case kWeatherClouds:
    case kWeatherMeteorRain:
      effect.radius = ClampWeather(effect.radius, 1, kMaxWeatherRadius);
      effect.strength = ClampWeather(effect.strength, 1, 10);
      effect.power = ClampWeather(effect.power, 1, 10);
      if (effect.type == kWeatherMeteorRain) {
        effect.direction &= 0xFF;
        effect.angle = ClampWeather(effect.angle, kMinMeteorAngle, kMaxMeteorAngle);
      }
      break;
    default:
      effect.strength = ClampWeather(effect.strength, 1, 10);
      effect.direction &= 0xFF;
      break;
  }
  return true;
}

CWeather::CWeather() { RefreshRecords(); }

void CWeather::RefreshRecords() {
  lightningRecord = GetSpecialUpdateLink(4);
  lightningRecordCount = RecordGroupSize(lightningRecord);
  meteorRecord = GetSpecialUpdateLink(5);
  meteorRecordCount = RecordGroupSize(meteorRecord);
}

bool CWeatherEffect::Load(CStream& stream) {
  stream.ReadU8(type).ReadI32(id).ReadI32(x).ReadI32(y).ReadI32(radius).ReadI32(fadeIn);
  stream.ReadI32(duration).ReadI32(fadeOut).ReadI32(strength).ReadI32(power);
  stream.ReadI32(direction).ReadI32(angle);
  // The player's class belongs to a higher library; any object reference is taken here.
  player = ReadRef(stream, 0);
  stream.ReadI32(fullEnd).ReadI32(end).ReadU8(phase).ReadI32(lastUpdate).ReadI32(age);
  stream.ReadI32(nextUpdate).ReadI32(currentStrength).ReadI32(overlapping);
  stream.ReadI32(driftX).ReadI32(driftY);
  return stream.IsGood();
}

bool CWeatherEffect::Save(CStream& stream) const {
  stream.WriteU8(type).WriteI32(id).WriteI32(x).WriteI32(y).WriteI32(radius).WriteI32(fadeIn);
  stream.WriteI32(duration).WriteI32(fadeOut).WriteI32(strength).WriteI32(power);
  stream.WriteI32(direction).WriteI32(angle);
  WriteRef(stream, player);
  stream.WriteI32(fullEnd).WriteI32(end).WriteU8(phase).WriteI32(lastUpdate).WriteI32(age);
  stream.WriteI32(nextUpdate).WriteI32(currentStrength).WriteI32(overlapping);
  stream.WriteI32(driftX).WriteI32(driftY);
  return stream.IsGood();
}

bool CWeather::Load(CStream& stream) {
  if (!CFlagObject::Load(stream)) return false;
  level = static_cast<CLevel*>(ReadRef(stream, kClassLevel));
  if (!effects.Load(stream)) stream.SetState(kStreamFailed);
  for (i32 i = 0; i < effects.GetSize(); ++i) {
    if (!ClampLoadedEffect(effects[i])) stream.SetState(kStreamFailed);
  }
  stream.ReadI32(nextEffectId);
  for (i32& count : typeCounts) stream.ReadI32(count);
  stream.ReadI32(overlap).ReadI32(rebuildPending).ReadI32(overlapCountdown);
  stream.ReadI32(snowOnObjects).ReadI32(snowOnObjectsCountdown).ReadI32(windCountdown);
  stream.ReadI32(gustX).ReadI32(gustY).ReadI32(gustCountdown).ReadI32(spare);
  gustX = ClampWeather(gustX, -4, 4);
  gustY = ClampWeather(gustY, -4, 4);
  RefreshRecords();
  return true;
}

bool CWeather::Save(CStream& stream) {
  if (!CFlagObject::Save(stream)) return false;
  WriteRef(stream, level);
  effects.Save(stream);
  stream.WriteI32(nextEffectId);
  for (i32 count : typeCounts) stream.WriteI32(count);
  stream.WriteI32(overlap).WriteI32(rebuildPending).WriteI32(overlapCountdown);
  stream.WriteI32(snowOnObjects).WriteI32(snowOnObjectsCountdown).WriteI32(windCountdown);
  stream.WriteI32(gustX).WriteI32(gustY).WriteI32(gustCountdown).WriteI32(spare);
  return true;
}
