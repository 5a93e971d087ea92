// Rain drops and snowflakes: screen-space particles that live in the cells of the visible area.
// Each visible cell owns a record of up to 40 particles, the cloud map says how many it should
// hold (at most 15), and one particle is added per cell and frame until it does. Particles fall,
// drift with the world's wind and are reborn in their cell when they leave the area or reach the
// ground. The drawing entries are CTerrainX::RenderRain and RenderSnow (terrain_core.h).
//
// Per camera view a cell index map and a record pool, built for the view's last rectangle;
// both only grow. Nothing is saved. Main thread only.
#pragma once

#include "core/grow_array.h"
#include "platform/types.h"

inline constexpr u32 kWeatherParticlesPerCell = 40;
inline constexpr u32 kWeatherWantedMost = 15;
inline constexpr u16 kFreeWeatherCell = 0xFFFF;
inline constexpr i32 kWeatherViews = 3;

struct WeatherParticle {
  float x = 0.0f, y = 0.0f, z = 0.0f;  // cells, and height / 256 for z
};

struct WeatherCell {
  WeatherParticle particles[kWeatherParticlesPerCell];
  u16 cellX = kFreeWeatherCell;
  u16 cellY = kFreeWeatherCell;
  u32 count = 0;
};

// Cells x0 <= x < x1, y0 <= y < y1.
struct WeatherRect {
  i32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  i32 Area() const { return x1 > x0 && y1 > y0 ? (x1 - x0) * (y1 - y0) : 0; }
  bool Contains(i32 x, i32 y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  bool operator==(const WeatherRect&) const = default;
};

struct WeatherView {
  CGrowArray<u32, CUnsavedRecordTraits<u32>> cellIndex;  // entry (y - y0) x W + (x - x0): a record
  CGrowArray<WeatherCell, CUnsavedRecordTraits<WeatherCell>> pool;
  WeatherRect rect;
};
extern WeatherView WeatherViews[kWeatherViews];

// The particles a cell wants from its cloud byte: byte x 15 / 255.
u32 WantedWeatherParticles(i32 x, i32 y);
// The side of a snowflake for the projected distance (dx, dy) of 0.05 height: the octagonal
// length within 2..6 pixels; NaN (behind the eye) stays NaN, and draws nothing.
float SnowflakeSide(float dx, float dy);
// Empties every view's map and pool (a new game, a test).
void ResetWeatherViews();
