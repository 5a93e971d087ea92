// The player natives of defeat and victory, identity, permissions, statistics and camera, and
// the numbering of every computer-player, result, buffer and strike native.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/translation.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "player_natives_fixture.h"
#include "players/statistics_values.h"
#include "script/native_slots.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"

namespace {

using namespace natives_testing;

// Renders a row as result, name and argument types so that a whole row is compared as one string,
// for example "int UB_GetStatisticValue(int,int)". Overloads that share a name stay distinct
// through their arguments.
std::string PlayerRowSignature(const NativeRow& row) {
  std::string text = std::string(ScriptTypeName(row.result)) + " " + row.name + "(";
  // The comma goes before every argument but the first, so a row without arguments ends in "()".
  for (i32 i = 0; i < row.ArgumentCount(); ++i) text += (i ? "," : "") + std::string(ScriptTypeName(row.arguments[i]));
  return text + ")";
}

TEST_F(PlayerNativesTest, EveryPlayerNativeOfTheFourModulesHasItsRowAndABody) {
  struct Row {
    i32 index;
    const char* signature;
  };
  // The player itself is not in these signatures: it is the owner of the row, and calls pass its
  // handle as the first word. The indices have gaps, so each row carries its number.
  const Row rows[] = {
      {1197, "void RemoveArtileryOrAirStrike(int)"},
      {1198, "void SetArtileryOrAirStrikeCount(int,int)"},
      {1199, "int GetArtileryOrAirStrikeCount(int)"},
      {1200, "void AddArtileryOrAirStrike_2(int,int)"},
      {1201, "int AddArtileryOrAirStrike(string,string,int,int,int,int,int,string,int,int)"},
      {1204, "void SetProductionFrequency(int)"},
      {1205, "void AddAIRecordRole(string,int,int)"},
      {1206, "void SetIsMainBasePlayer(int)"},
      {1207, "int IsAllowedTransportFromWorldToWorld(int,int)"},
      {1208, "void SetAllowTransportFromToWorld(int,int)"},
      {1209, "void SetAllowTransportBetweenWorlds(int,int,int)"},
      {1210, "void SetAllowTransportFromWorldToWorld(int,int,int)"},
      {1211, "int MakeBombingAttack(int,int,string,string,int,int,int,int,int)"},
      {1212, "int MakeBombingAttack(int,int,string,int,int,int,int,int,int)"},
      {1213, "void RemoveWorldMapSign(int,int,int)"},
      {1214, "void AddWorldMapSign(int,int,int,int,int)"},
      {1217, "int UB_GetStatisticValue(int,int)"},
      {1218, "int UB_GetStatisticValue(int)"},
      {1219, "int UB_IsSpyingPlayer(PlayerScript)"},
      {1220, "int UB_IsSpyingPlayer(int)"},
      {1221, "void UB_SpyPlayer(PlayerScript,int,int)"},
      {1222, "void UB_SpyPlayer(int,int,int)"},
      {1237, "int IsGiveUnitsEnabled()"},
      {1238, "void EnableGiveUnits(int)"},
      {1245, "PlayerScript GetChosenEnemy()"},
      {1249, "int IsInGame()"},
      {1250, "int IsGiveMoneyEnabled()"},
      {1251, "void EnableGiveMoney(int)"},
      {1252, "int GetAttackPeriod()"},
      {1253, "void SetAttackPeriod(int)"},
      {1254, "void ClearAIValues()"},
      {1255, "void AddAIValue(int)"},
      {1256, "void ClearAIUnits()"},
      {1257, "void AddAIUnit(UnitHandle)"},
      {1259, "void SetStatisticBitmap(string)"},
      {1260, "int IsEnabledStatistics()"},
      {1261, "void EnableStatistics(int)"},
      {1262, "void SetAIScript(string)"},
      {1263, "void SetAIScaleFactors(int,int)"},
      {1264, "void SetAIParam4(int)"},
      {1266, "void SetAIParam3(int)"},
      {1267, "void SetAIParam2(int)"},
      {1269, "void SetAIParam1(int)"},
      {1275, "void ChooseEnemy(PlayerScript)"},
      {1280, "int GetRace()"},
      {1286, "void SetSideColor(int)"},
      {1287, "int GetSideColor()"},
      {1288, "int GetIFFNumber()"},
      {1289, "int GetIFF()"},
      {1290, "void SetPointToQuarter(int,int,int,int)"},
      {1291, "void SetPointToAvoid(int,int,int,int)"},
      {1292, "void SetPointToGuard(int,int,int,int)"},
      {1293, "void SetPointToAssemble(int,int,int,int)"},
      {1306, "string GetName()"},
      {1307, "void SetName(string)"},
      {1308, "void MoveCameraForPlayer(int,int,int,int,int,int,int,int)"},
      {1309, "void SetCameraForPlayer(int,int,int,int,int,int)"},
      {1310, "void Victory()"},
      {1311, "void Defeat()"},
      {1316, "void AIEnableFeatures3(int,int)"},
      {1317, "void AIEnableFeatures2(int,int)"},
      {1318, "void AIEnableFeatures(int,int)"},
      {1319, "void AIEnable(int)"},
      {1333, "void SortSavedUnitsBuffer(int,int)"},
      {1334, "int CopySavedUnitsBuffer(int,int,int,string,int,int)"},
      {1335, "int AppendSavedUnitsBuffer(int,int)"},
      {1336, "void ResetSavedUnits(int)"},
      {1337, "int RestoreUnitsAt(int,int,int,int,string,int,int)"},
      {1338, "int RestoreUnitsAt(int,int,int,int)"},
      {1339, "int GetSavedUnitsCount(int,string)"},
      {1340, "int GetSavedUnitsCount(int)"},
      {1341, "int SaveHuman(int,int,HumanHandle)"},
      {1342, "int SaveUnit(int,int,UnitHandle)"},
      {1343, "int SaveUnitsFromArea(int,int,int,int,int,int,string)"},
      {1344, "int SaveUnits(int,int,string)"},
  };
  // Pins the size of the table, so that a row deleted by mistake fails the test instead of going
  // unchecked.
  ASSERT_EQ(std::size(rows), 75u);
  for (const Row& row : rows) {
    // The native's number is used directly as its index in the table, so inserting or removing a
    // row there shifts every later native and shows up here.
    const NativeRow& native = NativeRows()[std::size_t(row.index)];
    EXPECT_EQ(PlayerRowSignature(native), row.signature) << row.index;
    EXPECT_EQ(native.owner, ScriptTypeId::kPlayerScript) << row.index;
    EXPECT_TRUE(HasOwnBody(row.index)) << row.index;
  }
}

class PlayerResultNativesTest : public PlayerNativesTest {
 protected:
  void SetUp() override {
    PlayerNativesTest::SetUp();
    host = new CMissionScriptHost;
    level.SetMissionHost(host);
  }
  void TearDown() override {
    // The level gives up its pointer before the host is released; otherwise it would hold on to an
    // object that may be gone while the base fixture tears down.
    level.SetMissionHost(nullptr);
    host->Release();
    PlayerNativesTest::TearDown();
  }
  CMissionScriptHost* host = nullptr;
};

TEST_F(PlayerResultNativesTest, ALocalDefeatEndsTheMissionOnceAndASecondOnlyReports) {
  Call(1311, {Handle(kLocal)});
  EXPECT_EQ(host->missionResult, 0);
  EXPECT_EQ(Call(1249, {Handle(kLocal)}), 0u);
  // A defeat reports 0 to the session and stores 0 as the mission result. The in-game query
  // answers 0 from then on, which is what turns the later calls away.
  EXPECT_EQ(session.results, std::vector<i32>{0});
  // This test loads no language table, and the box receives the translation key itself.
  EXPECT_EQ(screens.resultBoxes, std::vector<std::u16string>{u"translateDefeatMessage"});
  EXPECT_TRUE(Lines().empty());
  // The player is already out of the game, so both a second defeat and a late victory only print
  // their line. The session and the result box keep their single entry.
  Call(1311, {Handle(kLocal)});
  Call(1310, {Handle(kLocal)});
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line("Defeat", Handle(kLocal), "()"),
                                               Line("Victory", Handle(kLocal), "()")}));
  EXPECT_EQ(session.results.size(), 1u);
  EXPECT_EQ(screens.resultBoxes.size(), 1u);
}

