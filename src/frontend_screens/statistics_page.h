// CStatisticsPage: one tab of the statistics window, a table with a column per value column of
// its tab and a row per player record; each cell a number and, by the column's flags, a bar.
// When the page becomes the current one its numbers and bars count up from 0 over two
// seconds on the window's timer. Values, maxima and the count-up run in 64 bits.
// CreatePlayerBadge: a player's badge picture, for headers and the window's player list.
#pragma once

#include "core/grow_array.h"
#include "frontend/statistics.h"
#include "platform/types.h"
#include "ui/tab_page.h"

class CProgressBar;
class CStatic;
class CTabControl;
class CTexImage;

inline constexpr i32 kStatisticsPageKind = 12;
inline constexpr i32 kStatisticsTextId = 0x6021;
inline constexpr i32 kStatisticsBarIdBase = 0x6600;
inline constexpr i32 kStatisticsNumberIdBase = 0x6680;
inline constexpr i32 kStatisticsCountUpMs = 2000;

// The clock the count-up and the show delay read: the time-stamp counter and its ticks per
// millisecond; tests put their own.
struct CStatisticsClock {
  u64 (*now)() = nullptr;
  u64 (*ticksPerMs)() = nullptr;
};
// Null members restore the processor's clock.
void SetStatisticsClock(const CStatisticsClock& clock);
u64 StatisticsClockNow();
u64 StatisticsClockTicksPerMs();

struct CStatisticsCell {
  i64 finalValue = 0;
  i64 shownValue = 0;
  i64 barPercent = 0;
  CStatic* number = nullptr;    // held by the page
  CProgressBar* bar = nullptr;  // null without a bar
};
using CStatisticsCellArray = CGrowArray<CStatisticsCell, CUnsavedRecordTraits<CStatisticsCell>>;

struct CStatisticsPageColumn {
  i32 column = 0;    // in the tab
  i64 maximum = 0;   // the largest value over the rows, at least 0
  i32 firstCell = 0; // its rows' cells follow one another
};
using CStatisticsPageColumnArray = CGrowArray<CStatisticsPageColumn, CUnsavedRecordTraits<CStatisticsPageColumn>>;

class CStatisticsPage : public CTabPage {
 public:
  // rows must outlive the page (the window's records and collected order).
  CStatisticsPage(const CStatisticsRows& rows, const CStatisticsTab& tab);

  i32 GetWindowKind() override { return kStatisticsPageKind; }

  // Inserts the page into the tab control at index with the tab's name; 0 when refused.
  i32 Create(CTabControl* tabControl, i32 index);
  void GetRowMetrics(i32* firstRowTop, i32* rowHeight);
  void Layout();
  // While active: the first step takes countStart; from two seconds on the final values.
  void StepCountUp();
  void SetProgress(i64 percent);
  void ResetShownValues();
  // Right and middle button releases go to the next tab; 1 when the message was consumed.
  i32 HandleInput(u32 message, u32 wParam, u32 lParam);

  const CStatisticsTab& Tab() const { return tab; }
  const CStatisticsPageColumnArray& Columns() const { return columns; }
  const CStatisticsCellArray& Cells() const { return cells; }
  // The text a cell's number shows; empty for a cell that does not exist.
  CWideString CellText(i32 pageColumn, i32 row) const;

  i32 active = 0;
  u64 countStart = 0;

 private:
  i64 Reference(const CStatisticsPageColumn& column, i32 row) const;
  void ShowCell(const CStatisticsPageColumn& column, CStatisticsCell& cell) const;
  void LayOutHeaders(const CIntArray& lefts, const CIntArray& widths, i32 top, i32 lineHeight);

  CStatisticsRows rows{};
  CStatisticsTab tab{};
  CStatisticsPageColumnArray columns{};
  CStatisticsCellArray cells{};
};

// The badge of a record in rect, the first picture found of: the banner file its id names, the
// current profile's "BannerUserStat.tex" when the record's banner flag is set, its race's
// banner in "Textures"; null when there is none to show.
CTexImage* CreatePlayerBadge(const CPlayerRecord& record, CDialog* parent, const UIRect& rect);

// The page after the current one of a tab control (the first after the last) takes over the
// count-up: the old one stops at zero.
void SwitchStatisticsPage(CTabControl* tabControl, i32 next);
