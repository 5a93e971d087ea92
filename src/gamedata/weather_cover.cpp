// The cover that rain and snow areas lay on the level's blocks, and how overlapping areas are
// told apart: an area keeps its own blocks alone, overlapping ones are rebuilt together.
#include "gamedata/circle_spans.h"
#include "gamedata/level.h"
#include "gamedata/weather.h"
#include "gamedata/weather_rules.h"

namespace {

// Only these two types lay cover, and their centre and radius are in blocks; the other types with
// a place keep theirs in cells.
bool IsArea(const CWeatherEffect& effect) {
  return effect.type == kWeatherRain || effect.type == kWeatherSnow;
}

i32 Abs(i32 value) { return value < 0 ? -value : value; }

// The disc's rim gets less, so neighbouring areas blend.
i32 CoverAtDistance(i32 amount, i32 d, i32 radius) {
  // With radius 5 and amount 200, distances up to 3 get 200, distance 4 gets 150 and anything
  // further 100. Division truncates towards zero, so a negative amount gives exactly the negated
  // parts and can take back what was laid.
  if (d < radius - 1) return amount;
  if (d == radius - 1) return amount * 75 / 100;
  return amount * 50 / 100;
}

template <class Apply>
void ForEachDiscBlock(const CLevel& level, i32 bx, i32 by, i32 radius, i32 amount, Apply apply) {
  if (amount > kMaxCover) amount = kMaxCover;
  // The rectangle's far edges are exclusive, hence the -1 before dividing into blocks.
  const i32 left = level.rect.x0 / kBlockSize;
  const i32 right = (level.rect.x1 - 1) / kBlockSize;
  const i32 top = level.rect.y0 / kBlockSize;
  const i32 bottom = (level.rect.y1 - 1) / kBlockSize;
  for (i32 dy = -radius; dy <= radius; ++dy) {
    const i32 row = by + dy;
    if (row < top || row > bottom || !IsBlockOnMap(0, row)) continue;
    const CCircleSpan span = CircleSpan(radius, dy);
    for (i32 column = bx - kCircleCentre + span.first; column <= bx - kCircleCentre + span.last;
         ++column) {
      if (column < left || column > right || !IsBlockOnMap(column, 0)) continue;
      const i32 dx = Abs(column - bx);
      const i32 ady = Abs(dy);
      // A cheap distance without a root, the longer side plus half the shorter: 3 across and 4
      // down give 4 + 1 = 5.
      const i32 d = (dx > ady ? dx : ady) + (dx < ady ? dx : ady) / 2;
      apply(cellMaps.cover[BlockIndex(column, row)], CoverAtDistance(amount, d, radius));
    }
  }
}

}  // namespace

void CWeather::AddCover(i32 bx, i32 by, i32 radius, i32 amount) {
  if (!level) return;
  ForEachDiscBlock(*level, bx, by, radius, amount, [](u8& cover, i32 part) {
    // Sums stop at 255, so adding is not always undone by subtracting: 200 + 100 is held at 255,
    // and taking 100 away leaves 155. Overlapping areas are therefore laid anew on a cleared map.
    cover = u8(ClampWeather(cover + part, 0, kMaxCover));
  });
}

void CWeather::SetCover(i32 bx, i32 by, i32 radius, i32 value) {
  if (!level) return;
  ForEachDiscBlock(*level, bx, by, radius, value, [](u8& cover, i32 part) {
    cover = u8(ClampWeather(part, 0, kMaxCover));
  });
}

void CWeather::EndEffect(const CWeatherEffect& effect) {
  // The count drops first, so the test below sees only the areas that remain; when there are none,
  // clearing the map removes any leftover cover.
  --typeCounts[effect.type];
  if (!IsArea(effect)) return;
  AddCover(effect.x, effect.y, effect.radius, -effect.currentStrength);
  if (!IsRaining() && !IsSnowing() && level) level->ClearCoverMap();
}

void CWeather::RecomputeOverlaps() {
  i32 any = 0;
  for (i32 i = 0; i < effects.GetSize(); ++i) {
    CWeatherEffect& effect = effects[i];
    if (!IsArea(effect)) continue;
    effect.overlapping = 0;
    for (i32 j = 0; j < effects.GetSize(); ++j) {
      const CWeatherEffect& other = effects[j];
      if (j == i || !IsArea(other)) continue;
      // Distance and radii are all in blocks. Radii 5 and 6 overlap at distance 10 but not at 11.
      if (EuclideanDistance(other.x - effect.x, other.y - effect.y) < effect.radius + other.radius) {
        effect.overlapping = 1;
        any = 1;
        break;
      }
    }
  }
  // When the last overlap goes, one more common rebuild is asked for, because the areas' own
  // updates were held back while they overlapped.
  if (overlap == 1 && !any) rebuildPending = 1;
  overlap = any;
  if (any) overlapCountdown = IsRaining() ? 40 : 60;
}

void CWeather::RebuildCover() {
  if (!level) return;
  level->ClearCoverMap();
  for (i32 i = 0; i < effects.GetSize(); ++i) {
    const CWeatherEffect& effect = effects[i];
    // Lays currentStrength, not the strength for the present age, because that is the amount a
    // later move or end subtracts again.
    if (IsArea(effect)) AddCover(effect.x, effect.y, effect.radius, effect.currentStrength);
  }
}
