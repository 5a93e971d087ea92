// Fuzz target for the tunnel shapes: any bytes as "Terrains\Tunnels.atd" are read into the
// tunnel table, which holds only the tunnels and points that lie within it.
#include <cstddef>
#include <cstdint>

#include "fuzz_installation.h"
#include "terrain/tunnels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  fuzz_support::ReadAsGameFile("Terrains\\Tunnels.atd", data, size, [] {
    const i32 read = LoadTunnels();
    if (read != 0 && read != 1) __builtin_trap();
  });
  for (CTunnel& tunnel : TunnelTable) tunnel = CTunnel();
  return 0;
}
