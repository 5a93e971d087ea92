// The statistics screen: building the window over its picture, sorting and thinning its copies,
// the player list, the show delay, the count-up's timer and the ways out.
#include "frontend_screens/statistics_screen.h"

#include <cstdlib>

#include <utility>

#include "audio/menu_music.h"
#include "audio/sound_system.h"
#include "core/file_system.h"
#include "core/trace_log.h"
#include "frontend/front_end_state.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/background_screen.h"
#include "frontend_screens/front_end_game.h"
#include "frontend_screens/statistics_page.h"
#include "gamedata/session_state.h"
#include "hud/interface_manager.h"
#include "hud/panel/dialog_area.h"
#include "hud/screen_switcher.h"
#include "lobby/lobby_window.h"
#include "players/global_player.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/tab_control.h"

namespace {

constexpr u32 kShownStyle = 0x10000001;
constexpr u32 kHiddenStyle = 0x00000001;
constexpr u32 kItemStyle = 0x90000000;
constexpr u32 kNameStyle = 0x9000000C;
// The window's own skin leaves the picture behind it visible; the tab control's names its tabs'.
// Without them the window takes the dialogs' skin and the tabs the default tab control's.
constexpr i32 kWindowSkin = 201;
constexpr i32 kTabsSkin = 202;
constexpr i32 kCloseButtonSkin = 200;
constexpr i32 kListTextSkin = 2;
constexpr const char* kScreensScheme = "Interface";
constexpr u32 kEscapeKey = 27;
constexpr i32 kNoSubPage = 0;
constexpr i32 kLobbySubPage = 0xFF;

i32 screenOpen = 0;
i32 keepEndScreens = 0;

CRefPtr<CBackgroundScreen>& KeptBackground() {
  static CRefPtr<CBackgroundScreen> kept;
  return kept;
}

UIRect ScreenRect() { return {0, 0, UIScreenWidth(), UIScreenHeight()}; }

bool InGame() { return sessionState->GameMode() < kGameModeFrontEnd; }

void RebuildGameInterface() {
  BuildGameInterface(UIScreenWidth(), UIScreenHeight(), GetInterfaceSchemeName(-1), 0);
}

i32 RaceOf(const CStatisticsRecordArray& records, i32 player) {
  for (const CPlayerRecord& record : records)
    if (i32(record.playerNumber) == player) return i32(record.race);
  return 0;
}

CStatisticsWindow* WindowOf(CDialog* dialog) { return dynamic_cast<CStatisticsWindow*>(dialog); }

// The picture goes with the window, or stays as the kept end screen.
void LetBackgroundGo(CStatisticsWindow* window) {
  if (!window->background) return;
  if (keepEndScreens) KeptBackground() = window->background;
  else window->background->EndDialog(-1);
  window->background.Release();
}

void CloseWindow(CStatisticsWindow* window) {
  window->closedByUser = 1;
  LetBackgroundGo(window);
  window->EndDialog(-1);
}

void OnDestroyed(CStatisticsWindow* window) {
  // Ended from outside too (the front end's windows closed at the program's end), the window
  // takes its picture along: left open on the window stack it outlived the interface.
  LetBackgroundGo(window);
  screenOpen = 0;
  RefreshTabBar(1);
  if (InGame()) {
    soundSystem->EnableMusic(IsMusicEnabled() ? 1 : 0);
    PauseGame(0);
    if (!keepEndScreens) RebuildGameInterface();
    return;
  }
  // Only the user's close goes on: the screen closed with the front end's windows (another
  // screen shown, the program's end) must not build a screen of its own among them.
  if (window->closedByUser) ShowFrontEndScreen(StatisticsNextScreen(frontEndState.load()));
}

void OnTimer(CStatisticsWindow* window) {
  if (window->showDelay > 0) {
    const u64 ticksPerMs = StatisticsClockTicksPerMs();
    const u64 elapsedMs = (StatisticsClockNow() - window->openTime) / ticksPerMs;
    const u64 rate = frontEndGame->TickRate() > 0 ? frontEndGame->TickRate() : 1;
    if (elapsedMs > u64(window->showDelay) * 1000 / rate) {
      window->showDelay = 0;
      window->Show(1);
    }
    return;
  }
  if (CStatisticsPage* page = window->CurrentPage()) page->StepCountUp();
}

}  // namespace

