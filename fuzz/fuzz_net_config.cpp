// Fuzz target for "NetConfig.cfg": any text gives no port or one in 1024..65534.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/memory_stream.h"
#include "net/net_addresses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  std::vector<u8> bytes(data, data + size);
  u8* buffer = bytes.data();
  u32 length = u32(bytes.size());
  CMemoryStream stream(&buffer, &length, 1);
  const u32 port = ReadLocalPort(stream);
  if (port != 0 && (port < 1024 || port > 65534)) __builtin_trap();
  return 0;
}
