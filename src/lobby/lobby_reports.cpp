// The reports of a lobby game and the way back to its channel.
#include "lobby/lobby_reports.h"

#include "lobby/lobby_front.h"
#include "lobby/lobby_window.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {

// Carries what the game and its setup know about a lobby game to the active lobby window, and
// takes the user back to the channel. The free functions look the window up on each call and
// answer 0 when it is missing. Sending belongs to the main thread: on another thread a report is
// queued in handedOver and a message is posted to the socket window, and RunHandedOver then sends
// it from the main thread.
CLobbyWindow* ConnectedWindow() {
  CLobbyWindow* window = ActiveLobbyWindow();
  return window != nullptr && window->socket != platform::kInvalidSocket ? window : nullptr;
}

}  // namespace

u32 CPlayingReportTask::IsDue() { return u32(owner.IsPlayingReportDue()); }

u32 CPlayingReportTask::Fire() { return u32(owner.RunPlayingReport()); }

// Its own start time: the active window may be another one by now, or none.
i32 CLobbyWindow::IsPlayingReportDue() const {
  // A start at 1000 is due from 301000 on.
  return platform::GetTickCountMs() - gameStartTime.load() >= kPlayingReportDelayMs ? 1 : 0;
}

i32 CLobbyWindow::RunPlayingReport() {
  if (!platform::IsMainThread()) {
    // The 0 drops the task from the step's list, as after a successful send; RunHandedOver
    // registers it again if its own send fails.
    HandOver(kHandOverPlayingReport);
    return 0;
  }
  // A failed send stays registered and is tried again at the next step.
  return SendPlayi() == 0 ? 1 : 0;
}

i32 CLobbyWindow::SendResultAndRejoin(i32 result) {
  roomPlayers[0].result = u32(result);
  return SendGameResult();
}

void CLobbyWindow::HandOver(i32 report) {
  {
    std::lock_guard<std::mutex> hold(handOverLock);
    handedOver.push_back(report);
  }
  // Posted after the push, so the handler that this message wakes finds the report in the list.
  platform::PostMessage(window, kLobbyHandOverMessage, 0, 0);
}

i32 CLobbyWindow::RunHandedOver() {
  std::vector<i32> reports;
  {
    std::lock_guard<std::mutex> hold(handOverLock);
    // The swap keeps the lock short: no send runs under it, and the logic thread can queue
    // meanwhile. One call may take the reports of several messages; the later ones then find an
    // empty list.
    reports.swap(handedOver);
  }
  for (i32 report : reports) {
    // Results are -1 to 2, so they cannot collide with the marker 0x100.
    if (report != kHandOverPlayingReport) {
      SendResultAndRejoin(report);
    } else if (SendPlayi() == 0) {
      AddSessionTimer(&playingReport);
    }
  }
  return 1;
}

i32 SendOnlineGameResult(i32 result) {
  CLobbyWindow* window = ConnectedWindow();
  if (window == nullptr || result < -1 || result > 2) return 0;
  if (!platform::IsMainThread()) {
    window->HandOver(result);
    return 1;
  }
  window->SendResultAndRejoin(result);
  return 1;
}

i32 ReturnToLobbyChannel() {
  CLobbyWindow* window = ConnectedWindow();
  if (window == nullptr || window->channelName.IsEmpty()) return 0;
  const CWideString channel = window->channelName;
  window->SendJoin(channel.Text());
  if (!LobbyFront().IsOnlineScreenOpen()) LobbyFront().ShowScreen(kLobbyScreenLobby);
  return 1;
}

i32 AnnounceHostedGame() {
  CLobbyWindow* window = ActiveLobbyWindow();
  return window != nullptr ? window->SendPlaysNarrow() : 0;
}

i32 StartHostedGameReport() {
  CLobbyWindow* window = ActiveLobbyWindow();
  if (window == nullptr) return 0;
  // Stored before the task is registered, so the step cannot test it against the start of an
  // earlier game.
  window->gameStartTime.store(platform::GetTickCountMs());
  return i32(AddSessionTimer(&window->playingReport));
}

i32 SendLobbyCommandLine(const CWideString& text) {
  CLobbyWindow* window = ConnectedWindow();
  return window != nullptr ? window->SendRawText(text.Text()) : 0;
}

bool IsLobbyInChannel() {
  const CLobbyWindow* window = ConnectedWindow();
  return window != nullptr && window->loginState == 0 && !window->channelName.IsEmpty();
}
