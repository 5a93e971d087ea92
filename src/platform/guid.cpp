// GUIDs from getrandom(2).
#include "platform/guid.h"

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

std::atomic<GuidGenerator> generatorInUse{nullptr};

}  // namespace

void SetGuidGenerator(GuidGenerator generator) { generatorInUse.store(generator); }

bool NewGuid(u8 out[16]) {
  if (const GuidGenerator generator = generatorInUse.load()) return generator(out);
  size_t filled = 0;
  while (filled < 16) {
    const ssize_t got = getrandom(out + filled, 16 - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::memset(out, 0, 16);
      return false;
    }
    filled += static_cast<size_t>(got);
  }
  // Byte 7 is the high byte of the little-endian third field, byte 8 the first of the last 8.
  out[7] = static_cast<u8>((out[7] & 0x0F) | 0x40);
  out[8] = static_cast<u8>((out[8] & 0x3F) | 0x80);
  return true;
}

}  // namespace platform
