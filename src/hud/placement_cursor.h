// CPlacementCursor in its least form: the building, line, bridge and mine-area placement of
// the in-game interface keeps only its player until placement arrives. Its stream form is the
// full cursor's; a saved cursor that holds anything a fresh one does not is refused (state 2).
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

class CLevel;
class CPlayer;

class CPlacementCursor {
 public:
  // Tick countdown, mode and rules, the player (not counted), state, cells, points, result,
  // record, ghost, footprint masks, offsets, second reference, visible rectangle, overlay
  // switches, entries, planned count.
  bool Load(CStream& stream);
  bool Save(CStream& stream) const;

  void SetPlayer(CPlayer* shown) { player = shown; }
  CPlayer* GetPlayer() const { return player; }
  void DropLevel(CLevel* level) { (void)level; }
  void Reset() {}
  void ReinitializeAfterLoad() {}

  // The interface's calls while placement is not built: modes are armed and kept, nothing is
  // drawn, no cell is accepted and the frame marks nothing.
  u32 Evaluate(i32 x, i32 y, i32 layer, u32 buttons, i32 flag, i32 facing) {
    (void)x, (void)y, (void)layer, (void)buttons, (void)flag, (void)facing;
    return 0;
  }
  void CollectObjects(i32 mark, const CMapPos& a, const CMapPos& b, u32 angle, u8 mode) {
    (void)mark, (void)a, (void)b, (void)angle, (void)mode;
  }
  // 1 when the click completed the placement.
  i32 HandleCellAction(i32 x, i32 y, i32 layer) {
    (void)x, (void)y, (void)layer;
    return 0;
  }
  void Hide() {}
  void SetMode(u32 mode, u32 allowedLayers, u32 value, i32 command) {
    armedMode = mode;
    armedLayers = allowedLayers;
    armedValue = value;
    armedCommand = command;
  }
  void OnSelectionChanged(i32 flag) { (void)flag; }
  void RestartTick() {}
  void Tick() {}
  // The last mode armed (the targeting kind that armed it), its layers, value and command.
  u32 armedMode = 0;
  u32 armedLayers = 0;
  u32 armedValue = 0;
  i32 armedCommand = -1;

 private:
  CPlayer* player = nullptr;
};
