// The miner's patterns: which cells take a mine, the area scans (dense, checkerboard,
// random), the line, and the script methods and natives over them.
#include <cstdlib>
#include <utility>

#include "core/random.h"
#include "effects/mine.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "objects/cell_line.h"
#include "script/native_slots.h"
#include "units/kind_natives.h"
#include "units/miner.h"
#include "units/place_near_object.h"

namespace {

// Scan positions are read back signed: a checkerboard line may start beside the area.
i32 ScanCell(u16 value) { return i16(value); }

// A checkerboard line that starts outside the area has no cell there to offer.
bool IsInArea(const CMiner& miner, i32 x, i32 y) {
  return x >= miner.areaMin.x && x <= miner.areaMax.x && y >= miner.areaMin.y && y <= miner.areaMax.y;
}

// Up to three layable cells may be passed over in one step; the fourth is taken whatever the draw,
// so the gaps stay bounded.
constexpr i32 kRandomPassLimit = 3;

}  // namespace

// Reads cellWords without a bounds test, so callers check the cell first, as CanLayMineAtCell does
// for scripts. Without an owner the mine search gets friend mask 0.
i32 CMiner::CanLayMineAt(i32 x, i32 y, i32 level) {
  if (!MovementClassAccepts(GetMovementClassOfRecord(), TerrainClassOfCell(x, y, level))) return 0;
  CObjectRef<CMine> found;
  if (FindPlayerMineAt(x, y, level, player ? player->friendMask : 0, found)) return 0;
  // The miner's own marker would block the cell it stands on, so the marker test is waived there.
  const bool ownCell = x == GetCellX() && y == GetCellY() && level == GetLevel();
  return ownCell || CellObjectMarker(cellMaps.cellWords[CellIndex(x, y)], level) == 0 ? 1 : 0;
}

i32 CMiner::CanLayMineAtCell(i32 x, i32 y, i32 level) {
  return IsInsideWorld(x, y, level) ? CanLayMineAt(x, y, level) : 0;
}

// Starts the scan at the corner nearest the miner and runs it along the longer side; ties go to
// the large x, the small y and lines along x. Area (10,20)-(14,22) with the miner at (15,19) gives
// scanCode 2 and first target (14,20). The whole scan uses level1. The pattern is passed in
// because minePattern is not set until this succeeds.
i32 CMiner::SetMineArea(i32 x1, i32 y1, i32 level1, i32 x2, i32 y2, i32 level2, i32 pattern) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  areaMin = {u16(x1), u16(y1), u16(level1)};
  areaMax = {u16(x2), u16(y2), u16(level2)};
  const i32 ux = GetCellX(), uy = GetCellY();
  const bool fromSmallX = std::abs(ux - x1) < std::abs(ux - x2);
  const bool fromLargeY = std::abs(uy - y2) < std::abs(uy - y1);
  const bool alongX = x2 - x1 >= y2 - y1;
  if (alongX)
    scanCode = u8((fromSmallX ? 0 : 2) + (fromLargeY ? 1 : 0));
  else
    scanCode = u8(4 + (fromLargeY ? 2 : 0) + (fromSmallX ? 0 : 1));
  mineTarget = {u16(fromSmallX ? x1 : x2), u16(fromLargeY ? y2 : y1), u16(level1)};
  // StepArea moves before it tests, so the starting corner is tested here; it is taken without a
  // draw even in the random pattern.
  if (CanLayMineAt(mineTarget.x, mineTarget.y, level1)) return 1;
  return StepArea(pattern);
}

// Moves mineTarget one stride on a winding path: after a finished line it goes one line over and
// flips bit 1 of scanCode, so the next line runs back. False means the last line is done. Whether
// the cell can take a mine is left to StepArea.
bool CMiner::StepScan(i32 stride) {
  if (scanCode > 7) return false;
  i32 x = ScanCell(mineTarget.x), y = ScanCell(mineTarget.y);
  // Codes 0-3 run along x, 4-7 along y; bit 1 runs backwards, bit 0 takes the lines backwards.
  const bool alongX = scanCode < 4;
  i32& along = alongX ? x : y;
  i32& across = alongX ? y : x;
  const i32 first = alongX ? areaMin.x : areaMin.y, last = alongX ? areaMax.x : areaMax.y;
  const i32 firstLine = alongX ? areaMin.y : areaMin.x, lastLine = alongX ? areaMax.y : areaMax.x;
  const bool forwards = (scanCode & 2) == 0;
  const bool nextLineUp = (scanCode & 1) == 0;
  if (forwards ? along + stride <= last : along - stride >= first) {
    along += forwards ? stride : -stride;
  } else {
    if (nextLineUp ? across >= lastLine : across <= firstLine) return false;
    // With stride 2 on x 10 to 14 the lines run 10, 12, 14, then 13, 11, then 10, 12, 14.
    across += nextLineUp ? 1 : -1;
    // A checkerboard line starts beside the cell the last one ended on.
    if (stride == 2)
      along = forwards ? (along == last ? last - 1 : last) : (along == first ? first + 1 : first);
    scanCode = u8(scanCode ^ 2);
  }
  mineTarget.x = u16(x);
  mineTarget.y = u16(y);
  return true;
}

