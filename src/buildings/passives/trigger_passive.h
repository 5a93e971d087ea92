// CTriggerPassive: a passive that watches its own cell and reacts to the first object it
// finds there; CSimpleTriggerPassive keeps the default reaction and goes.
#pragma once

#include "buildings/passives/passive.h"
#include "core/base_objects.h"

inline constexpr u8 kTriggerLookTicks = 8;
// A one-cell object sets a trigger off when nearer than this, in fine units.
inline constexpr i32 kTriggerReach = 193;

class CTriggerPassive : public CPassive {
 public:
  u32 GetClassId() const override { return kClassTriggerPassive; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  // Looks at the cell every ninth tick, and five ticks after a look that found the cell
  // marked but no taker.
  i32 Tick(u32 tickFlags) override;
  // The reaction; by default the trigger is destroyed. 0 when the trigger went.
  virtual i32 OnObjectEntered(CMapObject* object);

  // The frame step and night light of artefacts, simple triggers and points, then Tick.
  i32 AnimatedTick(u32 tickFlags);
  // The passive's initialisation with the light off.
  bool InitFromRecordUnlit(i32 id);

  u8 checkCountdown = kTriggerLookTicks;
};

class CSimpleTriggerPassive : public CTriggerPassive {
 public:
  u32 GetClassId() const override { return kClassSimpleTriggerPassive; }
  bool InitFromRecord(i32 id) override { return InitFromRecordUnlit(id); }
  i32 Tick(u32 tickFlags) override { return AnimatedTick(tickFlags); }
};

// The first object in block-list order standing on the cell and level, other than self, that
// is solid, not aloft and no bridge; held in out.
bool FindObjectOnCell(const CMapObject& self, i32 x, i32 y, i32 level, CObjectRef<CMapObject>& out);
// Whether anything is on the cell as the occupancy kind and the squad grid count it.
bool IsCellTaken(i32 x, i32 y, i32 level);
