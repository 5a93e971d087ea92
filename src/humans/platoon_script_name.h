// The platoon script a script names: the compiled file "Units\<name>.ubx" in the scripts
// folder. The name comes from a script, so it is outside input: it may not leave that folder.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

inline constexpr u32 kMaxPlatoonScriptName = 64;

// False for a null or empty name, one over 64 characters, and one holding '\', '/', ':' or "..".
bool IsPlatoonScriptName(const char* name);
// The file id of the named script; the null id for a refused name and a missing file.
CInt4 PlatoonScriptIdOfName(const char* name);
