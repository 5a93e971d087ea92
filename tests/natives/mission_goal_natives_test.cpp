// The mission goals (register, state, enabled value) and their stream form, the mission
// buttons and the briefing pages.
#include "support/campaign_form_writer.h"
#include "natives/mission/goal_natives.h"
#include "text_natives_fixture.h"

namespace {

using namespace text_testing;
using testing_support::MissionGoalListBytes;
using testing_support::OwnedBuffer;

// Works on one mission host: the natives fill its goal list, interface switches and briefing
// pages, and the tests read those fields back directly. A goal is addressed by its index, and both
// setters and queries make the list long enough for that index first. The stream test writes the
// list, compares the bytes with a form built separately, and then loads such forms into a second
// host.
class MissionGoalNativesTest : public TextNativesTest {
 protected:
  std::string GoalText(i32 goal) { return Ascii(host->goals[goal].text.Text()); }
  static std::string Row(u32 object, const std::string& rest) {
    char line[96];
    // Formats just the prefix in the fixed buffer, with the handle as eight hex digits; the rest
    // is appended as a string, so its length does not matter to the buffer.
    std::snprintf(line, sizeof line, "\nError in script -> (%08X)->", object);
    return line + rest;
  }
};

TEST_F(MissionGoalNativesTest, RegisteringGrowsTheListAndKeepsStateAndEnabledValue) {
  const u32 key = Narrow("translateT");
  Call(2240, {Host(), 5, key, 7});
  // Goal 5 on an empty list makes goals 0 to 5, and the five in front are blank.
  ASSERT_EQ(host->goals.GetSize(), 6);
  EXPECT_EQ(GoalText(5), "Left: 7");
  for (const CMissionGoal& goal : host->goals) {
    EXPECT_EQ(goal.first, 0u);
    EXPECT_EQ(goal.second, 0u) << "hidden until enabled";
  }
  EXPECT_EQ(GoalText(0), "");

  Call(2309, {Host(), 2, 1});
  Call(2310, {Host(), 2, 1});
  // Registering goal 2 a second time replaces its text alone; the state and enabled value set just
  // before must survive.
  Call(2239, {Host(), 2, key, Wide(u"again")});
  EXPECT_EQ(GoalText(2), "Left: again");
  EXPECT_EQ(host->goals[2].first, 1u);
  EXPECT_EQ(host->goals[2].second, 1u);
  EXPECT_EQ(Call(2308, {Host(), 2}), 1u);
  EXPECT_EQ(Call(2281, {Host(), 2}), 1u);
  EXPECT_TRUE(Lines().empty());

  // Goal 10 lies past the six goals there are, so the query answers 0 and leaves 11 goals behind.
  EXPECT_EQ(Call(2308, {Host(), 10}), 0u);
  EXPECT_EQ(host->goals.GetSize(), 11) << "queries grow the list too";
  Call(2270, {Host(), 10, key});
  EXPECT_EQ(GoalText(10), "Left: <%0>") << "the single does not substitute";
}

TEST_F(MissionGoalNativesTest, GoalsInOrderGrowTheCapacityByFour) {
  // A host of its own, so that the list starts with no capacity and each step of the growth is
  // seen.
  CMissionScriptHost fresh(&level, nullptr);
  std::vector<i32> capacities;
  for (i32 goal = 0; goal < 10; ++goal) {
    Call(2240, {fresh.ScriptHandle(), u32(goal), Narrow("translateT"), u32(goal)});
    if (capacities.empty() || capacities.back() != fresh.goals.GetCapacity())
      capacities.push_back(fresh.goals.GetCapacity());
  }
  // Just the changes are noted. Goal 0 takes 1, goal 1 needs 2 and gets 1 + 4 = 5, goal 5 needs 6
  // and gets 9, goal 9 needs 10 and gets 13.
  EXPECT_EQ(capacities, (std::vector<i32>{1, 5, 9, 13}));
}

TEST_F(MissionGoalNativesTest, RefusedGoalsPrintOneRowAndGrowNothing) {
  const u32 key = Narrow("translateT");
  Call(2240, {0, 3, key, 1});
  // Goal numbers run from 0 to 4095, so -1 and 4096 fall just outside at either end. The state 3
  // further down is refused as well, while 1 and 2 are used elsewhere.
  Call(2240, {Host(), u32(-1), key, 1});
  Call(2240, {Host(), 4096, key, 1});
  Call(2308, {Host(), 4096});
  Call(2309, {Host(), 0, 3});
  Call(2310, {Host(), u32(-2), 1});
  Call(2270, {Host(), 1, 0});
  // Eight calls give seven rows: with a null key the formatted form prints nothing, even though
  // the host is missing too.
  Call(2240, {0, 3, 0, 1});
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         Row(0, "RegisterGoal(3)"),
                         Row(Host(), "RegisterGoal(-1)"),
                         Row(Host(), "RegisterGoal(4096)"),
                         Row(Host(), "GetGoalState(4096)"),
                         Row(Host(), "SetGoalState(0,3)"),
                         Row(Host(), "EnableGoal(-2,1)"),
                         Row(Host(), "RegisterGoal(1,'')"),
                     }));
  EXPECT_EQ(host->goals.GetCapacity(), 0) << "nothing allocated for a refused goal";
}

