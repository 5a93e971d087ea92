// The running game's session: one object that owns the game mode, the game clock, what the
// session keeps beside the world and player tables, the results of the last mission and the
// loading screen's requests; reached through GameSession().
#pragma once

#include <atomic>

#include "app/session_records.h"
#include "core/strings.h"
#include "frontend/statistics.h"
#include "gamedata/session_state.h"  // the game modes
#include "gamedata/worlds.h"         // worlds, currentWorld
#include "platform/types.h"
#include "players/player_slots.h"    // globalPlayers

class CGameInterface;
class CLevel;

inline constexpr u32 kTicksPerDay = 16384;  // the low 14 bits of tickCounter
inline constexpr u32 kTimeOfDayMask = kTicksPerDay - 1;
// Mode presets of tickCounter.
inline constexpr u32 kEditorTickPreset = 0x2000;
inline constexpr u32 kGameTickPreset = 0x1800;

// A campaign file's content tag is the class index of its script: CampaignScript, or the
// CampaignScript2 derived from it, whose campaigns write no end-of-mission saves.
inline constexpr i32 kCampaignScriptClass = 13;
inline constexpr i32 kCampaignScript2Class = 17;
inline constexpr i32 kNoCampaignScript = -1;

// What the last finished mission left for the front end's statistics; saved with the game.
struct CMissionResults {
  CPlayerRecordArray missionResults{};
  // Set when they come from a campaign game, which a change to the front end then discards.
  u32 missionResultsFromCampaign = 0;
  // 0: the local player's number, 1: the result value, 2: always 0.
  u32 missionResultWords[3] = {};
};

// What scripts and the start functions ask of the next loading screen.
struct CLoadingRequests {
  u32 closeScreensAfterLoad = 0;   // its closing closes the statistics, mission, cut-scene screens
  u32 destroyPanelsAfterLoad = 0;  // its closing destroys the game panels
  CNarrowString loadingBackgroundName{};  // empty: the front-end state chooses
};

class CGameSession {
 public:
  // gameMode back to start-up; the result words, the session name, the repaint request and
  // the loading screen's follow-up flags cleared; returns 1.
  i32 ResetForStartup();
  void RequestMapRepaint() { mapRepaintRequest = 1; }
  // Moves tickCounter to time of day value x 64, a full day on when that is not later today,
  // and restarts the tick timing.
  void SetTimeOfDay(i32 value);
  // view -1 the current game view, 0..2 a view: the world its world camera shows, or null.
  CLevel* GetViewedWorld(i32 view) const;
  bool RunsCampaignScriptClass() const { return campaignScriptTag == kCampaignScriptClass; }
  bool RunsCampaignScript2Class() const { return campaignScriptTag == kCampaignScript2Class; }

  // Read by both threads; written under the frame semaphore.
  std::atomic<i32> gameMode{kGameModeStartup};
  u32 tickCounter = 0;
  u32 editorTickCounter = 0;

  CMissionResults lastMission{};

  i32 worldsUnion[4] = {};     // x0, y0, x1, y1 holding every loaded world
  u16 presentPlayersMask = 0;  // bit n: player n is human
  CGameInterface* localGameInterface = nullptr;
  u32 mapRepaintRequest = 0;
  // Content tag of the running campaign's script file, else -1.
  i32 campaignScriptTag = kNoCampaignScript;

  CNarrowString sessionName{};  // always empty; saved with the game
  u32 currentFileTag = 0;       // of the save being written or read
  u32 divisorSetting = 4;       // at least 1

  CLoadingRequests loading{};
};

// The one session of the process.
CGameSession& GameSession();
