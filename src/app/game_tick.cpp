// The game tick of the editor and of the running game.
#include "app/game_tick.h"

#include <atomic>

#include "app/autosave.h"
#include "app/campaign_manager.h"
#include "app/game_session.h"
#include "app/loop_timing.h"
#include "app/tick_log.h"
#include "core/random.h"
#include "gamedata/level.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "hud/minimap.h"
#include "mesh/camera.h"
#include "players/global_player.h"
#include "players/player.h"
#include "units/movement_budgets.h"

namespace {

// Null when there is no local interface or it has no player. EditorTick stores that null in
// currentWorld as it is, while RunningGameTick checks for both first.
CLevel* LocalPlayerWorld() {
  const CGameSession& session = GameSession();
  if (!session.localGameInterface || !session.localGameInterface->player) return nullptr;
  return session.localGameInterface->player->world;
}

void EditorTick(u32 flags) {
  CGameSession& session = GameSession();
  ++session.editorTickCounter;
  if (session.localGameInterface) {
    currentWorld = LocalPlayerWorld();
    session.localGameInterface->Tick(flags);
  }
  if (session.editorTickCounter % kMiniMapUpdatePeriod == 0) CMapView::Update();
  CGameView* view = GetGameView(-1);
  // The interface's tick ran with the player's world current; the viewed world replaces it only
  // when the world camera has one.
  if (view && GetCameraWorld(view->worldCamera)) currentWorld = session.GetViewedWorld(-1);
}

void RunningGameTick(u32 flags) {
  CGameSession& session = GameSession();
  // The interface's frame reads the tick while this thread steps it.
  std::atomic_ref<u32>(session.tickCounter).fetch_add(1, std::memory_order_relaxed);
  // Seeded after the counter's step and before the campaign, players and worlds run, so their
  // draws start from the new tick's number.
  SeedRandomBankForTick(session.tickCounter);

  campaignManager->CampaignSaveTick();
  campaignManager->CampaignTick(flags);

  // The campaign above got the caller's flags alone. Reading the repaint request only now lets one
  // raised during the campaign's tick count in this same tick.
  flags = ComputeTickFlags(session.tickCounter, session.mapRepaintRequest != 0, flags);
  movementBudgets->AdvanceMovementBudgets();
  for (CGlobalPlayer* player : globalPlayers)
    if (player) globalPlayerTicks->Tick(*player, flags);
  for (CLevel* world : worlds) {
    if (!world) continue;
    currentWorld = world;
    world->Tick(flags);
  }
  if (session.localGameInterface && session.localGameInterface->player) {
    currentWorld = LocalPlayerWorld();
    session.localGameInterface->Tick(flags);
  }

  CGameView* view = GetGameView(-1);
  CLevel* shownWorld = view ? GetCameraWorld(view->currentCamera) : nullptr;
  // Cleared only once a shown world has been redrawn. With no such view the request stays, and
  // each following tick again carries the slow update, full refresh and sight scan flags.
  if (session.mapRepaintRequest && shownWorld) {
    CMapView::RedrawArea(-1, -1, -1, -1, 1);
    session.mapRepaintRequest = 0;
  }
  if (session.tickCounter % kMiniMapUpdatePeriod == 0 && view && GetCameraWorld(view->worldCamera))
    CMapView::Update();
  if (shownWorld) currentWorld = CameraAt(view->worldCamera) ? shownWorld : nullptr;
  // Saved once the tick's work is done, as a save between ticks is: a file that held this
  // tick's number with the work still to do would load into a game that skips the tick.
  const u32 period = GetAutosavePeriod(loopTiming.tickRate.load());
  if (period != 0 && session.tickCounter % period == 0) Autosave();
}

}  // namespace

// Bits are only added, so the caller's own survive. Tick 42 gets the slow update (2 x 21), tick 38
// the sight scan (2 x 19), and tick 399 (19 x 21) both; a pending repaint brings both on any tick.
u32 ComputeTickFlags(u32 tickNumber, bool repaintPending, u32 callerFlags) {
  u32 flags = callerFlags;
  if (tickNumber % kSlowUpdatePeriod == 0) flags |= kTickFlagSlowUpdate;
  if (repaintPending) flags |= kTickFlagSlowUpdate | kTickFlagFullRefresh;
  if (tickNumber % kSightScanPeriod == 0 || repaintPending) flags |= kTickFlagSightScan;
  return flags;
}

i32 GameTick(u32 flags) {
  i32 mode = GameSession().gameMode;
  if (mode == kGameModeEditor)
    EditorTick(flags);
  else if (mode >= kGameModeCampaign && mode <= kGameModeMultiplayer) {
    RunningGameTick(flags);
    // Takes the first world's own counter, not the session's, and 0 when that world does not
    // exist.
    AfterGameTick(worlds[0] ? worlds[0]->tickCounter : 0);
  }
  return 0;
}
