// CCommandRing: N counted packet slots between a read and a write index; it holds N - 1 packets
// at most. A popped slot lets go of its packet at once, so a ring keeps nothing alive that it no
// longer holds.
#pragma once

#include "net/command_packet.h"

template <u32 N>
class CCommandRing {
 public:
  u32 Count() const { return (write_ + N - read_) % N; }
  bool IsEmpty() const { return read_ == write_; }
  bool IsFull() const { return Count() == N - 1; }
  u32 Room() const { return N - 1 - Count(); }

  // False when full.
  bool Push(const CRefPtr<CCommandPacket>& packet) {
    if (IsFull()) return false;
    slots_[write_] = packet;
    write_ = (write_ + 1) % N;
    return true;
  }
  CRefPtr<CCommandPacket> Pop() {
    CRefPtr<CCommandPacket> packet;
    if (IsEmpty()) return packet;
    packet = std::move(slots_[read_]);
    read_ = (read_ + 1) % N;
    return packet;
  }
  // The i-th oldest packet, 0 <= i < Count().
  const CCommandPacket* At(u32 i) const { return slots_[(read_ + i) % N].Get(); }
  void Clear() {
    for (CRefPtr<CCommandPacket>& slot : slots_) slot.Reset(nullptr);
    read_ = write_ = 0;
  }

 private:
  CRefPtr<CCommandPacket> slots_[N];
  u32 read_ = 0;
  u32 write_ = 0;
};
