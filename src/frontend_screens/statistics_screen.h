// The statistics screen: the last mission's statistics over a full-screen picture, the players
// on the left and a tab control with one CStatisticsPage per tab of the tables. The window
// works on its own copies of the records and tables, sorted once and thinned of columns with
// nothing to show; it may stay hidden for the mission's show delay, and closes on its close
// button or Esc, back to the game or on to the next front-end screen. Main thread, except
// that a game's mission end builds it on the logic thread under the frame semaphore.
#pragma once

#include "core/base_objects.h"
#include "frontend/statistics.h"
#include "platform/types.h"
#include "ui/dialog.h"

class CBackgroundScreen;
class CTabControl;
class CStatisticsPage;

inline constexpr i32 kStatisticsWindowKind = 11;
inline constexpr i32 kStatisticsCloseId = 0x6020;
// The window's name for the scripted hand, which addresses windows by their template's name.
inline constexpr char kStatisticsWindowName[] = "Statistics";
inline constexpr i32 kStatisticsTabsId = 0x601F;

class CStatisticsWindow : public CDialog {
 public:
  // Copies, sorts and thins what the mission end left (which the caller hands over).
  CStatisticsWindow(const CStatisticsRecordArray& sessionRecords, const CStatistics& sessionTables);
  ~CStatisticsWindow() override;

  i32 GetWindowKind() override { return kStatisticsWindowKind; }

  void Build();
  void CreatePlayerList();
  CStatisticsPage* CurrentPage() const;
  CTabControl* Tabs() const { return tabControl; }
  const CStatisticsRows& Rows() const { return rows; }

  CRefPtr<CBackgroundScreen> background;
  CTabControl* tabControl = nullptr;  // held by the window
  CStatisticsRecordArray records{};
  i32 collectedOrder[kStatisticPlayers] = {};
  CStatistics tables{};
  u64 openTime = 0;
  i32 showDelay = 0;
  i32 inGame = 0;
  i32 closedByUser = 0;  // its close button or Esc ended it, not the closing of every window

 private:
  CStatisticsRows rows{};
};

// Builds and shows the screen (the window stack holds it; the caller gets a reference of its
// own). inGame 1 at a game's mission end, 0 from the front-end switcher.
CDialog* ShowStatisticsScreen(i32 inGame);
// The session's end of the screens: a kept picture goes, and with keepInterface 0 the game's
// interface is built again.
void CloseStatisticsScreen(i32 keepInterface);
i32 StatisticsWindowProc(CDialog* window, u32 message, u32 wParam, u32 lParam);
// The front-end screen that follows the statistics, from the sub-page of the current code.
i32 StatisticsNextScreen(u32 currentCode);
// 1 from the screen's opening until it closes.
i32 IsStatisticsScreenOpen();
// The end screens stay: the close button then ends only the window and the picture stays until
// CloseStatisticsScreen (a campaign asks for it).
void SetKeepEndScreens(i32 keep);
// 1 while a mission transition keeps the end screens' pictures.
i32 AreEndScreensKept();
