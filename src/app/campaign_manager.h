// The campaign that runs above the missions: its script and timers, the world-map missions,
// the requests between the screens and the tick, and the state a saved game carries.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class CScriptInstance;
class CStream;
struct CMissionRequest;

// Bit per world the view may switch to; 15 while no campaign runs.
extern u32 worldSwitchMask;
// The campaign's lock bits of interface elements (0x200000 hides the mini-map).
extern u32 campaignInterfaceLockMask;
// Mission-screen word A. Not 0: the in-game interface offers the choose-mission button.
extern u32 chooseMissionOffer;
// Mission-screen word B: 0..255; the mission screens switch to their second scene set from 8 on.
extern u32 campaignStage;

inline constexpr i32 kCampaignTimerCount = 8;
inline constexpr i32 kEndMissionWords = 4;

// The rest of the campaign state, in the order a saved game holds it.
struct CCampaignState {
  i32 currentMission = -1;  // the world-map mission last started in world 0
  i32 timers[kCampaignTimerCount] = {};
  i32 pendingChoice = -1;   // handed to the script at the next tick; -1 none
  CScriptInstance* script = nullptr;  // owned
  u32 endMissionRequest = 0;
  u32 endMissionSave = 0;
  i32 startArgument = -1;
  // Word 0 numbers the end-of-mission save (-1 none); the others are the natives'.
  i32 endMissionWords[kEndMissionWords] = {-1, -1, -1, -1};
  i32 lastMissionResult = 0;
  // Not saved: set after every mission start or end, taken by the game tick.
  u32 autosaveRequest = 0;
  i32 missionScreenSwitch = 0;  // 0..1, read by the mission screens
};
extern CCampaignState campaign;

// What the campaign asks of the session, the interface and the sound. Each body is what
// happens while no one serves it.
class ICampaignHooks {
 public:
  virtual ~ICampaignHooks() = default;
  virtual void WriteEndOfMissionSave(i32 missionIndex);
  virtual void WriteCampaignAutosave();
  virtual void FinishMissionPlayers(i32 result);
  // The statistics screen over the game, held by the local interface.
  virtual void ShowEndOfMissionStatistics();
  virtual void ClearPendingBriefing();
  // Around the start of a campaign's mission with no world loaded.
  virtual void SetGameViewsHidden(bool hidden);
  // Loads the request's mission (LoadCampaignMission).
  virtual void StartRequestedMission(const CMissionRequest& request);
  // A queued or an immediate campaign sound; category -1 is the buildings volume.
  virtual void PlayDelayedSound(const char* name, i32 category);
  // A script's track, read from its file as game music.
  virtual void PlayMusicTrack(const char* name);
  // The hidden-buttons mask changed: the interface bar and the mini-map window show it.
  virtual void RebuildInterfaceBars();
};
extern CServiceSlot<ICampaignHooks> campaignHooks;

class ICampaignManager {
 public:
  virtual ~ICampaignManager() = default;
  // First in the game tick: the pending end-of-mission and campaign saves.
  virtual void CampaignSaveTick();
  // Once per game tick after the saves: the script's step, its timers and world changes.
  virtual void CampaignTick(u32 tickFlags);
  // Releases the campaign: another kind of game starts, the front end returns, shutdown.
  virtual void EndCampaign();
  // Shutdown's clean-up steps.
  virtual void ResetCampaignData();
  virtual void ResetCampaignRequests();
};
extern CServiceSlot<ICampaignManager> campaignManager;

// Starts the campaign script "Scripts\Campaigns\<name>.ubx" after the old game is torn down:
// 1 when it runs, 0 (state reset) when the script cannot be loaded.
i32 StartCampaignScript(const char* name, i32 argument);
void EndCampaign();
void CampaignSaveTick();
void CampaignTick();
// Main thread, once per frame: carries out the queued mission starts.
void CampaignRequestsTick();
// The start natives' queue: nothing for a world outside 0..3 or with kMaxQueuedMissionStarts
// already queued; else for world 0 entry becomes the current mission at once, valid or not,
// and a valid entry is queued {world, entry, playerFlag}. True when it was queued.
inline constexpr i32 kMaxQueuedMissionStarts = 64;
bool QueueMissionStart(i32 world, i32 entry, i32 playerFlag);
// Creates the entry's mission script, runs its function 2 and starts "Levels\<file>.mis" in
// world with that instance as the world's mission script; a failed start returns to the
// front end. Nothing for an entry without a script name or with a name outside its folder.
void LoadCampaignMission(i32 world, i32 entry, i32 playerFlag);
void ResetCampaignData();
void ResetCampaignRequests();

// The campaign state inside a saved game: 1, or 0 when the script instance fails.
i32 SaveCampaignState(CStream& stream);
i32 LoadCampaignState(CStream& stream);

// A mission asks to end (the host holds its result); with save, the end-of-mission save follows.
void RequestMissionEnd();
void RequestMissionEndWithSave();
// The mission end screen's choice, handed to the script at the next tick.
void ChooseNextMission(i32 index);
// A mission script's message to the campaign.
void SendMissionMessage(u32 a, u32 b);
// The campaign natives' timer store: false for an index outside 0..7 or a negative period.
bool SetCampaignTimer(i32 index, i32 period);
u32 GetWorldSwitchMask();
// The disk path of the source holding the campaign's script; null when it does not exist.
const char* FindCampaignScript(const char* name);
// Campaigns of the second kind write no end-of-mission saves.
bool IsCampaignTag17();
// True once after a mission start or end asked the game tick for the campaign autosave.
bool TakeCampaignAutosaveRequest();
// The console entries bound to the campaign state; the count registered.
i32 RegisterCampaignConsoleEntries();
