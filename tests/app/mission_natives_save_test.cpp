// What the mission natives keep in a world travels with a saved game: the host's game
// rectangle, timers, result and sound switches, and the world's map signs.
// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include <vector>

#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/worlds.h"
#include "natives_session_fixture.h"
#include "script/native_descriptor.h"

namespace {

using session_test::NativesSessionTest;

class MissionNativesSaveTest : public NativesSessionTest {
 protected:
  static void Call(i32 index, std::vector<u32> words) {
    NativeTable[index](ScriptMachine(), words);
  }
};

TEST_F(MissionNativesSaveTest, RectangleTimersResultSwitchesAndSignsSurviveASavedGame) {
  ASSERT_EQ(Start(), 1);
  ASSERT_NE(worlds[0], nullptr);
  CMissionScriptHost* host = worlds[0]->missionHost;
  ASSERT_NE(host, nullptr);
  const u32 handle = host->ScriptHandle();
  Call(2245, {handle, 4, 8, 60, 0});
  Call(2314, {handle, 2, 25});
  Call(2313, {handle, 6});
  Call(2261, {handle, 0});
  Call(2282, {handle, 1});
  Call(2247, {handle, 10, 12, 0, 3, u32(-1)});
  Call(2247, {handle, 11, 12, 1, 4, 500});
  const u32 firstSign = worlds[0]->signs[0].number;

  ASSERT_EQ(Save("Save\\mission.sav"), 1) << LastSaveFailure().Text();
  // Changed after saving: what the checks below see comes from the file.
  Call(2245, {handle, 0, 0, 0, 0});
  Call(2314, {handle, 2, 0});
  Call(2261, {handle, 1});
  Call(2246, {handle, 10, 12, 0});
  ASSERT_EQ(Load("Save\\mission.sav"), 1) << LastLoadFailure().Text();
  ASSERT_NE(worlds[0], nullptr);
  const CMissionScriptHost* loaded = worlds[0]->missionHost;
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->gameRect.left, 4);
  EXPECT_EQ(loaded->gameRect.top, 8);
  EXPECT_EQ(loaded->gameRect.right, 60);
  EXPECT_EQ(loaded->gameRect.bottom, 0);
  EXPECT_EQ(loaded->timerPeriods[2], 25);
  EXPECT_EQ(loaded->missionResult, 6);
  EXPECT_EQ(loaded->interfaceSwitches, kUnitSoundsOff | kMissionGoalsButton);
  const CSignArray& signs = worlds[0]->signs;
  ASSERT_EQ(signs.GetSize(), 2);
  EXPECT_EQ(signs[0].number, firstSign);
  EXPECT_EQ(signs[0].time, -1);
  EXPECT_EQ(signs[1].layer, 1);
  EXPECT_EQ(signs[1].kind, 4);
}

}  // namespace
