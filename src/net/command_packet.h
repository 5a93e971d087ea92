// CCommandPacket: one command or one-byte control packet as the command channels and step logs
// carry it, with the player who issued it and the sequence number its log gave it. Packets are
// shared by reference between rings, histories and the relay; their bytes never change.
#pragma once

#include <memory>

#include "core/base_objects.h"
#include "core/ref_ptr_array.h"
#include "platform/types.h"

// The one-byte packets that drive the lock-step.
inline constexpr u8 kStepMarker = 0xFF;
inline constexpr u8 kPauseMarker = 0xFD;  // from a player: a pause request
inline constexpr u8 kKeepAlive = 0xFE;
inline constexpr u8 kReadyPacket = 0xFC;

// The largest entry a message may carry, as receivers check it.
inline constexpr u32 kMaxEntryBytes = 32768;

class CCommandPacket final : public CRefCounted {
 public:
  // Copies size bytes of data.
  CCommandPacket(u32 sender, const u8* data, u32 size);

  const u8* Data() const { return bytes_.get(); }
  u32 Size() const { return size_; }
  bool IsByte(u8 value) const { return size_ == 1 && bytes_[0] == value; }
  bool IsMarker() const { return IsByte(kStepMarker) || IsByte(kPauseMarker); }

  u32 sender = 0;    // the player id of who issued it
  u32 sequence = 0;  // given by the log that took it

 private:
  std::unique_ptr<u8[]> bytes_;
  u32 size_ = 0;
};

using CCommandPacketArray = CRefPtrArray<CCommandPacket>;

CRefPtr<CCommandPacket> MakeCommandPacket(u32 sender, const u8* data, u32 size);
