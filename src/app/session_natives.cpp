/*
 * Turns calls from sandboxed scripts into changes of the running session. Each body charges the
 * machine for the call before anything takes effect and drops arguments it cannot use; the result
 * is 0 except from the two getters. Names are read from the machine into local buffers first, then
 * sounds go to the campaign hooks at once or into the delayedSounds queue. User events run the
 * other way, from here back into the campaign's script and those of the loaded worlds. One table
 * ties the bodies to slot numbers and names, and installing and uninstalling both work from it.
 */
#include "app/session_natives.h"

#include "app/campaign_manager.h"
#include "app/campaign_records.h"
#include "app/game_session.h"
#include "app/loading_screen.h"
#include "app/script_name_args.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/parameter_database.h"
#include "gamedata/worlds.h"
#include "natives/native_calls.h"
#include "script/native_arguments.h"
#include "script/script_instance.h"

namespace {

using Args = std::span<const u32>;

constexpr u32 kCampaignUserEvent = 12;
constexpr u32 kMissionUserEvent = 18;
constexpr i32 kSoundCategories = 10;
// Fails IsCategory on purpose of its sign: a script cannot pass it as a category, and only the
// natives without a category argument use it.
constexpr i32 kBuildingsVolume = -1;
constexpr i32 kMostParameterFiles = 5;

bool IsCategory(i32 category) { return category >= 0 && category < kSoundCategories; }

void PlayNamed(sandbox::Machine& machine, u32 address, i32 category) {
  CScriptName name;
  if (ReadScriptName(machine, address, name)) campaignHooks->PlayDelayedSound(name, category);
}

void QueueNamed(sandbox::Machine& machine, u32 address, i32 category, i32 delay) {
  CScriptName name;
  // The size is tested first, so a full queue drops the sound without reading the name from the
  // machine.
  if (delayedSounds.GetSize() >= kMaxDelayedSounds || !ReadScriptName(machine, address, name))
    return;
  // The entry gets a CNarrowString built from the name, because the local buffer ends with this
  // call while the entry waits out its delay.
  delayedSounds.Add({delay, CNarrowString(name), category});
}

u32 PlaySoundBody(sandbox::Machine& machine, Args args) {
  if (ChargeNativeCall(machine)) PlayNamed(machine, Arg(args, 0), kBuildingsVolume);
  return 0;
}

u32 PlayCategorySoundBody(sandbox::Machine& machine, Args args) {
  // The category is the script's own number and is tested here, as PlayNamed passes on whatever it
  // gets; outside 0 to 9 nothing plays.
  if (ChargeNativeCall(machine) && IsCategory(IntArg(args, 1)))
    PlayNamed(machine, Arg(args, 0), IntArg(args, 1));
  return 0;
}

u32 PlaySoundDelayedBody(sandbox::Machine& machine, Args args) {
  if (ChargeNativeCall(machine)) QueueNamed(machine, Arg(args, 0), kBuildingsVolume, IntArg(args, 1));
  return 0;
}

u32 PlayCategorySoundDelayedBody(sandbox::Machine& machine, Args args) {
  if (ChargeNativeCall(machine) && IsCategory(IntArg(args, 1)))
    QueueNamed(machine, Arg(args, 0), IntArg(args, 1), IntArg(args, 2));
  return 0;
}

u32 PlayTrackBody(sandbox::Machine& machine, Args args) {
  CScriptName name;
  if (ChargeNativeCall(machine) && ReadScriptName(machine, Arg(args, 0), name))
    campaignHooks->PlayMusicTrack(name);
  return 0;
}

// Each script's handler runs nested in this call: it shares the caller's budget and call
// depth, so a handler that sends again ends with the machine's fault line.
u32 SendUserEventBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  const u32 event = Arg(args, 0);
  // The number is unsigned, so a script's -1 arrives as 4294967295 and is dropped too. Events 0 to
  // 7 pass; event 3 becomes 15 for the campaign's script and 21 for a mission's.
  if (event >= u32(kUserEventCount)) return 0;
  const u32 a = Arg(args, 1), b = Arg(args, 2), c = Arg(args, 3), d = Arg(args, 4);
  // The campaign's script hears the event before the missions do, and the worlds follow in index
  // order.
  if (campaign.script) campaign.script->CallEvent4(kCampaignUserEvent + event, a, b, c, d);
  for (i32 i = 0; i < kWorldCount; ++i) {
    // A handler may remove worlds: each is looked up when its turn comes.
    CLevel* world = worlds[i];
    CScriptInstance* script = world && world->missionHost ? world->missionHost->GetScript() : nullptr;
    if (script) script->CallEvent4(kMissionUserEvent + event, a, b, c, d);
  }
  return 0;
}

