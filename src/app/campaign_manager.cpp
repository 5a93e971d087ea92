/*
 * Runs the campaign layer above the missions: one script instance, its timers, and the requests
 * that screens and scripts leave in the shared campaign state. RequestMissionEnd,
 * ChooseNextMission and QueueMissionStart only record what is wanted; the tick functions carry it
 * out later. CampaignSaveTick has to come before CampaignTick, because it writes the
 * end-of-mission save while world 0 still exists, and CampaignTick then removes that world.
 * CampaignRequestsTick serves the queued mission starts. Calls into the session, the interface and
 * the sound mostly go through campaignHooks, whose default bodies are also here.
 */
#include "app/campaign_manager.h"

#include "app/campaign_records.h"
#include "app/game_session.h"
#include "app/game_modes.h"
#include "app/game_start.h"
#include "app/mission_results.h"
#include "app/save_game.h"
#include "app/world_tables.h"
#include "audio/music_requests.h"
#include "audio/playing_sounds.h"
#include "audio/sound.h"
#include "core/console_variables.h"
#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/stream.h"
#include "core/trace_log.h"
#include "core/strings.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/worlds.h"
#include "hud/briefing_dialog.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "hud/interface_windows.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"

u32 worldSwitchMask = 15;
u32 campaignInterfaceLockMask = 0;
u32 chooseMissionOffer = 0;
u32 campaignStage = 0;
CCampaignState campaign;
CServiceSlot<ICampaignManager> campaignManager("campaign manager");
CServiceSlot<ICampaignHooks> campaignHooks("campaign hooks");

