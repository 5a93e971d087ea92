// New GUIDs from the operating system's randomness.
#pragma once

#include "platform/types.h"

namespace platform {

// 16 bytes in the Windows layout the files hold (u32, u16, u16 little-endian, then 8 bytes),
// version 4 with the RFC variant bits. False (and all zero) when the system gives no
// randomness, so callers can treat it like a failed CoCreateGuid.
bool NewGuid(u8 out[16]);

}  // namespace platform