CStatisticsWindow::CStatisticsWindow(const CStatisticsRecordArray& sessionRecords, const CStatistics& sessionTables) {
  KeptBackground().Release();
  records.SetSize(sessionRecords.GetSize());
  for (i32 i = 0; i < sessionRecords.GetSize(); ++i) records[i] = sessionRecords[i];
  const i32 listed = records.GetSize() < kStatisticPlayers ? records.GetSize() : kStatisticPlayers;
  for (i32 i = 0; i < listed; ++i) collectedOrder[i] = i32(records[i].playerNumber);
  tables.Assign(sessionTables);
  rows = CStatisticsRows{records.begin(), records.GetSize(), collectedOrder, listed};
  // One sort for every tab: a selection sort, so rows of equal values may change their order.
  if (tables.sortTab >= 0 && tables.sortTab < tables.GetTabCount() && tables.sortColumn != -1) {
    const CStatisticsTab& sortTab = tables.tabs[tables.sortTab];
    for (i32 i = 0; i + 1 < records.GetSize(); ++i) {
      i32 chosen = i;
      i64 best = GetStatisticsCellValue(rows, i, tables.sortColumn, sortTab);
      for (i32 j = i + 1; j < records.GetSize(); ++j) {
        const i64 value = GetStatisticsCellValue(rows, j, tables.sortColumn, sortTab);
        if (tables.sortOrder != 0 ? value > best : value < best) {
          best = value;
          chosen = j;
        }
      }
      if (chosen != i) std::swap(records[i], records[chosen]);
    }
  }
  // Columns that ask to go when empty go when no row has a value above 0.
  for (CStatisticsTab& tab : tables.tabs) {
    for (i32 c = 0; c < tab.columns.GetSize();) {
      const CStatisticsColumn& column = tab.columns[c];
      bool anyValue = false;
      for (i32 row = 0; row < records.GetSize() && !anyValue; ++row)
        anyValue = GetStatisticsCellValue(rows, row, c, tab) > 0;
      if (column.kind != kStatisticsGroupColumn && (column.flags & kStatisticsHiddenWhenEmpty) && !anyValue)
        tab.columns.RemoveAt(c);
      else
        ++c;
    }
  }
}

CStatisticsWindow::~CStatisticsWindow() = default;

CStatisticsPage* CStatisticsWindow::CurrentPage() const {
  if (!tabControl || tabControl->GetCurSel() < 0) return nullptr;
  return dynamic_cast<CStatisticsPage*>(tabControl->GetPage(tabControl->GetCurSel()));
}

void CStatisticsWindow::Build() {
  UIRect client{};
  GetClientRect(&client);
  CSkin* closeSkin = GetSkin(kCloseButtonSkin);
  // A skin of a fixed size makes the button that size: the corner holds it whole only at that
  // size, not at its face's alone, which would push its edges past the screen's.
  const UIRect* part = closeSkin ? closeSkin->GetPartFrame(0, 0) : nullptr;
  const i32 fixedWidth = closeSkin ? std::abs(closeSkin->fixedWidth) : 0;
  const i32 fixedHeight = closeSkin ? std::abs(closeSkin->fixedHeight) : 0;
  const i32 closeWidth = fixedWidth > 0 ? fixedWidth : part && part->Width() > 0 ? part->Width() : 24;
  const i32 closeHeight = fixedHeight > 0 ? fixedHeight : part && part->Height() > 0 ? part->Height() : 24;
  auto* close = new CButton;  // the window holds it
  const CWideString none;
  if (!close->Create(&none, kItemStyle | kButtonPush | kButtonStylePixels, 0,
                     {client.right - closeWidth, client.top, client.right, client.top + closeHeight}, this,
                     kStatisticsCloseId, closeSkin))
    close->Release();
  auto* tabs = new CTabControl;
  if (!tabs->Create(kItemStyle, {client.left + client.Width() / 5, client.top, client.right, client.bottom}, this,
                    kStatisticsTabsId, GetSkin(kTabsSkin))) {
    tabs->Release();
    return;
  }
  tabControl = tabs;
  for (i32 t = 0; t < tables.GetTabCount(); ++t) {
    auto* page = new CStatisticsPage(rows, tables.tabs[t]);
    page->Create(tabs, t);
    page->Release();  // the tab control holds it
  }
  tabs->SetCurSel(0);
  if (CStatisticsPage* first = CurrentPage()) {
    first->ResetShownValues();
    first->active = 1;
    first->countStart = 0;
  }
  CreatePlayerList();
}

void CStatisticsWindow::CreatePlayerList() {
  if (!tabControl || tabControl->GetTabCount() == 0) return;
  auto* first = dynamic_cast<CStatisticsPage*>(tabControl->GetPage(0));
  if (!first) return;
  i32 top = 0, height = 0;
  first->GetRowMetrics(&top, &height);
  UIRect pageClient{};
  first->GetClientRect(&pageClient);
  UIRect client{};
  GetClientRect(&client);
  const i32 right = client.left + client.Width() / 5;
  const i32 step = height + i32(3.0f * UIScaleY);
  auto* strip = new CStatic;  // the window holds it
  if (!strip->CreateAligned(CWideString(), kItemStyle, {client.left, top - height / 2, right, top - 1}, this,
                            kStatisticsTextId, GetSkin(kListTextSkin)))
    strip->Release();
  for (i32 row = 0; row < records.GetSize(); ++row) {
    const CPlayerRecord& record = records[row];
    const i32 rowTop = top + row * step;
    CreatePlayerBadge(record, this, {client.left, rowTop, client.left + height, rowTop + height});
    CWideString name = record.name;
    if (name.IsEmpty()) GetPlayerDisplayName(name, i32(record.race));
    auto* text = new CStatic;  // the window holds it
    if (!text->CreateAligned(name, kNameStyle, {client.left + height + 2, rowTop, right, rowTop + height}, this,
                             kStatisticsTextId, GetSkin(kListTextSkin)))
      text->Release();
  }
}