namespace {

// These numbers pick functions and events inside the campaign scripts, so they must stay in step
// with the scripts.
constexpr u32 kFunctionStart = 3;
constexpr u32 kFunctionStartWithArgument = 4;
constexpr u32 kEventMissionChosen = 0;
constexpr u32 kEventMissionEnding = 1;
constexpr u32 kEventMissionEnded = 2;
constexpr u32 kEventMissionMessage = 3;
// Timer i raises event 4 + i, so the eight timers take events 4 to 11 and a new event must not use
// a number in that range.
constexpr u32 kEventFirstTimer = 4;
// A mission script's function run before its level loads.
constexpr u32 kMissionFunctionBriefing = 2;
constexpr u32 kMissionFileResource = 0x1302;  // "Levels", "%s.mis"

// Names come from the front end and the console; they name a file in one folder only.
// A name below the campaign folder: a race's campaigns keep their subfolder; nothing leaves it.
bool IsPlainCampaignName(const char* name) {
  if (!name || !*name || !IsConfinedName(name)) return false;
  // The backslash is let through here because campaigns in a subfolder need it; a forward slash or
  // a colon is refused.
  for (const char* c = name; *c; ++c)
    if (*c == '/' || *c == ':') return false;
  return true;
}

// Does not check the name. Callers do that first, with IsPlainCampaignName or IsConfinedName.
CNarrowString CampaignScriptPath(const char* name) {
  CNarrowString path;
  FormatString(path, "Scripts\\Campaigns\\%s.ubx", name);
  return path;
}

void ClearScreenWordsAndLocks() {
  chooseMissionOffer = 0;
  campaignStage = 0;
  campaignInterfaceLockMask = 0;
}

void ClearRequestsAndSounds() {
  missionStartRequests.RemoveAll();
  delayedSounds.RemoveAll();
}

// What ending and shutdown share; the instance is torn down or only forgotten.
void ReleaseCampaign(bool tearDownScript) {
  worldMapMissions.RemoveAll();
  // The campaign owns the instance. The pointer is cleared in both cases, because the rest of the
  // code takes a null script to mean that no campaign runs.
  if (tearDownScript) delete campaign.script;
  campaign.script = nullptr;
  worldSwitchMask = 15;
  campaign.endMissionRequest = 0;
  campaign.endMissionSave = 0;
  ClearScreenWordsAndLocks();
  campaignHooks->ClearPendingBriefing();
}

// Leaves campaign.script and the world-map missions alone, so the old campaign must already have
// been released by EndCampaign. It runs before the name is checked, which is why a failed start
// also ends with fresh state.
void ResetForStart(i32 argument) {
  campaign.currentMission = -1;
  campaign.pendingChoice = -1;
  campaign.startArgument = argument;
  chooseMissionOffer = 0;
  // A starting campaign opens no world to the view, while ReleaseCampaign puts back 15, the bits
  // of all four worlds.
  worldSwitchMask = 0;
  campaign.endMissionRequest = 0;
  campaign.endMissionSave = 0;
  campaign.autosaveRequest = 0;
  campaignInterfaceLockMask = 0;
  ClearRequestsAndSounds();
  for (i32& word : campaign.endMissionWords) word = -1;
  for (i32& period : campaign.timers) period = kTimerOff;
}

CMissionScriptHost* WorldZeroHost() { return worlds[0] ? worlds[0]->missionHost : nullptr; }

// A world 0 without a script host counts as finished with result 1. A result of 0 from the host
// makes CampaignSaveTick hold back the end-of-mission save.
i32 WorldZeroResult() {
  const CMissionScriptHost* host = WorldZeroHost();
  return host ? host->missionResult : 1;
}

// The script is looked up before each call: one of its natives may end the campaign.
void RunScriptStep() {
  campaign.script->RunState();
  const u32 now = GameSession().tickCounter;
  for (u32 i = 0; i < u32(kCampaignTimerCount) && campaign.script; ++i) {
    // 0 or less comes only from a damaged save: off.
    const i32 period = campaign.timers[i];
    // Timers follow the game's tick counter and not the moment they were set: a period of 50 set
    // at tick 120 first fires at tick 150. The test for a positive period also keeps the remainder
    // from dividing by 0.
    if (period > 0 && now % u32(period) == 0) campaign.script->CallEvent(kEventFirstTimer + i);
  }
  if (campaign.script && campaign.pendingChoice >= 0) {
    campaign.script->CallEvent1(kEventMissionChosen, u32(campaign.pendingChoice));
    // Back to -1, so that the next tick does not raise the event again. The autosave asked for
    // below is taken by the next CampaignSaveTick.
    campaign.pendingChoice = -1;
    campaign.autosaveRequest = 1;
  }
}

void EndRequestedMission() {
  // The request is cleared before any script event runs, so a new request made by a handler below
  // survives until the next tick. Without a world 0 the request is simply used up.
  campaign.endMissionRequest = 0;
  campaign.endMissionSave = 0;
  campaign.endMissionWords[0] = -1;
  if (CLevel* world = worlds[0]) {
    const i32 result = WorldZeroResult();
    campaign.lastMissionResult = result;
    campaignHooks->FinishMissionPlayers(result);
    // Kept in a local because a handler may queue a start for world 0, which changes
    // currentMission at once. Both events must name the mission that ended.
    const u32 mission = u32(campaign.currentMission);
    // The first event runs while the world is still loaded, the second after its removal. The
    // script is tested before each, as the first handler may have ended the campaign.
    if (campaign.script) campaign.script->CallEvent2(kEventMissionEnding, mission, u32(result));
    RemoveWorld(world, 0);
    if (campaign.script) campaign.script->CallEvent2(kEventMissionEnded, mission, u32(result));
    WriteTraceLog("Campaign mission %u ended: result %d\n", mission, result);
    campaign.autosaveRequest = 1;
    if (HasNonCampaignResults()) campaignHooks->ShowEndOfMissionStatistics();
  }
  // CampaignTick plays the due sounds right after this, so sounds left over from the mission have
  // to be dropped first.
  delayedSounds.RemoveAll();
}

void PlayDueSounds() {
  // The index moves on only past a sound that is still waiting. After RemoveAt the next sound
  // stands at the same index.
  for (i32 i = 0; i < delayedSounds.GetSize();) {
    CDelayedSound& sound = delayedSounds[i];
    // The countdown is tested before it is lowered: 0 plays on this pass, and 2 waits for two
    // passes and plays on the third.
    if (sound.countdown-- > 0) {
      ++i;
      continue;
    }
    campaignHooks->PlayDelayedSound(sound.soundName.Text(), sound.category);
    delayedSounds.RemoveAt(i);
  }
}

void WriteU32Words(CStream& stream, const i32* words, i32 count) {
  for (i32 i = 0; i < count; ++i) stream.WriteU32(u32(words[i]));
}

void ReadI32Words(CStream& stream, i32* words, i32 count) {
  for (i32 i = 0; i < count; ++i) {
    u32 word = 0;
    stream.ReadU32(word);
    words[i] = i32(word);
  }
}

}  // namespace

