// The console, toolbar and tooltip text natives: where every variant sits, a mission script
// that adds a display and writes to it, the formatting of their arguments, and the order of
// their guards.
#include <climits>

#include "natives/text/text_families.h"
#include "natives_fixture.h"
#include "players/global_player.h"
#include "players/player.h"
#include "sandbox/machine.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"
#include "script/script_text_keys.h"
#include "text_natives_fixture.h"

namespace {

using namespace text_testing;
using enum ScriptTypeId;

// Audits the table of natives for bodies and declared rows, then calls the bodies and compares the
// recorded interface calls and the reported lines. Most calls go straight through the table; one
// test runs them from an assembled script. Natives of one name sit at several indices that differ
// in the arguments they take, so the tests name the index they mean. In the tests a text reaches
// the recorder once the key and the object are not null and an interface is installed, and for a
// player's native also once the local flag is set.
struct TextRange {
  i32 first = 0;
  i32 last = 0;
};
// Both ends belong to a range. The sizes are 630 + 2 + 3 + 882 + 9 + 4 + 3 = 1533, the count
// expected below, so the count is met only when each index in the ranges has a body of its own. A
// range changed here changes that number too.
constexpr TextRange kTextRanges[] = {{550, 1179},  {1215, 1216}, {1232, 1234}, {1359, 2240},
                                     {2262, 2270}, {2281, 2284}, {2308, 2310}};

i32 CountOwnBodies() {
  i32 count = 0;
  for (const TextRange& range : kTextRanges) {
    for (i32 i = range.first; i <= range.last; ++i) count += HasOwnBody(i) ? 1 : 0;
  }
  return count;
}

TEST_F(TextNativesTest, EveryTextAndMissionIndexHasItsBodyAndItsRowAsTheVariantRuleSays) {
  EXPECT_EQ(CountOwnBodies(), 1533);
  // Shows that HasOwnBody follows the installed bodies rather than the rows. They are put back for
  // the rest of the test and for TearDown.
  UninstallNativeBodies();
  EXPECT_EQ(CountOwnBodies(), 0);
  ASSERT_TRUE(InstallNativeBodies());

  struct Audit {
    i32 index;
    ScriptTypeId owner;
    const char* name;
    // The object is left out: row 1179 lists three kinds, yet its native is called with four
    // words, the first being the player's handle.
    std::vector<ScriptTypeId> arguments;
  };
  // Rows 1179 and 1054 share a name and part ways after the key, where one takes an int and the
  // other six strings.
  const Audit audits[] = {
      {1179, kPlayerScript, "SetConsoleText2", {kInt, kString, kInt}},
      {1054, kPlayerScript, "SetConsoleText2",
       {kInt, kString, kString, kString, kString, kString, kString, kString}},
      {801, kPlayerScript, "SetToolbarText2", {kInt, kInt, kString, kInt}},
      {1233, kPlayerScript, "SetToolbarTextCol", {kInt, kInt, kString}},
      {2240, kMissionScript, "RegisterGoal", {kInt, kString, kInt}},
      {2114, kMissionScript, "AddBriefing", {kString, kString, kInt}},
  };
  for (const Audit& audit : audits) {
    const NativeRow& row = NativeRows()[std::size_t(audit.index)];
    EXPECT_STREQ(row.name, audit.name) << audit.index;
    EXPECT_EQ(row.owner, audit.owner) << audit.index;
    EXPECT_FALSE(row.IsStatic()) << audit.index;
    EXPECT_EQ(row.result, kVoid) << audit.index;
    EXPECT_EQ(std::vector<ScriptTypeId>(row.arguments, row.arguments + row.ArgumentCount()),
              audit.arguments)
        << audit.index;
  }

  // One index off breaks every compiled script: the check refuses it.
  EXPECT_TRUE(CheckTextFamilyRows({1054, "SetConsoleText2", kPlayerScript, 1, kInt, nullptr}));
  // This row and the next each change one thing in the accepted row: the index from 1054 to 1055,
  // then the owner from the player's script to the mission's.
  EXPECT_FALSE(CheckTextFamilyRows({1055, "SetConsoleText2", kPlayerScript, 1, kInt, nullptr}));
  EXPECT_FALSE(CheckTextFamilyRows({1054, "SetConsoleText2", kMissionScript, 1, kInt, nullptr}));
  EXPECT_FALSE(CheckTextFamilyRows({1989, "AddBriefing", kMissionScript, 1, kInt, nullptr}));
}

TEST_F(TextNativesTest, AMissionScriptAddsADisplayAndWritesItsFormattedLine) {
  // Function 1 hands five words to native 2263 and function 2 hands four to 1988. The object's
  // handle is counted, which is why CallFunction5 and CallFunction4 are used below.
  const std::string source = "  .set instance_size, 32\n  .text\n  nop\n" +
                             natives_testing::NativeCaller(1, 2263, 5) +
                             natives_testing::NativeCaller(2, 1988, 4);
  script_testing::ScriptArchive archive(
      {{"Scripts\\Missions\\Texts.ubx", script_testing::Assemble(source), 15, 9, ""}});
  CScriptCode* code = GetScriptCodeByName("Scripts\\Missions\\Texts.ubx");
  ASSERT_NE(code, nullptr);
  CScriptInstance* script = CScriptInstance::Create(code, 0);
  code->Release();
  ASSERT_NE(script, nullptr);
  auto* mission = new CMissionScriptHost(&level, script);
  const u32 handle = mission->ScriptHandle();
  const u32 key = Narrow("translateT");
  {
    // The recorder is the interface only inside this block; the same two calls are repeated after
    // it to show what they do without one.
    testing_support::ScopedService recorded(scriptInterface, static_cast<IScriptInterface&>(texts));
    EXPECT_EQ(script->CallFunction5(1, handle, 0, 10, 80, 0), 0u);
    script->CallFunction4(2, handle, 0, key, 42);
  }
  EXPECT_EQ(texts.calls, (std::vector<std::string>{"AddConsoleTextDisplay(0,0,10,80,0,)",
                                                   "SetConsoleText(0,0,Left: 42)"}));
  texts.calls.clear();
  // A missing interface is no script error: the add answers -1 instead of an index, the text call
  // does nothing, and no line is reported.
  EXPECT_EQ(script->CallFunction5(1, handle, 0, 10, 80, 0), u32(-1)) << "no local interface";
  script->CallFunction4(2, handle, 0, key, 42);
  EXPECT_TRUE(texts.calls.empty());
  EXPECT_TRUE(Lines().empty());
  mission->Release();
}

TEST_F(TextNativesTest, ArgumentsFormatAsDecimalsAndTextsUpToTheFirstNullString) {
  testing_support::ScopedService recorded(scriptInterface, static_cast<IScriptInterface&>(texts));
  // The four bytes written at the region's end spell "ab" with no terminator, so a search for one
  // runs off the region.
  const u32 region = ScriptMachine().Memory().Map(4096, sandbox::kRead | sandbox::kWrite);
  ASSERT_NE(region, 0u);
  const u8 unterminated[] = {'a', 0, 'b', 0};
  ScriptMachine().Memory().WriteBytes(region + 4092, unterminated, 4);
  struct Case {
    i32 index;
    const char* key;
    std::vector<u32> arguments;
    const char* shown;
  };
  // A null string ends the arguments: in the 1983 row it comes first, so the "b" after it is lost
  // and both markers show <null>, while in the 1985 row the 5 before it is kept. A marker with no
  // argument shows <null> as well. Native 2268 takes no arguments and passes the markers on
  // unreplaced.
  const Case cases[] = {
      {1988, "translateT", {u32(INT_MIN)}, "SetConsoleText(0,0,Left: -2147483648)"},
      {1988, "translateT", {u32(-5)}, "SetConsoleText(0,0,Left: -5)"},
      {1986, "pair", {3, 10}, "SetConsoleText(0,0,3,10)"},
      {1988, "pair", {3}, "SetConsoleText(0,0,3,<null>)"},
      {1988, "twice", {7}, "SetConsoleText(0,0,7+7)"},
      {1983, "pair", {0, Wide(u"b")}, "SetConsoleText(0,0,<null>,<null>)"},
      {1985, "pair", {5, 0}, "SetConsoleText(0,0,5,<null>)"},
      {1987, "translateT", {Wide(u"odd", true)}, "SetConsoleText(0,0,Left: odd)"},
      {1987, "translateT", {region + 4092}, "SetConsoleText(0,0,Left: <null>)"},
      {1987, "translateT", {region + 4093}, "SetConsoleText(0,0,Left: <null>)"},
      {2268, "translateT", {}, "SetConsoleTextString(0,0,Left: <%0>)"},
  };
  for (const Case& c : cases) {
    texts.calls.clear();
    std::vector<u32> words = {Host(), 0, Narrow(c.key)};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    Call(c.index, words);
    EXPECT_EQ(texts.calls, std::vector<std::string>{c.shown}) << c.index << " " << c.key;
  }
  // A text argument is read up to its first 1,024 units.
  texts.calls.clear();
  // Of 1500 units 1024 are shown: a long text is cut, whereas the unterminated ones above became
  // <null>.
  Call(1987, {Host(), 0, Narrow("translateT"), Wide(std::u16string(1500, u'x'))});
  EXPECT_EQ(texts.calls, std::vector<std::string>{"SetConsoleText(0,0,Left: " + std::string(1024, 'x') + ")"});
  EXPECT_TRUE(Lines().empty());

  // The key is not among the entries SetUp loads, so only this call can have made its entry,
  // although its object is null.
  Call(1988, {0, 0, Narrow("freshKey"), 1});
  EXPECT_TRUE(HasTranslation("freshKey")) << "formatted before the object is tested";
}

// A key the script made up is the calling script's: charged to its account and gone with it.
TEST_F(TextNativesTest, AMadeUpKeyIsChargedToTheCallingScriptAndLeavesWithIt) {
  constexpr u32 kAccount = 9191;
  sandbox::Machine& machine = ScriptMachine();
  for (const i32 index : {1988, 1736}) {
    SCOPED_TRACE(index);
    // Each index gets a key of its own, so the second round cannot pass on an entry made in the
    // first.
    const std::string key = "inventedBy" + std::to_string(index);
    {
      // Host memory taken while this scope lives is charged to the account. It closes before the
      // checks, which therefore add nothing to the sum.
      sandbox::HostMemoryAccountScope charged(machine, kAccount);
      Call(index, {Host(), 0, Narrow(key.c_str()), 1});
    }
    EXPECT_TRUE(HasTranslation(key.c_str()));
    EXPECT_EQ(CountScriptTextKeys(kAccount), 1);
    EXPECT_GT(machine.HostMemoryUsedBy(kAccount), u64(key.size()));
    ForgetScriptTextKeys(machine, kAccount);
    EXPECT_FALSE(HasTranslation(key.c_str()));
    // Exactly zero, not just less: the whole charge is given back with the key.
    EXPECT_EQ(machine.HostMemoryUsedBy(kAccount), 0u);
  }
}

TEST_F(TextNativesTest, GuardsRunInTheirOrderAndFixedParametersArriveAsTaken) {
  testing_support::ScopedService recorded(scriptInterface, static_cast<IScriptInterface&>(texts));
  const u32 key = Narrow("translateT");
  Call(1988, {0, 0, 0, 1});
  Call(2268, {Host(), 0, 0});
  EXPECT_TRUE(Lines().empty()) << "a null key is silent, even with a null object";
  EXPECT_TRUE(texts.calls.empty());

  // With a good key the null object is reported. The line carries the native's name and not its
  // index, so 2268 and 1216 print the same one.
  Call(1988, {0, 0, key, 1});
  Call(2268, {0, 0, key});
  Call(1216, {0, 0, key});
  EXPECT_EQ(Lines(), (std::vector<std::string>{"\nError in script -> (00000000)->SetConsoleText2()",
                                               "\nError in script -> (00000000)->SetConsoleText()",
                                               "\nError in script -> (00000000)->SetConsoleText()"}));
  Lines().clear();

  CGlobalPlayer slot;
  auto* player = new CPlayer;
  // The flag that lets texts through is read from this object, and the world noted by the recorder
  // comes from worldIndex.
  player->globalPlayer = &slot;
  player->worldIndex = 2;
  const u32 handle = PlayerHandle(ScriptMachine(), player);
  Call(1179, {handle, 0, key, 1});
  Call(1216, {handle, 0, key});
  EXPECT_TRUE(texts.calls.empty()) << "a player without the flag sees nothing";
  // Only the flag changes between the silent calls above and the ones below.
  slot.localFlag = 1;
  Call(1179, {handle, 4, key, 1});
  Call(1215, {handle, 3, 9, key});
  // Unequal numbers make a swap visible: here 5 and 1 arrive as colour and slot, while 801 passes
  // its 1 and 5 as slot and colour. The player's natives note world 2 and the host's world 0.
  Call(1233, {handle, 5, 1, key});
  Call(801, {handle, 1, 5, key, 2});
  Call(2265, {Host(), 6, 0, key});
  Call(1610, {Host(), 0, 6, key, 3});
  Call(675, {handle, 1, key, 4});
  EXPECT_EQ(texts.calls, (std::vector<std::string>{
                             "SetConsoleText(2,4,Left: 1)",
                             "SetConsoleTextColorString(2,3,9,Left: <%0>)",
                             "SetToolbarTextColoredString(2,5,1,Left: <%0>)",
                             "SetToolbarTextColored(2,1,5,Left: 2)",
                             "SetToolbarTextColoredString(0,6,0,Left: <%0>)",
                             "SetToolbarTextColored(0,0,6,Left: 3)",
                             "SetToolbarTooltip(2,1,Left: 4)",
                         }));
  EXPECT_TRUE(Lines().empty());
  // Cut before the delete because slot was linked by hand and never had this player added to it.
  player->globalPlayer = nullptr;
  delete player;
}

}  // namespace

