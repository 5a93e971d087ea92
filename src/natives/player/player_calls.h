// What every player native does first: it charges the call against the script's budget and
// resolves the player the script called it on (a stale handle counts as null); a null player
// prints the native's line in the shape of its arguments, the handles as the script passed
// them. Names the natives read from the script stop at kTextKeyBytes.
#pragma once

#include <span>

#include "core/object_list.h"
#include "objects/generic.h"
#include "platform/types.h"

class CPlayer;

namespace sandbox {
class Machine;
}

using PlayerArgs = std::span<const u32>;

// The words after the player that a native's line shows.
enum class PlayerLine : u8 {
  kNone,    // "()"
  kInt,     // "(%d)"
  kInt2,    // "(%d,%d)"
  kInt3,    // "(%d,%d,%d)"
  kInt4,    // "(%d,%d,%d,%d)"
  kHex,     // "(%08X)": another handle
  kHexHex,  // "(%08X,%08X)"
};

void ReportPlayerLine(sandbox::Machine& machine, const char* name, PlayerLine line,
                      PlayerArgs args);

// The player, or null after the line; null and no line once the budget is spent.
CPlayer* CalledPlayer(sandbox::Machine& machine, PlayerArgs args, const char* name,
                      PlayerLine line);
// The same without a line for a null player.
CPlayer* CalledPlayerQuietly(sandbox::Machine& machine, PlayerArgs args);

// Work beyond the call itself (objects and blocks walked, cells searched); false once spent.
bool ChargePlayerWork(sandbox::Machine& machine, u64 work);

// Visits the live objects of one of the player's lists in list order, dropping the dead
// entries it passes, and charges one unit for each entry; visit answers true to stop.
template <class Visit>
void WalkPlayerList(sandbox::Machine& machine, CObjectList list, Visit&& visit) {
  u64 walked = 0;
  for (i32 index = -1; NextLive(list, index);) {
    ++walked;
    CGeneric* object = AsGenericOrNull((*list)[index].Get());
    if (object && visit(*object)) break;
  }
  ChargePlayerWork(machine, walked);
}
