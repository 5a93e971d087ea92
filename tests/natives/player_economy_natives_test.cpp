// The player natives of money, limits, diplomacy and kept values, the numbering of every
// player native of this library, and the silent natives through a script's own calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/order.h"
#include "objects/player_record.h"
#include "players/player_operations.h"
#include "player_world_natives_fixture.h"
#include "script/native_slots.h"
#include "script/native_table.h"
#include "script/script_types.h"
#include "support/scoped_service.h"

namespace {

using namespace natives_testing;

// Index, name and argument types after the player (i int, s string, p player, u unit).
struct NumberedPlayerNative {
  i32 index;
  const char* name;
  const char* arguments;
};
// Overloads share a name and differ in arguments, as 1322, 1323 and 1324 do, so the number alone
// identifies a native. Names are compared letter by letter with the native rows and have to keep
// the rows' spelling, CreateBuliding included.
constexpr NumberedPlayerNative kPlayerNatives[] = {
    {1180, "SetRequiresBuildingsForProduction", ""},
    {1181, "SetRequiresBuildingsForProduction", "i"},
    {1182, "GetPlayerBankCapacity", ""},
    {1183, "SetPlayerBankCapacity", "i"},
    {1184, "GetBuildingsRecyclePercent", ""},
    {1185, "SetBuildingsRecyclePercent", "i"},
    {1186, "GetUnitsRecyclePercent", ""},
    {1187, "SetUnitsRecyclePercent", "i"},
    {1188, "CaptureProductionPoint", "i"},
    {1189, "InitPlayerBuildingsAmmoPercent", "i"},
    {1190, "InitPlayerUnitsAmmoPercent", "i"},
    {1191, "ReloadAllAmmo", ""},
    {1192, "RegenerateUnitsAmmoInArea", "iiii"},
    {1193, "RegenerateUnitsHPInArea", "iiii"},
    {1194, "SelectUnit", "ui"},
    {1195, "AddUnitToGroup", "ui"},
    {1196, "AddUnitsToGroup", "iiiiii"},
    {1202, "IsUnlimitedAmmo", ""},
    {1203, "SetUnlimitedAmmo", "i"},
    {1223, "SetObjectCountLimit", "is"},
    {1224, "RemoveAllProductionBuildings", ""},
    {1225, "RemoveProductionBuilding", "s"},
    {1226, "AddProductionBuilding", "si"},
    {1227, "AddProductionBuilding", "s"},
    {1228, "RemoveAllProductionUnits", ""},
    {1229, "RemoveProductionUnit", "s"},
    {1230, "AddProductionUnit", "si"},
    {1231, "AddProductionUnit", "s"},
    {1235, "GetBuildRadius", ""},
    {1236, "SetBuildRadius", "i"},
    {1243, "CreateBuliding", "iiiis"},
    {1244, "CreateUnit", "iiis"},
    {1246, "IsNeutral", "p"},
    {1247, "IsAlly", "p"},
    {1248, "IsEnemy", "p"},
    {1258, "CopyResearch", "p"},
    {1265, "DoNothing2", "i"},
    {1268, "DoNothing2", "i"},
    {1270, "DoNothing2", "i"},
    {1271, "DoNothing2", "i"},
    {1272, "DoNothing2", "i"},
    {1273, "DoNothing2", "i"},
    {1274, "DoNothing2", "i"},
    {1276, "DoNothing2", "u"},
    {1277, "DoNothing2", "u"},
    {1278, "DoNothing4", "iii"},
    {1279, "DoNothing4", "iii"},
    {1281, "IsCommandDisabled", "i"},
    {1282, "IsCommandEnabled", "i"},
    {1283, "EnableCommand", "ii"},
    {1284, "IsResearchInvented", "s"},
    {1285, "AddResearch", "s"},
    {1294, "GetCivilBuildingsLimit", ""},
    {1295, "SetCivilBuildingsLimit", "i"},
    {1296, "EnableCivilBuildingsLimit", "i"},
    {1297, "GetMilitaryBuildingsLimit", ""},
    {1298, "SetMilitaryBuildingsLimit", "i"},
    {1299, "EnableMilitaryBuildingsLimit", "i"},
    {1300, "GetCivilUnitsLimit", ""},
    {1301, "SetCivilUnitsLimit", "i"},
    {1302, "EnableCivilUnitsLimit", "i"},
    {1303, "GetMilitaryUnitsLimit", ""},
    {1304, "SetMilitaryUnitsLimit", "i"},
    {1305, "EnableMilitaryUnitsLimit", "i"},
    {1312, "IsPointLocated", "ii"},
    {1313, "IsPointLocated", "iii"},
    {1314, "GetStartingPointY", ""},
    {1315, "GetStartingPointX", ""},
    {1320, "GetUnit", "i"},
    {1321, "GetNumberOfActiveTrains", ""},
    {1322, "GetNumberOfBuildings", "iiii"},
    {1323, "GetNumberOfBuildings", "i"},
    {1324, "GetNumberOfBuildings", ""},
    {1325, "GetNumberOfUnits", "iiii"},
    {1326, "GetNumberOfUnits", "i"},
    {1327, "GetNumberOfUnits", ""},
    {1328, "GiveTo", "pu"},
    {1329, "GiveAllBuildingsTo", "piiii"},
    {1330, "GiveAllBuildingsTo", "p"},
    {1331, "GiveAllUnitsTo", "piiii"},
    {1332, "GiveAllUnitsTo", "p"},
    {1345, "GetScriptUnit", "i"},
    {1346, "GetScriptUnit", "iui"},
    {1347, "GetScriptUnit", "iu"},
    {1348, "GetScriptData", "i"},
    {1349, "SetScriptData", "ii"},
    {1350, "SetAlly", "p"},
    {1351, "SetNeutral", "p"},
    {1352, "SetEnemy", "p"},
    {1353, "GetMoney", ""},
    {1354, "SetMoney", "i"},
    {1355, "AddMoney", "i"},};

// An argument type outside these four becomes '?', a letter that no row of the table uses, so it
// shows up as a failed comparison and not as a missing argument.
char TypeLetter(ScriptTypeId type) {
  switch (type) {
    case ScriptTypeId::kInt: return 'i';
    case ScriptTypeId::kString: return 's';
    case ScriptTypeId::kPlayerScript: return 'p';
    case ScriptTypeId::kUnitHandle: return 'u';
    default: return '?';
  }
}

// Adds script functions that call AddMoney and the silent natives, so that tests can reach them
// through the script's own calls as well as by a direct Call.
class PlayerEconomyNativesTest : public PlayerWorldNativesTest {
 protected:
  void SetUp() override {
    PlayerWorldNativesTest::SetUp();
    std::string text = NativesScript();
    // The last number is how many words the native pops, player included: AddMoney takes a player
    // and an amount, so 2, and the DoNothing4 natives take a player and three ints, so 4.
    text += NativeCaller(NativeFunction(1355), 1355, 2);
    for (int n : {1265, 1268, 1270, 1271, 1272, 1273, 1274, 1276, 1277})
      text += NativeCaller(NativeFunction(n), n, 2);
    for (int n : {1278, 1279}) text += NativeCaller(NativeFunction(n), n, 4);
    // make_unique runs before the assignment frees the old archive, so without this reset the two
    // would exist side by side for a while.
    archive.reset();
    archive = std::make_unique<script_testing::ScriptArchive>(std::vector<script_testing::ScriptFile>{
        {"Scripts\\Units\\Natives.ubx", script_testing::Assemble(text), 7, 1, ""}});
  }
  u32 Counter(i32 n, i32 counter) { return Player(n).statistics.counters[counter]; }
};

TEST_F(PlayerEconomyNativesTest, EveryPlayerNativeSitsAtItsNumberWithItsOwnBody) {
  // A row added to or dropped from the table has to change this number too, so a native can't slip
  // out of the check unnoticed.
  EXPECT_EQ(std::size(kPlayerNatives), 92u);
  for (const NumberedPlayerNative& native : kPlayerNatives) {
    const NativeRow& row = NativeRows()[std::size_t(native.index)];
    EXPECT_STREQ(row.name, native.name) << native.index;
    std::string types;
    for (i32 i = 0; i < row.ArgumentCount(); ++i) types += TypeLetter(row.arguments[i]);
    EXPECT_EQ(types, native.arguments) << native.index;
    EXPECT_TRUE(HasOwnBody(native.index)) << native.index << " " << native.name;
  }
  // The bodies come off before the builtin natives and go back on after them. Reinstalling
  // matters, as the test found the natives installed and has to leave them so.
  UninstallNativeBodies();
  UninstallBuiltinNatives();
  for (const NumberedPlayerNative& native : kPlayerNatives) EXPECT_FALSE(HasOwnBody(native.index));
  ASSERT_TRUE(InstallBuiltinNatives(&CurrentScriptStream));
  ASSERT_TRUE(InstallNativeBodies());
}

// The silent natives pop their words: the script's own call after them still adds money.
TEST_F(PlayerEconomyNativesTest, TheSilentNativesPopTwoOrFourWordsAndSayNothing) {
  // AddMoney stores only what the bank has room for, so without this capacity the 40 below could
  // be lost in part or whole.
  Player(kFirst).bankCapacity = 1000;
  const u32 player = Handle(kFirst);
  for (int n : {1265, 1268, 1270, 1271, 1272, 1273, 1274, 1276, 1277})
    EXPECT_EQ(Script().CallFunction3(u32(NativeFunction(n)), player, 7, 0), 0u) << n;
  for (int n : {1278, 1279})
    EXPECT_EQ(Script().CallFunction4(u32(NativeFunction(n)), player, 1, 2, 3), 0u) << n;
  Script().CallFunction3(u32(NativeFunction(1355)), player, 40, 0);
  // With a null player the money goes nowhere and one line is printed. As it is the single line
  // expected, it also shows that the silent calls before it printed none.
  Script().CallFunction3(u32(NativeFunction(1355)), 0, 5, 0);
  EXPECT_EQ(Player(kFirst).money, 40);
  EXPECT_EQ(Lines(), std::vector<std::string>{"\nError in script -> (00000000)->AddMoney(5)"});
}

TEST_F(PlayerEconomyNativesTest, MoneyCountsWhatWasStoredAndTheBankLosesWhatFindsNoRoom) {
  // Setting money empties the store and then adds what fits. With capacity 300 and 200 stored, a
  // set to 500 ends at 300 and counts 300 as earned, not the difference of 100; a set to 20 counts
  // 20. Changing the capacity counts nothing: 400 stored fall to 100 when the capacity does, and
  // stay 400 when it rises to 900.
  struct Case {
    const char* name;
    i32 capacity, stored;
    i32 native;
    i32 amount;
    i32 wantMoney, wantBank, wantCounted, wantCapacityTotal;
  } cases[] = {
      {"no room", 100, 100, 1355, 50, 100, 100, 0, 100},
      {"set beyond the bank", 300, 200, 1354, 500, 300, 300, 300, 300},
      {"set within the bank", 300, 200, 1354, 20, 20, 20, 20, 300},
      {"bank lowered", 500, 400, 1183, 100, 100, 100, 0, 100},
      {"bank raised", 500, 400, 1183, 900, 400, 400, 0, 900},
  };
  for (const Case& c : cases) {
    CPlayer& player = Player(kFirst);
    // The cases share one player, and the counters would add up from case to case without this.
    player.statistics = {};
    player.bankCapacity = player.capacityTotal = c.capacity;
    player.bankStored = player.money = c.stored;
    Call(c.native, {Handle(kFirst), u32(c.amount)});
    EXPECT_EQ(player.money, c.wantMoney) << c.name;
    EXPECT_EQ(player.bankStored, c.wantBank) << c.name;
    EXPECT_EQ(player.capacityTotal, c.wantCapacityTotal) << c.name;
    EXPECT_EQ(Counter(kFirst, kStatisticMoneyEarned), u32(c.wantCounted)) << c.name;
    EXPECT_EQ(Counter(kFirst, kStatisticMoneyReceived), u32(c.wantCounted)) << c.name;
    EXPECT_EQ(Call(1353, {Handle(kFirst)}), u32(c.wantMoney)) << c.name;
    EXPECT_EQ(Call(1182, {Handle(kFirst)}), 0u) << c.name;
  }
  EXPECT_TRUE(Lines().empty());
}

TEST_F(PlayerEconomyNativesTest, LimitsKeepWhatIsSetAndTheEnableNativesChangeNothing) {
  struct Case {
    i32 set, get, enable;
    CPlayerLimit CPlayer::*limit;
  } cases[] = {
      {1304, 1303, 1305, &CPlayer::militaryUnitsLimit},
      {1301, 1300, 1302, &CPlayer::civilUnitsLimit},
      {1298, 1297, 1299, &CPlayer::militaryBuildingsLimit},
      {1295, 1294, 1296, &CPlayer::civilBuildingsLimit},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(c.get, {Handle(kFirst)}), u32(kDefaultLimit)) << c.get;
    // A negative limit is kept as it is, neither clamped nor refused, and comes back as the same
    // 32-bit pattern.
    Call(c.set, {Handle(kFirst), u32(-7)});
    // Enabling leaves both the stored -7 and the enabled flag as they were, so the flag still
    // reads 0.
    Call(c.enable, {Handle(kFirst), 1});
    EXPECT_EQ(Call(c.get, {Handle(kFirst)}), u32(-7)) << c.get;
    EXPECT_EQ((Player(kFirst).*c.limit).enabled, 0u) << c.enable;
  }
  Call(1304, {0, 5});
  EXPECT_EQ(Lines(), std::vector<std::string>{Line("SetMilitaryUnitsLimit", 0, "()")});
}

