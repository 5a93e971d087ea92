// CMine: a mine lying on a cell, with the player that laid it.
#pragma once

#include "gamedata/class_ids.h"
#include "objects/map_object.h"
#include "objects/object_owner.h"
#include "platform/types.h"

class CMine : public CMapObject {
 public:
  u32 GetClassId() const override { return kClassMine; }
  // Stores the layer; the mine itself belongs to no player.
  i32 SetPlayer(CObjectOwner* layer) override {
    layerPlayer = layer;
    return 1;
  }
  // The layer's player number; 0 without one.
  i32 GetLayerNumber() const;

  CObjectOwner* layerPlayer = nullptr;  // not counted, as an owned object's owner
};

CMine* AsMine(CGeneric* object);
