// The statistics tables' saved form, field by field in the order the save writes them.
#include "support/statistics_bytes.h"

#include "data_writers/le_bytes.h"

namespace testing_support {

namespace {

// The count is in UTF-16 units, not bytes, and no terminator follows: a two-letter name gives the
// u32 2 and two u16, eight bytes in all.
void PutText(std::vector<u8>& out, const std::u16string& text) {
  PutU32(out, u32(text.size()));
  for (char16_t unit : text) PutU16(out, unit);
}

void PutColumn(std::vector<u8>& out, const StatisticsColumnFields& column) {
  PutText(out, column.name);
  // The cast keeps the bit pattern, so an unset player of -1 goes out as 0xFFFFFFFF.
  for (i32 value : {column.player, column.valueId, column.kind, column.flags, column.groupSize, column.parent})
    PutU32(out, u32(value));
  for (i32 value : column.userData) PutU32(out, u32(value));
  // All three lists are written even when empty, each then taking eight bytes: a zero count and
  // the zero grow-by.
  for (const std::vector<u32>& list : column.lists) {
    PutU32(out, u32(list.size()));
    PutU32(out, 0);  // grow-by
    for (u32 value : list) PutU32(out, value);
  }
}

}  // namespace

std::vector<u8> BuildStatisticsForm(const StatisticsFields& fields) {
  std::vector<u8> out;
  PutU32(out, u32(fields.tabs.size()));
  PutU32(out, fields.tabGrowBy);
  for (const StatisticsTabFields& tab : fields.tabs) {
    PutText(out, tab.name);
    PutU32(out, u32(tab.kind));
    PutU32(out, u32(tab.columns.size()));
    PutU32(out, tab.columnGrowBy);
    for (const StatisticsColumnFields& column : tab.columns) PutColumn(out, column);
    // The width follows the columns, so its offset depends on their names and lists.
    PutU32(out, u32(tab.limitWidth));
  }
  for (i32 value : {fields.sortTab, fields.sortColumn, fields.sortOrder}) PutU32(out, u32(value));
  return out;
}

}  // namespace testing_support