// The diplomacy orders as the players' operations receive them: "enemy i j" and so on.
class TDiplomacy final : public IPlayerOperations {
 public:
  void DeclareEnemy(i32 i, i32 j) override { Note("enemy", i, j); }
  void DeclareNeutral(i32 i, i32 j) override { Note("neutral", i, j); }
  void ProposeAlliance(i32 i, i32 j) override { Note("ally", i, j); }
  // One list for the three kinds keeps the order in which calls arrive, so the test can compare
  // kind, direction and sequence at once.
  void Note(const char* what, i32 i, i32 j) {
    calls.push_back(std::string(what) + " " + std::to_string(i) + " " + std::to_string(j));
  }
  std::vector<std::string> calls;
};

TEST_F(PlayerEconomyNativesTest, RelationsAnswerTheOthersBitAndTheOrdersNeedBothPlayers) {
  TDiplomacy diplomacy;
  testing_support::ScopedService<IPlayerOperations> operations{playerOperations, diplomacy};
  // The pool is counted before and after the three orders; an order that was not released would
  // raise the second count.
  const u16 liveOrders = OrderPool().GetLiveCount();
  Call(1352, {Handle(kSecond), Handle(kFirst)});
  Call(1351, {Handle(kFirst), Handle(kSecond)});
  Call(1350, {Handle(kFirst), Handle(kFirst)});
  EXPECT_EQ(diplomacy.calls, (std::vector<std::string>{"enemy 6 3", "neutral 3 6", "ally 3 3"}));
  EXPECT_EQ(OrderPool().GetLiveCount(), liveOrders) << "every order is released";

  slots[kSecond]->SetEnemyBits(u16(1u << kFirst));
  // The answer is the other player's bit from the mask, not 0 or 1: kFirst is slot 3, so 1 << 3
  // gives 8.
  EXPECT_EQ(Call(1248, {Handle(kSecond), Handle(kFirst)}), 8u);
  EXPECT_EQ(Call(1246, {Handle(kSecond), Handle(kFirst)}), 0u);
  // Making the player neutral also takes it out of the enemy bits, so the two relations exclude
  // each other: 1246 now gives 8 and 1248 gives 0.
  slots[kSecond]->SetNeutralBits(u16(1u << kFirst));
  EXPECT_EQ(Call(1246, {Handle(kSecond), Handle(kFirst)}), 8u);
  EXPECT_EQ(Call(1248, {Handle(kSecond), Handle(kFirst)}), 0u);
  EXPECT_EQ(Call(1247, {Handle(kFirst), Handle(kFirst)}), 8u);
  // Questions with a null player on either side answer 0 without a line, unlike the orders below,
  // which print one and do not reach the operations.
  EXPECT_EQ(Call(1247, {Handle(kFirst), 0}), 0u);
  EXPECT_EQ(Call(1246, {0, Handle(kFirst)}), 0u);
  EXPECT_TRUE(Lines().empty());
  Call(1352, {Handle(kFirst), 0});
  Call(1350, {0, Handle(kSecond)});
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line("SetEnemy", Handle(kFirst), Hex(0)),
                                               Line("SetAlly", 0, Hex(Handle(kSecond)))}));
  EXPECT_EQ(diplomacy.calls.size(), 3u);
}