TEST_F(MissionGoalNativesTest, TheGoalListStreamsAsItsFieldTableAndLoadsOverTheOldList) {
  Call(2240, {Host(), 1, Narrow("translateT"), 9});
  Call(2309, {Host(), 1, 2});
  // The enabled value is stored as given, here 5, and not reduced to 0 or 1; the expected bytes
  // carry it for goal 0.
  Call(2310, {Host(), 0, 5});
  OwnedBuffer written;
  {
    CMemoryStream out(&written.data, &written.size, kModeWrite);
    ASSERT_TRUE(host->goals.Save(out));
  }
  const std::vector<u8> expected = MissionGoalListBytes({{u"", 0, 5}, {u"Left: 9", 2, 0}}, 0);
  EXPECT_EQ(written.Bytes(), expected);

  CMissionScriptHost other(&level, nullptr);
  for (i32 goal = 0; goal < 4; ++goal) Call(2240, {other.ScriptHandle(), u32(goal), Narrow("pair"), 1});
  // Four goals and a grow-by of 3 are set up first, so the load has something to replace: the size
  // must drop to 1 while the grow-by stays.
  other.goals.SetSize(4, 3);
  {
    OwnedBuffer source(MissionGoalListBytes({{u"one", 1, 1}}, 0xFFFFFFFF));
    CMemoryStream in(&source.data, &source.size, kModeRead);
    other.goals.Load(in);
    EXPECT_TRUE(in.IsGood());
  }
  ASSERT_EQ(other.goals.GetSize(), 1);
  EXPECT_EQ(Ascii(other.goals[0].text.Text()), "one");
  EXPECT_EQ(other.goals[0].first, 1u);
  EXPECT_EQ(other.goals.GetGrowBy(), 3) << "grow-by -1 keeps the list's own";

  std::vector<u8> truncated = expected;
  // Three bytes short, so the data ends before the last goal is complete. The other form claims a
  // huge number of goals in its first four bytes and has none behind them.
  truncated.resize(truncated.size() - 3);
  std::vector<u8> huge = MissionGoalListBytes({}, 0);
  huge[0] = 0xFF, huge[1] = 0xFF, huge[2] = 0xFF, huge[3] = 0x7F;
  for (const std::vector<u8>& bytes : {truncated, huge}) {
    OwnedBuffer source(bytes);
    CMemoryStream in(&source.data, &source.size, kModeRead);
    // Both loads must fail with state 2 and must not reserve room on the strength of the claimed
    // count alone.
    other.goals.Load(in);
    EXPECT_EQ(in.GetState(), 2u);
    EXPECT_LE(other.goals.GetCapacity(), 16) << "no allocation for goals the data cannot hold";
  }
}