namespace {

// A single tests its object before its key; a family member its key first.
TEST_F(TextNativesTest, ANullObjectWithANullKeyIsReportedOnlyByASingle) {
  // The first two calls are the singles and give a line each; 1988 belongs to a family and stops
  // silently at its null key, so three calls leave two lines.
  Call(2268, {0, 0, 0});
  Call(1234, {0, 0, 0});
  Call(1988, {0, 0, 0, 1});
  EXPECT_EQ(Lines(), (std::vector<std::string>{"\nError in script -> (00000000)->SetConsoleText()",
                                               "\nError in script -> (00000000)->SetToolbarText()"}));
}

TEST_F(TextNativesTest, DisplaysAreAddedAndRemovedOnTheHostsWorldAndANullHostGetsItsRow) {
  testing_support::ScopedService recorded(scriptInterface, static_cast<IScriptInterface&>(texts));
  // The native hands back the interface's own index: the recorder counts 0 and then 1.
  EXPECT_EQ(Call(2263, {Host(), 3, 10, 80, 7}), 0u);
  EXPECT_EQ(Call(2263, {Host(), 4, 0, 50, 0}), 1u);
  Call(2262, {Host(), 1});
  EXPECT_EQ(texts.calls, (std::vector<std::string>{"AddConsoleTextDisplay(0,3,10,80,7,)",
                                                   "AddConsoleTextDisplay(0,4,0,50,0,)",
                                                   "RemoveConsoleTextDisplay(0,1,)"}));
  EXPECT_TRUE(Lines().empty());
  texts.calls.clear();
  // An interface is installed here, so the -1 comes from the null host alone, and nothing reaches
  // the recorder.
  EXPECT_EQ(Call(2263, {0, 3, 10, 80, 7}), u32(-1));
  Call(2262, {0, 1});
  EXPECT_TRUE(texts.calls.empty());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"\nError in script -> (00000000)->AddConsoleTextDisplay()",
                                               "\nError in script -> (00000000)->AddConsoleTextDisplay()"}));
}

}  // namespace
