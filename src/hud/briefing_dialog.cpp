// The briefing and objectives dialog: built from template 136 with its two tab pages, paged,
// kept current while scripts add to the mission, and closed by OK, Enter, Escape or, in a
// network game, after a minute.
#include "hud/briefing_dialog.h"

#include <atomic>

#include "audio/playing_sounds.h"
#include "audio/sound.h"
#include "audio/sound_engine.h"
#include "core/base_objects.h"
#include "core/console_entry.h"
#include "core/file_system.h"
#include "core/trace_log.h"
#include "core/translation.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "hud/game_interface_command_dispatcher.h"
#include "hud/dialog_placement.h"
#include "hud/interface_manager.h"
#include "hud/order_packets.h"
#include "hud/panel/dialog_area.h"
#include "natives/mission/goal_natives.h"
#include "platform/clock.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/edit.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/tab_control.h"

namespace {

// Shows the current world's briefing pages and goals in one dialog at a time and tracks it with
// file-level state. ShowBriefing opens the dialog at once, while RequestBriefing leaves a request
// that ShowRequestedBriefing takes later; if a briefing is already open, both just set a refresh
// flag. BriefingDialogProc builds the tabs on creation, handles paging and keys, and acts on the
// refresh flag at its next timer message. Page texts and speech names come from two lists of the
// mission host that share one index.
constexpr i32 kBriefingOk = 1, kBriefingTabs = 1367, kBriefingText = 1370, kPageCounter = 1371, kPreviousPage = 1369, kNextPage = 1368;
constexpr i32 kSpeechAgain = 1162, kLeftSpareButton = 1442, kRightSpareButton = 1441, kGoalTextLine = 65535;
constexpr i32 kNextPageSkin = 53, kPreviousPageSkin = 55, kSpeechAgainSkin = 29, kLeftSpareButtonSkin = 43, kRightSpareButtonSkin = 44;
constexpr i32 kGoalMarkerSkin = 60;
constexpr u32 kBriefingShown = 0x90000000, kBriefingHidden = 0x80000000, kBriefingPageStyle = 0x10000001;
constexpr u32 kBriefingEditStyle = 0x90A00804;
constexpr u32 kBriefingEnter = 13, kBriefingEscape = 27;
constexpr u32 kBriefingSessionLimitMs = 60000;
constexpr u8 kBriefingReadyNotice = 0xFC;

// Marks an empty request slot; 0 cannot serve, because it asks for the goals tab.
constexpr i32 kNoBriefingRequest = i32(0x80000000);

u32 briefingFlags = 0;
std::atomic<i32> requestedPage{kNoBriefingRequest};
// Zero-based index into the host's wideTexts, or -1 when there is no page to show.
i32 briefingPage = -1;
u32 briefingOpenTime = 0;
// Counts the enabled goals laid out so far, not their text lines; the next layout passes over that
// many.
i32 briefingGoalLines = 0;
// Held while open, so that a dialog the window stack dropped without ending it (the interface
// torn down) is seen closed rather than left to refuse every later briefing.
CRefPtr<CDialog> briefingDialog;

CMissionScriptHost* BriefingMission() { return currentWorld ? currentWorld->missionHost : nullptr; }

i32 BriefingPageCount() {
  CMissionScriptHost* host = BriefingMission();
  return host ? host->wideTexts.GetSize() : 0;
}

// The index is checked against narrowTexts itself, so a page with no entry there yields an empty
// name, which the callers take as no speech.
CNarrowString BriefingSpeechName(i32 index) {
  CMissionScriptHost* host = BriefingMission();
  if (!host || index < 0 || index >= host->narrowTexts.GetSize()) return CNarrowString();
  return host->narrowTexts[index];
}

bool BriefingInSession() { return IsSessionControlled(); }

void SendBriefingReady() {
  if (BriefingInSession()) orderSession->QueueLocalCommand(&kBriefingReadyNotice, 1);
}

// The speech file of that name in the folder of the sound output's rate.
bool BriefingSpeechExists(const CNarrowString& name) {
  if (name.Length() == 0) return false;
  CNarrowString path;
  const u32 rate = SoundOutputRate();
  // At any other rate the path stays empty and the bare name is looked up. At 22050 the name
  // "a.wav" becomes "Wave22KH\a.wav".
  if (rate == 22050) path = "Wave22KH\\";
  if (rate == 44100) path = "Wave44KH\\";
  path.Append(name.Text());
  return FileSystem().GetFileStamp(path.Text()) != 0;
}

void PlayBriefingSpeech(i32 index) {
  const CNarrowString name = BriefingSpeechName(index);
  // Leaving before StopAllSounds means that a page without speech does not cut off what is
  // playing.
  if (name.Length() == 0) return;
  StopAllSounds();
  if (CSound* sound = CSound::GetByName(name.Text(), 1, 0)) {
    PlaySoundAtBuildingsVolume(sound);
    sound->Release();
  }
}

CControl* BriefingItem(CDialog* dialog, i32 id) { return dynamic_cast<CControl*>(dialog->GetItem(id)); }

void SetPageCounter(CDialog* dialog) {
  CWideString text;
  // The index is zero-based, so the third of five pages reads 3/5, and no pages at all, with the
  // index at -1, reads 0/0.
  text.Format(u"%d/%d", briefingPage + 1, BriefingPageCount());
  if (CControl* counter = BriefingItem(dialog, kPageCounter)) counter->SetText(text);
}

void ShowBriefingPage(CDialog* dialog, const CWideString& text, const CNarrowString& speech) {
  if (CControl* edit = BriefingItem(dialog, kBriefingText)) edit->SetText(text);
  if (speech.Length() == 0) return;
  if (CControl* button = BriefingItem(dialog, kSpeechAgain)) button->Enable(BriefingSpeechExists(speech) ? 1 : 0);
}

void ShowShownBriefingPage(CDialog* dialog) {
  CMissionScriptHost* host = BriefingMission();
  if (!host || briefingPage < 0 || briefingPage >= host->wideTexts.GetSize()) return;
  ShowBriefingPage(dialog, host->wideTexts[briefingPage], BriefingSpeechName(briefingPage));
}

i32 BriefingAbs(i32 v) { return v < 0 ? -v : v; }

i32 BriefingFrameWidth(const CSkin* skin) {
  const UIRect* frame = skin ? skin->GetPartFrame(0, 0) : nullptr;
  return frame ? frame->Width() : 0;
}

// A negative fixed width counts as its magnitude plus the width of the skin's frame.
i32 BriefingRowUnit(const CSkin* skin) {
  if (!skin) return 0;
  // With a frame 2 wide, a fixed width of -16 gives 18, while a positive 20 stays 20.
  return skin->fixedWidth < 0 ? -skin->fixedWidth + BriefingFrameWidth(skin) : skin->fixedWidth;
}

CTabControl* BriefingTabs(CDialog* dialog) { return dynamic_cast<CTabControl*>(dialog->GetItem(kBriefingTabs)); }

CButton* MakeBriefingButton(CDialog* briefingPage, i32 id, const UIRect& r, i32 skin, u32 style) {
  auto* button = new CButton;  // the briefingPage holds it
  const CWideString none;
  button->Create(&none, style | kButtonPush | kButtonStylePixels, 0, r, briefingPage, id, GetSkin(skin));
  return button;
}

CGoalLineMetrics BriefingGoalMetrics() {
  CGoalLineMetrics metrics;
  CSkin* skin = GetSkin(0);
  metrics.font = skin ? skin->GetPartFont(0) : nullptr;
  return metrics;
}

// The goals tab's rows: the marker and text lines of each enabled goal from the goal after
// the first `shown` on; the rows of the shown ones are passed over. The line height is g.
void LayOutBriefingGoals(CDialog* goalsPage, const UIRect& inner, i32 shown) {
  CMissionScriptHost* host = BriefingMission();
  if (!host) return;
  const CSkin* marker = GetSkin(kGoalMarkerSkin);
  const i32 g = marker ? BriefingAbs(marker->fixedWidth) : 16;
  // With g = 16 and inner.left = 10 the marker spans 26 to 42 and the text starts at 50, half a
  // unit after it; the right margin is one g.
  const i32 textLeft = inner.left + (5 * g) / 2, textRight = inner.right - g;
  const CGoalLineMetrics metrics = BriefingGoalMetrics();
  i32 top = inner.top + g;
  i32 index = 0;
  for (i32 i = 0; i < host->goals.GetSize(); ++i) {
    const CMissionGoal& goal = host->goals[i];
    if (!goal.second) continue;
    // index counts enabled goals only. With shown = 2 and three enabled goals, the first two are
    // old, the third gets its controls, and index ends at 3.
    const bool old = index++ < shown;
    if (!old) {
      auto* sign = new CStatic;  // the briefingPage holds it
      sign->CreateAligned(CWideString(), kBriefingShown, {inner.left + g, top, inner.left + 2 * g, top + g}, goalsPage, 0,
                          GetSkin(kGoalMarkerSkin));
      // Each mask spares the bit being set, so of the bits 0x3F00 only 0x100 remains for a first
      // of 1 and only 0x200 for a first of 2. Other values leave the state as creation made it.
      if (goal.first == 1) sign->controlState = (sign->controlState & ~u32(0x3E00)) | 0x100;
      if (goal.first == 2) sign->controlState = (sign->controlState & ~u32(0x3D00)) | 0x200;
      sign->Repaint();
    }
    i32 pos = 0;
    // NextGoalLine advances pos and makes it negative after the last line. Since pos starts at 0,
    // each enabled goal takes at least one row.
    while (pos >= 0) {
      // Old goals are wrapped again as well, because their number of lines decides where the first
      // new row goes.
      const CWideString line = NextGoalLine(goal.text, pos, textRight - textLeft, metrics);
      if (!old) {
        auto* text = new CStatic;  // the briefingPage holds it
        text->CreateAligned(line, kBriefingShown, {textLeft, top, textRight, top + g}, goalsPage, kGoalTextLine, nullptr);
      }
      top += g;
    }
  }
  // Stores the total, old goals included, so that it can be passed as shown next time.
  briefingGoalLines = index;
}

UIRect BriefingInnerRect(CTabControl* tabs) {
  UIRect inner{};
  tabs->GetInnerRect(&inner);
  return inner;
}

// One hit is enough: the speech button is made once for all pages, and is hidden only when no page
// has a speech file.
bool AnyBriefingSpeech() {
  for (i32 i = 0; i < BriefingPageCount(); ++i)
    if (BriefingSpeechExists(BriefingSpeechName(i))) return true;
  return false;
}

i32 BuildBriefingDialog(CDialog* dialog, i32 shownPage) {
  CTabControl* tabs = BriefingTabs(dialog);
  if (!tabs) return 0;
  const UIRect inner = BriefingInnerRect(tabs);
  const i32 L = inner.left, T = inner.top, R = inner.right, B = inner.bottom;
  auto* briefings = new CTabPage;
  briefings->Create(kBriefingPageStyle, inner, nullptr);
  const CWideString briefingsCaption = Translate("translateDialogBriefings");
  if (!tabs->InsertTab(0, briefings, &briefingsCaption, nullptr)) {
    briefings->Release();
    return 0;
  }
  // Once inserted, the page is held by the tab control, so the creation reference is dropped here;
  // the failure path above drops it too, which keeps the page from leaking.
  briefings->Release();
  const CSkin* next = GetSkin(kNextPageSkin);
  const i32 S = BriefingRowUnit(next);
  const i32 m = next ? BriefingAbs(next->fixedHeight) : 0;
  auto* edit = new CEdit;  // the briefingPage holds it
  edit->Create(kBriefingEditStyle, {L, T, R, B - 2 * m}, briefings, kBriefingText, nullptr);
  edit->controlState |= kEditMarkup | kEditWordWrap;
  // The text box ends 2 * m above the bottom and the button row sits in that strip. With B = 400,
  // m = 20 and S = 20 the box ends at 360 and the row runs from 370 to 390.
  const i32 rowTop = B - 2 * m + S / 2, rowBottom = rowTop + S;
  (new CStatic)->CreateAligned(CWideString(), kBriefingShown, {L + S, rowTop, L + 3 * S, rowBottom}, briefings, kPageCounter,
                               nullptr);
  MakeBriefingButton(briefings, kPreviousPage, {L + 4 * S, rowTop, L + 5 * S, rowBottom}, kPreviousPageSkin, kBriefingShown);
  MakeBriefingButton(briefings, kNextPage, {L + (11 * S) / 2, rowTop, L + (13 * S) / 2, rowBottom}, kNextPageSkin, kBriefingShown);
  // Skin 29 exists only when the set holds at least 30 skins; a smaller set passes -1 instead.
  MakeBriefingButton(briefings, kSpeechAgain, {L + 7 * S, rowTop, L + 8 * S, rowBottom},
             GetSkinCount() >= 30 ? kSpeechAgainSkin : -1, AnyBriefingSpeech() ? kBriefingShown : kBriefingHidden);
  const CSkin* right = GetSkin(kRightSpareButtonSkin);
  // The two spare buttons are placed from the right edge inwards. With R = 600, S = 20, a fixed
  // width of 40 and a frame of 2, spare is 46: the right one spans 534 to 580, the left one 488 to
  // 534.
  const i32 spare = (right ? BriefingAbs(right->fixedWidth) : 0) + 3 * BriefingFrameWidth(right);
  MakeBriefingButton(briefings, kRightSpareButton, {R - S - spare, rowTop, R - S, rowBottom}, kRightSpareButtonSkin, kBriefingShown);
  MakeBriefingButton(briefings, kLeftSpareButton, {R - S - 2 * spare, rowTop, R - S - spare, rowBottom}, kLeftSpareButtonSkin,
             kBriefingShown);
  // An index of -1 or one past the end falls to the newest page: with three pages it becomes 2.
  // Without pages it stays -1, and the tests below then skip text and speech.
  if (briefingPage < 0 || briefingPage >= BriefingPageCount()) briefingPage = BriefingPageCount() - 1;
  SetPageCounter(dialog);
  if (briefingPage >= 0) ShowShownBriefingPage(dialog);

  auto* goals = new CTabPage;
  goals->Create(kBriefingPageStyle, inner, nullptr);
  const CWideString goalsCaption = Translate("translateDialogGoals");
  if (!tabs->InsertTab(1, goals, &goalsCaption, nullptr)) {
    goals->Release();
    return 0;
  }
  goals->Release();
  briefingGoalLines = 0;
  LayOutBriefingGoals(goals, inner, 0);
  // A shownPage of 0 selects the goals tab, any other value the briefings tab. Speech starts only
  // with the latter.
  tabs->SetCurSel(shownPage == 0 ? 1 : 0);
  if (shownPage != 0 && briefingPage >= 0) PlayBriefingSpeech(briefingPage);
  return 1;
}

void AddNewGoalLines(CDialog* dialog) {
  CTabControl* tabs = BriefingTabs(dialog);
  if (!tabs || tabs->GetTabCount() < 2) return;
  // briefingGoalLines tells the layout which goals already have controls; passing 0 here would put
  // a second set over the first.
  LayOutBriefingGoals(tabs->GetPage(1), BriefingInnerRect(tabs), briefingGoalLines);
}

void CloseBriefingDialog(CDialog* dialog) {
  dialog->EndDialog(-1);
  briefingFlags &= ~u32(kBriefingOpen);
}

i32 BriefingDialogProc(CDialog* dialog, u32 message, u32 id, u32 value) {
  switch (message) {
    case kDialogCreate:
      // The tab bar's tooltips would float over the briefing; its close builds them again.
      RefreshTabBar(0);
      // The pause is taken only when the game is not paused yet, and the flag remembers that. The
      // destroy case lifts only a pause this dialog made.
      if (!sessionState->IsGamePaused()) {
        briefingFlags |= kBriefingPausedGame;
        PauseGame(1);
      }
      // On creation, value carries the parameter given to Run, which is ShowBriefing's shownPage.
      BuildBriefingDialog(dialog, i32(value));
      briefingFlags |= kBriefingOpen;
      if (CControl* spare = BriefingItem(dialog, kLeftSpareButton)) spare->Enable(0);
      if (CControl* spare = BriefingItem(dialog, kRightSpareButton)) spare->Enable(0);
      briefingOpenTime = platform::GetTickCountMs();
      briefingDialog.Reset(dialog);
      break;
    case kDialogDestroy:
      RefreshTabBar(1);
      briefingFlags &= ~u32(kBriefingOpen);
      StopAllSounds();
      if (briefingFlags & kBriefingPausedGame) {
        PauseGame(0);
        briefingFlags &= ~u32(kBriefingPausedGame);
      }
      // The global reference is dropped only if it still names this dialog, so the end of an older
      // one cannot clear a newer one.
      if (briefingDialog.Get() == dialog) briefingDialog.Release();
      break;
    case kDialogCommand:
      // The bounds are tested before the step: with three pages, next works from 0 and 1, previous
      // from 1 and 2. At either end the index stays and the sound plays on.
      if ((id == u32(kNextPage) && briefingPage < BriefingPageCount() - 1) || (id == u32(kPreviousPage) && briefingPage > 0)) {
        StopAllSounds();
        briefingPage += id == u32(kNextPage) ? 1 : -1;
        SetPageCounter(dialog);
      }
      if ((id == u32(kNextPage) || id == u32(kPreviousPage)) && briefingPage >= 0) ShowShownBriefingPage(dialog);
      if (id == u32(kSpeechAgain) && briefingPage >= 0) PlayBriefingSpeech(briefingPage);
      if (id == u32(kBriefingOk)) {
        CloseBriefingDialog(dialog);
        SendBriefingReady();
        return 1;
      }
      break;
    case kDialogKeyDown:
      // Only the low byte of value is compared as the key code, so higher bits do not matter.
      if ((value & 0xFF) == kBriefingEnter || (value & 0xFF) == kBriefingEscape) {
        CloseBriefingDialog(dialog);
        SendBriefingReady();
        return 1;
      }
      break;
    case kDialogTimer:
      // The refresh updates the page total and appends new goals, but leaves the page being read
      // and its text alone.
      if (briefingFlags & kBriefingRefreshPending) {
        briefingFlags &= ~u32(kBriefingRefreshPending);
        SetPageCounter(dialog);
        AddNewGoalLines(dialog);
      }
      // The unsigned difference stays right when the tick counter wraps. The limit applies only in
      // a session; otherwise the dialog waits for the player.
      if (BriefingInSession() && (briefingFlags & kBriefingOpen) && platform::GetTickCountMs() - briefingOpenTime > kBriefingSessionLimitMs) {
        SendBriefingReady();
        CloseBriefingDialog(dialog);
        return 1;
      }
      break;
    default:
      break;
  }
  return CDialog::DefaultProc(dialog, message, id, value);
}

// The open bit, unless its dialog was dropped without an end.
bool BriefingIsOpen() {
  // The reference held here makes it possible to ask the dialog itself; the refresh bit goes too,
  // as no timer of that dialog will serve it.
  if ((briefingFlags & kBriefingOpen) && !(briefingDialog && briefingDialog->IsOpen())) {
    briefingFlags &= ~u32(kBriefingOpen | kBriefingRefreshPending);
    briefingDialog.Release();
  }
  return (briefingFlags & kBriefingOpen) != 0;
}

}  // namespace

