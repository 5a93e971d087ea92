// CArtefact: an object on the map that a unit takes by standing on it; it repairs, rearms,
// pays, uncovers or asks the mission script, and may come back after a delay.
#pragma once

#include "buildings/passives/trigger_passive.h"
#include "core/base_objects.h"

class COwnedObject;

inline constexpr u32 kArtefactRestoresHitPoints = 1u << 0;
inline constexpr u32 kArtefactRefillsSupplyWeapons = 1u << 4;
inline constexpr u32 kArtefactRefillsOtherWeapons = 1u << 5;
inline constexpr u32 kArtefactGivesMoney = 1u << 7;
inline constexpr u32 kArtefactUncovers = 1u << 8;
inline constexpr u32 kArtefactSilent = 1u << 14;
inline constexpr u32 kArtefactForMission = 1u << 15;
inline constexpr u8 kArtefactRefreshUpdates = 30;
// Respawn ticks that keep a taken artefact away for good.
inline constexpr u32 kArtefactNeverBack = 0xFFFFFFFF;

class CArtefact : public CTriggerPassive {
 public:
  u32 GetClassId() const override { return kClassArtefact; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 id) override { return InitFromRecordUnlit(id); }
  i32 Tick(u32 tickFlags) override { return AnimatedTick(tickFlags); }
  u16 GetVisibleMask() override;
  i32 IsVisibleTo(u16 playerMask) override { return GetVisibleMask() & playerMask; }
  void UpdateVisibility(i32 full) override { RefreshOwnerVisibility(full); }
  // 0 when the artefact was used, 1 when it stays.
  i32 OnObjectEntered(CMapObject* object) override;

  void RefreshOwnerVisibility(i32 force);
  void ShowTo(u16 mask);
  void LocateBy(u16 mask) override { ShowTo(mask); }

  u32 value = 0xFFFFFFFF;
  i32 ownerSlot = -1;
  u16 previousVisibleMask = 0;
  u8 refreshCountdown = kArtefactRefreshUpdates;

 private:
  // Whether the object's effects did anything.
  bool ApplyTo(COwnedObject& taker, u32 artefactFlags);
  bool AskMissionScript(COwnedObject& taker);
  void ScheduleRespawn();
};

// Null for a record that is no artefact, a cell off the map, a layer other than 0 and 1 or an
// artefact the map did not take.
// Slots outside 0..15 or without a player mean no owner.
CArtefact* CreateArtefact(i32 recordId, i32 x, i32 y, i32 level, u32 value, i32 ownerSlot);

// The level's deferred creations bring artefacts back through CreateArtefact; called once from
// the start-up order.
void RegisterArtefactServices();
