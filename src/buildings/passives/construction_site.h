// CConstructionSite: where a passive structure is being built. Its scaffold rises, it takes
// the price from its player in instalments while it builds, places the finished object on its
// own cell and lowers its scaffold before it goes.
#pragma once

#include "buildings/passives/passive.h"
#include "core/base_objects.h"

class CObjectOwner;

inline constexpr u8 kSiteScaffoldRising = 0;
inline constexpr u8 kSiteBuilding = 1;
inline constexpr u8 kSiteFinished = 2;
// Building ticks between instalments, less one.
inline constexpr i32 kSitePaymentInterval = 20;

class CConstructionSite : public CPassive {
 public:
  u32 GetClassId() const override { return kClassConstructionSite; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  i32 PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 flags) override;
  void ReleaseLinks(i32 reason) override;
  void Remove(i32 reason, CObjectOwner* killer) override;
  i32 Tick(u32 tickFlags) override;
  void MarkCells(u32 kind, i32 x, i32 y, i32 level, i32 direction) override;
  // Arguments -1 are the site's own; keep leaves the cells to the built object when unmarking.
  void MarkSiteCells(u32 kind, i32 x, i32 y, i32 level, i32 direction, i32 keep);

  // The player who pays.
  i32 SetPlayer(CObjectOwner* payer) override {
    player = payer;
    return 1;
  }
  void SetBridgePlacement(i32 z, i8 landSide) {
    bridgeZ = z;
    bridgeSide = landSide;
  }
  void StartConstruction(CPassive* object);
  CPassive* GetBuiltObject() const { return builtObject.Get(); }

  CObjectOwner* player = nullptr;  // players are not counted objects
  CObjectRef<CPassive> builtObject;
  i32 buildTicksLeft = 0;
  i32 buildTicks = 0;
  u8 state = kSiteScaffoldRising;
  i32 paymentCountdown = 0;
  u32 waitingForMoney = 0;
  i32 instalment = 0;
  i32 paid = 0;
  i32 totalCost = 0;
  i32 bridgeZ = 0;
  i8 bridgeSide = 0;

 private:
  void RaiseScaffold();
  void BuildStep();
  // Takes up to amount; false when the player could not pay it in full.
  bool Pay(i32 amount);
  void Finish();
};
