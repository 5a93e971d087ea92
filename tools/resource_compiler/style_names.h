// The window, dialog and control style names resource scripts may use, with their values.
#pragma once

#include <string>

#include "platform/types.h"

namespace resource_compiler {

// False when the name is none of them.
bool LookUpStyleName(const std::string& name, u32* value);

}  // namespace resource_compiler
