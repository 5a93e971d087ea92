// The mission natives on the world's clock, its timers, the end of the mission, its players,
// the campaign message and the camera.
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/session_state.h"
#include "natives/mission/mission_calls.h"
#include "natives/mission/mission_natives.h"
#include "natives/native_calls.h"
#include "natives/script_interface.h"
#include "natives/text/text_receivers.h"
#include "players/player.h"
#include "script/native_arguments.h"
#include "sandbox/machine.h"
#include "script/script_error_report.h"

namespace {

using Args = std::span<const u32>;

constexpr char kGetMissionTime[] = "GetMissionTime";
constexpr char kGetWorldNum[] = "GetWorldNum";
constexpr char kCallCamera[] = "CallCamera";

u32 GetPlayerBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CMissionScriptHost* host = CallHost(machine, args);
  const i32 number = IntArg(args, 1);
  if (!host) {
    ReportScriptErrorInt(machine, "GetPlayer", Arg(args, 0), number);
    return 0;
  }
  // The cast gives null when PlayerOf returns null or an object that is not a CPlayer, and
  // PlayerHandle is then called with that null.
  return PlayerHandle(machine, dynamic_cast<CPlayer*>(host->PlayerOf(number)));
}

// The host of a native without arguments; null after its line.
CMissionScriptHost* WorldHostOrReport(sandbox::Machine& machine, Args args, const char* name) {
  // Callers still have to test the result: after the error line the null is handed back and the
  // native goes on to choose its own answer.
  CMissionScriptHost* host = CallHost(machine, args);
  if (!host) ReportScriptError(machine, name, Arg(args, 0));
  return host;
}

u32 GetMissionTimeBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CMissionScriptHost* host = WorldHostOrReport(machine, args, kGetMissionTime);
  // A missing world answers 0 without an error line; only a missing host is reported. The host is
  // tested first because it is dereferenced next.
  return host && host->GetLevel() ? host->GetLevel()->tickCounter : 0;
}

u32 GetWorldNumBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CMissionScriptHost* host = WorldHostOrReport(machine, args, kGetWorldNum);
  // World 0 and a missing world give the same answer, so a script cannot tell them apart by this
  // value.
  return host && host->GetLevel() ? u32(HostWorld(*host)) : 0;
}

// The campaign flow carries the end out at its next step, with the result world 0 holds then.
u32 EndMissionBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CMissionScriptHost* host = CallHost(machine, args);
  if (!host) {
    ReportScriptErrorInt(machine, "EndMission", Arg(args, 0), IntArg(args, 1));
    return 0;
  }
  // The result is stored before the end is requested, so the request is never raised while the
  // host still holds an older result.
  host->missionResult = IntArg(args, 1);
  sessionState->RequestMissionEnd();
  return 0;
}

u32 SetTimerBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CMissionScriptHost* host = CallHost(machine, args);
  // A null host and a timer the host refuses share one error line; the host is tested first, so
  // SetTimer is not called on null.
  if (!host || !host->SetTimer(IntArg(args, 1), IntArg(args, 2)))
    ReportScriptErrorInt2(machine, "SetTimer", Arg(args, 0), IntArg(args, 1), IntArg(args, 2));
  return 0;
}

// A global: its words are the two values.
u32 SendCampaignEventBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  // Word 0 is the first value here, not a host handle, so no host is looked up and there is no
  // error line.
  sessionState->SendMissionMessage(Arg(args, 0), Arg(args, 1));
  return 0;
}

u32 CallCameraBody(sandbox::Machine& machine, Args args) {
  if (!ChargeNativeCall(machine)) return 0;
  CMissionScriptHost* host = WorldHostOrReport(machine, args, kCallCamera);
  // With -1 standing for no host, the single test below covers both a missing host and a negative
  // world number.
  const i32 world = host ? HostWorld(*host) : -1;
  // The view moves only if some world is already shown. Unlike AddBriefingPage, this does not
  // compare the two worlds, so ShowWorld is called even for the one on screen.
  if (world >= 0 && scriptInterface->ShownWorld() >= 0) scriptInterface->ShowWorld(world);
  return 0;
}

constexpr CNamedNative kMissionWorldNatives[] = {
    {2280, kCallCamera, &CallCameraBody},
    {2311, "GetPlayer", &GetPlayerBody},
    {2312, kGetMissionTime, &GetMissionTimeBody},
    {2313, "EndMission", &EndMissionBody},
    {2314, "SetTimer", &SetTimerBody},
    {2315, "SendCampaignEvent", &SendCampaignEventBody},
    {2316, kGetWorldNum, &GetWorldNumBody},
};

}  // namespace

// The table itself stays private to the unnamed namespace; this function is how the shared install
// and uninstall loops reach it.
std::span<const CNamedNative> MissionWorldNatives() { return kMissionWorldNatives; }
