// Lightning bolts and meteors: single ones on a cell, and those that clouds and meteor rains
// throw at random inside their radius. The projectiles themselves come from the behaviour.
#include <cmath>

#include "gamedata/level.h"
#include "gamedata/level_services.h"
#include "gamedata/terrain_queries.h"
#include "gamedata/weather.h"
#include "gamedata/weather_rules.h"

namespace {

// Per power 1..10, twenty steps of the record index in tenths of the group; stronger clouds
// throw heavier bolts more often.
constexpr u8 kPowerTable[10][20] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 3},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 3, 3, 4, 4},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 3, 4, 5},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 3, 4, 5, 6},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 7},
    {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 4, 5, 6, 7, 8},
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 4, 5, 6, 7, 8, 9},
    {0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 7, 8, 9, 10},
};

// Keeps the group in the high half and scales tenths to an index in the low half. With 5 records,
// tenths 5 gives 4 * 5 / 10 = 2, and tenths 10 gives 4, the last record.
i32 RecordWithIndex(i32 record, i32 count, i32 tenths) {
  const i32 index = (count - 1) * ClampWeather(tenths, 0, 10) / 10;
  return (record & ~0xFFFF) | (index & 0xFFFF);
}

// Power picks the row and a draw one of its twenty steps. At power 1, five steps of twenty hold a
// 1 and the rest 0; only the row for power 10 reaches 10.
i32 TableTenths(i32 power) { return kPowerTable[ClampWeather(power, 1, 10) - 1][WeatherDraw() % 20]; }

// The cell centre at a height on layer 0.
CMapPos CellCentre(i32 x, i32 y, i32 height) {
  // A cell is 256 units wide, so cell 10 has its centre at 2560 + 128 = 2688.
  return CMapPos{u16(x << 8 | 128), u16(y << 8 | 128), u16(height & kHeightMask)};
}

// The higher of the two heights wins, so a meteor aimed at flooded ground ends on the upper
// surface.
i32 SurfaceHeight(i32 x, i32 y) {
  const i32 i = CellIndex(x, y);
  const i32 water = cellMaps.heightLayer[i] & kHeightMask;
  const i32 ground = cellMaps.altitude[i] & kHeightMask;
  return water > ground ? water : ground;
}

// Starts 4096 above the target but no higher than 7936: height 3000 gives 7096, while 4000 is held
// at 7936.
i32 MeteorStartHeight(i32 h) { return h + 4096 < 7936 ? h + 4096 : 7936; }

i32 Round(float value) { return i32(std::lrint(value)); }

// A random cell of the disc around the effect's centre.
void RandomCellAround(const CWeatherEffect& effect, i32& x, i32& y) {
  // The + 1 lets the rim be hit. The distance is drawn evenly, not by area, so strikes fall more
  // densely near the centre.
  const i32 rr = WeatherDraw() % (effect.radius + 1);
  const u8 a = u8(WeatherDraw() & 0xFF);
  x = effect.x + Round(float(rr) * Sine(a));
  y = effect.y - Round(float(rr) * Cosine(a));
}

// Bolts strike the highest floor of a small square around the aimed cell.
void FindLightningTarget(i32& x, i32& y, i32& height, const CCellRect& rect) {
  // About one bolt in three searches 4 to 6 cells around, the others 6 to 8. Both branches take
  // one more draw, so the number of draws is the same.
  const i32 q = WeatherDraw() % 3 == 0 ? 4 + WeatherDraw() % 3 : 6 + WeatherDraw() % 3;
  const i32 top = ClampWeather(y - q, rect.y0, rect.y1 - 1);
  const i32 bottom = ClampWeather(y + q, rect.y0, rect.y1 - 1);
  const i32 left = ClampWeather(x - q, rect.x0, rect.x1 - 1);
  const i32 right = ClampWeather(x + q, rect.x0, rect.x1 - 1);
  i32 bestX = x;
  i32 bestY = y;
  // Only a floor above 0 can win. If there is none, the bolt stays on the aimed cell at height 0;
  // equal heights keep the first cell in row order.
  height = 0;
  for (i32 row = top; row <= bottom; ++row) {
    for (i32 column = left; column <= right; ++column) {
      const i32 h = GetCellFloorHeight(column, row, 0);
      if (h > height) {
        height = h;
        bestX = column;
        bestY = row;
      }
    }
  }
  x = bestX;
  y = bestY;
}

}  // namespace

