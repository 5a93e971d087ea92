// Squads that the game makes while it runs (one sent ahead to enter, a crew getting out, a
// division, passengers unloaded) come from the game's own creation service with the default
// squad script, so they keep the orders they are given; and who is sent ahead to enter.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include "objects/order.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_operations.h"
#include "players/record_objects.h"
#include "script/builtin_natives.h"
#include "script/native_slots.h"
#include "script/script_class_fixture.h"
#include "squad_boarding_fixture.h"
#include "support/scoped_service.h"

namespace {

using namespace testing_support;
using script_testing::Assemble;

constexpr u32 kDefaultSquadScriptClass = 10;
constexpr u16 kEnterCrewObjectCommand = 41;
constexpr u16 kCommandHoldPosition = 13;

// Move orders, holding position and entering an object are taken and kept current.
std::string OrderKeepingSquadScript() {
  return "  .text\n  nop\n"
         "function_7:\n  movl $1, %eax\n  ret $16\n"
         "function_13:\n  movl $1, %eax\n  ret $4\n"
         "function_41:\n  movl $1, %eax\n  ret $8\n";
}

// Every record offers its standing orders.
struct OffersEverything : IPlayerOperations {
  u32 ScriptCommandOffers(CPlayer&, i32) override { return 3; }
};

class SquadDefaultScriptTest : public SquadBoardingTest {
 protected:
  void SetUp() override {
    script_testing::EnsureScriptRuntime();
    ASSERT_TRUE(InstallBuiltinNatives(&CurrentScriptStream));
    ASSERT_TRUE(BindScriptNatives());
    const std::vector<u8> bytes = Assemble(OrderKeepingSquadScript());
    archive = std::make_unique<script_testing::ScriptArchive>(std::vector<script_testing::ScriptFile>{
        {"Scripts\\Units\\SquadHuman.ubx", bytes, kDefaultSquadScriptClass, 211, "", DefaultSquadScriptGuid(1)},
        {"Scripts\\Units\\SquadComputer.ubx", bytes, kDefaultSquadScriptClass, 212, "",
         DefaultSquadScriptGuid(0)}});
  }
  void TearDown() override {
    creation.reset();
    UninstallBuiltinNatives();
    BindScriptNatives();
  }
  // From here on objects are made as the game makes them: commandable ones with their
  // default script, or not at all.
  void UseGameCreation() {
    creation = std::make_unique<ScopedService<IRecordObjects>>(recordObjects, gameCreation);
  }
  static CHumanSquad* SquadOf(CObjectHuman* human) {
    return human ? dynamic_cast<CHumanSquad*>(AsSubObject(human)->ownerObject) : nullptr;
  }
  static u16 CurrentCommand(CHumanSquad* squad) {
    const COrder* order = squad ? squad->GetCurrentOrder() : nullptr;
    return order ? order->commandId : 0;
  }
  // Sets each member's offset from the squad's position, in fine units along x.
  static void SpreadAlongX(CHumanSquad* squad, std::vector<i32> offsets) {
    for (i32 s = 0; s < i32(offsets.size()); ++s) {
      CHuman* member = squad->GetMember(s);
      ASSERT_NE(member, nullptr);
      member->mountOffset = CMapPos{u16(offsets[std::size_t(s)]), 0, 0};
    }
  }
  static i32 EmptiedSeat(CHumanSquad* squad, i32 seats) {
    for (i32 s = 0; s < seats; ++s)
      if (!squad->GetMember(s)) return s;
    return -1;
  }

