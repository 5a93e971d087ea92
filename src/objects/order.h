// COrder: a pooled, counted command to a unit, building or player: command id, two cell
// points, a parameter, two record ids and a counted target.
#pragma once

#include <cstddef>

#include "core/base_objects.h"
#include "objects/command_ids.h"
#include "platform/types.h"
#include "gamedata/class_ids.h"
#include "core/fixed_pool.h"

class CGeneric;
class CTransfer;


class COrder : public CObjectBase {
 public:
  COrder() : COrder(kCommandDefault) {}
  explicit COrder(u16 command);
  COrder(const COrder& order);
  ~COrder() override;
  COrder& operator=(const COrder&) = delete;

  // Null when the order pool is exhausted.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* slot) noexcept;

  u32 GetClassId() const override { return kClassOrder; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  CGeneric* GetTarget() const { return target; }
  void SetTarget(CGeneric* object);
  // Command 287's four u32 values, laid over the points, parameter and first record id.
  void GetPlayerValues(u32 out[4]) const;
  void SetPlayerValues(const u32 values[4]);

  u16 commandId = kCommandDefault;
  u8 firstPoint[3] = {};
  u8 secondPoint[3] = {};
  u8 playerPadding[2] = {};  // only command 287's second value uses these bytes
  u32 parameter = 0;
  i32 firstRecordId = -1;
  i32 secondRecordId = -1;

 private:
  // The order's part of its stream form, after the object base's.
  void Transfer(CTransfer& t);

  CGeneric* target = nullptr;  // counted
};

// A move order (7) to the cell; empty when the order pool is exhausted.
CObjectRef<COrder> MakeMoveOrder(i32 x, i32 y, i32 level);

CFixedPool& OrderPool();
// The class registry's factory: a default order from the pool.
CSerializable* CreatePooledOrder();
