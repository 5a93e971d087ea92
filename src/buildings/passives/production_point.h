// CProductionPoint: a marked point of the map owned by a player slot; a foreign unit that
// reaches it takes it over for its player.
#pragma once

#include "buildings/passives/trigger_passive.h"
#include "core/base_objects.h"

// The point is never taken by reaching it.
inline constexpr u32 kPointNotCapturable = 1u << 6;
// Units of this player never take points.
inline constexpr i32 kPointIgnoredPlayer = 14;
inline constexpr i32 kPointColourWithoutOwner = 14;
// The point is drawn on the mini-map in its owner's colour.
inline constexpr u32 kPointDrawnAsOwned = 1u << 9;
inline constexpr i32 kMiniMapPointEvent = 0x40;

class CProductionPoint : public CTriggerPassive {
 public:
  u32 GetClassId() const override { return kClassProductionPoint; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 id) override { return InitFromRecordUnlit(id); }
  i32 Tick(u32 tickFlags) override { return AnimatedTick(tickFlags); }
  void MarkCells(u32 kind, i32 x, i32 y, i32 level, i32 direction) override;
  // Points drawn as owned show their owner's colour where the local viewer may see them;
  // the others are drawn as passives.
  void RefreshMiniMapCells(i32 on);
  // The point stays whatever happens: 0.
  i32 OnObjectEntered(CMapObject* object) override;

  i32 GetColour();
  // Gives the point away without talk events.
  void CaptureBy(CObjectOwner* player);
  void ChangeOwner(CObjectOwner* newPlayer, i32 talk);
  void UpdateLook(CObjectOwner* player, i32 assembly);
  void SetOwner(i32 slot);
  void Discard() { Remove(0, nullptr); }

  i32 ownerSlot = -1;

 private:
  void TakeLook(const CObjectOwner& owner, bool assembly);
};

// The look of a race's points: its assembly-point record or its production-point record; -1
// for a race without one.
i32 PointLookOfRace(i32 race, bool assembly);