  CPlayerRecordObjects gameCreation;
  std::unique_ptr<ScopedService<IRecordObjects>> creation;
  std::unique_ptr<script_testing::ScriptArchive> archive;
};

TEST_F(SquadDefaultScriptTest, TheMemberSentAheadIsTheNearestWhereverTheTargetStands) {
  // Seat 1 stands nearest the jeep to the east, seat 0 farthest; fine x from cell 128 on
  // does not fit 16 signed bits.
  for (const i32 x : {18, 198}) {
    SCOPED_TRACE(x);
    CHumanSquad* squad = MakeSquad("Trio", &voiced, x, 20);
    COwnedObject* jeep = Create("Jeep", &voiced, x + 2, 20);
    SpreadAlongX(squad, {-60, 60, 0});
    squad->SendMemberToEnter(jeep);
    EXPECT_EQ(EmptiedSeat(squad, 3), 1);
    EXPECT_EQ(Members(squad), 2);
  }
}

TEST_F(SquadDefaultScriptTest, ForATransportTheNarrowerSeatKindGoesAheadBeforeANearerMember) {
  // "Mixed": three soldiers of kind 1, then a scout of kind 2 nearest the transport.
  CHumanSquad* squad = MakeSquad("Mixed", &voiced, 40, 20);
  CTransport* carrier = Create<CTransport>("WideCarrier", &voiced, 42, 20);
  SpreadAlongX(squad, {-80, -40, -60, 90});
  squad->SendMemberToEnter(carrier);
  EXPECT_EQ(EmptiedSeat(squad, 4), 1) << "the nearest soldier, not the scout";
}

TEST_F(SquadDefaultScriptTest, ASquadSentAheadToEnterKeepsItsOrderToEnter) {
  CHumanSquad* squad = MakeSquad("Trio", &voiced, 20, 20);
  COwnedObject* jeep = Create("Jeep", &voiced, 22, 20);
  std::vector<CHuman*> members;
  for (i32 s = 0; s < 3; ++s) members.push_back(squad->GetMember(s));
  UseGameCreation();
  squad->SendMemberToEnter(jeep);
  const i32 seat = EmptiedSeat(squad, 3);
  ASSERT_GE(seat, 0);
  CHumanSquad* ahead = SquadOf(members[std::size_t(seat)]);
  ASSERT_NE(ahead, nullptr);
  ASSERT_NE(ahead, squad);
  EXPECT_NE(ahead->GetScriptInstance(), nullptr);
  EXPECT_EQ(CurrentCommand(ahead), kEnterCrewObjectCommand);
  EXPECT_EQ(ahead->GetCurrentOrder()->GetTarget(), jeep);
}

TEST_F(SquadDefaultScriptTest, ACrewThatGetsOutAndADivisionFormSquadsThatTakeOrders) {
  COwnedObject* vehicle = Create("Crew4", &voiced, 30, 30);
  CHumanSquad* five = MakeSquad("Five", &voiced, 40, 40);
  CObjectHuman* driver = vehicle->GetCrewHuman(0);
  ASSERT_NE(driver, nullptr);
  UseGameCreation();

  EXPECT_EQ(vehicle->ExitCrew(0), 0);
  CHumanSquad* crew = SquadOf(driver);
  ASSERT_NE(crew, nullptr);
  EXPECT_NE(crew->GetScriptInstance(), nullptr);
  crew->BeginOrder(MakeMoveOrder(34, 30, 0).Get());
  EXPECT_EQ(CurrentCommand(crew), kCommandMove) << "the crew's squad takes a move order";

  CHumanSquad* divided = five->DivideOff(-1, 1, 0);
  ASSERT_NE(divided, nullptr);
  EXPECT_NE(divided->GetScriptInstance(), nullptr);
  EXPECT_EQ(CurrentCommand(divided), kCommandMove) << "the walk to its cell is kept";
}

TEST_F(SquadDefaultScriptTest, ABoughtSquadUnloadedStartsItsBuyersStandingOrders) {
  CGlobalPlayer slot;
  slot.Init(u16(1u << 5), 5, 0, kPlayerHuman, 0, u"");
  CPlayer buyer;
  buyer.Init(&slot);
  buyer.SetWorld(&level, 0);
  owners.players[5] = &buyer;
  OffersEverything offers;
  ScopedService<IPlayerOperations> operations{playerOperations, offers};
  EXPECT_EQ(buyer.SetStandingOrder(GetRecordIdByName("Trio"), kCommandHoldPosition, 1), 1);

  for (const u32 purchase : {1u, 0u}) {
    SCOPED_TRACE(purchase);
    CTransport* carrier = Create<CTransport>("Carrier", &buyer, 21, 20 + 6 * i32(purchase));
    CHumanSquad* boarding = MakeSquad("Trio", &buyer, 19, 22 + 6 * i32(purchase));
    std::vector<CHuman*> humans;
    for (i32 s = 0; s < 3; ++s) {
      humans.push_back(boarding->GetMember(s));
      EXPECT_TRUE(carrier->Load(boarding, boarding->GetMember(s), 0));
    }
    carrier->isPurchaseCarrier = i32(purchase);
    UseGameCreation();
    carrier->UnloadPassengers(0);
    carrier->Behave();
    creation.reset();
    CHumanSquad* unloaded = SquadOf(humans[0]);
    ASSERT_NE(unloaded, nullptr);
    EXPECT_EQ(CurrentCommand(unloaded) == kCommandHoldPosition, purchase != 0) << CurrentCommand(unloaded);
    carrier->Remove(0, nullptr);
  }
  owners.players[5] = nullptr;
  buyer.ReleaseLinks();
}

}  // namespace
