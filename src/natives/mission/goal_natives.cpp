/*
 * Registers mission goals, reads and changes their state and enabled value, adds briefing pages
 * and switches two mission buttons. Each native body charges the call, resolves the host from the
 * first word and checks its input, then writes to the host or reports an error line and answers 0.
 * Text comes either as a plain key, translated in the body, or with format words through a text
 * family; both paths meet in StoreGoalText or AddBriefingPage. GrowGoalsTo has to succeed before a
 * goal is indexed, because the indexing code makes no range check of its own.
 */
#include "natives/mission/goal_natives.h"

#include "gamedata/mission_host.h"
#include "natives/native_calls.h"
#include "natives/script_interface.h"
#include "natives/text/text_families.h"
#include "natives/text/text_receivers.h"
#include "sandbox/machine.h"
#include "script/script_error_report.h"
#include "script/script_text_keys.h"

namespace {

using Args = std::span<const u32>;
using enum ScriptTypeId;

constexpr char kRegisterGoal[] = "RegisterGoal";
constexpr char kEnableGoal[] = "EnableGoal";
constexpr char kSetGoalState[] = "SetGoalState";
constexpr char kGetGoalState[] = "GetGoalState";
constexpr char kIsGoalEnabled[] = "IsGoalEnabled";
constexpr char kEndButtonName[] = "EnableEndMissionButton";
constexpr char kGoalsButton[] = "EnableMissionGoalsButton";
constexpr char kAddBriefing[] = "AddBriefing";
// SetGoalState accepts 0, 1 and 2; a state of 3 or -1 ends in the error line and changes nothing.
constexpr i32 kHighestGoalState = 2;

CMissionScriptHost* Host(sandbox::Machine& machine, Args args) {
  return ResolveMissionHost(machine, Arg(args, 0));
}

// The goal must already have passed GrowGoalsTo. Only the text is replaced, so registering a goal
// again keeps its state and enabled value.
void StoreGoalText(CMissionScriptHost& host, i32 goal, const CWideString& text) {
  host.goals[goal].text.Assign(text.Text());
}

// Null key, format, null host or bad goal, store: state and enabled value stay.
u32 RegisterFormatted(sandbox::Machine& machine, Args args, std::span<const CFormatWord> words,
                      const CTextFamily& family) {
  CWideString text;
  // Formatting comes before the host is looked up, so a text that fails to format leaves the goal
  // list at its old length.
  if (!FormatKeyedText(machine, Arg(args, 2), words, TextWidth::kWide, text)) return 0;
  CMissionScriptHost* host = Host(machine, args);
  const i32 goal = IntArg(args, 1);
  if (!host || !GrowGoalsTo(*host, goal)) {
    ReportScriptErrorInt(machine, family.name, Arg(args, 0), goal);
    return 0;
  }
  StoreGoalText(*host, goal, text);
  return 0;
}

constexpr CTextFamily kRegisterGoals{2115, kRegisterGoal, kMissionScript, 1, kInt,
                                     &RegisterFormatted};

// Null key, format with 8-bit arguments, null host, append, show on the host's world.
u32 AddBriefingFormatted(sandbox::Machine& machine, Args args, std::span<const CFormatWord> words,
                         const CTextFamily& family);

constexpr CTextFamily kBriefings{1989, kAddBriefing, kMissionScript, 1, kString,
                                 &AddBriefingFormatted};

void AddBriefingPage(sandbox::Machine& machine, CMissionScriptHost& host, u32 soundAddress,
                     const CWideString& text) {
  // The zeroed buffer makes a sound address of 0 an empty string. The page still adds one entry to
  // both lists, so a page without sound does not shift later texts against their sounds.
  char sound[kTextKeyBytes] = {};
  if (soundAddress != 0) machine.ReadText(soundAddress, sound, sizeof(sound));
  host.wideTexts.Add(text);
  host.narrowTexts.Add(CNarrowString(sound));
  const i32 world = HostWorld(host);
  const i32 shown = scriptInterface->ShownWorld();
  // The view changes only when some world is shown and it is a different one: with world 0 shown
  // and a host in world 2 it moves to 2, while a shown world of -1 is left alone. The switch comes
  // before the briefing opens.
  if (shown >= 0 && shown != world) scriptInterface->ShowWorld(world);
  scriptInterface->ShowBriefing(1);
}

// AddBriefingPage does not check the limit, so callers ask here first. Counting the wide texts is
// enough because each page adds one to both lists: at 1023 one more page fits, at 1024 it is
// refused.
bool HasPageRoom(const CMissionScriptHost& host) {
  return host.wideTexts.GetSize() < kMaxBriefingPages;
}

u32 AddBriefingFormatted(sandbox::Machine& machine, Args args, std::span<const CFormatWord> words,
                         const CTextFamily& family) {
  CWideString text;
  if (!FormatKeyedText(machine, Arg(args, 2), words, TextWidth::kNarrow, text)) return 0;
  CMissionScriptHost* host = Host(machine, args);
  if (!host || !HasPageRoom(*host)) {
    ReportScriptError(machine, family.name, Arg(args, 0));
    return 0;
  }
  AddBriefingPage(machine, *host, Arg(args, 1), text);
  return 0;
}

u32 AddBriefingBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CMissionScriptHost* host = Host(machine, args);
  char key[kTextKeyBytes] = {};
  // The key is read before the host is tested, so the error line can name it even when the host is
  // the problem; a key that could not be read is reported as null.
  const bool hasKey = ReadTextKey(machine, Arg(args, 2), key);
  if (!host || !hasKey || !HasPageRoom(*host)) {
    ReportScriptErrorString(machine, kAddBriefing, Arg(args, 0), hasKey ? key : nullptr);
    return 0;
  }
  // Admission stands between the checks and the translation, so a refused key never reaches the
  // hook and adds no page.
  if (!AdmitScriptTextKey(machine, key)) return 0;
  CWideString text;
  GetTranslationHook()(text, key);
  AddBriefingPage(machine, *host, Arg(args, 1), text);
  return 0;
}

