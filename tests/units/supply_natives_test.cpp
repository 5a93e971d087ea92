// The supply unit's and the miner's natives through the sandbox: their numbers, the wait a
// supply unit asks of its requester, arguments reaching the miner, and objects of other kinds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include "units/miner.h"
#include "units/supply_unit.h"
#include "units/supply_unit_natives.h"
#include "units/transport_natives.h"
#include "kind_natives_fixture.h"
#include "script_callers.h"
#include "unit_script_fixture.h"

namespace {

using namespace testing_support;

// Function 4: the dense area from the six arguments the host passes, on level 0.
const char* kDenseArea = R"(function_4:
  pushl $0
  pushl 32(%esp)
  pushl 32(%esp)
  pushl 32(%esp)
  pushl 32(%esp)
  pushl 32(%esp)
  pushl 32(%esp)
  call native_219
  ret $28
)";

// Event 5 (wait) keeps its argument; function 30 answers it and clears it.
const char* kWaitEvent = R"(event_5:
  movl 8(%esp), %eax
  movl %eax, waited
  ret $8
function_30:
  movl waited, %eax
  movl $0, waited
  ret $4
  .data
waited:
  .long 0
)";

// Builds the script through which the tests reach the natives. Each Caller names the function, the
// native behind it and the number of arguments, so function 3 calls native 221. kWaitEvent must
// come last because it ends in the data section, and code after it would land there.
std::string KindScript() {
  return "  .text\n  nop\n" + Caller(1, 242, 1) + Caller(2, 247, 1) + Caller(3, 221, 1) +
         kDenseArea + Caller(5, 212, 1) + Caller(6, 258, 2) + Caller(7, 257, 1) +
         Caller(8, 341, 1) + Caller(9, 339, 1) +
         kWaitEvent;
}

// Brings a supply unit, "Truck", and a miner, "Layer", with 4 mines into the sandbox. Each serves
// as the wrong kind of object for the other's natives.
class KindNativesTest : public KindNativesFixture {
 protected:
  KindNativesTest() {
    classes.Add<CSupplyUnit>(kClassSupplyUnit).Add<CMiner>(kClassMiner).Add<CBuilding>(kClassBuilding);
    ParRecord truck = UnitRecordOf("Truck", kGroundMovement);
    truck.fields[kValueClassId] = Num(kClassSupplyUnit);
    truck.fields.resize(116, Num(0));
    ParRecord layer = UnitRecordOf("Layer", kGroundMovement);
    layer.fields[kValueClassId] = Num(kClassMiner);
    layer.fields.resize(119, Num(0));
    layer.fields[kMinerValueMaxMines] = Num(4);
    LoadUnitRecords({truck, layer});
  }
  void SetUp() override {
    StartScript("Scripts\\Units\\Kinds.ubx", KindScript(),
                {InstallSupplyUnitNatives, InstallMinerNatives, InstallTransportNatives});
  }
  // The natives are taken out in the reverse of the order in which SetUp installs them.
  void TearDown() override { StopScript({UninstallTransportNatives, UninstallMinerNatives, UninstallSupplyUnitNatives}); }
};

TEST_F(KindNativesTest, TheNativesSitAtTheirNumbersAndAllHaveBodies) {
  const std::pair<i32, const char*> rows[] = {{204, "IsLinePattern"},   {212, "GetMineTargetX"},
                                              {220, "CanLayMineAt"},    {224, "StartLayingMine"},
                                              {241, "FindNearestSupplyCenter"}, {247, "NextRequester"},
                                              {258, "SetSupplyCenter"}, {263, "StartLoading"}};
  for (auto [index, name] : rows) EXPECT_STREQ(NativeRows()[std::size_t(index)].name, name) << index;
  // Taking the natives out first proves that the installers bring them back: 209 loses its body,
  // and after the run both blocks, 204 to 224 and 241 to 263, are complete.
  UninstallMinerNatives();
  UninstallSupplyUnitNatives();
  EXPECT_FALSE(HasOwnBody(209));
  ASSERT_TRUE(RunNativeInstallers()) << "the units' registration added the installers";
  for (i32 i = 204; i <= 224; ++i) EXPECT_TRUE(HasOwnBody(i)) << i;
  for (i32 i = 241; i <= 263; ++i) EXPECT_TRUE(HasOwnBody(i)) << i;
}

