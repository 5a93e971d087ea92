// The hash of 16-byte identifiers used by maps keyed by GUID.
#include "core/hash_map.h"

u32 HashGuid(const CInt4& guid) {
  u8 bytes[16];
  guid.ToBytes(bytes);
  u32 hash = 0;
  for (u8 byte : bytes) hash = hash * 33 + byte;
  return hash;
}
