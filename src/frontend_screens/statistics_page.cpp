// The statistics page: its layout, cells, count-up and tab switching, and the players' badges.
#include "frontend_screens/statistics_page.h"

#include "core/cpu_clock.h"
#include "core/file_system.h"
#include "core/trace_log.h"
#include "frontend/player_profiles.h"
#include "hud/panel/panel_settings.h"
#include "render_world/player_banners.h"
#include "ui/control.h"
#include "ui/progress_bar.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/tab_control.h"
#include "ui/tex_image.h"
#include "ui/ui_font.h"

namespace {

// Builds one tab of the statistics table and animates it. Create inserts the page into the tab
// control, collects the value columns with their maxima and lets Layout make the controls; cells
// lie column after column, and a cell's index also gives its controls' ids. While the page is
// active, timer steps turn the elapsed time into a percentage, from which SetProgress works out
// the shown numbers and bars. SwitchStatisticsPage stops the old page and starts the next from
// zero. Time comes from a replaceable clock shared by all pages.
constexpr u32 kPageStyle = 0x10000001;
constexpr u32 kBarStyle = 0x90800000;
constexpr u32 kNumberStyle = 0x90000001;  // centred
constexpr u32 kHeaderStyle = 0x90000001;
constexpr u32 kBadgeStyle = 0x90000000;
constexpr i32 kBadgeId = 0xFFFF;
// The picture's visible part from left 0 to right 255 and top 0 to bottom 255 of 255: all of it.
constexpr u32 kBadgeWholePicture = 0x0000FFFF;
constexpr i32 kCellTextSkin = 2;
constexpr i32 kMaxLimitedWidth = 100;
constexpr u32 kRButtonUpMessage = 0x205;
constexpr u32 kMButtonUpMessage = 0x208;

u64 ProcessorNow() { return ReadTimeStampCounter(); }
u64 ProcessorTicksPerMs() { return GetCpuClock(); }

CStatisticsClock& Clock() {
  // One clock for the whole program: replacing its functions affects a count-up already running.
  static CStatisticsClock clock{&ProcessorNow, &ProcessorTicksPerMs};
  return clock;
}

// Heights scale with UIScaleY and widths with UIScaleX; the cast drops the fraction.
i32 PageScaled(i32 value) { return i32(float(value) * UIScaleY); }
i32 PageScaledX(i32 value) { return i32(float(value) * UIScaleX); }

const CUIFont* PageDefaultFont() {
  CSkin* skin = GetSkin(0);
  return skin ? skin->GetPartFont(0) : nullptr;
}

i32 PageLineHeight() {
  const CUIFont* font = PageDefaultFont();
  // Without a usable font a line counts as 16 pixels, so the layout never divides up rows of no
  // height.
  return font && font->lineHeight > 0 ? font->lineHeight : 16;
}

i32 PageTextWidth(const CWideString& text) {
  const CUIFont* font = PageDefaultFont();
  return font ? font->MeasureWidth(text.Text(), text.Length()) : 8 * text.Length();
}

CWideString NumberText(i64 value) {
  CWideString text;
  text.Format(u"%lld", static_cast<long long>(value));
  return text;
}

bool HasFlag(const CStatisticsColumn& column, i32 flag) { return (column.flags & flag) != 0; }

CStatic* AddPageText(CDialog* parent, const CWideString& text, u32 style, const UIRect& rect, i32 id) {
  auto* item = new CStatic;  // the parent holds it
  if (item->CreateAligned(text, style, rect, parent, id, GetSkin(kCellTextSkin))) return item;
  // A control that could not be created is released here, and callers get null to store or ignore.
  item->Release();
  return nullptr;
}

// The page that shows the tab of index in the control; null for none.
CStatisticsPage* PageAt(CTabControl* tabControl, i32 index) {
  if (!tabControl || index < 0 || index >= tabControl->GetTabCount()) return nullptr;
  return dynamic_cast<CStatisticsPage*>(tabControl->GetPage(index));
}

}  // namespace

void SetStatisticsClock(const CStatisticsClock& clock) {
  Clock().now = clock.now ? clock.now : &ProcessorNow;
  Clock().ticksPerMs = clock.ticksPerMs ? clock.ticksPerMs : &ProcessorTicksPerMs;
}

