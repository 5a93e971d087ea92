// What the room's settings hold for the start: the lists to choose from, the chosen map and
// game type by file id, the game type's running instance, the six option values and whether
// start positions are drawn.
#pragma once

#include "core/base_objects.h"
#include "net_setup/room_choice_lists.h"
#include "platform/types.h"

class CScriptInstance;

inline constexpr u32 kRoomOptionCount = 6;

struct CRoomChoices {
  CRoomChoiceList gameTypes{};
  CRoomChoiceList maps{};
  CInt4 selectedGameType;  // zero: none chosen
  CInt4 selectedMap;       // zero: none chosen
  // Owned by the room until a start hands it to the game setup; null: none.
  CScriptInstance* gameTypeInstance = nullptr;
  u8 options[kRoomOptionCount] = {};
  u32 randomPositions = 0;
};
