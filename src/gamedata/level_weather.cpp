// The level's weather operations and the cover queries of its blocks.
#include "gamedata/level.h"

namespace {

// Above this a block shows as wet or white.
constexpr u8 kCoveredBlock = 203;

}  // namespace

// The level's calls are thin forwards to its weather object, all positions in the caller's own
// units. Rain and Clouds also fill one further argument of the weather's calls with a fixed -1,
// which callers here can't choose.
void CLevel::Rain(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut,
                  i32 strength) {
  weather.AddRain(x, y, radius, fadeIn, duration, fadeOut, strength, -1);
}

void CLevel::Snow(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut,
                  i32 strength) {
  weather.AddSnow(x, y, radius, fadeIn, duration, fadeOut, strength);
}

void CLevel::Clouds(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut,
                    i32 strength, i32 power, CSerializable* player) {
  weather.AddClouds(x, y, radius, fadeIn, duration, fadeOut, strength, power, -1, player);
}

void CLevel::Storm(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut,
                   i32 rainStrength, i32 cloudStrength, i32 power, CSerializable* player) {
  weather.AddStorm(x, y, radius, fadeIn, duration, fadeOut, rainStrength, cloudStrength, power,
                   player);
}

void CLevel::MeteorRain(i32 x, i32 y, i32 radius, i32 fadeIn, i32 duration, i32 fadeOut,
                        i32 strength, i32 power, i32 direction, i32 angle,
                        CSerializable* player) {
  weather.AddMeteorRain(x, y, radius, fadeIn, duration, fadeOut, strength, power, direction,
                        angle, player);
}

void CLevel::Wind(i32 fadeIn, i32 duration, i32 fadeOut, i32 strength, i32 direction) {
  weather.AddWind(fadeIn, duration, fadeOut, strength, direction);
}

void CLevel::RemoveCloud(i32 x, i32 y) { weather.RemoveCloud(x, y); }

void CLevel::Lighting(i32 x, i32 y, i32 power, CSerializable* player) {
  weather.Lightning(x, y, power, player);
}

void CLevel::Meteor(i32 x, i32 y, i32 power, CSerializable* player) {
  weather.Meteor(x, y, power, player);
}

// Zeroes the cover of each block the level's rectangle touches, even partly: low edges divide down
// and high edges round up, so an x1 of 2 * kBlockSize + 1 gives an exclusive bound of 3. The
// intersection keeps the loops inside the block map, and blocks beyond the rectangle keep their
// cover.
void CLevel::ClearCoverMap() {
  const CCellRect blocks = Intersect(
      CCellRect{rect.x0 / kBlockSize, rect.y0 / kBlockSize, (rect.x1 + kBlockSize - 1) / kBlockSize,
                (rect.y1 + kBlockSize - 1) / kBlockSize},
      CCellRect{0, 0, kBlockMapSize, kBlockMapSize});
  for (i32 by = blocks.y0; by < blocks.y1; ++by)
    for (i32 bx = blocks.x0; bx < blocks.x1; ++bx) cellMaps.cover[BlockIndex(bx, by)] = 0;
}

// The order of the tests matters: IsBlockOnMap must pass before BlockIndex is used on the cover
// array. The comparison is strict, so a cover of 203 is still bare and 204 counts.
bool CLevel::IsSnowCoveredBlock(i32 bx, i32 by, i32 layer) const {
  return IsSnowing() && layer == 0 && IsBlockOnMap(bx, by) &&
         cellMaps.cover[BlockIndex(bx, by)] > kCoveredBlock;
}

// Cover is held per block, so all cells of one block get the same answer. The on-map test comes
// before the division and the lookup, and layers other than 0 are never covered.
bool CLevel::IsRainCoveredCell(i32 x, i32 y, i32 layer) const {
  return GetWeatherState() && layer == 0 && IsCellOnMap(x, y) &&
         cellMaps.cover[BlockIndex(x / kBlockSize, y / kBlockSize)] > kCoveredBlock;
}
