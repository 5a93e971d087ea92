// Fuzz target for the main-menu layout file: any bytes as "MainMenuDef.dat" give video items
// whose names stay inside the video folder; a scale of 0 or less never divides.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/file_system.h"
#include "hud/background_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  CMainMenuVideoItems items;
  const i32 read = ParseMainMenuLayout(std::string_view(reinterpret_cast<const char*>(data), size), 800, 600, items);
  if (read != 0 && read != 1) __builtin_trap();
  for (i32 i = 0; i < items.GetSize(); ++i) {
    const CNarrowString& name = items[i].name;
    if (name.IsEmpty() || !IsConfinedName(name.Text()) || name.FindChar('\\') >= 0) __builtin_trap();
  }
  return 0;
}
