// CMovingBuilding: the vehicle that turns into its building and back. It keeps the building
// (or the packing frame that holds it as its contained building) while it drives; command 22
// turns it to a quarter facing (state 42), deploys it in its own place (43) or gives up (44).
// While it drives, the building keeps its share of the owner's building limit.
#pragma once

#include "core/base_objects.h"
#include "gamedata/class_ids.h"
#include "objects/command_ids.h"
#include "units/unit.h"

class CBuilding;
class CObjectWeapon;

// The unit record's building record id, after its name.
inline constexpr i32 kMovingBuildingValueBuilding = 111;


inline constexpr i32 kDeployTurning = 42;
inline constexpr i32 kDeployPlacing = 43;
inline constexpr i32 kDeployEnding = 44;

class CMovingBuilding : public CUnit {
 public:
  ~CMovingBuilding() override;
  u32 GetClassId() const override { return kClassMovingBuilding; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  void ReleaseLinks(i32 reason) override;
  // The building is let go when its player is of the world, else told in turn.
  void ReleaseLinksToWorld(CLevel* world) override;
  i32 SetPlayer(CObjectOwner* newPlayer) override;
  // The building's limit share goes back to the owner.
  void NotifyDestroyed(i32 reason, CObjectOwner* killer) override;
  // The limit share moves to the new owner with the building.
  void ChangePlayer(CObjectOwner* newPlayer, i32 reason) override;
  void OnDriverLost() override;
  i32 Behave() override;
  i32 BehaveWithoutDriver() override;
  void ContinueCommand() override;
  void StopCommand() override;
  i32 CountsInUnitValue() override { return 0; }
  CGeneric* GetFormLink() override;

  // A unit made for the building's way back; null when the record makes none.
  static CMovingBuilding* CreateForBuilding(i32 recordId, CObjectOwner* owner);
  // The unit takes the building's place at the cell: it keeps the building, the crew moves
  // over seat by seat (from the contained building of a packing frame) and it is placed
  // forced, joining its player's units without a talk event.
  void TakeBuilding(i32 x, i32 y, i32 layer, u8 direction, CBuilding& from);

  // Makes the building from the record (inside its packing frame when the record has one);
  // without a record, or when nothing is made, the building stays as it was.
  void CreateBuilding();
  void StartDeploy();
  // The weapon in slot 0 of the building proper; null without one.
  CObjectWeapon* GetBuildingWeapon();
  // The building itself, or the one a packing frame holds.
  CBuilding* GetBuildingProper() const;

  // The script methods (natives 290-293), in table order.
  CGeneric* FindTargetForBuildingWeapon();
  i32 GetBuildingWeaponHeight();
  i32 IsDeploying() { return GetState() == kDeployTurning || GetState() == kDeployPlacing ? 1 : 0; }
  void StartDeploying() { SetCommand(kCommandDeploy); }

  CRefPtr<CBuilding> building;

 private:
  // The building fits at the unit's cell facing d, the unit's own cell exempt.
  bool BuildingFits(u8 facing);
  i32 PlaceBuilding();
};

CMovingBuilding* AsMovingBuilding(CGeneric* object);
// Serves the buildings' slot to their mobile units and installs the natives.
void RegisterMovingBuildingServices();
