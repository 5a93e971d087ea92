/*
 * Carries out the script calls that read and change the world map's missions, the campaign stage
 * and timers, the queued mission starts and the profile's campaign lists. A body takes the machine
 * and the raw arguments, charges the call first and gives a neutral answer without touching state
 * when the charge is refused. Families that differ in one flag, one selector or one count are
 * templates, and kCampaignNatives binds each instance to its number and name. Installing and
 * uninstalling both work from that table.
 */
#include "app/campaign_natives.h"

#include "app/campaign_manager.h"
#include "app/campaign_records.h"
#include "app/cutscene_natives.h"
#include "app/game_session.h"
#include "app/interface_natives.h"
#include "app/mission_message_natives.h"
#include "app/player_slot_natives.h"
#include "app/script_name_args.h"
#include "app/session_natives.h"
#include "core/strings.h"
#include "frontend/player_profiles.h"
#include "natives/native_calls.h"
#include "script/native_arguments.h"
#include "script/script_text_keys.h"

namespace {

using Args = std::span<const u32>;

// Arguments 0 to 9 are the entry, three text arguments, the group mask and five numbers, so the
// optional links start at 10.
constexpr i32 kFreeValuesFirstArgument = 10;
// The group mask and the five numbers after it; whatever an AddMission form has beyond these six
// is links.
constexpr i32 kFewestAddMissionInts = 6;
constexpr u32 kHighestStage = 255;

CWorldMapMission* Entry(Args args) { return WorldMapMissionAt(IntArg(args, 0)); }

bool Charge(sandbox::Machine& machine) { return ChargeNativeCall(machine); }

// A walk of the mission table costs an entry each: one call at entry 65,535 walks them all.
bool ChargeWalk(sandbox::Machine& machine) {
  // The charge is taken before the walk and for the whole table, even when the mask selects
  // nothing or the search stops early.
  return ChargeNativeCall(machine, kNativeCallWork + u64(worldMapMissions.GetSize()));
}

// The flag's value when set, else 0.
u32 FlagOf(Args args, u32 flag) {
  const CWorldMapMission* mission = Entry(args);
  // Gives the masked bits unshifted: with a state of 0x35, flag 0x10 answers 16 and the mask 0x0F
  // answers 5.
  return mission ? mission->state & flag : 0;
}

void Switch(CWorldMapMission& mission, u32 flag, bool on) {
  // The other bits stay: 0x35 with flag 0x20 switched off becomes 0x15.
  mission.state = on ? mission.state | flag : mission.state & ~flag;
}

// One common bit is enough, so a mask of 0 selects nothing. The unnamed third parameter is there
// to fit Selector.
bool SharesBit(const CWorldMapMission& mission, u32 mask, u32) {
  return (mission.groupMask & mask) != 0;
}

// The masked bits must equal the value exactly: with mask 0x0F and value 3, a groupMask of 0x13
// matches and 0x17 does not. A value with bits outside the mask matches nothing, while mask 0 with
// value 0 matches every mission.
bool InGroup(const CWorldMapMission& mission, u32 mask, u32 value) {
  return (mission.groupMask & mask) == value;
}

using Selector = bool (*)(const CWorldMapMission&, u32 mask, u32 value);

// A script gets 16 or 32 for a set flag, not 1, so it should test for nonzero.
template <u32 Flag>
u32 IsFlagSetBody(sandbox::Machine& machine, Args args) {
  return Charge(machine) ? FlagOf(args, Flag) : 0;
}

template <u32 Flag>
u32 SwitchOneBody(sandbox::Machine& machine, Args args) {
  if (!Charge(machine)) return 0;
  // An entry outside the table is ignored, not created; any nonzero second argument means on.
  if (CWorldMapMission* mission = Entry(args)) Switch(*mission, Flag, Arg(args, 1) != 0);
  return 0;
}

// Selected by mask alone (the on switch second) or by mask and value (the switch third).
template <u32 Flag, Selector Select, bool WithValue>
u32 SwitchSelectedBody(sandbox::Machine& machine, Args args) {
  if (!ChargeWalk(machine)) return 0;
  // SharesBit does not look at the value, so 0 is passed and the switch moves up to argument 1.
  const u32 value = WithValue ? Arg(args, 1) : 0;
  const bool on = Arg(args, WithValue ? 2 : 1) != 0;
  for (CWorldMapMission& mission : worldMapMissions)
    if (Select(mission, Arg(args, 0), value)) Switch(mission, Flag, on);
  return 0;
}

// Answers a plain 1 at the first selected mission that has the flag, unlike IsFlagSetBody, which
// answers the bit itself.
template <u32 Flag, Selector Select, bool WithValue>
u32 AnySelectedBody(sandbox::Machine& machine, Args args) {
  if (!ChargeWalk(machine)) return 0;
  const u32 value = WithValue ? Arg(args, 1) : 0;
  for (const CWorldMapMission& mission : worldMapMissions)
    if (Select(mission, Arg(args, 0), value) && (mission.state & Flag) != 0) return 1;
  return 0;
}

u32 GetMissionStateBody(sandbox::Machine& machine, Args args) {
  return Charge(machine) ? FlagOf(args, kMissionStateValueMask) : 0;
}

u32 SetMissionStateBody(sandbox::Machine& machine, Args args) {
  if (!Charge(machine)) return 0;
  CWorldMapMission* mission = Entry(args);
  const u32 state = Arg(args, 1);
  // A state above 15 would spill into the enabled and shown flags, so it is refused. Setting 2 on
  // 0x35 gives 0x32, with both flags kept.
  if (mission && state <= kMissionStateValueMask)
    mission->state = (mission->state & ~kMissionStateValueMask) | state;
  return 0;
}

// Reads the links, not the values array. A refused charge, an entry outside the table, a link
// index outside 0..3 and an unused link all answer -1, so a script cannot tell them apart.
u32 GetMissionValueBody(sandbox::Machine& machine, Args args) {
  if (!Charge(machine)) return u32(-1);
  const CWorldMapMission* mission = Entry(args);
  return u32(mission ? mission->GetLink(IntArg(args, 1)) : -1);
}

u32 SetCampaignStageBody(sandbox::Machine& machine, Args args) {
  // The comparison is unsigned, so a negative number from the script is refused along with those
  // above 255.
  if (Charge(machine) && Arg(args, 0) <= kHighestStage) campaignStage = Arg(args, 0);
  return 0;
}

u32 GetCampaignStageBody(sandbox::Machine& machine, Args) {
  return Charge(machine) ? campaignStage : 0;
}

u32 EnableChooseMissionBody(sandbox::Machine& machine, Args args) {
  if (Charge(machine)) chooseMissionOffer = Arg(args, 0);
  return 0;
}

u32 SetCampaignTimerBody(sandbox::Machine& machine, Args args) {
  if (Charge(machine)) SetCampaignTimer(IntArg(args, 0), IntArg(args, 1));
  return 0;
}

// PlayerFlag is the only difference between the two natives: StartMissionEx queues with 0,
// StartMission with -1.
template <i32 PlayerFlag>
u32 StartMissionBody(sandbox::Machine& machine, Args args) {
  if (Charge(machine)) QueueMissionStart(IntArg(args, 0), IntArg(args, 1), PlayerFlag);
  return 0;
}

u32 GetCurrentMissionBody(sandbox::Machine& machine, Args) {
  return Charge(machine) ? u32(campaign.currentMission) : 0;
}

u32 GetGameTimeBody(sandbox::Machine& machine, Args) {
  return Charge(machine) ? GameSession().tickCounter : 0;
}

// Ints counts the numbers from the group mask on. All refusals come before the first write to the
// record, so a refused call leaves an existing mission whole; an accepted one overwrites whatever
// the entry held.
template <i32 Ints>
u32 AddMissionBody(sandbox::Machine& machine, Args args) {
  if (!Charge(machine)) return 0;
  const i32 entry = IntArg(args, 0);
  if (entry < 0 || entry > kHighestMissionEntry) return 0;
  CScriptName missionFile;
  CScriptName scriptName;
  CScriptName textKey;
  // An empty script name leaves the mission unable to start; a name outside its folder
  // refuses the whole call.
  if (!ReadOptionalConfinedName(machine, Arg(args, 1), missionFile) ||
      !ReadOptionalConfinedName(machine, Arg(args, 2), scriptName))
    return 0;
  // A key that cannot be read only leaves the description empty, while one that reads but is not
  // admitted refuses the call.
  const bool hasKey = ReadScriptName(machine, Arg(args, 3), textKey);
  CWideString text;
  if (hasKey && !AdmitScriptTextKey(machine, textKey)) return 0;
  if (hasKey) GetTranslationHook()(text, textKey);
  // This may grow the table, so it waits until the names and the key have passed.
  CWorldMapMission* mission = EnsureWorldMapMission(entry);
  if (!mission) return 0;
  mission->missionScript = scriptName;
  mission->missionFile = missionFile;
  mission->description = text;
  // Clears the state number and both flags, so a mission added again must be enabled and shown
  // anew.
  mission->state = 0;
  mission->groupMask = Arg(args, 4);
  mission->values[0] = IntArg(args, 5);  // longitude
  mission->values[1] = IntArg(args, 6);  // latitude; values[2] keeps what it held
  for (i32 k = 0; k < 3; ++k) mission->values[3 + k] = IntArg(args, 7 + std::size_t(k));
  // AddMission<8> has 8 - 6 = 2 links: arguments 10 and 11 fill links 0 and 1, and links 2 and 3
  // become -1. The -1 must be written, because a default record holds 0 there.
  for (i32 k = 0; k < kWorldMapMissionLinks; ++k)
    mission->links[k] = k < Ints - kFewestAddMissionInts
                            ? IntArg(args, std::size_t(kFreeValuesFirstArgument + k))
                            : -1;
  return 0;
}

// A campaign enabled for the player leaves the disabled list and the other way round; the
// profile keeps the change at once.
template <bool Enable>
u32 SwitchCampaignBody(sandbox::Machine& machine, Args args) {
  CScriptName name;
  if (!Charge(machine) || !ReadScriptName(machine, Arg(args, 0), name)) return 0;
  if (Enable) {
    EnableCampaign(name);
    RemoveDisabledCampaign(name);
  } else {
    DisableCampaign(name);
    RemoveEnabledCampaign(name);
  }
  // Saves on every call whose name was read, even if the campaign was already on the wanted list.
  playerProfiles->SavePlayerProfile();
  return 0;
}

constexpr u32 kEnabled = kMissionStateFlag4;
constexpr u32 kShown = kMissionStateFlag5;

// The five AddMission rows share a name and differ by number; the template argument must agree
// with the count of numbers that form of the call passes, or links are read from the wrong place
// or lost.
const CNamedNative kCampaignNatives[] = {
    {516, "DisableCampaign", &SwitchCampaignBody<false>},
    {517, "EnableCampaign", &SwitchCampaignBody<true>},
    {2461, "GetMissionState", &GetMissionStateBody},
    {2462, "SetMissionState", &SetMissionStateBody},
    {2463, "SetCampaignStage", &SetCampaignStageBody},
    {2464, "GetCampaignStage", &GetCampaignStageBody},
    {2468, "EnableChooseMission", &EnableChooseMissionBody},
    {2469, "SetCampaignTimer", &SetCampaignTimerBody},
    {2473, "StartMissionEx", &StartMissionBody<0>},
    {2474, "StartMission", &StartMissionBody<-1>},
    {2475, "GetCurrentMission", &GetCurrentMissionBody},
    {2476, "GetMissionValue", &GetMissionValueBody},
    {2477, "IsMissionGroupEnabled", &AnySelectedBody<kEnabled, &InGroup, true>},
    {2478, "IsMissionGroupShown", &AnySelectedBody<kShown, &InGroup, true>},
    {2479, "IsAnyMissionEnabled", &AnySelectedBody<kEnabled, &SharesBit, false>},
    {2480, "IsAnyMissionShown", &AnySelectedBody<kShown, &SharesBit, false>},
    {2481, "IsMissionEnabled", &IsFlagSetBody<kEnabled>},
    {2482, "IsMissionShown", &IsFlagSetBody<kShown>},
    {2483, "EnableMissions", &SwitchSelectedBody<kEnabled, &SharesBit, false>},
    {2484, "EnableMissionGroup", &SwitchSelectedBody<kEnabled, &InGroup, true>},
    {2485, "ShowMissions", &SwitchSelectedBody<kShown, &SharesBit, false>},
    {2486, "ShowMissionGroup", &SwitchSelectedBody<kShown, &InGroup, true>},
    {2487, "EnableMission", &SwitchOneBody<kEnabled>},
    {2488, "ShowMission", &SwitchOneBody<kShown>},
    {2489, "AddMission", &AddMissionBody<6>},
    {2490, "AddMission", &AddMissionBody<7>},
    {2491, "AddMission", &AddMissionBody<8>},
    {2492, "AddMission", &AddMissionBody<9>},
    {2493, "AddMission", &AddMissionBody<10>},
    {2494, "GetGameTime", &GetGameTimeBody},
};

}  // namespace

std::span<const CNamedNative> CampaignNatives() { return kCampaignNatives; }

bool InstallCampaignNatives() { return InstallNamedNatives(kCampaignNatives); }

void UninstallCampaignNatives() { RestoreNamedStandIns(kCampaignNatives); }

// Besides the campaign's own pair this hands over those for player slots, sessions, the interface,
// cutscenes and mission messages, so one call covers all six groups.
void RegisterCampaignNatives() {
  AddNativeInstaller({&InstallCampaignNatives, &UninstallCampaignNatives});
  AddNativeInstaller({&InstallPlayerSlotNatives, &UninstallPlayerSlotNatives});
  AddNativeInstaller({&InstallSessionNatives, &UninstallSessionNatives});
  AddNativeInstaller({&InstallInterfaceNatives, &UninstallInterfaceNatives});
  AddNativeInstaller({&InstallCutsceneNatives, &UninstallCutsceneNatives});
  AddNativeInstaller({&InstallMissionMessageNatives, &UninstallMissionMessageNatives});
}