void ICampaignHooks::WriteEndOfMissionSave(i32 missionIndex) { SaveEndOfMission(missionIndex); }
void ICampaignHooks::WriteCampaignAutosave() { SaveRestartState(); }
void ICampaignHooks::FinishMissionPlayers(i32 result) { ::FinishMissionPlayers(u32(result), -1); }
void ICampaignHooks::ShowEndOfMissionStatistics() { CGameInterface::ShowStatisticsDuringGame(); }
void ICampaignHooks::PlayMusicTrack(const char* name) { musicStream->PlayMusicStream(name, 0, 0, 0); }
// The leading :: picks the free function; without it this method would call itself without end.
// The ICampaignManager bodies below need it too.
void ICampaignHooks::ClearPendingBriefing() { ::ClearPendingBriefing(); }
void ICampaignHooks::SetGameViewsHidden(bool hidden) { HideGameViews(hidden ? 1 : 0); }
void ICampaignHooks::RebuildInterfaceBars() { RebuildInterfaceBarAndMiniMap(); }

// Unplaced, as a building's sound is: the sound is the script's own file, the Default wave when
// it is missing, and the playing voice keeps what it needs of it.
void ICampaignHooks::PlayDelayedSound(const char* name, i32 category) {
  CSound* sound = CSound::GetByName(name, 1, 0);
  if (!sound) return;
  if (category < 0) {
    PlaySoundAtBuildingsVolume(sound);
  } else {
    PlaySoundInCategory(sound, category);
  }
  // Gives back the reference that GetByName returned.
  sound->Release();
}
void ICampaignHooks::StartRequestedMission(const CMissionRequest& request) {
  // The words are world, entry and player flag, in the order QueueMissionStart stores them.
  LoadCampaignMission(i32(request.words[0]), i32(request.words[1]), i32(request.words[2]));
}

void ICampaignManager::CampaignSaveTick() { ::CampaignSaveTick(); }
void ICampaignManager::CampaignTick(u32 tickFlags) {
  (void)tickFlags;
  ::CampaignTick();
}
void ICampaignManager::EndCampaign() { ::EndCampaign(); }
void ICampaignManager::ResetCampaignData() { ::ResetCampaignData(); }
void ICampaignManager::ResetCampaignRequests() { ::ResetCampaignRequests(); }

i32 StartCampaignScript(const char* name, i32 argument) {
  ResetForStart(argument);
  if (!IsPlainCampaignName(name)) return 0;
  CScriptCode* code = GetScriptCodeByName(CampaignScriptPath(name).Text());
  if (!code) return 0;
  CScriptInstance* script = CScriptInstance::Create(code, 0);
  // Released before the instance is tested, so a failed Create does not leave the reference held.
  code->Release();
  if (!script) return 0;
  script->SetDataWord1(kHostScriptDataWord1);
  // Stored before the first call into the script, so that code reached from there, such as
  // SendMissionMessage, already finds the instance. Any earlier pointer is overwritten without
  // being deleted.
  campaign.script = script;
  script->CallFunction(kFunctionStart);
  script->CallFunction1(kFunctionStartWithArgument, u32(argument));
  script->RunState();
  return 1;
}

void EndCampaign() { ReleaseCampaign(true); }

void ResetCampaignData() {
  ReleaseCampaign(false);
  ClearRequestsAndSounds();
  campaign.autosaveRequest = 0;
}

// The script, its timers and a pending choice stay as they are; only the screen words, the locks
// and the two queues are emptied.
void ResetCampaignRequests() {
  ClearScreenWordsAndLocks();
  ClearRequestsAndSounds();
}

void CampaignSaveTick() {
  // Needs a requested end, a save number in word 0 and a world 0 that has a result. While one of
  // them is missing no end-of-mission save is written, but the campaign autosave below is still
  // served.
  if (campaign.endMissionRequest && campaign.endMissionWords[0] != -1 && !IsCampaignTag17() &&
      worlds[0] && WorldZeroResult() != 0) {
    // The file must not carry the request that made it.
    const u32 request = campaign.endMissionRequest;
    const u32 save = campaign.endMissionSave;
    campaign.endMissionRequest = 0;
    campaign.endMissionSave = 0;
    campaignHooks->WriteEndOfMissionSave(campaign.endMissionWords[0]);
    // Put back because CampaignTick, which comes next, still has to end the mission.
    campaign.endMissionRequest = request;
    campaign.endMissionSave = save;
  }
  if (TakeCampaignAutosaveRequest()) campaignHooks->WriteCampaignAutosave();
}

// The script goes first, so a mission end that it asks for in this step is carried out in the same
// tick.
void CampaignTick() {
  if (campaign.script) RunScriptStep();
  if (campaign.endMissionRequest) EndRequestedMission();
  PlayDueSounds();
}