u64 StatisticsClockNow() { return Clock().now(); }

u64 StatisticsClockTicksPerMs() {
  const u64 rate = Clock().ticksPerMs();
  // Callers divide by this rate, so it must not be 0.
  return rate == 0 ? 1 : rate;
}

CStatisticsPage::CStatisticsPage(const CStatisticsRows& shownRows, const CStatisticsTab& shownTab) : rows(shownRows) {
  // The tab is copied into the page, while rows still refers to the caller's records.
  tab.Assign(shownTab);
}

i32 CStatisticsPage::Create(CTabControl* tabControl, i32 index) {
  UIRect pageRect{};
  tabControl->GetInnerRect(&pageRect);
  CTabPage::Create(kPageStyle, pageRect, nullptr);
  if (!tabControl->InsertTab(index, this, &tab.name, nullptr)) return 0;
  for (i32 c = 0; c < tab.columns.GetSize(); ++c) {
    // Group columns hold no values and get no page column, so an index into columns can be lower
    // than the matching index into tab.columns.
    if (tab.columns[c].kind == kStatisticsGroupColumn) continue;
    CStatisticsPageColumn column;
    column.column = c;
    // With 4 rows the third page column starts at cell 2 * 4 = 8.
    column.firstCell = columns.GetSize() * rows.count;
    for (i32 row = 0; row < rows.count; ++row) {
      const i64 value = GetStatisticsCellValue(rows, row, c, tab);
      if (value > column.maximum) column.maximum = value;
    }
    columns.Add(column);
  }
  // Layout needs the finished columns and their maxima, so it comes last; each call makes new
  // controls.
  Layout();
  return 1;
}

void CStatisticsPage::GetRowMetrics(i32* firstRowTop, i32* rowHeight) {
  UIRect client{};
  GetClientRect(&client);
  const i32 line = PageLineHeight();
  // Two header lines, a scaled margin of 8 and one more line lie above the first row.
  const i32 top = client.top + 2 * line + PageScaled(8) + line;
  const i32 n = rows.count > 0 ? rows.count : 1;
  const i32 tallest = line > PageScaled(32) ? line : PageScaled(32);
  // At scale 1, with a line of 16 and a client area from 0 to 400, top is 56; 8 rows then get (400
  // - 56 - 5) / 8 = 42 pixels, which is cut to the tallest allowed, 32.
  const i32 fitting = (client.bottom - top - PageScaled(5)) / n;
  const i32 step = (fitting < tallest ? fitting : tallest) + PageScaled(3);
  *firstRowTop = top;
  *rowHeight = step - PageScaled(3);
}

i64 CStatisticsPage::Reference(const CStatisticsPageColumn& column, i32 row) const {
  const CStatisticsColumn& described = tab.columns[column.column];
  // A share is measured against the parent column's value in the same row, other bars against the
  // largest value in their own column.
  if (!HasFlag(described, kStatisticsShareOfParent)) return column.maximum;
  // Callers take a reference below 1 as an empty bar, so a missing parent causes no division by
  // zero.
  if (!tab.HasColumn(described.parent)) return 0;
  return GetStatisticsCellValue(rows, row, described.parent, tab);
}

void CStatisticsPage::ShowCell(const CStatisticsPageColumn& column, CStatisticsCell& cell) const {
  const CStatisticsColumn& described = tab.columns[column.column];
  if (cell.number) {
    // The dash depends on the final value, so a number still counting up from 0 shows 0 and not a
    // dash.
    const bool dash = HasFlag(described, kStatisticsDashForZero) && cell.finalValue == 0;
    cell.number->SetText(dash ? CWideString(u"-") : NumberText(cell.shownValue));
  }
  if (cell.bar) cell.bar->SetPos(i32(cell.barPercent));
}