i32 CMiner::StepArea(i32 pattern) {
  i32 passed = 0;
  for (;;) {
    if (!StepScan(pattern == kMinePatternChecker ? 2 : 1)) return 0;
    const i32 x = ScanCell(mineTarget.x), y = ScanCell(mineTarget.y);
    if (!IsInArea(*this, x, y) || !CanLayMineAt(x, y, mineTarget.z)) continue;
    if (pattern != kMinePatternRandom) return 1;
    // The draw comes before the limit test, so each layable cell uses one draw, the forced one
    // too; swapping them would shift the random sequence.
    const bool drawn = RandomDraw(0) % 3 == 0;
    if (drawn || passed >= kRandomPassLimit) return 1;
    ++passed;
  }
}

// The head of mineLine is the current target. It is dropped first, then blocked cells after it,
// until the head can take a mine; 0 leaves the line empty. Cells are tested only on reaching the
// head, so ground that changed meanwhile counts.
i32 CMiner::StepLine() {
  if (!mineLine.IsEmpty()) mineLine.RemoveAt(0);
  for (;;) {
    if (mineLine.IsEmpty()) {
      mineLine.RemoveAll();
      return 0;
    }
    if (CanLayMineAt(mineLine[0].x, mineLine[0].y, mineLine[0].z)) return 1;
    mineLine.RemoveAt(0);
  }
}

// Adds at the end, so a running line keeps its current target; each cell takes level1.
i32 CMiner::AppendLine(i32 x1, i32 y1, i32 level1, i32 x2, i32 y2, i32 level2) {
  (void)level2;
  CMapPosArray traced;
  TraceCellLine(x1, y1, x2, y2, kCellLineThin, traced);
  for (CMapPos cell : traced) {
    cell.z = u16(level1);
    mineLine.Add(cell);
  }
  return traced.GetSize();
}

// On failure the list is empty and minePattern is left alone.
i32 CMiner::StartLine() {
  if (mineLine.IsEmpty()) return 0;
  if (CanLayMineAt(mineLine[0].x, mineLine[0].y, mineLine[0].z) || StepLine()) {
    minePattern = kMinePatternLine;
    return 1;
  }
  return 0;
}

// A scan or line that has run out breaks to the bottom and drops the pattern; the target getters
// then fall back to the miner's own cell, and a new pattern can be set.
i32 CMiner::NextMineTarget() {
  switch (minePattern) {
    case kMinePatternNone:
      return 0;
    case kMinePatternDense:
    case kMinePatternChecker:
    case kMinePatternRandom:
      if (StepArea(minePattern)) return 1;
      break;
    case kMinePatternLine:
      if (StepLine()) return 1;
      break;
    default:
      break;
  }
  minePattern = kMinePatternNone;
  return 0;
}

i32 CMiner::GetMineTargetLevel() {
  if (IsAreaPattern()) return mineTarget.z;
  if (minePattern == kMinePatternLine && !mineLine.IsEmpty()) return mineLine[0].z;
  return GetLevel();
}

i32 CMiner::GetMineTargetY() {
  if (IsAreaPattern()) return mineTarget.y;
  if (minePattern == kMinePatternLine && !mineLine.IsEmpty()) return mineLine[0].y;
  return GetCellY();
}

i32 CMiner::GetMineTargetX() {
  if (IsAreaPattern()) return mineTarget.x;
  if (minePattern == kMinePatternLine && !mineLine.IsEmpty()) return mineLine[0].x;
  return GetCellX();
}

void CMiner::ClearMinePattern() { DropPattern(); }

// Extends a running line or starts one, and is refused during an area pattern. A point joining a
// running line returns 1 with its ground untested; StepLine tests it later.
i32 CMiner::AddMinePoint(i32 x, i32 y, i32 level) {
  if (!IsInsideWorld(x, y, level)) return 0;
  if (minePattern != kMinePatternLine && minePattern != kMinePatternNone) return 0;
  mineLine.Add({u16(x), u16(y), u16(level)});
  return minePattern == kMinePatternLine ? 1 : StartLine();
}

