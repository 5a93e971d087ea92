// The sorted places of supply units and the nearest-place search over them.
#include "players/supply_places.h"

#include <algorithm>

#include "gamedata/cell_distance.h"

void CSupplyPlaces::Add(i32 x, i32 y) { places.push_back({x, y}); }

void CSupplyPlaces::Sort() {
  std::sort(places.begin(), places.end(), [](const CPlace& a, const CPlace& b) { return a.x < b.x; });
}

i32 CSupplyPlaces::NearestTo(i32 px, i32 py) const {
  const auto first = std::lower_bound(places.begin(), places.end(), px,
                                      [](const CPlace& place, i32 x) { return place.x < x; });
  i32 nearest = kNoPlace;
  // Outwards from px each way: once one place is as far in x alone, so are the rest.
  for (auto it = first; it != places.end() && it->x - px < nearest; ++it)
    nearest = std::min(nearest, OctagonalDistance(it->x - px, it->y - py));
  for (auto it = first; it != places.begin() && px - (it - 1)->x < nearest;) {
    --it;
    nearest = std::min(nearest, OctagonalDistance(it->x - px, it->y - py));
  }
  return nearest;
}