void CStatisticsPage::Layout() {
  UIRect client{};
  GetClientRect(&client);
  i32 firstRow = 0, rowHeight = 0;
  GetRowMetrics(&firstRow, &rowHeight);
  const i32 gap = PageScaledX(3);
  const i32 width = client.Width() - PageScaledX(4);
  // Columns within a group's span are narrow, sized to the group's largest number.
  CByteArray grouped;
  grouped.SetSize(columns.GetSize());
  i32 groupedCount = 0, ordinaryCount = 0;
  i64 groupedMaximum = 0;
  i32 spanLeft = 0;
  // c runs over the tab's columns and k over the page's; k stands still on a group column, which
  // only opens a span for the value columns after it.
  for (i32 c = 0, k = 0; c < tab.columns.GetSize(); ++c) {
    const CStatisticsColumn& column = tab.columns[c];
    if (column.kind == kStatisticsGroupColumn) {
      spanLeft = column.groupSize;
      continue;
    }
    if (k >= columns.GetSize()) break;
    const bool inGroup = spanLeft > 0;
    if (spanLeft > 0) --spanLeft;
    grouped[k] = inGroup ? 1 : 0;
    if (inGroup) {
      ++groupedCount;
      if (columns[k].maximum > groupedMaximum) groupedMaximum = columns[k].maximum;
    } else {
      ++ordinaryCount;
    }
    ++k;
  }
  // All grouped columns share one width, that of the largest number among them plus a margin.
  const i32 groupedWidth = groupedCount > 0 ? PageTextWidth(NumberText(groupedMaximum)) + PageScaledX(6) : 0;
  i32 ordinaryWidth = 0;
  if (ordinaryCount > 0) {
    const i32 columnsCount = groupedCount + ordinaryCount;
    // Ordinary columns share what is left: for a width of 600, gaps of 3, two grouped columns of
    // 40 and three ordinary ones, (600 - 12 - 80) / 3 = 169. A tab with limitWidth set cuts that
    // to 100 at scale 1.
    ordinaryWidth = (width - (columnsCount - 1) * gap - groupedCount * groupedWidth) / ordinaryCount;
    if (tab.limitWidth != 0 && ordinaryWidth > PageScaledX(kMaxLimitedWidth)) ordinaryWidth = PageScaledX(kMaxLimitedWidth);
  }
  const i32 count = columns.GetSize();
  CIntArray lefts, widths;
  lefts.SetSize(count);
  widths.SetSize(count);
  i32 x = client.left + PageScaledX(2);
  for (i32 k = 0; k < count; ++k) {
    const i32 w = grouped[k] ? groupedWidth : ordinaryWidth;
    lefts[k] = u32(x);
    widths[k] = u32(w);
    x += w + gap;
  }
  cells.SetSize(count * rows.count);
  const i32 lineHeight = PageLineHeight();
  // The bar takes the lower third of the row but at least 4 pixels, so it stays visible in low
  // rows.
  const i32 barHeight = rowHeight / 3 > 4 ? rowHeight / 3 : 4;
  for (i32 k = 0; k < count; ++k) {
    const CStatisticsPageColumn& column = columns[k];
    const CStatisticsColumn& described = tab.columns[column.column];
    for (i32 row = 0; row < rows.count; ++row) {
      const i32 n = column.firstCell + row;
      CStatisticsCell& cell = cells[n];
      cell.finalValue = GetStatisticsCellValue(rows, row, column.column, tab);
      cell.shownValue = HasFlag(described, kStatisticsCountingNumber) ? 0 : cell.finalValue;
      const i64 reference = Reference(column, row);
      // Whole percent, rounded down: 30 against a reference of 120 gives 25. The reference check
      // also prevents a division by zero.
      cell.barPercent = HasFlag(described, kStatisticsGrowingBar) || reference < 1 ? 0 : cell.finalValue * 100 / reference;
      const i32 top = firstRow + row * (rowHeight + PageScaled(3));
      const UIRect rect{i32(lefts[k]), top, i32(lefts[k] + widths[k]), top + rowHeight};
      if (HasFlag(described, kStatisticsBar)) {
        auto* bar = new CProgressBar;  // the page holds it
        const UIRect barRect{rect.left, rect.bottom - barHeight, rect.right, rect.bottom};
        if (bar->Create(kBarStyle, barRect, this, kStatisticsBarIdBase + n, nullptr)) {
          bar->SetRange(0, 100);
          cell.bar = bar;
        } else {
          bar->Release();
        }
      }
      const UIRect numberRect{rect.left, rect.top, rect.right, rect.top + lineHeight};
      cell.number = AddPageText(this, CWideString(), kNumberStyle, numberRect, kStatisticsNumberIdBase + n);
      ShowCell(column, cell);
    }
  }
  LayOutHeaders(lefts, widths, client.top + PageScaled(4), lineHeight);
}

