// CStatistics: the end-of-mission statistics tables (tabs of columns and the rows' sort order),
// their saved form, and the rule that turns a player record and a column into a number. One
// set for the whole program: the mission scripts shape it, the mission end completes it, the
// statistics screen copies it. The rows are the players' records, which the session keeps.
#pragma once

#include "core/grow_array.h"
#include "core/service.h"
#include "core/strings.h"
#include "objects/player_record.h"
#include "platform/types.h"

class CStream;

inline constexpr i32 kStatisticsUserDataSlots = 16;
// The smallest saved column (empty name and lists) and tab (empty name, no columns): counts
// that could not fit in the bytes left are refused before anything is built.
inline constexpr u32 kStatisticsColumnMinBytes = 4 + 6 * 4 + kStatisticsUserDataSlots * 4 + 3 * 8;
inline constexpr u32 kStatisticsTabMinBytes = 5 * 4;
inline constexpr i32 kStatisticsDefaultLimitWidth = 1;

// Column flags, as the statistics page draws them.
inline constexpr i32 kStatisticsBar = 0x01;
inline constexpr i32 kStatisticsGrowingBar = 0x02;
inline constexpr i32 kStatisticsCountingNumber = 0x04;
inline constexpr i32 kStatisticsPlayerHeader = 0x08;
inline constexpr i32 kStatisticsShareOfParent = 0x10;
inline constexpr i32 kStatisticsDashForZero = 0x20;
inline constexpr i32 kStatisticsWrappingHeader = 0x40;
inline constexpr i32 kStatisticsHiddenWhenEmpty = 0x80;

inline constexpr i32 kStatisticsGroupColumn = 0;
inline constexpr i32 kStatisticsValueColumn = 1;

// Value ids of a column.
inline constexpr i32 kStatisticsBuildingsOfListed = 22;
inline constexpr i32 kStatisticsBuildingsTotal = 38;
inline constexpr i32 kStatisticsUnitsOfListed = 39;
inline constexpr i32 kStatisticsUnitsTotal = 55;
inline constexpr i32 kStatisticsHumansOfListed = 56;
inline constexpr i32 kStatisticsHumansTotal = 72;
inline constexpr i32 kStatisticsUserValue = 73;

struct CStatisticsColumn {
  CWideString name{};
  i32 player = -1;
  i32 valueId = -1;
  i32 kind = kStatisticsValueColumn;
  i32 flags = 0;
  i32 groupSize = 0;
  i32 parent = -1;
  i32 userData[kStatisticsUserDataSlots] = {};
  // Work lists of the screen's own copy (final, shown, bar percentage per row); kept in the form.
  CIntArray finalValues{};
  CIntArray shownValues{};
  CIntArray barPercents{};

  void Assign(const CStatisticsColumn& other);
  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
};

template <class E, u32 MinStreamBytes>
struct CStatisticsPartTraits {
  static constexpr u32 kMinStreamBytes = MinStreamBytes;
  static void Construct(E* element) { new (element) E(); }
  static void Destroy(E* element) { element->~E(); }
  static void Load(CStream& stream, E& element) { element.Load(stream); }
  static void Save(CStream& stream, const E& element) { element.Save(stream); }
};
using CStatisticsColumnArray =
    CGrowArray<CStatisticsColumn, CStatisticsPartTraits<CStatisticsColumn, kStatisticsColumnMinBytes>>;

struct CStatisticsTab {
  CWideString name{};
  i32 kind = -1;
  CStatisticsColumnArray columns{};
  i32 limitWidth = kStatisticsDefaultLimitWidth;

  void Assign(const CStatisticsTab& other);
  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
  bool HasColumn(i32 column) const { return column >= 0 && column < columns.GetSize(); }
};
using CStatisticsTabArray =
    CGrowArray<CStatisticsTab, CStatisticsPartTraits<CStatisticsTab, kStatisticsTabMinBytes>>;

class CStatistics {
 public:
  CStatistics() = default;
  CStatistics(const CStatistics&) = delete;
  CStatistics& operator=(const CStatistics&) = delete;

  void Reset();
  bool HasTabs() const { return !tabs.IsEmpty(); }
  i32 GetTabCount() const { return tabs.GetSize(); }
  void AddDefaultTabs();
  // A null key gives an empty name; kinds 0 to 5 bring their columns. The new tab's index.
  i32 AddTab(const char* key, i32 kind, i32 limitWidth);
  i32 AddTabText(const CWideString& name, i32 kind, i32 limitWidth);
  // The column operations answer the new column's index, or -1 for a tab that does not exist.
  i32 AddGroupColumn(i32 tab, const char* key, i32 groupSize);
  i32 AddPlayerColumn(i32 tab, i32 player, i32 valueId, i32 flags, i32 parent);
  i32 AddNamedColumn(i32 tab, const char* key, i32 valueId, i32 flags, i32 parent);
  void SetUserData(i32 tab, i32 column, i32 index, i32 value);
  // Out of range turns sorting off.
  void SetSortOrder(i32 tab, i32 column, i32 order);
  void Assign(const CStatistics& other);
  // Loading replaces what is there; a cut form or a count the bytes left cannot hold marks the
  // stream failed (state 2).
  bool Save(CStream& stream) const;
  bool Load(CStream& stream);

  CStatisticsTabArray tabs{};
  i32 sortTab = -1;
  i32 sortColumn = -1;
  i32 sortOrder = 1;

 private:
  CStatisticsTab& AppendTab(const CWideString& name, i32 kind, i32 limitWidth);
  void AddPlayerColumns(CStatisticsTab& tab, i32 baseValueId, i32 totalValueId);
};

// Records copied for the statistics screen.
using CStatisticsRecordArray = CGrowArray<CPlayerRecord, CStatisticsPartTraits<CPlayerRecord, 1>>;

// The rows behind a table: the records in the order shown, and the player numbers of the
// session's list in the order it collected them (the per-player value ids name those).
struct CStatisticsRows {
  const CPlayerRecord* records = nullptr;
  i32 count = 0;
  const i32* listedPlayers = nullptr;
  i32 listedCount = 0;
};

// 64 bits, so that sums of large counters stay positive. 0 for a group column, a column that
// is not the tab's, a row out of range, a value id outside the table and a listed player
// that does not exist.
i64 GetStatisticsCellValue(const CStatisticsRows& rows, i32 row, i32 column, const CStatisticsTab& tab);

// Player numbers 0..15 of the slots whose player has a world-0 part with statistics on, in
// slot order: the players a mission end lists. Answers the count.
i32 ListStatisticsPlayers(i32 (&numbers)[kStatisticPlayers]);

// The one set of tables, and what the mission script asks of the screen beside them.
struct CMissionEndStatistics {
  CStatistics table{};
  CNarrowString picture{};
  i32 showDelay = 0;
};
CMissionEndStatistics& MissionEndStatistics();

// What is done to the tables when the session starts, saves and loads a game.
class IStatisticsTables {
 public:
  virtual ~IStatisticsTables() = default;
  virtual void Reset(CStatistics& statistics) { statistics.Reset(); }
  // Always written: an empty table is 20 bytes.
  virtual bool Save(CStream& stream, const CStatistics& statistics) { return statistics.Save(stream); }
  virtual bool Load(CStream& stream, CStatistics& statistics) { return statistics.Load(stream); }
};
extern CServiceSlot<IStatisticsTables> statisticsTables;