i32 ShowBriefing(i32 shownPage) {
  // An open dialog is never rebuilt: shownPage is ignored and the next timer message brings the
  // counter and goals up to date.
  if (BriefingIsOpen()) {
    briefingFlags |= kBriefingRefreshPending;
    return 1;
  }
  // Makes the build choose the newest page instead of the one last read.
  briefingPage = -1;
  auto* dialog = new CDialog;
  // Creation is handled before the trace below reads briefingPage, so the page logged is the one
  // the build chose.
  if (dialog->LoadFromResource("#136", nullptr) == 0 || dialog->Run(&BriefingDialogProc, u32(shownPage), 1, 0) != 1) {
    WriteTraceLog("The briefing dialog cannot be made\n");
    dialog->Release();
    return 1;
  }
  WriteTraceLog("Briefing shown: page %d of %d\n", briefingPage + 1, BriefingPageCount());
  CenterInDialogArea(*dialog);
  // The window stack keeps the dialog from here on.
  dialog->Release();
  return 1;
}

void RequestBriefing(i32 shownPage) {
  if (BriefingIsOpen()) {
    briefingFlags |= kBriefingRefreshPending;
    return;
  }
  i32 none = kNoBriefingRequest;
  // Only an empty slot takes the request, so the first one wins: after requests for 1 and then 0,
  // 1 is still waiting.
  requestedPage.compare_exchange_strong(none, shownPage);
}

