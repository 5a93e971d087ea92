// Names that campaign and mission scripts pass to the app's natives: read from guest memory
// to 256 bytes, and for names of files confined to the folder they are looked up in (they come
// from saves and downloaded maps).
#pragma once

#include "natives/text/text_format.h"
#include "platform/types.h"

namespace sandbox {
class Machine;
}

inline constexpr u32 kScriptNameBytes = kTextKeyBytes;
using CScriptName = char[kScriptNameBytes];

// False for a null address or text that cannot be read.
bool ReadScriptName(sandbox::Machine& machine, u32 address, CScriptName& name);
// ReadScriptName, and false too for a name IsConfinedName refuses (empty, absolute, "..").
bool ReadConfinedName(sandbox::Machine& machine, u32 address, CScriptName& name);
// Null and "" give the empty name; false only for text that cannot be read or a name that is
// not confined to its folder.
bool ReadOptionalConfinedName(sandbox::Machine& machine, u32 address, CScriptName& name);