CDialog* ShowStatisticsScreen(i32 inGame) {
  if (inGame) {
    PauseGame(1);
    BuildGameInterface(UIScreenWidth(), UIScreenHeight(), kScreensScheme, 1);
  }
  const UIRect rect = ScreenRect();
  // What the mission end left, taken before the session forgets it (which empties the tables).
  CMissionEndStatistics& ended = MissionEndStatistics();
  CStatistics tables;
  tables.Assign(ended.table);
  const CNarrowString picture = ended.picture;
  const i32 showDelay = ended.showDelay;
  CStatisticsRecordArray records;
  i32 localPlayer = -1, result = 0;
  frontEndGame->TakeMissionEnd(records, &localPlayer, &result);
  const i32 race = RaceOf(records, localPlayer);
  auto* background = new CBackgroundScreen;
  const i32 resultPicture = ((race & 0xFF) << 8) | (result != 0 ? 0x20 : 0x21);
  if (!picture.IsEmpty() && FileSystem().GetFileStamp(picture.Text()) != 0) {
    background->CreateNamed(rect, picture.Text(), inGame);
    WriteTraceLog("Statistics over %s, mission %s\n", picture.Text(), result != 0 ? "won" : "lost");
  } else {
    background->Create(rect, resultPicture, -1, inGame);
    WriteTraceLog("Statistics over Bkg%04x, mission %s\n", unsigned(resultPicture), result != 0 ? "won" : "lost");
  }
  auto* window = new CStatisticsWindow(records, tables);
  window->templateName = kStatisticsWindowName;
  window->background.Attach(background);
  window->openTime = StatisticsClockNow();
  window->showDelay = showDelay;
  window->inGame = inGame;
  screenOpen = 1;
  RefreshTabBar(0);
  CSkin* windowSkin = GetSkin(kWindowSkin);
  window->Create(window->showDelay > 0 ? kHiddenStyle : kShownStyle, rect, windowSkin ? windowSkin : GetSkin(0));
  window->Run(&StatisticsWindowProc, 0, 1, 0);
  window->Build();
  PlayMissionEndMusic(race, result);
  ended.table.Reset();
  ended.picture.Clear();
  ended.showDelay = 0;
  return window;
}

void CloseStatisticsScreen(i32 keepInterface) {
  screenOpen = 0;
  RefreshTabBar(1);
  CRefPtr<CBackgroundScreen>& kept = KeptBackground();
  if (!kept) return;
  kept->EndDialog(-1);
  kept.Release();
  if (!keepInterface) RebuildGameInterface();
}

i32 StatisticsWindowProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  CStatisticsWindow* window = WindowOf(dialog);
  if (!window) return CDialog::DefaultProc(dialog, message, wParam, lParam);
  CStatisticsPage* page = window->CurrentPage();
  switch (message) {
    case kDialogCreate:
    case 20:
      return 1;
    case kDialogCommand:
      if (wParam == u32(kStatisticsCloseId)) {
        CloseWindow(window);
        return 1;
      }
      if (page && page->HandleInput(message, wParam, lParam)) return 1;
      return CDialog::DefaultProc(dialog, message, wParam, lParam);
    case kDialogKeyUp:
      // The released key's word comes in lParam, its key code in the low byte.
      if ((lParam & 0xFFu) == kEscapeKey) {
        CloseWindow(window);
        return 1;
      }
      return CDialog::DefaultProc(dialog, message, wParam, lParam);
    case kDialogTimer:
      OnTimer(window);
      return 1;
    case kTabAskSwitch: {
      const i32 chosen = i32(lParam);
      if (window->Tabs() && chosen != window->Tabs()->GetCurSel()) SwitchStatisticsPage(window->Tabs(), chosen);
      return 1;
    }
    case kDialogDestroy:
      OnDestroyed(window);
      return 1;
    default:
      if (page) page->HandleInput(message, wParam, lParam);
      return CDialog::DefaultProc(dialog, message, wParam, lParam);
  }
}

i32 StatisticsNextScreen(u32 currentCode) {
  const i32 page = i32((currentCode >> 8) & 0xFFu);
  if (page == kNoSubPage) return kScreenGameSetup;
  if (page == kLobbySubPage)
    return (kLobbySubPage << 8) | (LobbyHoldsConnection() ? kScreenLobby : kScreenNetwork);
  return (page << 8) + kScreenMainMenu;
}

i32 IsStatisticsScreenOpen() { return screenOpen; }

void SetKeepEndScreens(i32 keep) { keepEndScreens = keep; }

i32 AreEndScreensKept() { return keepEndScreens; }
