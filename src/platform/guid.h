// New GUIDs from the operating system's randomness, or from a generator put in its place.
#pragma once

#include "platform/types.h"

namespace platform {

// 16 bytes in the Windows layout the files hold (u32, u16, u16 little-endian, then 8 bytes),
// version 4 with the RFC variant bits. False (and all zero) when the system gives no
// randomness, so callers can treat it like a failed CoCreateGuid.
bool NewGuid(u8 out[16]);

// A data tool that must write the same files on every run replaces the system's randomness
// with a generator of its own; null puts the system's back.
using GuidGenerator = bool (*)(u8 out[16]);
void SetGuidGenerator(GuidGenerator generator);

}  // namespace platform
