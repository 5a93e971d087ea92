// Fuzz target for the save list's reader: any bytes as a save file give its description and
// save time or are refused, as the load and save screens read each file of the save folder.
#include <cstddef>
#include <cstdint>

#include "app/save_game.h"
#include "fuzz_installation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  fuzz_support::ReadAsGameFile("Save\\fuzz.sav", data, size, [] {
    u8 time[16] = {};
    CWideString description;
    const i32 read = ReadSaveDescription("Save\\fuzz.sav", time, description);
    if (read != 0 && read != 1) __builtin_trap();
    // A saved text is held to 65,536 characters, however long the file says it is.
    if (read == 1 && description.Length() > 65536) __builtin_trap();
  });
  return 0;
}
