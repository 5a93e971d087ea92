// What the mission natives share: the host a call was made on, its world, the cells and
// layers a script may name, and the objects they hand out.
#pragma once

#include <span>

#include "platform/types.h"

class CGeneric;
class CLevel;
class CMissionScriptHost;

namespace sandbox {
class Machine;
}

// The host of a method native (its first word); null for 0 or a stale handle.
CMissionScriptHost* CallHost(sandbox::Machine& machine, std::span<const u32> args);
// The host's world; null without a host or a world.
CLevel* CallWorld(sandbox::Machine& machine, std::span<const u32> args);

// The line "(%08X)->name(%d,...)" with the object and the count (up to nine) of int words
// after the call's first word.
void ReportIntArgs(sandbox::Machine& machine, const char* name, u32 object,
                   std::span<const u32> args, std::size_t count);

// A cell of the shared 256 x 256 map on one of its two height layers.
bool IsScriptCell(i32 x, i32 y, i32 layer);
bool IsScriptLayer(i32 layer);

// The handle a script gets for an object: uncounted, so the script never holds a reference
// of its own; 0 for null.
u32 HandOutObject(sandbox::Machine& machine, CGeneric* object);