TEST_F(KindNativesTest, TheTransportNativesFollowTheSupplyBlockAndOtherKindsGetZero) {
  const std::pair<i32, const char*> rows[] = {{329, "AbandonObjectDelivery"}, {334, "FindPickUpPosition"},
                                              {336, "CanDropBuildingHere"},   {339, "GetDropPositionX"},
                                              {341, "GetNumberOfPassengers"}, {344, "IsUnloadingPassengers"},
                                              {346, "DropBuilding"},          {347, "UnloadPassengers"}};
  for (auto [index, name] : rows) EXPECT_STREQ(NativeRows()[std::size_t(index)].name, name) << index;
  UninstallTransportNatives();
  ASSERT_TRUE(RunNativeInstallers());
  for (i32 i = 329; i <= 347; ++i) EXPECT_TRUE(HasOwnBody(i)) << i;
  CUnit* layer = Scripted("Layer");
  CScriptInstance& script = *layer->GetScriptInstance();
  // A miner is no transport, so both the passenger count and the drop position come back as 0, as
  // they do for a handle of 0.
  EXPECT_EQ(script.CallFunction1(8, HandleOf(layer)), 0u);
  EXPECT_EQ(script.CallFunction1(9, HandleOf(layer)), 0u);
  EXPECT_EQ(script.CallFunction1(8, 0), 0u) << "no object";
}

TEST_F(KindNativesTest, TheRequesterWaitsWhenLessThanThreeCellsAway) {
  auto* truck = static_cast<CSupplyUnit*>(Scripted("Truck"));
  CUnit* requester = Scripted("Layer");
  CScriptInstance& script = *requester->GetScriptInstance();
  CSupplyRouteEntry entry;
  entry.requester.Reset(requester);
  i32 remaining = 0;
  truck->AddRouteEntry(entry, 0, remaining, 1);
  // Makes the entry just added the current one, so its requester is the object that is asked to
  // wait.
  truck->routeIndex = 0;
  truck->position = {0x2000, 0x2000, 0};
  const struct {
    i32 dx;
    i32 dy;
    u16 z;
    u32 waited;
  } cases[] = {{767, 0, 0, 60}, {768, 0, 0, 0}, {700, 134, 0, 60}, {700, 136, 0, 0}, {10, 0, 0x2000, 0}};
  for (const auto& c : cases) {
    requester->position = {u16(0x2000 + c.dx), u16(0x2000 + c.dy), c.z};
    script.CallFunction1(1, HandleOf(truck));
    // Reading through function 30 also clears the value, so a case without an event shows 0 and
    // not the 60 of an earlier one.
    EXPECT_EQ(script.CallFunction1(30, 0), c.waited) << c.dx << " " << c.dy << " " << c.z;
  }
  // Drops the truck's route links, among them the one to the requester, before the fixture is
  // taken down.
  truck->ReleaseLinks(0);
}

TEST_F(KindNativesTest, ArgumentsReachTheMinerAndOtherKindsAnswerZeroSilently) {
  CUnit* layer = Scripted("Layer");
  auto* truck = static_cast<CSupplyUnit*>(Scripted("Truck"));
  layer->PlaceAtCellEx(8, 10, 0, 0, 1, 1, 1, 0);
  CScriptInstance& script = *layer->GetScriptInstance();
  // Collects error lines from here to the end of the test, so the final check covers every call
  // with a null or wrong object.
  ReportedLines silent;
  EXPECT_EQ(script.CallFunction1(3, HandleOf(layer)), 4u) << "GetMineCount";
  EXPECT_EQ(script.CallFunction6(4, HandleOf(layer), 14, 12, 0, 10, 10), 1u) << "SetDenseMineArea";
  // Answers from the area set just before, which shows that its coordinates reached the miner.
  EXPECT_EQ(script.CallFunction1(5, HandleOf(layer)), 10u) << "GetMineTargetX";
  for (u32 other : {0u, HandleOf(truck)}) {
    EXPECT_EQ(script.CallFunction1(3, other), 0u);
    EXPECT_EQ(script.CallFunction6(4, other, 14, 12, 0, 10, 10), 0u);
  }
  // Now the miner is the wrong object: the supply natives must answer 0 for it and for a null
  // handle.
  for (u32 other : {0u, HandleOf(layer)}) {
    EXPECT_EQ(script.CallFunction1(2, other), 0u) << "NextRequester";
    EXPECT_EQ(script.CallFunction3(6, other, HandleOf(layer), 0), 0u) << "SetSupplyCenter";
  }
  // Here the object is right and only the centre is null. That is accepted silently, and
  // GetSupplyCenter then answers 0.
  EXPECT_EQ(script.CallFunction3(6, HandleOf(truck), 0, 0), 0u) << "a null centre";
  EXPECT_EQ(script.CallFunction1(7, HandleOf(truck)), 0u) << "GetSupplyCenter";
  EXPECT_TRUE(silent.lines.empty());
  layer->Remove(0, nullptr);
}

}  // namespace