TEST_F(PlayerResultNativesTest, VictorySendsOneOnlyWhileItsResultIsPendingAndAHumanIsBeaten) {
  struct Case {
    bool clearPending;
    bool allyOut;
    i32 sent;
  };
  // The three cases trace the choice of the sent value: 1 with the pending bit set, 2 once it is
  // cleared, and again 1 when the ally is out as well.
  for (const Case& c : {Case{false, false, 1}, Case{true, false, 2}, Case{false, true, 1}}) {
    // The previous round's victory took the player out of the game and cleared its pending bit.
    // Both are put back, or the next call would only print a line.
    AI(kLocal).featureWord |= kAIInGameBit;
    AI(kLocal).featureWord2 = 0xFFFFFFFF;
    // The last word 0 makes the native clear the bits of the mask instead of setting them, so this
    // case starts with no result pending.
    if (c.clearPending) Call(1317, {Handle(kLocal), 0x80000000, 0});
    // The ally is not put back afterwards, so this case has to stay last in the list.
    if (c.allyOut) AI(kAlly).featureWord &= ~kAIInGameBit;
    session.results.clear();
    Call(1310, {Handle(kLocal)});
    // The victor counts itself among the players out of the game.
    EXPECT_EQ(session.results, std::vector<i32>{c.sent}) << c.clearPending << c.allyOut;
    EXPECT_EQ(host->missionResult, 1);
    // The bit is gone after each victory, whichever value was sent. The defeat below depends on
    // that.
    EXPECT_EQ(AI(kLocal).featureWord2 & kAIResultPendingBit, 0u);
  }
  // A sent result is not sent again: the next defeat sends 2.
  AI(kLocal).featureWord |= kAIInGameBit;
  // Only the in-game bit was restored above, so the defeat is accepted but finds no pending
  // result. It therefore sends 2 where a first defeat sends 0.
  session.results.clear();
  Call(1311, {Handle(kLocal)});
  EXPECT_EQ(session.results, std::vector<i32>{2});
  // Other players get no message for a victory.
  Call(1310, {Handle(kComputer)});
  EXPECT_EQ(screens.messageBoxes.size(), 0u);
}

