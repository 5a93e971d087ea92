// A parameter file for the session fixture: one map-object record "Crate" whose mesh is
// "Crate", written under Parameters\ through the virtual file system.
#pragma once

#include "platform/types.h"

namespace testing_support {

// The file's id, or false when it could not be written.
bool WriteSessionParameters(u8 guid[16]);

}  // namespace testing_support
