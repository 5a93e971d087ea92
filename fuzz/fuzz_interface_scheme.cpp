// Fuzz target for the interface scheme file: any bytes as "Interface\Fuzz.int" give four names,
// each confined to the interface folder and at most 259 characters long.
#include <cstddef>
#include <cstdint>

#include "core/file_system.h"
#include "fuzz_installation.h"
#include "hud/interface_scheme.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  fuzz_support::ReadAsGameFile("Interface\\Fuzz.int", data, size, [] {
    const CInterfaceScheme scheme = ReadInterfaceScheme("Fuzz");
    for (const CNarrowString* name : {&scheme.fontSet, &scheme.cursor, &scheme.compass, &scheme.lights}) {
      if (name->Length() > 259) __builtin_trap();
      if (name->Length() > 0 && !IsConfinedName(name->Text())) __builtin_trap();
    }
  });
  return 0;
}
