// What a transport counts for its owners' statistics at the end of a mission: the humans
// aboard by experience level, nothing else, and nothing for a vehicle that is no transport.
#include <gtest/gtest.h>

#include <vector>

#include "objects/player_record.h"
#include "players/vehicle_operations.h"
#include "squad_boarding_fixture.h"

namespace {

using namespace testing_support;

class PassengerLevelsTest : public SquadBoardingTest {};

TEST_F(PassengerLevelsTest, PassengersCountByLevelForTheOwnerOfTheirGroupOnly) {
  CTransport* carrier = Create<CTransport>("Carrier", &voiced, 21, 20);
  CHumanSquad* squad = MakeSquad("Five", &voiced, 19, 22);
  for (i32 s = 0; s < 3; ++s) ASSERT_TRUE(carrier->Load(squad, squad->GetMember(s), 0));
  for (CObjectRef<>& entry : carrier->cargo[0]->humans)
    AsRealHuman(AsGeneric(entry.Get()))->experienceLevel = 4;
  voiced.statistics = {};
  vehicleOperations->CountPassengersByLevel(*carrier);
  vehicleOperations->CountPassengersByLevel(*carrier);
  EXPECT_EQ(voiced.statistics.humansByLevel[4], 6u);
  EXPECT_EQ(voiced.statistics.counters[kStatisticCrewPlaced], 0u);
  EXPECT_EQ(voiced.statistics.counters[kStatisticHumansLost], 0u);

  voiced.statistics = {};
  vehicleOperations->CountPassengersByLevel(*squad);
  EXPECT_EQ(voiced.statistics.humansByLevel[4], 0u);
}

}  // namespace
