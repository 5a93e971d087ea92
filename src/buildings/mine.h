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

  // What mine sweepers need of mines: the players that have seen it.
  void RevealTo(u16 mask) { SetVisibleMask(u16(visibleMask | mask)); }
  u16 GetLayerBit() const { return layerPlayer ? layerPlayer->GetPlayerBit() : 0; }
};

// A mine of a player in playerMask lying on the cell and layer, or null; cells off the map hold none.
CMine* FindMineAt(i32 x, i32 y, i32 layer, u16 playerMask);

CMine* AsMine(CGeneric* object);
