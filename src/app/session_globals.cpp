// The session globals. The objects with constructors are defined in the order in which
// static start-up builds them: results, statistics, session name, world union, loading
// background.
#include "app/session_globals.h"

#include "app/loop_timing.h"
#include "frontend/statistics.h"
#include "hud/game_views.h"

std::atomic<i32> gameMode{kGameModeStartup};
u32 tickCounter = 0;
u32 editorTickCounter = 0;
u16 presentPlayersMask = 0;
CGameInterface* localGameInterface = nullptr;
u32 mapRepaintRequest = 0;
u32 closeScreensAfterLoad = 0;
u32 destroyPanelsAfterLoad = 0;
i32 campaignScriptTag = -1;
u32 missionResultsFromCampaign = 0;
u32 missionResultWords[3] = {};
u32 currentFileTag = 0;
u32 divisorSetting = 4;

CPlayerRecordArray missionResults;
CStatistics sessionStatistics;
CNarrowString sessionName;
i32 worldsUnion[4] = {};
CNarrowString loadingBackgroundName;

i32 ResetSessionGlobals() {
  gameMode = kGameModeStartup;
  for (u32& word : missionResultWords) word = 0;
  sessionName.Clear();
  mapRepaintRequest = 0;
  closeScreensAfterLoad = 0;
  destroyPanelsAfterLoad = 0;
  return 1;
}

void RequestMapRepaint() { mapRepaintRequest = 1; }

void SetTimeOfDay(i32 value) {
  u32 target = u32(value) << 6;
  u32 t = tickCounter;
  u32 result = (t & ~kTimeOfDayMask) + target;
  // Equal counts as passed, so for a value inside one day the counter moves forward. At tick 20000
  // the day began at 16384 and is 3616 ticks old: value 100 means 6400, still ahead, and gives
  // 22784; value 50 means 3200, already past, and gives 19584 plus a day, 35968.
  if ((t & kTimeOfDayMask) >= target) result += kTicksPerDay;
  tickCounter = result;
  SetTickRate(loopTiming.tickRate.load(), 0);
}

CLevel* GetViewedWorld(i32 view) {
  // View -1 is let through because GetGameView takes it for the current view; other numbers
  // outside the views give null before any lookup.
  if (view < -1 || view >= kGameViewCount) return nullptr;
  CGameView* gameView = GetGameView(view);
  return gameView ? GetCameraWorld(gameView->worldCamera) : nullptr;
}

bool IsCampaignTag13() { return campaignScriptTag == 13; }

bool IsCampaignTag17() { return campaignScriptTag == 17; }
