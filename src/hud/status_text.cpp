// The pending status text under its lock, and the mission's result message queued for the main
// thread.
#include "hud/status_text.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "core/trace_log.h"
#include "hud/interface_manager.h"
#include "ui/message_box.h"
#include "ui/skin_set.h"

namespace {

constexpr i32 kResultBoxSkin = 61;
constexpr u32 kQuitAfterGame = 0x200000;

struct CStatusText {
  std::mutex lock;
  bool linePresent = false;
  bool pending = false;
  CWideString pendingText;
  CWideString shown;  // the line's text, mirrored so other threads never read the control
  CWideString savedDefault;
};

CStatusText& Status() {
  static CStatusText status;
  return status;
}

struct CMissionResult {
  std::mutex lock;
  bool shownThisGame = false;
  bool queued = false;
  CWideString text;
  CWideString scriptMessages[kMostQueuedScriptMessages];
  i32 scriptMessageCount = 0;
};

// The boxes the frames opened for a game (its scripts' and its result), until the next game's
// start ends those still open: a box never answered would otherwise wait beneath the front end
// and come up again over the next game. Touched only where the interface's windows are: by the
// frame, and as a game's views are made.
std::vector<CRefPtr<CDialog>>& GameBoxes() {
  static std::vector<CRefPtr<CDialog>> boxes;
  return boxes;
}

void KeepGameBox(CDialog* box) {
  if (box != nullptr) GameBoxes().emplace_back(box);
}

CMissionResult& Result() {
  static CMissionResult result;
  return result;
}

// Written by the box when a button closes it, read by the front end.
i32 missionResultState = -1;
std::atomic<i32> missionEndState{-1};

}  // namespace

void EndLastGameBoxes() {
  std::vector<CRefPtr<CDialog>> boxes;
  boxes.swap(GameBoxes());
  i32 ended = 0;
  for (CRefPtr<CDialog>& box : boxes) {
    if (!box->IsOpen()) continue;
    box->EndDialog(-1);
    ++ended;
  }
  if (ended > 0) WriteTraceLog("Message boxes of the last game closed: %d\n", ended);
}

i32 SetStatusBarText(const char16_t* text, i32 asDefault) {
  CStatusText& s = Status();
  std::lock_guard<std::mutex> hold(s.lock);
  if (!s.linePresent) return 0;
  const CWideString given(text != nullptr ? text : u"");
  if (asDefault) {
    const CWideString& current = s.pending ? s.pendingText : s.shown;
    if (current == s.savedDefault) {
      s.pendingText = given;
      s.pending = true;
    }
    s.savedDefault = given;
  } else {
    s.pendingText = given.IsEmpty() ? s.savedDefault : given;
    s.pending = true;
  }
  return 1;
}

void SetStatusLinePresent(bool present) {
  CStatusText& s = Status();
  std::lock_guard<std::mutex> hold(s.lock);
  s.linePresent = present;
  if (!present) {
    // The default goes with the line: the new line's owner sends its own again.
    s.shown.Clear();
    s.savedDefault.Clear();
    s.pending = false;
    s.pendingText.Clear();
  }
}

bool ApplyPendingStatusText() {
  CStatusText& s = Status();
  std::lock_guard<std::mutex> hold(s.lock);
  if (!s.pending) return false;
  s.pending = false;
  if (!s.linePresent) return false;
  s.shown = s.pendingText;
  s.pendingText.Clear();
  return true;
}

CWideString GetShownStatusText() {
  CStatusText& s = Status();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.shown;
}

void ResetStatusText(QueuedBoxes boxes) {
  {
    CStatusText& s = Status();
    std::lock_guard<std::mutex> hold(s.lock);
    s.pending = false;
    s.pendingText.Clear();
  }
  if (boxes == QueuedBoxes::Drop) EndLastGameBoxes();
  CMissionResult& r = Result();
  std::lock_guard<std::mutex> hold(r.lock);
  r.shownThisGame = false;
  r.queued = false;
  r.text.Clear();
  if (boxes == QueuedBoxes::Drop) r.scriptMessageCount = 0;
  ScriptEndPictureSet = false;
  SetMissionResultState(-1);
}

i32 GetMissionResultState() {
  const i32 ended = missionEndState.load();
  return ended != -1 ? ended : missionResultState;
}

// -1 clears the request, the result box's answer with it: an answer carried out once must not
// end the next game as well.
void SetMissionResultState(i32 state) {
  missionEndState.store(state);
  if (state == -1) missionResultState = -1;
}

i32 ShowMissionResultMessage(const char16_t* text) {
  if (text == nullptr) {
    missionEndState.store(kMissionEndedWithoutMessage);
    return 1;
  }
  CMissionResult& r = Result();
  std::lock_guard<std::mutex> hold(r.lock);
  if (r.shownThisGame) return 1;
  r.shownThisGame = true;
  r.queued = true;
  r.text = CWideString(text);
  return 1;
}

void ShowMissionResultText(const char16_t* text) { ShowMissionResultMessage(text); }

bool ScriptEndPictureSet = false;

void QueueScriptMessage(const CWideString& text) {
  CMissionResult& r = Result();
  std::lock_guard<std::mutex> hold(r.lock);
  if (r.scriptMessageCount < kMostQueuedScriptMessages) r.scriptMessages[r.scriptMessageCount++] = text;
}

i32 QueuedScriptMessageCount() {
  CMissionResult& r = Result();
  std::lock_guard<std::mutex> hold(r.lock);
  return r.scriptMessageCount;
}

void ShowQueuedMissionResult() {
  CWideString scripts[kMostQueuedScriptMessages];
  i32 scriptCount = 0;
  bool result = false;
  CWideString text;
  {
    CMissionResult& r = Result();
    std::lock_guard<std::mutex> hold(r.lock);
    for (i32 i = 0; i < r.scriptMessageCount; ++i) scripts[i] = r.scriptMessages[i];
    scriptCount = r.scriptMessageCount;
    r.scriptMessageCount = 0;
    result = r.queued;
    r.queued = false;
    if (result) text = r.text;
  }
  for (i32 i = 0; i < scriptCount; ++i) KeepGameBox(ShowMessageBox(scripts[i], 0, nullptr, nullptr, nullptr, nullptr, 0));
  if (!result) return;
  missionResultState = -1;
  KeepGameBox(ShowMessageBox(text, 0, nullptr, &missionResultState, GetSkin(kResultBoxSkin), nullptr, 0));
}

void RequestQuitAfterGame() { InterfaceState |= kQuitAfterGame; }
