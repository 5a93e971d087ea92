// The tick-rate nudges and the waiting and pause texts.
#include "net/tick_sync.h"

#include "core/translation.h"
#include "net/net_game_commands.h"
#include "net/net_session.h"
#include "net/status_text.h"
#include "net/step_log.h"
#include "net/step_record.h"

// The weights are single-precision constants, the sum is taken wider: nudge - 15.0000006.
i32 SmoothNudge(i32 nudge) {
  const double weight = double(0.7f);
  const double rest = double(1.0f - 0.7f);
  // The weights add up to 1, so only the offset's share moves the nudge. The cast cuts toward
  // zero: 100 gives 84.9999994 and so 84, a drop of 16, while 0 gives -15.
  return i32(rest * double(nudge + kSyncCatchUpOffset) + weight * double(nudge));
}

// The same sum holds back delivery in CStepLog::Process: with start 200 and length 10, both open
// at clock 210.
bool IsStepElapsed(const CNetSession& net) {
  return net.StepClock().LogicClock() >= net.lockStep.stepStart.load() + net.lockStep.stepLength.load();
}

void SyncTickRate(CNetSession& net) {
  CTickSyncState& sync = net.tickSync;
  if (!net.HasFlags(NET_GAME_RUNNING) || net.lockStep.deliveredSteps == 0 || sync.suspended) return;
  ILockStepClock& clock = net.StepClock();
  const u32 waiting = net.deliveryLog ? net.deliveryLog->CountPendingMarkers() : 0;
  // The order of the cases matters: a backlog of steps outweighs an elapsed step, and the clock's
  // own lag counts only when neither applies.
  if (waiting >= 3) {
    clock.AdjustTickInterval(-1000, kSyncBand);  // the shortest interval of the band
    sync.nudge = SmoothNudge(sync.nudge);
    sync.calm = 0;
  } else if (IsStepElapsed(net)) {
    sync.nudge += kSyncStepUp;
    // After a wait calm starts below zero, so a host needs ten more quiet calls before its nudge
    // comes down again.
    sync.calm = -10;
  } else if (clock.LogicTicksBehind() > 10) {
    sync.nudge = SmoothNudge(sync.nudge);
    sync.calm = 0;
  } else {
    ++sync.calm;
    // With maxStepsAhead 4 the limit is 8: reached after 8 quiet calls from 0, or 18 from -10.
    // calm is not reset, so each further quiet call lowers the nudge again. On a joiner quiet
    // calls leave it alone.
    if (net.HasFlags(NET_HOSTING) && sync.calm >= i32(2 * net.lockStep.maxStepsAhead)) sync.nudge = SmoothNudge(sync.nudge);
  }
  // The stored value is limited too, so a long wait cannot pile up a nudge that takes long to
  // undo.
  if (sync.nudge < -kSyncBand) sync.nudge = -kSyncBand;
  if (sync.nudge > kSyncBand) sync.nudge = kSyncBand;
  clock.AdjustTickInterval(sync.nudge, kSyncBand);
}

namespace {

bool IsPresent(const CNetSession& net, u32 slot) {
  const u32 state = net.netPlayerTable[slot].state;
  return (state & kNetPlayerPresent) && !(state & kNetPlayerLeft);
}

CWideString HostWaitText(CNetSession& net, u64 elapsed) {
  // Players who are gone but still marked active are taken out of the extremes before one is
  // chosen to wait for. The list copies both slots first, so the update in the loop does not
  // change which are looked at.
  for (u32 slot : {net.netMinStepPlayer, net.netMinAckedPlayer})
    if (slot < kNetMaxPlayers && !IsPresent(net, slot) && net.netPlayerActive[slot]) {
      net.netPlayerActive[slot] = 0;
      UpdateStepExtremes(slot, net);
    }
  const bool held = net.broadcastChannel && (net.broadcastChannel->flags & kChannelHold);
  // A held channel waits on delivered steps, otherwise on acknowledged ones.
  const u32 awaited = held ? net.netMinStepPlayer : net.netMinAckedPlayer;
  IGameMessages& game = net.Game();
  const u32 awaitedId = net.netPlayerTable[awaited].id;
  // Looked up before the removal below, so the text can still name the player.
  const i32 gamePlayer = GamePlayerOfPlayer(awaitedId, net);
  // A player who holds everyone past the count is taken out as one whose link went silent.
  if (elapsed > net.playerWaitLimitSeconds && IsPresent(net, awaited) && awaitedId != net.netLocalPlayerId)
    RemovePlayerFromSession(awaitedId, "no commands within the time-out", net);
  // The local player is never put on display; whoever was shown before stays.
  if (gamePlayer != game.LocalGamePlayer()) net.waitDisplay.shownGamePlayer = gamePlayer;
  const i32 shown = net.waitDisplay.shownGamePlayer;
  if (shown < 0) return Translate("translateWaitingForCommands");
  const i64 left = i64(kPlayerWaitSeconds) - i64(elapsed);
  const CWideString name = game.GamePlayerName(shown);
  return FormatStatusText(Translate("translateWaitingForPlayer_s_i"),
                          {CStatusArg::Number(game.GamePlayerColour(shown)), CStatusArg::Text(name.Text()),
                           CStatusArg::Number(left < 0 ? 0 : left)});
}

}  // namespace

void UpdateWaitDisplay(CNetSession& net) {
  CLockStepState& ls = net.lockStep;
  const u32 clock = net.StepClock().LogicClock();
  const u64 now = net.NowMs();
  const u32 stepEnd = ls.stepStart.load() + ls.stepLength.load();
  CWideString text;
  if (clock < stepEnd) {
    if (!ls.paused.load()) {
      net.tickSync.suspended = 0;
    } else {
      text = Translate("translatePauseMode");
    }
    // Renewed on each call while the step runs or the game is paused, so the elapsed time covers
    // only an unpaused wait past the step's end.
    net.waitStartMs = now;
  } else if (ls.paused.load()) {
    text = Translate("translatePauseMode");
    net.waitStartMs = now;
  } else {
    if (net.figures.lastWaitedStep != ls.deliveredSteps) {
      net.figures.lastWaitedStep = ls.deliveredSteps;
      net.figures.stepsWaited.fetch_add(1);
    }
    const u64 elapsed = (now - net.waitStartMs) / 1000;
    if (ls.deliveredSteps == 0) {
      // The test also keeps the unsigned subtraction from wrapping; past the limit the text stays
      // empty.
      if (elapsed <= kInitialisationWaitSeconds)
        text = FormatStatusText(Translate("translateWaitingForInitialisation_i"),
                                {CStatusArg::Number(i64(kInitialisationWaitSeconds - elapsed))});
    } else if (!net.HasFlags(NET_HOSTING)) {
      // Counted from the step's end: a step that ran out a moment ago is no wait yet.
      if (clock - stepEnd > ls.maxStepsAhead + 1) text = Translate("translateWaitingForCommands");
    } else {
      text = HostWaitText(net, elapsed);
    }
  }
  // Only changes are recorded and passed on, among them the change to an empty text when a wait
  // ends.
  if (text == net.shownStatusText) return;
  net.shownStatusText = text;
  RecordStatusText(net, text);
  net.Game().SetNetworkStatusText(text);
}
