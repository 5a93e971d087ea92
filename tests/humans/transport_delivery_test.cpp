// Carriers: the script methods' answers and commands, aborting with the outcome told once, and
// the refund of a fetched object.
#include <gtest/gtest.h>

#include "gamedata/record_values.h"
#include "objects/player_record.h"
#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "squad_boarding_fixture.h"
#include "support/saved_bytes.h"

namespace {

using namespace testing_support;

// Drives a carrier directly through its script methods, state setter, abort, refund and load, and
// reads the outcome from its fields and its owner. There is hardly any ticking: states are set by
// hand, so each answer can be checked alone. This owner stands in for the player who is refunded.
// It recycles at 100 percent, so no share is lost, and keeps the last amount and bank it was paid.
// The drop position is static, shared by all carriers, so a test that reads it must first set or
// reset it.
class RecyclingOwner : public TOwner {
 public:
  using TOwner::TOwner;
  i32 GetRecyclePercent(const CGeneric*) const override { return 100; }
  i32 AddMoney(i32 amount, i32 bank) override {
    paid = amount;
    paidToBank = bank;
    return amount;
  }
  i32 paid = 0;
  // Starts at a value the test does not expect, so a refund that never reaches AddMoney shows up.
  i32 paidToBank = -1;
};

class TransportDeliveryTest : public SquadBoardingTest {
 protected:
  TransportDeliveryTest() { owners.players[5] = &rich; }
  RecyclingOwner rich{5, 0};
};

TEST_F(TransportDeliveryTest, TheScriptMethodsAnswerFromTheSharedResultsAndRefuseCellsOffTheWorld) {
  CTransport* carrier = Create<CTransport>("Carrier", &voiced, 21, 20);
  // Filled before the reset, so that the 0 read afterwards can only come from ResetUnitScriptCells
  // clearing it.
  CTransport::lastDropPosition = CMapPos{7, 8, 1};
  ResetUnitScriptCells();
  EXPECT_EQ(carrier->GetDropPositionX(), 0) << "a game starts with no search made";
  CTransport::lastDropPosition = CMapPos{7, 8, 1};
  EXPECT_EQ(carrier->FindDropPosition(30, 30, 0, 0), 0) << "no building carried";
  EXPECT_EQ(carrier->GetDropPositionX(), 7) << "the result stays";
  EXPECT_EQ(carrier->GetDropPositionLevel(), 1);
  // Each row has one bad coordinate: x below 0, x at 256 (one past the last column, 255), y at
  // 300, and level 2 where only 0 and 1 exist.
  for (auto [x, y, level] : {std::tuple{-1, 5, 0}, {256, 5, 0}, {5, 300, 0}, {5, 5, 2}}) {
    EXPECT_EQ(carrier->CanDropBuildingHere(x, y, level, 0), 0);
    EXPECT_EQ(carrier->FindDropPosition(x, y, level, 0), 0);
    carrier->DropBuilding(x, y, level, 0);
    EXPECT_EQ(carrier->GetCommandId(), kCommandNone);
  }
  carrier->crewFlags &= ~kCrewCanDrive;
  // The cell is on the world this time, so a bad coordinate cannot be what refuses the command.
  carrier->DropBuilding(30, 30, 0, 64);
  EXPECT_EQ(carrier->GetCommandId(), kCommandNone) << "idle and driverless: dropped";
  EXPECT_EQ(carrier->IsDroppingBuilding(), 0);
  carrier->PickUpBuilding(nullptr);
  EXPECT_EQ(carrier->GetCommandId(), kCommandNone);
}

TEST_F(TransportDeliveryTest, ADriverlessTransportStillUnloadsAndTheQueriesFollowTheStates) {
  CTransport* carrier = Create<CTransport>("Carrier", &voiced, 21, 20);
  CHumanSquad* trio = MakeSquad("Trio", &voiced, 19, 22);
  for (i32 s = 0; s < 3; ++s) ASSERT_TRUE(carrier->Load(trio, trio->GetMember(s), 0));
  carrier->crewFlags &= ~kCrewCanDrive;
  // This only starts the unload: all three are still aboard until the carrier's next behaviour
  // step, here the driverless one.
  carrier->UnloadPassengers(0);
  EXPECT_EQ(carrier->IsUnloadingPassengers(), 1);
  EXPECT_EQ(carrier->GetNumberOfPassengers(), 3);
  carrier->BehaveWithoutDriver();
  EXPECT_EQ(carrier->GetNumberOfPassengers(), 0);
  EXPECT_EQ(carrier->IsUnloadingPassengers(), 0);
  struct Case {
    i32 state;
    i32 dropping, picking;
  };
  // Dropping is answered in 48 and 54, picking up in 55 and 60. The aborted states 49, 56 and 61
  // answer neither.
  for (const Case& c : {Case{48, 1, 0}, {49, 0, 0}, {54, 1, 0}, {55, 0, 1}, {56, 0, 0}, {60, 0, 1}, {61, 0, 0}}) {
    carrier->SetState(c.state);
    EXPECT_EQ(carrier->IsDroppingBuilding(), c.dropping) << c.state;
    EXPECT_EQ(carrier->IsPickingUpBuilding(), c.picking) << c.state;
  }
}

TEST_F(TransportDeliveryTest, AbortingTellsTheOutcomeOnceAndLetsTheAnimationFinish) {
  struct Case {
    i32 from, to;
    bool building;
  };
  for (const Case& c : {Case{52, 54, true}, {48, 49, true}, {47, 61, true}, {55, 56, false}, {58, 60, false},
                        {61, 61, true}}) {
    SCOPED_TRACE(c.from);
    CTransport* carrier = Create<CTransport>("Carrier", &voiced, 21, 20);
    carrier->isBuildingCarrier = c.building;
    carrier->isObjectCarrier = !c.building;
    carrier->SetState(c.from);
    carrier->StopCommand();
    EXPECT_EQ(carrier->GetState(), c.to);
    // A carrier already in 61 is left as it is by StopCommand and has told nothing yet. Its
    // outcome is told only by the Remove below.
    EXPECT_EQ(carrier->deliveryReported, c.from == 61 ? 0u : 1u);
    carrier->Remove(0, nullptr);
    EXPECT_EQ(carrier->deliveryReported, 1u);
  }
}

TEST_F(TransportDeliveryTest, AFetchedObjectRefundsItsWorthInSixtyFourBits) {
  CTransport* carrier = Create<CTransport>("Carrier", &voiced, 21, 20);
  COwnedObject* depot = Create<COwnedObject>("Depot", &rich, 30, 30);
  // Half the hit points are left, so the expected refund is for a damaged object at the full
  // recycle percentage.
  depot->maxHitPoints = 1000;
  depot->hitPoints = 500;
  carrier->SetUpObjectDelivery(depot);
  // Cleared after the set-up, so the counters below hold this refund alone.
  rich.statistics = {};
  EXPECT_EQ(carrier->RefundCarriedObject(), 1500000u);
  EXPECT_EQ(rich.paid, 1500000);
  EXPECT_EQ(rich.paidToBank, 1);
  EXPECT_EQ(rich.statistics.counters[kStatisticMoneyRecycled], 1500000u);
  EXPECT_EQ(rich.statistics.counters[kStatisticMoneyEarned], 1500000u);
  EXPECT_EQ(carrier->RemoveOnRequest(), 0);
  EXPECT_FALSE(carrier->flags & kFlagActive);
}

TEST_F(TransportDeliveryTest, AStreamNamingAFetchedObjectThatIsNoBuildingFailsWithoutIt) {
  CTransport* carrier = Create<CTransport>("Carrier", &voiced, 21, 20);
  // The link is set directly to a plain owned object, which SetUpObjectDelivery is not asked to
  // judge. The stream then names a target of the wrong class.
  carrier->deliveredObject.Reset(Create<COwnedObject>("Depot", &voiced, 30, 30));
  std::vector<u8> saved = SavedBytes([&](CStream& s) { carrier->Save(s); });
  CRefPtr<CTransport> back;
  back.Attach(new CTransport);
  u8* buffer = saved.data();
  u32 size = u32(saved.size());
  CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
  back->Load(archive);
  EXPECT_FALSE(archive.IsGood());
  EXPECT_EQ(back->deliveredObject.Get(), nullptr);
  // This copy was made with new and not through Create, so the test drops its links itself.
  back->ReleaseLinks(0);
}

}  // namespace