void ShowRequestedBriefing() {
  // Taking the request and emptying the slot is one atomic step, so each request is shown at most
  // once.
  const i32 requested = requestedPage.exchange(kNoBriefingRequest);
  if (requested != kNoBriefingRequest) ShowBriefing(requested);
}

void ForgetRequestedBriefing() { requestedPage.store(kNoBriefingRequest); }

// The console's page: the key's text without speech, as a script's AddBriefing adds it.
i32 AddBriefingPageCommand(const char* key) {
  CMissionScriptHost* host = BriefingMission();
  if (!host || !key || !*key || host->wideTexts.GetSize() >= kMaxBriefingPages) return 0;
  host->wideTexts.Add(Translate(key));
  // The empty name keeps both lists the same step ahead, so that later pages still find their
  // speech under their own index.
  host->narrowTexts.Add(CNarrowString());
  // Opens the briefings tab on the page just added, or, if the dialog is already open, just raises
  // its page total.
  return ShowBriefing(1);
}

i32 RegisterBriefingConsoleEntries() {
  static constexpr CScrambledConsoleName kBriefingName("Briefing");
  CConsoleEntry entry;
  entry.InitStringFunction(kBriefingName.text, AddBriefingPageCommand)
      .SetDescription("shows a briefing page of the key's text, without speech");
  return RegisterConsoleEntries(&entry, 1);
}

void ClearPendingBriefing() {
  // Resets the state without ending the dialog: only the reference held here is let go, and no
  // ready notice is sent.
  briefingFlags = 0;
  briefingDialog.Release();
  requestedPage.store(kNoBriefingRequest);
}

u32 BriefingFlags() { return briefingFlags; }

i32 BriefingPage() { return briefingPage; }

i32 BriefingGoalLines() { return briefingGoalLines; }

// Asking through BriefingIsOpen also clears the state of a dropped dialog, so the caller gets null
// rather than a closed one.
CDialog* OpenBriefingDialog() { return BriefingIsOpen() ? briefingDialog.Get() : nullptr; }
