// The counted command packet.
#include "net/command_packet.h"

#include <cstring>

// Copies the caller's bytes into storage the packet owns, so the buffer may be reused at once;
// null data gives a packet of size 0.
CCommandPacket::CCommandPacket(u32 sender, const u8* data, u32 size)
    : sender(sender), bytes_(size ? std::make_unique<u8[]>(size) : nullptr), size_(data ? size : 0) {
  if (size_) std::memcpy(bytes_.get(), data, size_);
}

CRefPtr<CCommandPacket> MakeCommandPacket(u32 sender, const u8* data, u32 size) {
  CRefPtr<CCommandPacket> packet;
  packet.Attach(new CCommandPacket(sender, data, size));
  return packet;
}