TEST_F(PlayerResultNativesTest, AnotherPlayersDefeatShowsItsEliminationUntilTheMissionEndBox) {
  SetTranslationHook(&TranslateHook);
  // The stream is built from the addresses of this buffer's data and size, so the buffer has to be
  // declared first and outlive the stream.
  testing_support::OwnedBuffer buffer(
      testing_support::LanguageFile({{"translateEliminatedMessage", u"<%0> is out"}}));
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  ASSERT_TRUE(LoadLanguageFile(stream));
  Call(1311, {Handle(kComputer)});
  // The hook and the table are set through free functions and outlast the test object, so both are
  // reset before later tests run.
  SetTranslationHook(nullptr);
  ClearTranslationTable();
  // The placeholder <%0> is filled with the beaten player's name, here "Robot".
  EXPECT_EQ(screens.messageBoxes, std::vector<std::u16string>{u"Robot is out"});
  EXPECT_TRUE(screens.resultBoxes.empty());
  // A defeat of a player other than the local one leaves the mission running: no result box, and
  // nothing sent to the session.
  EXPECT_TRUE(session.results.empty());
  // Once the end of the mission has been shown, further eliminations open no box, so the count
  // stays at 1. The ally still leaves the game.
  missionResultShown = true;
  Call(1311, {Handle(kAlly)});
  EXPECT_EQ(screens.messageBoxes.size(), 1u);
  EXPECT_EQ(Call(1249, {Handle(kAlly)}), 0u);
}

TEST_F(PlayerResultNativesTest, IdentityPermissionsAndTheMainBaseMarkKeepTheirRanges) {
  EXPECT_EQ(Call(1289, {Handle(kAlly)}), 2u);
  EXPECT_EQ(Call(1288, {Handle(kAlly)}), PlayerOf(kAlly).iffNumber);
  EXPECT_EQ(Call(1280, {Handle(kComputer)}), 2u);
  // 15 is the highest colour accepted. 16 and 0xFFFFFFFF, which is -1 as a signed number, are
  // ignored and not clamped, so the getter still answers 15.
  Call(1286, {Handle(kAlly), 15});
  Call(1286, {Handle(kAlly), 16});
  Call(1286, {Handle(kAlly), 0xFFFFFFFF});
  EXPECT_EQ(Call(1287, {Handle(kAlly)}), 15u);

  // Each pair is the enabling native and its query. Both permissions start granted, and the fields
  // checked after the loop show that each native reached its own flag.
  for (auto [enable, is] : {std::pair{1238, 1237}, std::pair{1251, 1250}}) {
    EXPECT_EQ(Call(is, {Handle(kAlly)}), 1u) << is;
    Call(enable, {Handle(kAlly), 0});
    EXPECT_EQ(Call(is, {Handle(kAlly)}), 0u) << is;
  }
  EXPECT_EQ(slots[kAlly]->allowGiveUnits, 0u);
  EXPECT_EQ(slots[kAlly]->allowGiveMoney, 0u);

  struct Mark {
    u8 before;
    u32 flag;
    u8 after;
  };
  // Flag 1 raises a world flag of 1 to 2, and flag 0 takes 2 back to 1. A world flag of 0 stays 0
  // even when the mark is asked for, and clearing an unmarked 1 changes nothing.
  for (const Mark& m : {Mark{0, 1, 0}, Mark{1, 1, 2}, Mark{2, 0, 1}, Mark{1, 0, 1}}) {
    PlayerOf(kAlly).worldFlag = m.before;
    Call(1206, {Handle(kAlly), m.flag});
    EXPECT_EQ(PlayerOf(kAlly).worldFlag, m.after) << int(m.before) << " " << m.flag;
  }
}

