// The room's lists of game types and maps: the files a peer found of each, as the room shows
// them, the orders the host shows them in, and the searches by file id that every message
// naming a choice goes through (a peer's id is only ever looked up, never used as an index).
#pragma once

#include <vector>

#include "core/base_objects.h"
#include "core/strings.h"
#include "platform/types.h"

// No list grows past this many entries, whatever the folders or the peers hold.
inline constexpr u32 kRoomChoiceListCap = 4096;

struct CRoomChoiceEntry {
  CInt4 guid;
  CWideString display;   // the text shown, markup included
  CWideString fileName;  // game types: the name found, the host's order; maps: empty
  i32 missing = 0;       // 1 while this peer lacks the file
};

using CRoomChoiceList = std::vector<CRoomChoiceEntry>;

// The first entry of that id, or -1.
i32 FindRoomChoice(const CRoomChoiceList& list, const CInt4& guid);
// False, the list unchanged, when it is at its cap.
bool AddRoomChoice(CRoomChoiceList& list, CRoomChoiceEntry entry);

// Selection sorts, so that equal keys keep the order found: game types by file name (UTF-16
// code units, case counts), maps by display with its markup (A to Z folded).
void SortGameTypeChoices(CRoomChoiceList& list);
void SortMapChoices(CRoomChoiceList& list);

// The translation key of a map's size class by its width in cells.
const char* MapSizeClassKey(u32 width);