i32 CMiner::SetMineLine(i32 x1, i32 y1, i32 level1, i32 x2, i32 y2, i32 level2) {
  if (!IsInsideWorld(x1, y1, level1) || !IsInsideWorld(x2, y2, level2)) return 0;
  if (minePattern == kMinePatternLine) {
    AppendLine(x1, y1, level1, x2, y2, level2);
    return 1;
  }
  if (minePattern != kMinePatternNone) return 0;
  mineLine.RemoveAll();
  if (AppendLine(x1, y1, level1, x2, y2, level2) == 0) return 0;
  // A line without a cell that will take a mine is refused, as an area without one is.
  return StartLine();
}

// A running pattern is not replaced; it must end or be cleared first. minePattern is set last, so
// a refused area leaves the miner without one.
i32 CMiner::SetAreaPattern(i32 x1, i32 y1, i32 level1, i32 x2, i32 y2, i32 level2, i32 pattern) {
  if (!IsInsideWorld(x1, y1, level1) || !IsInsideWorld(x2, y2, level2)) return 0;
  if (minePattern != kMinePatternNone) return 0;
  if (!SetMineArea(x1, y1, level1, x2, y2, level2, pattern)) return 0;
  minePattern = pattern;
  return 1;
}

i32 CMiner::SetRandomMineArea(i32 x1, i32 y1, i32 level1, i32 x2, i32 y2, i32 level2) {
  return SetAreaPattern(x1, y1, level1, x2, y2, level2, kMinePatternRandom);
}

i32 CMiner::SetCheckerMineArea(i32 x1, i32 y1, i32 level1, i32 x2, i32 y2, i32 level2) {
  return SetAreaPattern(x1, y1, level1, x2, y2, level2, kMinePatternChecker);
}

i32 CMiner::SetDenseMineArea(i32 x1, i32 y1, i32 level1, i32 x2, i32 y2, i32 level2) {
  return SetAreaPattern(x1, y1, level1, x2, y2, level2, kMinePatternDense);
}

namespace {

template <i32 Index, auto Method>
constexpr NativeBody kMiner = &KindNative<&AsMiner, Index, Method>;

using M = CMiner;

// Slot number and template index agree in each row and change together. Row 220 binds the
// bounds-checked CanLayMineAtCell, since a script can pass a cell outside the world.
const CNamedNative kMinerNatives[] = {
    {204, "IsLinePattern", kMiner<204, &M::IsLinePattern>},
    {205, "IsRandomPattern", kMiner<205, &M::IsRandomPattern>},
    {206, "IsCheckerPattern", kMiner<206, &M::IsCheckerPattern>},
    {207, "IsDensePattern", kMiner<207, &M::IsDensePattern>},
    {208, "IsAreaPattern", kMiner<208, &M::IsAreaPattern>},
    {209, "NextMineTarget", kMiner<209, &M::NextMineTarget>},
    {210, "GetMineTargetLevel", kMiner<210, &M::GetMineTargetLevel>},
    {211, "GetMineTargetY", kMiner<211, &M::GetMineTargetY>},
    {212, "GetMineTargetX", kMiner<212, &M::GetMineTargetX>},
    {213, "HasMinePattern", kMiner<213, &M::HasMinePattern>},
    {214, "ClearMinePattern", kMiner<214, &M::ClearMinePattern>},
    {215, "AddMinePoint", kMiner<215, &M::AddMinePoint>},
    {216, "SetMineLine", kMiner<216, &M::SetMineLine>},
    {217, "SetRandomMineArea", kMiner<217, &M::SetRandomMineArea>},
    {218, "SetCheckerMineArea", kMiner<218, &M::SetCheckerMineArea>},
    {219, "SetDenseMineArea", kMiner<219, &M::SetDenseMineArea>},
    {220, "CanLayMineAt", kMiner<220, &M::CanLayMineAtCell>},
    {221, "GetMineCount", kMiner<221, &M::GetMineCountForScript>},
    {222, "HasMines", kMiner<222, &M::HasMines>},
    {223, "IsLayingMine", kMiner<223, &M::IsLayingMine>},
    {224, "StartLayingMine", kMiner<224, &M::StartLayingMine>},
};

}  // namespace

bool InstallMinerNatives() { return InstallNamedNatives(kMinerNatives); }
void UninstallMinerNatives() { RestoreNamedStandIns(kMinerNatives); }

void AddMinerNativeInstaller() { AddNativeInstaller({&InstallMinerNatives, &UninstallMinerNatives}); }
