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

 private:
  CPlayer* player = nullptr;
};
