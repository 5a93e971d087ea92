// CMiner: the mine-laying unit, with the mines it carries for supply to refill.
#pragma once

#include "objects/owned_object.h"
#include "platform/types.h"

inline constexpr i32 kMinerValueMineType = 111;
inline constexpr i32 kMinerValueMaxMines = 112;

class CMiner : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassMiner; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 id) override;
  // A complete miner starts with its record's maximum.
  void CreateParts(i32 flag) override;

  u32 GetMineCount() override { return mineCount; }
  // add 0 sets the count to amount, otherwise amount is added.
  void AddMines(i32 type, i32 amount, i32 add) override;

  u32 mineCount = 0;
  // The record id of the mine laid.
  i32 mineType = -1;
};