void CampaignRequestsTick() {
  if (missionStartRequests.IsEmpty()) return;
  bool hidden = false;
  bool anyWorld = false;
  for (CLevel* world : worlds) anyWorld = anyWorld || world != nullptr;
  // The views are hidden only when none of the worlds is loaded, and shown again below only if
  // this call hid them.
  if (!anyWorld) {
    campaignHooks->SetGameViewsHidden(true);
    hidden = true;
  }
  // Starting a mission may queue more: only the ones queued before are served now.
  const i32 count = missionStartRequests.GetSize();
  for (i32 i = 0; i < count && i < missionStartRequests.GetSize(); ++i) {
    // Copied, because a start may add to the queue or empty it, and a reference into the array
    // would not survive that. The second loop condition covers the emptied queue.
    const CMissionRequest request = missionStartRequests[i];
    campaignHooks->StartRequestedMission(request);
  }
  missionStartRequests.RemoveAll();
  if (hidden) campaignHooks->SetGameViewsHidden(false);
  campaign.autosaveRequest = 1;
}

bool QueueMissionStart(i32 world, i32 entry, i32 playerFlag) {
  if (world < 0 || world >= kWorldCount) return false;
  // The queue is served once a frame; a script that asks past the cap is refused outright.
  if (missionStartRequests.GetSize() >= kMaxQueuedMissionStarts) return false;
  // This number goes out with the mission events and messages to the script. Starts in worlds 1 to
  // 3 leave it alone.
  if (world == 0) campaign.currentMission = entry;
  if (!WorldMapMissionAt(entry)) return false;
  missionStartRequests.Add({{u32(world), u32(entry), u32(playerFlag)}});
  return true;
}

void LoadCampaignMission(i32 world, i32 entry, i32 playerFlag) {
  const CWorldMapMission* mission = WorldMapMissionAt(entry);
  if (!mission || mission->missionScript.IsEmpty()) return;
  // Both names come from saves and downloaded campaigns.
  if (!IsConfinedName(mission->missionScript.Text())) return;
  if (!mission->missionFile.IsEmpty() && !IsConfinedName(mission->missionFile.Text())) return;
  // Copied before any script code runs, since mission points into a list that ending the campaign
  // empties.
  const CNarrowString missionFile = mission->missionFile;
  CScriptCode* code = GetScriptCodeByName(CampaignScriptPath(mission->missionScript.Text()).Text());
  // A script that cannot be loaded does not stop the start: the level is then started with a null
  // script.
  CScriptInstance* script = code ? CScriptInstance::Create(code, 0) : nullptr;
  if (script) script->CallFunction(kMissionFunctionBriefing);
  CNarrowString levelPath;
  MakeResourcePath(levelPath, kMissionFileResource, nullptr, missionFile.Text());
  CFileEntry file;
  u8 id[16] = {};
  // The level is handed to StartGameOnLevel by the GUID of its file and not by its path.
  if (FileSystem().Lookup(levelPath.Text(), &file) && file.hasGuid) file.guid.ToBytes(id);
  // World 0 gets -1 whatever the caller passed; the other worlds get the request's own flag.
  const i32 flag = world == 0 ? -1 : playerFlag;
  const bool started = StartGameOnLevel(id, script, 0, world, flag);
  WriteTraceLog("Campaign mission %d started on %s: %d\n", entry, levelPath.Text(), started ? 1 : 0);
  // A game already in front-end mode is not reset a second time.
  if (!started && GameSession().gameMode.load() != kGameModeFrontEnd) {
    ResetGameForMode(kGameModeFrontEnd);
    GameSession().gameMode = kGameModeFrontEnd;
  }
  if (code) code->Release();
}

// The order of these writes is the format. LoadCampaignState reads the same words in the same
// order, so a field added here needs its read at the same place there.
i32 SaveCampaignState(CStream& stream) {
  stream.WriteU32(u32(campaign.currentMission)).WriteU32(chooseMissionOffer);
  worldMapMissions.Save(stream);
  WriteU32Words(stream, campaign.timers, kCampaignTimerCount);
  stream.WriteU32(u32(campaign.pendingChoice));
  CScriptInstance::Save(stream, campaign.script);
  // The script instance comes in the middle, and the remaining words are written only when the
  // stream is still good after it.
  if (!stream.IsGood()) return 0;
  stream.WriteU32(worldSwitchMask).WriteU32(campaign.endMissionRequest);
  stream.WriteU32(campaign.endMissionSave).WriteU32(u32(campaign.startArgument));
  WriteU32Words(stream, campaign.endMissionWords, kEndMissionWords);
  stream.WriteU32(campaignStage).WriteU32(u32(campaign.lastMissionResult));
  stream.WriteU32(campaignInterfaceLockMask);
  missionStartRequests.Save(stream);
  delayedSounds.Save(stream);
  return 1;
}

