// Crew percentages of object lines: rounded up while the seats are partly taken, -1 without
// seats.
#include "objects/crew_percent.h"

#include <gtest/gtest.h>

#include "objects/owned_object.h"

namespace {

class TCrewed : public COwnedObject {
 public:
  u16 GetCrewCount() override { return crew; }
  u16 crew = 0;
};

TEST(CrewPercent, RoundsUpPartialCrewsAndAnswersMinusOneWithoutSeats) {
  struct Case {
    i32 seats = 0;
    u16 crew = 0;
    bool seatsDefined = false;
    i32 percent = 0;
  };
  // One of three seats is 33.3 percent and becomes 34, two of three become 67. Without the
  // seats-defined flag even a full crew of three answers -1.
  const Case cases[] = {
      {3, 0, true, 0},    {3, 1, true, 34},  {3, 2, true, 67}, {3, 3, true, 100},
      {4, 2, true, 50},   {0, 0, true, -1},  {3, 3, false, -1},
  };
  for (const Case& c : cases) {
    u32 values[86] = {};
    // Seats from c.seats on get kind 0 and an all-ones crew entry, which marks them as absent.
    for (i32 seat = 0; seat < kCrewSeats; ++seat) {
      values[kValueFirstSeat + seat] = seat < c.seats ? 1u << 16 : 0;
      values[kValueFirstCrew + 2 * seat] = seat < c.seats ? 7 : 0xFFFFFFFF;
    }
    TCrewed object;
    object.record = values;
    object.crew = c.crew;
    object.crewFlags = c.seatsDefined ? kCrewSeatsDefined : 0;
    EXPECT_EQ(GetCrewPercent(object), c.percent) << c.seats << " seats, crew " << c.crew;
    // The values are a local array, so the object lets go of them before it is destroyed.
    object.record = nullptr;
  }
}

}  // namespace
