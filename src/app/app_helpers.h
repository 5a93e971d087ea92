// Small services of the shell: the program's version text, keeping the machine awake and the
// UTC-to-local conversion of time records.
#pragma once

#include <string>

#include "platform/types.h"

// The program's product version as four 16-bit parts, most significant first.
struct CProductVersion {
  u16 major = 0, minor = 0, build = 0, revision = 0;
};
inline constexpr CProductVersion kProductVersion{1, 0, 0, 0};

// "major.minor", then ".build.revision" when either is not 0, or ".build" when the revision
// alone is 0.
std::string FormatVersionText(const CProductVersion& version);
// 1 and the program's version text (this program always has its version).
i32 GetModuleVersionText(std::string* text);

// Keeps the system and the display awake where the system offers a way; others are left as
// they are.
void KeepSystemAwake(u32 flags);
inline constexpr u32 kKeepSystemAndDisplayAwake = 0x80000003;

struct CSystemTime {
  u16 year = 0, month = 0, dayOfWeek = 0, day = 0;
  u16 hour = 0, minute = 0, second = 0, milliseconds = 0;
};
// The local time of the time zone at that moment; 0 for a time that cannot be represented.
i32 UtcToLocalTime(const CSystemTime& utc, CSystemTime* local);
