// CToolUnit: the unit that repairs damaged friendly objects with the tool in one of its weapon
// slots. Its script brings it next to the target and starts command 17; the states 15-23 turn
// it, aim the tool, play the start animation, repair at the record's interval while the work
// animation loops, and play the return animation when the target is done, gone or moved.
// Invariants: workTarget is null or an owned object; tool is null or a CTool.
#pragma once

#include "buildings/effects/tool.h"
#include "gamedata/class_ids.h"
#include "objects/command_ids.h"
#include "units/unit.h"


inline constexpr i32 kToolApproach = 15;
inline constexpr i32 kToolTurnThenAim = 16;
inline constexpr i32 kToolTurnThenIdle = 17;
inline constexpr i32 kToolAim = 18;
inline constexpr i32 kToolStarting = 19;
inline constexpr i32 kToolWorking = 20;
inline constexpr i32 kToolReturnThenIdle = 21;
inline constexpr i32 kToolReturnThenApproach = 22;
inline constexpr i32 kToolEnd = 23;

// The flag-byte bit the renderer reads while the tool works.
inline constexpr u8 kToolWorkingFlag = 0x10;

class CToolUnit : public CUnit {
 public:
  CToolUnit();
  ~CToolUnit() override;

  u32 GetClassId() const override { return kClassToolUnit; }
  // A reference of another class than the member's reads as null and fails the stream.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  void FinishCreation() override;
  void ReleaseLinks(i32 reason) override;
  void ReleaseLinksToWorld(CLevel* world) override;
  void FillInterfaceTable(u32* table) override;
  // A new owner who is no friend of the old one ends the work.
  void ChangePlayer(CObjectOwner* newPlayer, i32 reason) override;
  void OnDriverLost() override;
  i32 Behave() override;
  i32 BehaveWithoutDriver() override;
  void ContinueCommand() override;
  void StopCommand() override;
  i32 IsCommandAvailable(i32 command) override;

  // The first tool in the weapon slots or in the parts they hold; tool stays without one.
  void FindTool();
  i32 IsAtTarget(CGeneric* target);
  // Takes command 17 and accepts or refuses its target.
  void StartWork();
  // Winds the work states down; reset also drops the engagement.
  void StopWork(i32 reset);
  u32 HasRepair() { return tool ? tool->HasAbility1() : 0; }
  u32 HasBuildingRepair() { return tool ? tool->HasAbility2() : 0; }

  // The script methods (natives 228-237), in table order.
  i32 GetWorkPositionLevel(CGeneric* target);
  i32 GetWorkPositionY(CGeneric* target);
  i32 GetWorkPositionX(CGeneric* target);
  i32 CanWorkFrom(CGeneric* target, i32 x, i32 y, i32 level);
  i32 IsAtWorkTarget(CGeneric* target) { return target ? IsAtTarget(target) : 0; }
  i32 CanWorkOn(CGeneric* target);
  i32 HasBuildingAbility() { return HasBuildingRepair() ? 1 : 0; }
  i32 HasRepairAbility() { return HasRepair() ? 1 : 0; }
  i32 IsWorking();
  void StartWorkOn(CGeneric* target) { SetCommandOnObject(kCommandToolWork, target); }

  CRefPtr<CTool> tool;
  CRefPtr<COwnedObject> workTarget;
  u8 workEngaged = 0;
  i16 workCountdown = 0;
  CMapPos targetCell;
  u8 aimDirection = 0;
  i32 reaimNeeded = 0;

 private:
  bool IsTargetValid(COwnedObject* target) const;
  bool Accepts(CGeneric* target);
  i32 ReachTest(CGeneric* target, i32 x, i32 y, i32 level);
  void WaitTarget(i32 ticks);
  void Approach();
  void Work();
  void ReturnStep();
};

CToolUnit* AsToolUnit(CGeneric* object);
// Installs the tool unit's natives.
void RegisterToolUnitServices();
// Zeroes the work point the script methods share, at game start and after a load.
void ResetToolWorkPoint();
