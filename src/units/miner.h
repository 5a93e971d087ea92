// CMiner: the mine-laying unit. It carries mines and keeps a pattern of cells still to be
// mined (a dense, checkerboard or random area, or a line); its script drives it to the
// target cell and command 16 lays one mine there through the states 10-14 (descend, finish,
// unfold, lay, fold). With its last mine laid a ground miner asks its player for supply.
// Invariants: minePattern is 0..4; scanCode is 0..7; areaMin holds the smaller x and y.
#pragma once

#include "core/grow_array.h"
#include "objects/command_ids.h"
#include "platform/types.h"
#include "units/unit.h"

// Miner record words after those of every unit.
inline constexpr i32 kMinerValueMineType = 111;
inline constexpr i32 kMinerValueMaxMines = 112;
inline constexpr i32 kMinerValueRestFrame = 113;
inline constexpr i32 kMinerValueUnfoldFrame = 114;
inline constexpr i32 kMinerValueLayingFrame = 115;
inline constexpr i32 kMinerValueFoldFrame = 116;
inline constexpr i32 kMinerValueLayingEffect = 118;


// The laying states.
inline constexpr i32 kMinerDescend = 10;
inline constexpr i32 kMinerFinishMove = 11;
inline constexpr i32 kMinerUnfold = 12;
inline constexpr i32 kMinerLay = 13;
inline constexpr i32 kMinerFold = 14;

inline constexpr i32 kMinePatternNone = 0;
inline constexpr i32 kMinePatternDense = 1;
inline constexpr i32 kMinePatternChecker = 2;
inline constexpr i32 kMinePatternRandom = 3;
inline constexpr i32 kMinePatternLine = 4;

// The flag-byte bit the renderer reads while the miner works.
inline constexpr u8 kMinerWorkingFlag = 0x20;

class CMiner : public CUnit {
 public:
  CMiner();
  ~CMiner() override;

  u32 GetClassId() const override { return kClassMiner; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  // A miner starts with its record's mine capacity and its rest pose.
  bool InitFromRecord(i32 recordId) override;
  // A new owner who is no friend of the old one drops the pattern.
  void ChangePlayer(CObjectOwner* newPlayer, i32 reason) override;
  void OnDriverLost() override;
  i32 Behave() override;
  i32 BehaveWithoutDriver() override;
  void ContinueCommand() override;
  void StopCommand() override;
  i32 IsCommandAvailable(i32 command) override;

  u32 GetMineCount() override { return mineCount < 0 ? 0 : u32(mineCount); }
  // add 0 sets the count to amount, otherwise amount is added; the record is not read.
  void AddMines(i32 type, i32 amount, i32 add) override;
  // A saved unit's count: 0 raises event 2 (-1) and, for ground kinds, a supply request.
  void SetMineCount(i32 count);

  // The placement cursor: the remaining line, its first cell, the area's current cell.
  i32 GetMineLine(CMapPosArray& out);
  i32 GetFirstLinePoint(CMapPos* out);
  i32 GetAreaCursor(CMapPos* out, u8* code);

  // The script methods (natives 204-224), in table order.
  i32 IsLinePattern() { return minePattern == kMinePatternLine ? 1 : 0; }
  i32 IsRandomPattern() { return minePattern == kMinePatternRandom ? 1 : 0; }
  i32 IsCheckerPattern() { return minePattern == kMinePatternChecker ? 1 : 0; }
  i32 IsDensePattern() { return minePattern == kMinePatternDense ? 1 : 0; }
  i32 IsAreaPattern() { return minePattern >= kMinePatternDense && minePattern <= kMinePatternRandom ? 1 : 0; }
  i32 NextMineTarget();
  i32 GetMineTargetLevel();
  i32 GetMineTargetY();
  i32 GetMineTargetX();
  i32 HasMinePattern() { return minePattern != kMinePatternNone ? 1 : 0; }
  void ClearMinePattern();
  i32 AddMinePoint(i32 x, i32 y, i32 level);
  i32 SetMineLine(i32 x1, i32 y1, i32 level1, i32 x2, i32 y2, i32 level2);
  i32 SetRandomMineArea(i32 x1, i32 y1, i32 level1, i32 x2, i32 y2, i32 level2);
  i32 SetCheckerMineArea(i32 x1, i32 y1, i32 level1, i32 x2, i32 y2, i32 level2);
  i32 SetDenseMineArea(i32 x1, i32 y1, i32 level1, i32 x2, i32 y2, i32 level2);
  i32 CanLayMineAtCell(i32 x, i32 y, i32 level);
  i32 GetMineCountForScript() { return mineCount; }
  i32 HasMines() { return mineCount > 0 ? 1 : 0; }
  i32 IsLayingMine();
  void StartLayingMine() { SetCommand(kCommandLayMine); }

  // 1 when a mine of this miner may go on the cell: terrain for its movement class, no
  // friendly mine there, and nothing standing there but the miner itself.
  i32 CanLayMineAt(i32 x, i32 y, i32 level);
  // Sets the area and its first suitable cell; 0 when it has none.
  i32 SetMineArea(i32 x1, i32 y1, i32 level1, i32 x2, i32 y2, i32 level2, i32 pattern);

  i32 mineCount = 0;
  i32 minePattern = kMinePatternNone;
  i32 animTicks = 0;
  i32 animStep = 0;
  CMapPos areaMin;
  CMapPos areaMax;
  CMapPos mineTarget;
  u8 scanCode = 0;
  CMapPosArray mineLine;

 private:
  i32 SetAreaPattern(i32 x1, i32 y1, i32 level1, i32 x2, i32 y2, i32 level2, i32 pattern);
  // Moves mineTarget to the next suitable cell of the area; 0 when it is used up.
  i32 StepArea(i32 pattern);
  // Moves mineTarget along the scan by stride cells (1 dense, 2 checkerboard), or onto the
  // next line at the end of one; false at the end of the area.
  bool StepScan(i32 stride);
  // Drops the line's first cell until one is suitable; 0 when the line is used up.
  i32 StepLine();
  i32 AppendLine(i32 x1, i32 y1, i32 level1, i32 x2, i32 y2, i32 level2);
  // Pattern 0: the line just filled becomes the pattern when a cell of it will do.
  i32 StartLine();
  void DropPattern();
  void WindDown();
  void SetUpFold();
  void BeginUnfold();
  void LayMine();
  void ShowLayingEffects();
  void GoIdle();
};

CMiner* AsMiner(CGeneric* object);
// The miner's script methods at natives 204-224; false when a row is not where it belongs.
bool InstallMinerNatives();
void UninstallMinerNatives();
// The installer pair, added to the script runtime by the units' registration.
void AddMinerNativeInstaller();