u32 GetCampaignArgumentBody(sandbox::Machine& machine, Args) {
  return ChargeNativeCall(machine) ? u32(campaign.startArgument) : 0;
}

u32 SetDayTimeBody(sandbox::Machine& machine, Args args) {
  const i32 time = IntArg(args, 0);
  // Both ends count: 0 and 597 are taken, and a time outside them leaves the clock alone.
  if (ChargeNativeCall(machine) && time >= 0 && time <= kLastDayTime)
    GameSession().SetTimeOfDay(time);
  return 0;
}

// Names that are null or outside the data folders are left out.
template <i32 Count>
u32 SetParameterFilesBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine) ||
      GameSession().gameMode.load() != kGameModeFrontEnd)
    return 0;
  static_assert(Count <= kMostParameterFiles);
  // The listed pointers refer to these buffers, so the array has to live until
  // LoadParameterFilesByName returns.
  CScriptName names[Count];
  const char* listed[Count] = {};
  i32 count = 0;
  for (i32 i = 0; i < Count; ++i)
    if (ReadConfinedName(machine, Arg(args, std::size_t(i)), names[i])) listed[count++] = names[i];
  // Refused names leave no gap: if the second of three is refused, listed holds the first and
  // third and count is 2. With no name left nothing is loaded.
  if (count > 0) LoadParameterFilesByName(listed, count);
  return 0;
}

u32 SetLoadingScreenPictureBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CScriptName picture;
  if (ReadOptionalConfinedName(machine, Arg(args, 0), picture)) SetLoadingBackground(picture);
  return 0;
}

u32 SetLoadingScreenCountBody(sandbox::Machine& machine, Args args) {
  if (ChargeNativeCall(machine)) SetLoadingStartCount(IntArg(args, 0));
  return 0;
}

u32 CloseScreensWithLoadingBody(sandbox::Machine& machine, Args) {
  if (ChargeNativeCall(machine)) RequestCloseScreensAfterLoad();
  return 0;
}

u32 HideInterfaceButtonsBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  // Bits that name no button are cut off first, so they can neither enter the lock mask nor cause
  // a rebuild.
  const u32 bits = Arg(args, 0) & kInterfaceButtonBits;
  if (Arg(args, 1) != 0) {
    campaignInterfaceLockMask |= bits;
  } else {
    campaignInterfaceLockMask &= ~bits;
  }
  // The bars are rebuilt whenever a button was named, even if its bit already had the wanted
  // value.
  if (bits != 0) campaignHooks->RebuildInterfaceBars();
  return 0;
}

u32 SetWorldSwitchMaskBody(sandbox::Machine& machine, Args args) {
  if (ChargeNativeCall(machine)) worldSwitchMask = Arg(args, 0);
  return 0;
}

u32 GetWorldSwitchMaskBody(sandbox::Machine& machine, Args) {
  return ChargeNativeCall(machine) ? GetWorldSwitchMask() : 0;
}

// The same name stands in five slots, one for each number of file names: 2456 takes five, 2460
// one. The template count must match the slot, since it decides how many arguments are read.
const CNamedNative kSessionNatives[] = {
    {518, "SetLoadingScreenPicture", &SetLoadingScreenPictureBody},
    {519, "HideInterfaceButtons", &HideInterfaceButtonsBody},
    {520, "PlayCategorySoundDelayed", &PlayCategorySoundDelayedBody},
    {521, "PlayCategorySound", &PlayCategorySoundBody},
    {522, "PlaySoundDelayed", &PlaySoundDelayedBody},
    {523, "PlaySound", &PlaySoundBody},
    {524, "PlayTrack", &PlayTrackBody},
    {525, "SendUserEvent", &SendUserEventBody},
    {526, "GetCampaignArgument", &GetCampaignArgumentBody},
    {527, "SetDayTime", &SetDayTimeBody},
    {529, "GetWorldSwitchMask", &GetWorldSwitchMaskBody},
    {530, "SetWorldSwitchMask", &SetWorldSwitchMaskBody},
    {2456, "SetParameterFiles", &SetParameterFilesBody<5>},
    {2457, "SetParameterFiles", &SetParameterFilesBody<4>},
    {2458, "SetParameterFiles", &SetParameterFilesBody<3>},
    {2459, "SetParameterFiles", &SetParameterFilesBody<2>},
    {2460, "SetParameterFiles", &SetParameterFilesBody<1>},
    {2471, "CloseScreensWithLoading", &CloseScreensWithLoadingBody},
    {2472, "SetLoadingScreenCount", &SetLoadingScreenCountBody},
};

}  // namespace

std::span<const CNamedNative> SessionNatives() { return kSessionNatives; }

bool InstallSessionNatives() { return InstallNamedNatives(kSessionNatives); }

void UninstallSessionNatives() { RestoreNamedStandIns(kSessionNatives); }