u32 RegisterGoalBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CMissionScriptHost* host = Host(machine, args);
  const i32 goal = IntArg(args, 1);
  char key[kTextKeyBytes] = {};
  const bool hasKey = ReadTextKey(machine, Arg(args, 2), key);
  // Growing is the last test, so a null host or an unreadable key leaves the list as it was.
  if (!host || !hasKey || !GrowGoalsTo(*host, goal)) {
    ReportScriptErrorIntString(machine, kRegisterGoal, Arg(args, 0), goal,
                               hasKey ? key : nullptr);
    return 0;
  }
  // The list may already have grown here; a refused key leaves that length in place and the goal's
  // text untouched.
  if (!AdmitScriptTextKey(machine, key)) return 0;
  CWideString text;
  GetTranslationHook()(text, key);
  StoreGoalText(*host, goal, text);
  return 0;
}

// The goal's host, its list grown to the goal; null after the line with the goal alone.
CMissionScriptHost* GoalHost(sandbox::Machine& machine, Args args, const char* name) {
  CMissionScriptHost* host = Host(machine, args);
  if (!host || !GrowGoalsTo(*host, IntArg(args, 1))) {
    ReportScriptErrorInt(machine, name, Arg(args, 0), IntArg(args, 1));
    return nullptr;
  }
  return host;
}

// Reading can lengthen the list too: asking for goal 7 in a list of 3 grows it to 8 before the
// element is read. An answer of 0 can also mean that the call was refused.
u32 GetGoalStateBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CMissionScriptHost* host = GoalHost(machine, args, kGetGoalState);
  return host ? host->goals[IntArg(args, 1)].first : 0;
}

u32 IsGoalEnabledBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CMissionScriptHost* host = GoalHost(machine, args, kIsGoalEnabled);
  return host ? host->goals[IntArg(args, 1)].second : 0;
}

