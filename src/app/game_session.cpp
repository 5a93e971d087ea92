// The session object and its operations on the clock and the views.
#include "app/game_session.h"

#include "app/loop_timing.h"
#include "hud/game_views.h"

CGameSession& GameSession() {
  // Built on first use, so no static initialiser elsewhere can find it unbuilt.
  static CGameSession session;
  return session;
}

i32 CGameSession::ResetForStartup() {
  gameMode = kGameModeStartup;
  for (u32& word : lastMission.missionResultWords) word = 0;
  sessionName.Clear();
  mapRepaintRequest = 0;
  loading.closeScreensAfterLoad = 0;
  loading.destroyPanelsAfterLoad = 0;
  return 1;
}

void CGameSession::SetTimeOfDay(i32 value) {
  u32 target = u32(value) << 6;
  u32 t = tickCounter;
  u32 result = (t & ~kTimeOfDayMask) + target;
  if ((t & kTimeOfDayMask) >= target) result += kTicksPerDay;
  tickCounter = result;
  SetTickRate(loopTiming.tickRate.load(), 0);
}

CLevel* CGameSession::GetViewedWorld(i32 view) const {
  if (view < -1 || view >= kGameViewCount) return nullptr;
  CGameView* gameView = GetGameView(view);
  return gameView ? GetCameraWorld(gameView->worldCamera) : nullptr;
}
