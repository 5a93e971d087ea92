// CObjectAttachment: the proxy that lists a multi-cell object in a neighbouring block, and
// the mask of neighbouring blocks a footprint reaches.
#pragma once

#include <cstddef>

#include "platform/types.h"
#include "objects/generic.h"

class CMapObject;

// Bits by block offset: 1 (+1,+1), 2 (0,+1), 4 (-1,+1), 8 (+1,0), 16 (-1,0), 32 (+1,-1),
// 64 (0,-1), 128 (-1,-1).
u8 NeighbourBlockMask(u32 footprintCode, i32 x, i32 y);
void NeighbourBlockOffset(u8 bit, i32* dx, i32* dy);

class CObjectAttachment : public CGeneric {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* slot) noexcept;

  u32 GetClassId() const override { return kClassObjectAttachment; }
  // Only the base fields, the cell and the owner travel: an attachment has no record.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  void Uninitialize() override;
  i32 PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 flags) override;
  CGeneric* GetTopObject() override { return container ? container->GetTopObject() : nullptr; }

  i32 Attach(CMapObject* owner);
  void LeaveSpatialGrid();
};

CSerializable* CreatePooledAttachment();