TEST_F(MissionGoalNativesTest, ButtonsSetTheirBitsAndTheEndMissionResult) {
  // 0x10 stands for a bit these natives do not own. It has to be there after each change, which a
  // plain assignment to the field would fail.
  host->interfaceSwitches = 0x10 | kMissionGoalsButton;
  Call(2283, {Host(), 1, 3});
  EXPECT_EQ(host->interfaceSwitches, 0x10u | kMissionGoalsButton | kEndMissionButton);
  EXPECT_EQ(host->missionResult, 3);
  Call(2282, {Host(), 0});
  Call(2284, {Host(), 0});
  EXPECT_EQ(host->interfaceSwitches, 0x10u);
  Call(2284, {0, 7});
  EXPECT_EQ(Lines(), std::vector<std::string>{Row(0, "EnableEndMissionButton(7)")});
}

TEST_F(MissionGoalNativesTest, BriefingsAddPagesAndShowThemOnTheHostsWorld) {
  // Puts the recording text interface in the service's place for this test, so that the calls to
  // show a world or a briefing can be read from its list.
  testing_support::ScopedService recorded(scriptInterface, static_cast<IScriptInterface&>(texts));
  Call(2269, {Host(), 0, Narrow("translateT")});
  // With a null key this call adds no page, so one page is left from the two calls.
  Call(2114, {Host(), Narrow("Speech1.wav"), 0, 5});
  ASSERT_EQ(host->wideTexts.GetSize(), 1);
  EXPECT_EQ(Ascii(host->wideTexts[0].Text()), "Left: <%0>");
  EXPECT_EQ(std::string(host->narrowTexts[0].Text()), "") << "a page without sound";
  EXPECT_TRUE(Lines().empty()) << "a null key in a formatted page prints nothing";

  // Pattern "is": the int 12, then an 8-bit string.
  Call(2111, {Host(), Narrow("Speech2.wav"), Narrow("both"), 12, Narrow("abc")});
  // Both the sound and the string are null. The page is still added, and the string's place is
  // filled with <null>.
  Call(2111, {Host(), 0, Narrow("both"), 12, 0});
  ASSERT_EQ(host->wideTexts.GetSize(), 3);
  EXPECT_EQ(Ascii(host->wideTexts[1].Text()), "12 and abc");
  EXPECT_EQ(std::string(host->narrowTexts[1].Text()), "Speech2.wav");
  EXPECT_EQ(Ascii(host->wideTexts[2].Text()), "12 and <null>");

  CLevel second;
  second.weather.level = nullptr;
  worlds[1] = &second;
  CMissionScriptHost secondHost(&second, nullptr);
  // World 0 is on show while the briefing belongs to world 1, so the world has to be switched
  // before the briefing is shown. Clearing the list drops the calls of the earlier pages.
  texts.shownWorld = 0;
  texts.calls.clear();
  Call(2269, {secondHost.ScriptHandle(), 0, Narrow("translateT")});
  EXPECT_EQ(texts.calls, (std::vector<std::string>{"ShowWorld(1,)", "ShowBriefing(1,)"}));
}

TEST_F(MissionGoalNativesTest, AHostTakesAtMostItsPageLimit) {
  // Both lists are filled to the limit directly, keeping text and sound entries in step. One plain
  // and one formatted page are then refused, each with a line.
  host->wideTexts.SetSize(kMaxBriefingPages);
  host->narrowTexts.SetSize(kMaxBriefingPages);
  Call(2269, {Host(), 0, Narrow("translateT")});
  Call(2113, {Host(), 0, Narrow("translateT"), Narrow("x")});
  EXPECT_EQ(host->wideTexts.GetSize(), kMaxBriefingPages);
  EXPECT_EQ(Lines().size(), 2u);
}

}  // namespace