u32 SetGoalStateBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CMissionScriptHost* host = Host(machine, args);
  const i32 goal = IntArg(args, 1);
  const i32 state = IntArg(args, 2);
  // The state is tested before the list grows, so a bad state for a new goal adds no element.
  if (!host || state < 0 || state > kHighestGoalState || !GrowGoalsTo(*host, goal)) {
    ReportScriptErrorInt2(machine, kSetGoalState, Arg(args, 0), goal, state);
    return 0;
  }
  host->goals[goal].first = u32(state);
  return 0;
}

u32 EnableGoalBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CMissionScriptHost* host = Host(machine, args);
  const i32 goal = IntArg(args, 1);
  if (!host || !GrowGoalsTo(*host, goal)) {
    ReportScriptErrorInt2(machine, kEnableGoal, Arg(args, 0), goal, IntArg(args, 2));
    return 0;
  }
  // The word is stored as it came, not reduced to 0 or 1, so a script that passes 5 gets 5 back
  // from IsGoalEnabled.
  host->goals[goal].second = Arg(args, 2);
  return 0;
}

// Other switches in the same word must survive: with switches 0101 and bit 0010, on gives 0111 and
// off gives 0101 again.
void SwitchButton(CMissionScriptHost& host, u32 bit, bool on) {
  host.interfaceSwitches = on ? host.interfaceSwitches | bit : host.interfaceSwitches & ~bit;
}

// The script name is a template argument so that each button reports under its own name.
// WithResult marks the form with a further word, the mission result, which is stored even when the
// call switches the button off.
template <const char* Name, u32 Bit, bool WithResult>
u32 ButtonBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CMissionScriptHost* host = Host(machine, args);
  if (!host) {
    ReportScriptErrorInt(machine, Name, 0, IntArg(args, 1));
    return 0;
  }
  if constexpr (WithResult) host->missionResult = IntArg(args, 2);
  SwitchButton(*host, Bit, IntArg(args, 1) != 0);
  return 0;
}

constexpr auto kRegisterGoalRows = TextFamilyRows<kRegisterGoals>();
constexpr auto kBriefingRows = TextFamilyRows<kBriefings>();

// EnableEndMissionButton has two numbers: 2283 takes a mission result, 2284 does not and leaves
// the host's result alone.
const CNamedNative kGoalNatives[] = {
    {2269, kAddBriefing, &AddBriefingBody},
    {2270, kRegisterGoal, &RegisterGoalBody},
    {2281, kIsGoalEnabled, &IsGoalEnabledBody},
    {2282, kGoalsButton, &ButtonBody<kGoalsButton, kMissionGoalsButton, false>},
    {2283, kEndButtonName, &ButtonBody<kEndButtonName, kEndMissionButton, true>},
    {2284, kEndButtonName, &ButtonBody<kEndButtonName, kEndMissionButton, false>},
    {2308, kGetGoalState, &GetGoalStateBody},
    {2309, kSetGoalState, &SetGoalStateBody},
    {2310, kEnableGoal, &EnableGoalBody},
};

}  // namespace

bool GrowGoalsTo(CMissionScriptHost& host, i32 goal) {
  if (goal < 0 || goal > kMaxGoalIndex) return false;
  // The list only ever grows here: with 3 goals, goal 5 sets the size to 6 and goal 2 changes
  // nothing. At the upper limit, goal 4095 gives 4096 elements.
  if (goal >= host.goals.GetSize()) host.goals.SetSize(goal + 1, -1, true);
  return true;
}

bool InstallGoalNatives() {
  // Both families are checked before anything is installed, so a failed check leaves no native
  // half installed.
  if (!CheckTextFamilyRows(kRegisterGoals) || !CheckTextFamilyRows(kBriefings)) return false;
  const bool singles = InstallNamedNatives(kGoalNatives);
  const bool goals = InstallNamedNatives(kRegisterGoalRows);
  // The install call stands left of the && so that it runs even if an earlier list failed; the
  // results are only combined afterwards.
  return InstallNamedNatives(kBriefingRows) && goals && singles;
}

void UninstallGoalNatives() {
  RestoreNamedStandIns(kGoalNatives);
  RestoreNamedStandIns(kRegisterGoalRows);
  RestoreNamedStandIns(kBriefingRows);
}
