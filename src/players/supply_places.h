// Places of supply units, and the octagonal distance from a point to the nearest of them.
// Kept sorted by x, a search stops where the x difference alone reaches the best distance
// found: the distance is never below either axis difference. The answer is the same as a
// look at every place, at a fraction of the distances.
#pragma once

#include <vector>

#include "platform/types.h"

class CSupplyPlaces {
 public:
  static constexpr i32 kNoPlace = 0x7FFFFFFF;

  void Add(i32 x, i32 y);
  // Orders the places for the searches: after the last Add, before the first NearestTo.
  void Sort();
  // kNoPlace when there is none.
  i32 NearestTo(i32 px, i32 py) const;

 private:
  struct CPlace {
    i32 x = 0;
    i32 y = 0;
  };
  std::vector<CPlace> places;
};