i32 LoadCampaignState(CStream& stream) {
  // Deletes the running script first, as the load below puts another instance into the owning
  // pointer. It also sets the words to their idle values before they are read.
  EndCampaign();
  u32 word = 0;
  stream.ReadU32(word);
  campaign.currentMission = i32(word);
  stream.ReadU32(chooseMissionOffer);
  worldMapMissions.Load(stream);
  ReadI32Words(stream, campaign.timers, kCampaignTimerCount);
  ReadI32Words(stream, &campaign.pendingChoice, 1);
  CScriptInstance::Load(stream, campaign.script, 0);
  // A failure here leaves the mission, the timers and the choice as read, while the fields further
  // down keep the values that EndCampaign left.
  if (!stream.IsGood()) return 0;
  // The loaded instance gets the same host word that StartCampaignScript gives a new one.
  if (campaign.script) campaign.script->SetDataWord1(kHostScriptDataWord1);
  stream.ReadU32(worldSwitchMask).ReadU32(campaign.endMissionRequest);
  stream.ReadU32(campaign.endMissionSave);
  ReadI32Words(stream, &campaign.startArgument, 1);
  ReadI32Words(stream, campaign.endMissionWords, kEndMissionWords);
  stream.ReadU32(campaignStage);
  ReadI32Words(stream, &campaign.lastMissionResult, 1);
  stream.ReadU32(campaignInterfaceLockMask);
  missionStartRequests.Load(stream);
  delayedSounds.Load(stream);
  return 1;
}

void RequestMissionEnd() { campaign.endMissionRequest = 1; }

void RequestMissionEndWithSave() {
  campaign.endMissionRequest = 1;
  campaign.endMissionSave = 1;
}

// Withdraws the offer at once, but the script hears of the choice only in its next step. A second
// choice before then replaces the first, and a negative index is not handed over.
void ChooseNextMission(i32 index) {
  chooseMissionOffer = 0;
  campaign.pendingChoice = index;
}

// Without a running campaign the message is dropped. The current mission goes along as the first
// argument.
void SendMissionMessage(u32 a, u32 b) {
  if (campaign.script)
    campaign.script->CallEvent3(kEventMissionMessage, u32(campaign.currentMission), a, b);
}

bool SetCampaignTimer(i32 index, i32 period) {
  if (index < 0 || index >= kCampaignTimerCount || period < 0) return false;
  // A period of 0 switches the timer off and is stored as the same value that ResetForStart gives
  // all timers.
  campaign.timers[index] = period == 0 ? kTimerOff : period;
  return true;
}

u32 GetWorldSwitchMask() { return worldSwitchMask; }

const char* FindCampaignScript(const char* name) {
  if (!IsPlainCampaignName(name)) return nullptr;
  return FileSystem().Lookup(CampaignScriptPath(name).Text());
}

bool IsCampaignTag17() { return GameSession().RunsCampaignScript2Class(); }

bool TakeCampaignAutosaveRequest() {
  const bool requested = campaign.autosaveRequest != 0;
  // Cleared as it is read, so several requests made before the next save tick lead to one
  // autosave.
  campaign.autosaveRequest = 0;
  return requested;
}

namespace {

// The rows write straight into the campaign state. Setting CampaignNextMission therefore hands
// over a choice without withdrawing the offer, as ChooseNextMission would.
constexpr CConsoleVariableRow kCampaignVariables[] = {
    {"CampaignNextMission", campaign.pendingChoice,
     "the mission choice handed to the campaign script at the next tick; -1 none"},
    {"CampaignWorldSwitchMask", worldSwitchMask, "the campaign's world switches, 0 to 15", 0u, 15u},
    {"CampaignStartArgument", campaign.startArgument, "the campaign's start argument, 0 to 2", 0,
     2},
    {"CampaignMissionScreenSwitch", campaign.missionScreenSwitch,
     "the switch the mission screens read, 0 or 1", 0, 1},
};

}  // namespace

i32 RegisterCampaignConsoleEntries() { return RegisterConsoleVariables(kCampaignVariables); }