void CWeather::SpawnCloudLightning(const CWeatherEffect& clouds) {
  i32 x = 0;
  i32 y = 0;
  RandomCellAround(clouds, x, y);
  // The disc may reach past the level's edge; such a throw is dropped and the cloud simply waits
  // for its next interval.
  if (!level->ContainsCell(x, y)) return;
  i32 height = 0;
  FindLightningTarget(x, y, height, level->rect);
  // Drawn before the record test, so the number of draws does not depend on whether a record
  // exists.
  const i32 tenths = TableTenths(clouds.power);
  if (lightningRecord < 0) return;
  const i32 record = RecordWithIndex(lightningRecord, lightningRecordCount, tenths);
  weatherBehaviour->SpawnLightning(*level, CellCentre(x, y, height), record, clouds.player);
}

void CWeather::SpawnRainMeteor(const CWeatherEffect& meteorRain) {
  i32 x = 0;
  i32 y = 0;
  RandomCellAround(meteorRain, x, y);
  if (!level->ContainsCell(x, y)) return;
  const i32 h = SurfaceHeight(x, y);
  const i32 j1 = (WeatherDraw() & 7) - 4;
  // This is -4 to -1, never 0, so an angle of 64, straight down, becomes 63 at most and the
  // tangent stays finite.
  const i32 j2 = (WeatherDraw() & 3) - 4;
  const u8 direction = u8((meteorRain.direction + j1) & 0xFF);
  const i32 angle = meteorRain.angle + j2;
  // The ground distance that goes with a drop of 4096 at this angle. At 48 the tangent is about
  // 2.41, giving some 1697 units, between six and seven cells.
  const i32 d = (angle & 0xFF) == 0 || (angle & 0xFF) == 128 ? 0 : Round(4096.0f / Tangent(u8(angle)));
  const CMapPos target = CellCentre(x, y, h);
  const CCellRect& rect = level->rect;
  // The start lies out from the target in the drawn direction. It is held inside the level before
  // the narrowing to u16, where a negative value would wrap round.
  const i32 startX = ClampWeather(target.x + Round(float(d) * Sine(direction)), rect.x0 * 256,
                                  rect.x1 * 256 - 256);
  const i32 startY = ClampWeather(target.y - Round(float(d) * Cosine(direction)), rect.y0 * 256,
                                  rect.y1 * 256 - 256);
  const CMapPos start{u16(startX), u16(startY), u16(MeteorStartHeight(h))};
  const i32 tenths = TableTenths(meteorRain.power);
  if (meteorRecord < 0) return;
  const i32 record = RecordWithIndex(meteorRecord, meteorRecordCount, tenths);
  weatherBehaviour->SpawnMeteor(*level, start, target, record, meteorRain.player);
}

void CWeather::Lightning(i32 x, i32 y, i32 power, CSerializable* player) {
  if (!level || !level->ContainsCell(x, y) || lightningRecord < 0) return;
  // Unlike a cloud's bolt, this one strikes the given cell itself, and power serves directly as
  // tenths of the group, without the random table.
  weatherBehaviour->SpawnLightning(*level, CellCentre(x, y, GetCellFloorHeight(x, y, 0)),
                                   RecordWithIndex(lightningRecord, lightningRecordCount, power),
                                   player);
}

void CWeather::Meteor(i32 x, i32 y, i32 power, CSerializable* player) {
  if (!level || !level->ContainsCell(x, y) || meteorRecord < 0) return;
  const i32 h = SurfaceHeight(x, y);
  const CMapPos target = CellCentre(x, y, h);
  // Start and target share the cell centre, so a single meteor falls straight down.
  const CMapPos start = CellCentre(x, y, MeteorStartHeight(h));
  weatherBehaviour->SpawnMeteor(*level, start, target,
                                RecordWithIndex(meteorRecord, meteorRecordCount, power), player);
}