void CStatisticsPage::LayOutHeaders(const CIntArray& lefts, const CIntArray& widths, i32 top, i32 lineHeight) {
  // k and spanLeft advance as they do in Layout; if the two loops differed, names would stand over
  // the wrong columns.
  i32 k = 0;
  i32 spanLeft = 0;
  for (i32 c = 0; c < tab.columns.GetSize(); ++c) {
    const CStatisticsColumn& column = tab.columns[c];
    if (column.kind == kStatisticsGroupColumn) {
      // The group's name spans its columns on the first line.
      const i32 last = k + column.groupSize - 1 < columns.GetSize() ? k + column.groupSize - 1 : columns.GetSize() - 1;
      // The span is cut at the last page column: a group of 3 starting at k = 2 among 4 columns
      // ends at 3. A group with no column after it gets no name.
      if (last >= k)
        AddPageText(this, column.name, kHeaderStyle,
                {i32(lefts[k]), top, i32(lefts[last] + widths[last]), top + lineHeight}, kStatisticsTextId);
      spanLeft = column.groupSize;
      continue;
    }
    if (k >= columns.GetSize()) break;
    // A grouped column's name stands on the second line, under its group's: centred over both
    // lines it would cross the group's name.
    const bool inGroup = spanLeft > 0;
    if (inGroup) --spanLeft;
    const UIRect both{i32(lefts[k]), inGroup ? top + lineHeight : top, i32(lefts[k] + widths[k]),
                      top + 2 * lineHeight};
    if (HasFlag(column, kStatisticsPlayerHeader)) {
      for (i32 row = 0; row < rows.count; ++row) {
        // Matched by player number, not by position, because the records may be sorted; without a
        // match the header stays empty.
        if (rows.records[row].playerNumber != u32(column.player)) continue;
        // The badge is a centred square: a header 60 wide and 32 high gives a side of 32, placed
        // 14 from the left.
        const i32 side = both.Height() < both.Width() ? both.Height() : both.Width();
        const i32 left = both.left + (both.Width() - side) / 2;
        CreatePlayerBadge(rows.records[row], this, {left, both.top, left + side, both.top + side});
        break;
      }
    } else {
      AddPageText(this, column.name, kHeaderStyle, both, kStatisticsTextId);
    }
    ++k;
  }
}

void CStatisticsPage::StepCountUp() {
  if (!active) return;
  const u64 now = StatisticsClockNow();
  // A countStart of 0 means not started, so time begins with the first step and not when the page
  // was chosen.
  if (countStart == 0) countStart = now;
  const u64 elapsedMs = (now - countStart) / StatisticsClockTicksPerMs();
  if (elapsedMs >= u64(kStatisticsCountUpMs)) {
    // Clearing active ends the stepping; the last call with 100 brings the counted cells exactly
    // to their final values, whatever the timer's rhythm.
    active = 0;
    SetProgress(100);
    return;
  }
  // 50 percent per second: 1000 ms gives 50 and 1999 ms gives 99.
  SetProgress(i64(elapsedMs) * 50 / 1000);
}

void CStatisticsPage::SetProgress(i64 percent) {
  for (const CStatisticsPageColumn& column : columns) {
    const CStatisticsColumn& described = tab.columns[column.column];
    if (!HasFlag(described, kStatisticsGrowingBar) && !HasFlag(described, kStatisticsCountingNumber)) continue;
    for (i32 row = 0; row < rows.count; ++row) {
      CStatisticsCell& cell = cells[column.firstCell + row];
      // Cells that have arrived are left alone, which spares their controls further updates.
      if (cell.shownValue >= cell.finalValue) continue;
      // All rows count at the pace of the column's maximum. With a maximum of 200 at 25 percent,
      // reached is 50: a cell ending at 40 is already done, one ending at 180 shows 50.
      const i64 reached = column.maximum * percent / 100;
      cell.shownValue = reached < cell.finalValue ? reached : cell.finalValue;
      const i64 reference = Reference(column, row);
      // The bar starts slowly, as the shown value enters twice. For 50 shown of 180 against 200:
      // 50 * 100 / 180 = 27, and 27 * 50 / 200 = 6. At the end it is 100 * 180 / 200 = 90, the
      // same as Layout's formula.
      cell.barPercent = reference >= 1 && cell.finalValue >= 1
                            ? (cell.shownValue * 100 / cell.finalValue) * cell.shownValue / reference
                            : 0;
      if (cell.bar && HasFlag(described, kStatisticsBar) && HasFlag(described, kStatisticsGrowingBar))
        cell.bar->SetPos(i32(cell.barPercent));
      if (cell.number && HasFlag(described, kStatisticsCountingNumber)) ShowCell(column, cell);
    }
  }
}

