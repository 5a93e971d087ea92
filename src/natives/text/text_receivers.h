// Who receives a script text: a player shows it only when its slot has the human-player
// flag, a mission always does; the text goes to the receiver's world.
#pragma once

#include "platform/types.h"
#include "script/native_table.h"

class CMissionScriptHost;

namespace sandbox {
class Machine;
}

// The host a handle names, or null.
CMissionScriptHost* ResolveMissionHost(sandbox::Machine& machine, u32 handle);
// The position of the host's world in the world table, -1 when it has none.
i32 HostWorld(const CMissionScriptHost& host);

enum class TextReceiver : u8 { kNull, kSilent, kShows };
struct CTextDelivery {
  TextReceiver receiver = TextReceiver::kNull;
  i32 world = -1;
};
// The object handle of a native of the owner class (player or mission).
CTextDelivery DeliveryOf(sandbox::Machine& machine, ScriptTypeId owner, u32 handle);
