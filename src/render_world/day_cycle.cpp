/*
 * Turns the tick counter, or the scene stamp when FastDayCycle is on, into a time of day and
 * evaluates the environment lists at it. UpdateEnvironment fetches both inputs;
 * UpdateEnvironmentAt does the work and writes to environmentState, sceneLight and the terrain's
 * shading. An output whose list yields nothing keeps its earlier value, so a result can depend on
 * previous calls.
 */
#include "render_world/day_cycle.h"

#include <cmath>

#include "gamedata/session_state.h"
#include "objects/map_object.h"
#include "render/render_state.h"
#include "render_world/level_environment.h"
#include "terrain/terrain_core.h"

i32 FastDayCycle = 0;
u32& SceneStamp = searchPassCounters[0];

namespace {

// 1/255 times 6.28: a key of 255 is 6.28 radians, just short of a full turn.
constexpr float kByteToRadians = 0.003921569f * 6.28f;

template <i32 N>
void EvaluateInto(const CKeyedList<N>& list, float t, float* out) {
  // Evaluates into a copy seeded from out, so a failed evaluation leaves out untouched.
  float values[N];
  for (i32 i = 0; i < N; ++i) values[i] = out[i];
  if (EvaluateKeyedList(list, t, values))
    for (i32 i = 0; i < N; ++i) out[i] = values[i];
}

// The sun's direction for an azimuth and elevation in 1/255 of 6.28 radians.
void SunVector(float azimuth, float elevation, float (&out)[3]) {
  const float a = azimuth * kByteToRadians;
  const float e = elevation * kByteToRadians;
  out[0] = std::sin(a) * std::cos(e);
  out[1] = -std::cos(a) * std::cos(e);
  out[2] = std::sin(e);
}

}  // namespace

float TimeOfDay(u32 tickCounter, u32 sceneStamp) {
  // Whole steps, ten stamps each: stamp 1234 gives 123, and 2550 wraps to 0.
  if (FastDayCycle) return float(i32(float(sceneStamp % 2550) * 0.1f));
  // 0.015563965 is 255/16384: tick 8192 gives 127.5, and tick 16384 wraps to 0.
  return float(tickCounter & 0x3FFF) * 0.015563965f;
}

void UpdateEnvironmentAt(u32 tickCounter, u32 sceneStamp) {
  const float t = TimeOfDay(tickCounter, sceneStamp);
  environmentState.sunShadowKey =
      FastDayCycle ? u32(t) : ((tickCounter & 0x3FFF) * 255) / 16384;
  const CEnvironmentLists& l = environmentLists;

  float sun[5] = {};
  // The shadow values use the truncated time and so move in whole steps; the light below uses the
  // exact time.
  bool sunKnown = EvaluateKeyedList(l.diffuses, std::trunc(t), sun);
  if (sunKnown) {
    float v[3];
    SunVector(sun[0], sun[1], v);
    // A sun on the horizon gives 1, one overhead gives 0.
    environmentState.shadowLength = std::sqrt(v[0] * v[0] + v[1] * v[1]) / (v[2] + 1.0f);
    // Radians become 256ths of a turn; a sun along +x has angle 0 and gives -64 & 255 = 192.
    environmentState.sunDirection = u32(-64 - i32(std::atan2(v[1], v[0]) * 40.74369831060447)) & 255;
  }

  EvaluateInto(l.ambients, t, sceneLight.ambient);
  EvaluateInto(l.ambients, t, sceneLight.ambientCopy);
  EvaluateInto(l.rainDropColors, t, environmentState.rainDropColor);
  EvaluateInto(l.rainDropEndColors, t, environmentState.rainDropEndColor);
  // Scaled only when the list has just refilled the value; a kept one would grow 255-fold on each
  // call.
  if (l.rainDropColors.GetSize()) environmentState.rainDropColor[3] *= 255.0f;
  if (l.rainDropEndColors.GetSize()) environmentState.rainDropEndColor[3] *= 255.0f;
  EvaluateInto(l.snowflakeColors, t, environmentState.snowflakeColor);
  EvaluateInto(l.snowflakeEndColors, t, environmentState.snowflakeEndColor);
  EvaluateInto(l.fogColors, t, environmentState.fogColor);
  float fog[3] = {};
  if (EvaluateKeyedList(l.fogParameters, t, fog)) CTerrainX::SetDistanceShading(fog);
  EvaluateInto(l.waterFogColors, t, environmentState.waterFogColor);
  if (EvaluateKeyedList(l.waterFogParameters, t, fog)) CTerrainX::SetUnderwaterShading(fog);
  EvaluateInto(l.specularBrightness, t, environmentState.specularColor);
  EvaluateInto(l.skyColors, t, environmentState.skyColor);
  EvaluateInto(l.treeColors, t, environmentState.treeColor);

  if (EvaluateKeyedList(l.diffuses, t, sun)) sunKnown = true;
  if (!sunKnown) return;
  float v[3];
  SunVector(sun[0], sun[1], v);
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (i32 i = 0; i < 3; ++i) sceneLight.direction[i] = v[i] / length;
  for (i32 i = 0; i < 3; ++i) sceneLight.diffuse[i] = sun[2 + i];
}

void UpdateEnvironment() { UpdateEnvironmentAt(sessionState->GameTick(), SceneStamp); }
