// The command table as the game sets it up; no entry needs a driver.
#include "objects/unit_commands.h"

namespace {

struct CCommandKindRange {
  i32 first = 0;
  i32 last = 0;
  i32 kind = 0;
};

constexpr CCommandKindRange kKindRanges[] = {
    {5, 6, 0},     {7, 7, 4},     {8, 8, 2},     {9, 9, 4},     {10, 10, 3},
    {11, 11, 4},   {12, 12, 3},   {13, 13, 0},   {14, 14, 4},   {15, 15, 3},
    {16, 20, 1},   {21, 21, 3},   {22, 23, 0},   {24, 24, 1},   {25, 25, 3},
    {26, 27, 0},   {28, 28, 6},   {29, 38, 7},   {39, 39, 3},   {40, 40, 0},
    {41, 44, 3},   {45, 47, 0},   {48, 48, 2},   {49, 51, 0},   {52, 52, 5},
    {53, 53, 3},   {54, 56, 1},   {57, 57, 0},   {60, 71, 0},   {72, 81, 1},
    {82, 91, 3},   {92, 101, 4},  {102, 131, 7}, {132, 134, 0}, {135, 135, 1},
};

}  // namespace

bool FindUnitCommand(i32 command, CUnitCommandEntry& entry) {
  for (const CCommandKindRange& range : kKindRanges) {
    if (command >= range.first && command <= range.last) {
      entry = {range.kind, false};
      return true;
    }
  }
  return false;
}

namespace {

constexpr i32 kCommandSlots = 298;

struct CCommandSlotTable {
  u16 slots[kCommandSlots] = {};
  constexpr CCommandSlotTable() {
    for (u16& slot : slots) slot = 255;
    constexpr i32 kListed[] = {259, 54,  10,  257, 258, 22,  264, 265, 266, 267,
                               268, 269, 270, 271, 272, 273, 274, 275, 276, 277,
                               278, 279, 256, 152, 26,  262, 263, 261, 260};
    for (u16 p = 0; p < sizeof kListed / sizeof kListed[0]; ++p) slots[kListed[p]] = p;
  }
};

constexpr CCommandSlotTable kCommandSlotTable;

}  // namespace

u32 CommandSlotIndex(i32 command) {
  return command >= 0 && command < kCommandSlots ? kCommandSlotTable.slots[command] : 255;
}