TEST_F(PlayerResultNativesTest, StatisticsAnswerTheirCountersAndZeroOutsideTheTable) {
  CPlayerRecord& record = PlayerOf(kAlly).statistics;
  // The arguments are the statistic, the entry within it and the amount. A plain counter such as 3
  // uses entry 0, while the tables use the entry as an index.
  AddStatisticValue(record, 3, 0, 7);
  AddStatisticValue(record, kStatisticUnitsDestroyed, 4, 5);
  AddStatisticValue(record, kStatisticExperienceLosses, 8, 6);
  AddStatisticValue(record, kStatisticScore, 0, 9);
  // The tables' first entries, which a one-value read of a table number would reach.
  AddStatisticValue(record, kStatisticBuildingsDestroyed, 0, 11);
  AddStatisticValue(record, kStatisticUnitsDestroyed, 0, 12);
  AddStatisticValue(record, kStatisticHumansKilled, 0, 13);
  AddStatisticValue(record, kStatisticExperienceLosses, 0, 14);
  struct Case {
    std::vector<u32> words;
    u32 value;
  };
  // The first word is the native and the rest are its arguments after the player. Statistic 3
  // holds 7, yet the two-value form answers 0 for it, because that form reads only the tables. An
  // entry past the end, such as 16 in table 26, also answers 0.
  const Case cases[] = {
      {{1218, 3}, 7},     {{1218, 29}, 9},     {{1218, 25}, 0},    {{1218, 33}, 0},
      {{1217, 26, 4}, 5}, {{1217, 28, 8}, 6},  {{1217, 28, 9}, 0}, {{1217, 26, 16}, 0},
      {{1217, 3, 0}, 0},  {{1218, 0xFFFFFFFF}, 0},
      // The one-value form answers 0 for every table, the two-value form reads them.
      {{1218, 26}, 0},    {{1218, 27}, 0},     {{1218, 28}, 0},    {{1217, 25, 0}, 11},
      {{1217, 26, 0}, 12}, {{1217, 27, 0}, 13}, {{1217, 28, 0}, 14},
  };
  for (const Case& c : cases) {
    std::vector<u32> words = {Handle(kAlly)};
    // The player's handle takes the place of the native's number, so {1217, 26, 4} becomes a call
    // of 1217 with the handle, 26 and 4.
    words.insert(words.end(), c.words.begin() + 1, c.words.end());
    EXPECT_EQ(Call(i32(c.words[0]), words), c.value) << c.words[0] << " " << c.words[1];
  }
  Call(1261, {Handle(kAlly), 0});
  EXPECT_EQ(Call(1260, {Handle(kAlly)}), 0u);

  // The ally's bitmap does not reach the session; only the two calls for the local player are
  // recorded. A null text is passed on as an empty string.
  Call(1259, {Handle(kAlly), Text("Other")});
  Call(1259, {Handle(kLocal), Text("Pictures\\End")});
  Call(1259, {Handle(kLocal), 0});
  EXPECT_EQ(session.bitmaps, (std::vector<std::string>{"Pictures\\End", ""}));
}

