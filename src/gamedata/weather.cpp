// The weather's data, its saved-game form and the ranges its values are held to.
#include "gamedata/weather.h"

#include "core/archive_stream.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/weather_rules.h"

namespace {

// The player's class belongs to a higher library; any object reference is taken here.
void TransferEffect(CTransfer& t, CWeatherEffect& e) {
  // Reading and writing both run through this one list, so its order is the saved form itself: a
  // field moved, added or dropped changes how existing saves are read. kWeatherEffectStreamBytes
  // counts the same fields, type and phase as one byte each.
  t.U8(e.type).U32(e.id).U32(e.x).U32(e.y).U32(e.radius).U32(e.fadeIn);
  t.U32(e.duration).U32(e.fadeOut).U32(e.strength).U32(e.power);
  t.U32(e.direction).U32(e.angle).Ref(e.player, 0);
  t.U32(e.fullEnd).U32(e.end).U8(e.phase).U32(e.lastUpdate).U32(e.age);
  t.U32(e.nextUpdate).U32(e.currentStrength).U32(e.overlapping);
  t.U32(e.driftX).U32(e.driftY);
}

// The high 16 bits of a record id pick its group. A negative id and a group past the table's end
// both count as empty, so the table is not read outside its size.
i32 RecordGroupSize(i32 recordId) {
  if (recordId < 0) return 0;
  const CRecordGroupTable& groups = GetRecordGroups();
  const i32 group = recordId >> 16;
  return group < groups.GetSize() ? groups[group].records.GetSize() : 0;
}

}  // namespace

// Both fades are at least 1 because WeatherStrengthByPhase divides by them. The two ends are
// measured in the effect's own age: lengths of 100, 500 and 200 give fullEnd 600 and end 800.
void SetWeatherTimes(CWeatherEffect& effect, i32 fadeIn, i32 duration, i32 fadeOut) {
  effect.fadeIn = ClampWeather(fadeIn, 1, kMaxWeatherTicks);
  effect.duration = ClampWeather(duration, 1, kMaxWeatherTicks);
  effect.fadeOut = ClampWeather(fadeOut, 1, kMaxWeatherTicks);
  effect.fullEnd = effect.fadeIn + effect.duration;
  effect.end = effect.fullEnd + effect.fadeOut;
}

bool ClampLoadedEffect(CWeatherEffect& effect) {
  if (effect.type > kWeatherWind) return false;
  // The saved fullEnd and end are dropped and derived again, so they cannot disagree with the
  // three lengths.
  SetWeatherTimes(effect, effect.fadeIn, effect.duration, effect.fadeOut);
  switch (effect.type) {
    case kWeatherRain:
    case kWeatherSnow:
      // Areas are kept in blocks of four cells and in cover units, so the ranges here are radius 1
      // to 31 and strength 25 to 255, not the cells and 1 to 10 that a script passes.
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
    // Only wind gets here, since higher types were turned away above.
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
  ReadForm(stream, *this, TransferEffect);
  return stream.IsGood();
}

bool CWeatherEffect::Save(CStream& stream) const {
  WriteForm(stream, *this, TransferEffect);
  return stream.IsGood();
}

namespace {

// Each loaded effect is held to the ranges a new one gets, before the rest is read.
void TransferWeather(CTransfer& t, CWeather& w) {
  t.Ref(w.level, kClassLevel).Nested(w.effects);
  if (t.IsReading())
    for (i32 i = 0; i < w.effects.GetSize(); ++i)
      if (!ClampLoadedEffect(w.effects[i])) t.Stream().SetState(kStreamFailed);
  t.U32(w.nextEffectId);
  for (i32& count : w.typeCounts) t.U32(count);
  t.U32(w.overlap).U32(w.rebuildPending).U32(w.overlapCountdown);
  t.U32(w.snowOnObjects).U32(w.snowOnObjectsCountdown).U32(w.windCountdown);
  t.U32(w.gustX).U32(w.gustY).U32(w.gustCountdown).U32(w.spare);
}

}  // namespace

bool CWeather::Load(CStream& stream) {
  if (!CFlagObject::Load(stream)) return false;
  ReadForm(stream, *this, TransferWeather);
  // WindGust walks both values inside the same -4 to 4.
  gustX = ClampWeather(gustX, -4, 4);
  gustY = ClampWeather(gustY, -4, 4);
  // The record fields are not part of the saved form, so they are looked up again here.
  RefreshRecords();
  return true;
}

bool CWeather::Save(CStream& stream) {
  if (!CFlagObject::Save(stream)) return false;
  WriteForm(stream, *this, TransferWeather);
  return true;
}
