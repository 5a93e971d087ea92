// The nearest supply place: the pruned search answers what a look at every place answers.
#include "players/supply_places.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gamedata/cell_distance.h"

namespace {

// Checks CSupplyPlaces::NearestTo against a plain minimum over the same points, first on chosen
// edge cases and then on scattered ones. Places are added one by one and sorted once before a
// query. The distances in the plain look come from OctagonalDistance.
struct TPoint {
  i32 x, y;
};

i32 LookAtEvery(const std::vector<TPoint>& places, i32 px, i32 py) {
  // Starting from kNoPlace makes an empty list give the same answer as the search does.
  i32 nearest = CSupplyPlaces::kNoPlace;
  for (const TPoint& p : places) nearest = std::min(nearest, OctagonalDistance(p.x - px, p.y - py));
  return nearest;
}

CSupplyPlaces Sorted(const std::vector<TPoint>& points) {
  CSupplyPlaces places;
  for (const TPoint& p : points) places.Add(p.x, p.y);
  places.Sort();
  return places;
}

TEST(SupplyPlacesTest, NoPlaceIsFarther) {
  EXPECT_EQ(Sorted({}).NearestTo(100, 100), CSupplyPlaces::kNoPlace);
}

TEST(SupplyPlacesTest, EdgesOfThePrunedSearchAnswerAsTheFullLook) {
  struct TCase {
    const char* what;
    std::vector<TPoint> places;
    TPoint from;
  };
  const TCase cases[] = {
      {"one place", {{500, 900}}, {100, 100}},
      {"the nearest in x is far in y", {{1000, 60000}, {3000, 1000}}, {1000, 1000}},
      {"left of every place", {{5000, 10}, {6000, 20}}, {0, 0}},
      {"right of every place", {{5000, 10}, {6000, 20}}, {65535, 65535}},
      {"many on one x", {{700, 10}, {700, 9000}, {700, 400}, {700, 65535}}, {700, 500}},
      {"on a place", {{1200, 3400}, {1300, 3400}}, {1300, 3400}},
      {"equal distances either side", {{900, 0}, {1100, 0}}, {1000, 0}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Sorted(c.places).NearestTo(c.from.x, c.from.y), LookAtEvery(c.places, c.from.x, c.from.y))
        << c.what;
}

TEST(SupplyPlacesTest, ScatteredPlacesAnswerAsTheFullLookFromEverywhere) {
  // The fixed seed repeats the same points on every run, so a reported round can be reproduced.
  u32 seed = 7;
  auto next = [&seed](u32 range) {
    // The lowest bits of such a generator repeat after a few steps, so they are shifted away.
    seed = seed * 1103515245u + 12345u;
    return i32((seed >> 8) % range);
  };
  for (i32 round = 0; round < 50; ++round) {
    std::vector<TPoint> points(size_t(1 + next(120)));
    // Some rounds crowd the places on a few columns, where the x cut-off decides least.
    const u32 spread = round % 3 == 0 ? 8 : 65536;
    // A crowded round has eight possible columns, x from 0 to 56000 in steps of 8000, with y still
    // spread over the full range.
    for (TPoint& p : points) p = {next(spread) * (spread == 8 ? 8000 : 1), next(65536)};
    const CSupplyPlaces places = Sorted(points);
    for (i32 probe = 0; probe < 40; ++probe) {
      const i32 px = next(65536), py = next(65536);
      ASSERT_EQ(places.NearestTo(px, py), LookAtEvery(points, px, py))
          << "round " << round << " from " << px << ", " << py;
    }
  }
}

}  // namespace
