// The running game as process-wide variables (there is no session object), and the small
// operations on them: map repaint requests, the time of day, the viewed world, the campaign
// kind.
#pragma once

#include <atomic>

#include "app/session_records.h"
#include "core/strings.h"
#include "platform/types.h"
#include "gamedata/worlds.h"       // worlds, currentWorld
#include "players/player_slots.h"  // globalPlayers

class CGameInterface;
class CLevel;
class CStatistics;

inline constexpr i32 kGameModeCampaign = 0;
inline constexpr i32 kGameModeSinglePlayer = 1;  // from the setup screen, and replays
inline constexpr i32 kGameModeMultiplayer = 2;
inline constexpr i32 kGameModeEditor = 3;
inline constexpr i32 kGameModeFrontEnd = 4;
inline constexpr i32 kGameModeStartup = 5;

inline constexpr u32 kTicksPerDay = 16384;  // the low 14 bits of tickCounter
inline constexpr u32 kTimeOfDayMask = kTicksPerDay - 1;
// Mode presets of tickCounter.
inline constexpr u32 kEditorTickPreset = 0x2000;
inline constexpr u32 kGameTickPreset = 0x1800;

// Read by both threads; written under the frame semaphore.
extern std::atomic<i32> gameMode;
extern u32 tickCounter;
extern u32 editorTickCounter;
extern u16 presentPlayersMask;  // bit n: player n is human
extern i32 worldsUnion[4];      // x0, y0, x1, y1 holding every loaded world
extern CGameInterface* localGameInterface;
extern u32 mapRepaintRequest;
// The loading screen's follow-up flags, cleared with the repaint request.
extern u32 closeScreensAfterLoad;
extern u32 destroyPanelsAfterLoad;
extern CNarrowString loadingBackgroundName;
// 13 or 17 while a campaign runs, else -1.
extern i32 campaignScriptTag;
extern CPlayerRecordArray missionResults;
extern u32 missionResultsFromCampaign;
// 0: the local player's number, 1: the result value, 2: always 0.
extern u32 missionResultWords[3];
extern CNarrowString sessionName;  // always empty; saved with the game
extern CStatistics sessionStatistics;
extern u32 currentFileTag;
extern u32 divisorSetting;  // at least 1

// gameMode 5, the result words, the session name, the repaint request and the loading
// screen's follow-up flags cleared; returns 1.
i32 ResetSessionGlobals();
void RequestMapRepaint();
// Moves tickCounter to time of day value x 64, a full day on when that is not later today,
// and restarts the tick timing.
void SetTimeOfDay(i32 value);
// view -1 the current game view, 0..2 a view: the world its world camera shows, or null.
CLevel* GetViewedWorld(i32 view);
bool IsCampaignTag13();
bool IsCampaignTag17();