TEST_F(PlayerEconomyNativesTest, ScriptDataGrowsWithZerosAndAnUnkeptUnitOffTheMapReadsNull) {
  // Writing index 5 fills the gap below it with zeros. Reading past the end or at a negative index
  // gives 0, and the write at -1 passes without a line.
  Call(1349, {Handle(kFirst), 5, 7});
  Call(1349, {Handle(kFirst), u32(-1), 9});
  for (auto [index, want] : {std::pair{4u, 0u}, {5u, 7u}, {6u, 0u}, {u32(-3), 0u}})
    EXPECT_EQ(Call(1348, {Handle(kFirst), index}), want) << index;
  // The slot is shared by the player's parts in every world.
  EXPECT_EQ(slots[kFirst]->GetScriptData(5), 7);

  CUnit* kept = UnitOf(kFirst, 20, 20);
  CUnit* unkept = UnitOf(kFirst, 22, 20);
  // The last word asks for the unit to be kept. 1347 has no such word and stores the unit unkept.
  Call(1346, {Handle(kFirst), 1, HandleOf(kept), 1});
  Call(1347, {Handle(kFirst), 2, HandleOf(unkept)});
  // A null unit does not clear the entry: index 2 still answers with the unit stored before.
  Call(1347, {Handle(kFirst), 2, 0});
  EXPECT_EQ(Call(1345, {Handle(kFirst), 2}), HandleOf(unkept));
  // Off the map the two differ: the kept unit can still be read, while the other reads as 0
  // although its index was not cleared.
  kept->Remove(0, nullptr);
  unkept->Remove(0, nullptr);
  EXPECT_EQ(Call(1345, {Handle(kFirst), 1}), HandleOf(kept));
  EXPECT_EQ(Call(1345, {Handle(kFirst), 2}), 0u);
  EXPECT_EQ(Call(1345, {Handle(kFirst), 99}), 0u);
  EXPECT_TRUE(Lines().empty());
  Call(1346, {0, 1, HandleOf(kept), 1});
  EXPECT_EQ(Lines(), std::vector<std::string>{Line("GetScriptUnit", 0, "(1)")});
}

}  // namespace