// Changes only the stored values; the controls follow with the next SetProgress.
void CStatisticsPage::ResetShownValues() {
  for (const CStatisticsPageColumn& column : columns) {
    const CStatisticsColumn& described = tab.columns[column.column];
    for (i32 row = 0; row < rows.count; ++row) {
      CStatisticsCell& cell = cells[column.firstCell + row];
      if (HasFlag(described, kStatisticsCountingNumber)) cell.shownValue = 0;
      if (HasFlag(described, kStatisticsGrowingBar)) cell.barPercent = 0;
    }
  }
}

CWideString CStatisticsPage::CellText(i32 pageColumn, i32 row) const {
  if (pageColumn < 0 || pageColumn >= columns.GetSize() || row < 0 || row >= rows.count) return CWideString();
  const CStatisticsCell& cell = cells[columns[pageColumn].firstCell + row];
  // Read back from the control, so a dash comes back as a dash.
  return cell.number ? cell.number->GetTextChars() : CWideString();
}

i32 CStatisticsPage::HandleInput(u32 message, u32 wParam, u32 lParam) {
  (void)wParam, (void)lParam;
  if (message == 0) return 1;
  if ((message == kRButtonUpMessage || message == kMButtonUpMessage) && TabCycleSwitch) {
    CTabControl* control = owner;
    if (control && control->GetTabCount() > 0) {
      // Wraps around: with three tabs, 2 is followed by 0.
      const i32 next = control->GetCurSel() + 1 < control->GetTabCount() ? control->GetCurSel() + 1 : 0;
      SwitchStatisticsPage(control, next);
    }
  }
  // Returned after a tab switch too, so the caller goes on handling the message.
  return 0;
}

void SwitchStatisticsPage(CTabControl* tabControl, i32 next) {
  if (!tabControl) return;
  // The old page must be fetched before SetCurSel below changes the selection. If next is the same
  // page, it is stopped here and started afresh further down.
  if (CStatisticsPage* old = PageAt(tabControl, tabControl->GetCurSel())) {
    old->ResetShownValues();
    old->SetProgress(0);
    old->active = 0;
  }
  if (CStatisticsPage* chosen = PageAt(tabControl, next)) {
    chosen->ResetShownValues();
    chosen->active = 1;
    // Makes the next StepCountUp take a new start time.
    chosen->countStart = 0;
  }
  tabControl->SetCurSel(next);
  WriteTraceLog("Statistics tab %d of %d shown\n", next + 1, tabControl->GetTabCount());
}

CTexImage* CreatePlayerBadge(const CPlayerRecord& record, CDialog* parent, const UIRect& rect) {
  u8 id[16] = {};
  record.emblemFileId.ToBytes(id);
  bool anyId = false;
  for (u8 byte : id) anyId = anyId || byte != 0;
  CNarrowString file;
  // Each later source is tried only while file is still empty. The choice is made by path alone: a
  // picture that is found but fails to load gives null, not the next source.
  if (anyId) file = FileSystem().GetNameByGuid(id);
  // The banner flag marks the player whose profile is the current one: its own picture.
  if (file.IsEmpty() && record.speechFlag != 0) {
    const CNarrowString own = JoinNarrowText(GetCurrentProfileFolder(), "BannerUserStat.tex");
    if (FileSystem().GetFileStamp(own.Text()) != 0) file = own;
  }
  if (file.IsEmpty()) file = RaceBannerPath(i32(record.race));
  if (file.IsEmpty()) return nullptr;
  auto* badge = new CTexImage;  // the parent holds it
  // Creation can succeed without an open picture, so both are checked before the badge is handed
  // out.
  if (badge->CreateFromFile(file, kBadgeStyle, kBadgeWholePicture, rect, parent, kBadgeId) && badge->IsOpen())
    return badge;
  badge->Release();
  return nullptr;
}
