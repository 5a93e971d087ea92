// Fuzz target for the settings command: any text as the argument of one "SetOption" line is
// read with its bounded words and applied; the answer is 0 or 1.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend_screens/settings_command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const i32 answer = SettingsCommand(text.c_str());
  if (answer != 0 && answer != 1) __builtin_trap();
  return 0;
}