TEST_F(PlayerResultNativesTest, OnlyTheShownPlayerMovesTheCameraOfItsWorld) {
  // The player has no interface yet, so the call is dropped without moving a camera. The same call
  // is recorded once an interface is attached.
  Call(1309, {Handle(kLocal), 1, 2, 3, 4, 5, 6});
  EXPECT_TRUE(screens.cameras.empty());
  CPlayerInterface shown;
  PlayerOf(kLocal).SetInterface(&shown);
  Call(1309, {Handle(kLocal), 1, 2, 3, 4, 5, 6});
  Call(1308, {Handle(kLocal), 1, 2, 3, 4, 5, 6, 7, 8});
  // The interface is a local object and the player outlives it, so it is detached before the test
  // ends.
  PlayerOf(kLocal).SetInterface(nullptr);
  // The seventh value, 0, is not among the words of the calls. The two extra words of 1308 come
  // after it, so 7 and 8 stand at the end.
  EXPECT_EQ(screens.cameras, (std::vector<std::vector<i32>>{{1, 2, 3, 4, 5, 6, 0}, {1, 2, 3, 4, 5, 6, 0, 7, 8}}));
}

TEST_F(PlayerResultNativesTest, NamesAreHandedOutAsUTF16OnceUntilTheyChange) {
  // Collects 16-bit units until a zero unit or a failed read. The text's own length gives the next
  // address: "Ally" is read at offsets 0, 2, 4 and 6, and the zero at 8 ends the loop.
  auto read = [](u32 address) {
    std::u16string text;
    for (u16 unit = 0; ScriptMachine().Memory().Read16(address + 2 * u32(text.size()), unit) && unit;)
      text += char16_t(unit);
    return text;
  };
  const u32 first = Call(1306, {Handle(kAlly)});
  ASSERT_NE(first, 0u);
  EXPECT_EQ(read(first), u"Ally");
  const u32 used = ScriptMachine().TextHeap().UsedBytes();
  // Scripts may ask for a name on every tick, so a repeated call has to return the same address. A
  // fresh copy each time would make the heap figure below grow.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(Call(1306, {Handle(kAlly)}), first);
  EXPECT_EQ(ScriptMachine().TextHeap().UsedBytes(), used);
  Call(1307, {Handle(kAlly), Text("Renamed")});
  const u32 renamed = Call(1306, {Handle(kAlly)});
  EXPECT_EQ(read(renamed), u"Renamed");
  // Seven characters and a terminator make 8 bytes for the argument. The renamed player's own text
  // therefore adds nothing to the net use of the heap.
  EXPECT_EQ(ScriptMachine().TextHeap().UsedBytes(), used + 8);  // the text of "Renamed"
  EXPECT_TRUE(Lines().empty());
}

TEST_F(PlayerResultNativesTest, ANullOrStalePlayerPrintsItsLineAndAnswersZero) {
  CPlayer* stale = new CPlayer;
  // The handle is made while the player is alive and kept after the delete, so it is not zero but
  // no longer leads to an object.
  const u32 staleHandle = PlayerHandle(ScriptMachine(), stale);
  delete stale;
  struct Case {
    i32 native;
    const char* line;  // null: quiet
  };
  const Case cases[] = {
      {1311, "Defeat()"},          {1310, "Victory()"},         {1307, "SetName('')"},
      {1306, "GetName()"},         {1289, "GetIFF()"},          {1288, "GetIFFNumber()"},
      {1287, "GetSideColor()"},    {1286, "SetSideColor()"},    {1280, "GetRace()"},
      {1206, "SetIsMainBasePlayer()"}, {1260, "IsEnabledStatistics()"},
      {1259, "SetStatisticBitmap()"},  {1218, "UB_GetStatisticValue()"},
      {1217, "UB_GetStatisticValue()"}, {1238, nullptr}, {1237, nullptr}, {1251, nullptr},
      {1250, nullptr},             {1261, nullptr},             {1309, nullptr},
      {1308, nullptr},
  };
  for (u32 handle : {0u, staleHandle}) {
    for (const Case& c : cases) {
      Lines().clear();
      // Nine words cover the longest native here, the camera move with eight values after the
      // player. Shorter natives leave the rest unread, and a text argument of 0 prints as ''.
      EXPECT_EQ(Call(c.native, {handle, 0, 0, 0, 0, 0, 0, 0, 0}), 0u) << c.native;
      const std::vector<std::string> expected =
          c.line ? std::vector<std::string>{Line("", handle, c.line)} : std::vector<std::string>{};
      EXPECT_EQ(Lines(), expected) << c.native;
    }
  }
  // The two camera natives print nothing for a missing player, so this is the check that they did
  // nothing either.
  EXPECT_TRUE(screens.cameras.empty());
}

}  // namespace
