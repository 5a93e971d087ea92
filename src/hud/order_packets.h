// Order packets: the interface's orders in a network session travel as packets of kind 0
// through the session, which hands every packet of a step back to every peer, the sender's
// own included; each peer rebuilds the order and queues it for the sending player, so all run
// it on the same tick. A packet's object list is sent as a difference to the list that slot
// sent before, ids in two 16-bit planes.
//
// Packet (little-endian): u8 kind 0, 3 reserved, u32 length (40 + 4n, or 40 in list mode 1),
// u8 sender slot, 3 reserved, u16 command, 6 parameter bytes, u32 parameter, u32 first and
// second record id, u32 target object id (0 none), u8 list mode, 1 reserved, u16 id count n,
// then n low halves and n high halves. Command 287 carries its 16-byte block in bytes 14..29.
//
// What a peer sends is hostile: a packet is checked whole (sender slot, length, count, target,
// records, the acting slot of player-level orders) before anything changes.
#pragma once

#include "core/object_ref_array.h"
#include "core/service.h"
#include "core/strings.h"
#include "platform/types.h"

inline constexpr u32 kOrderPacketHead = 40;
inline constexpr u32 kMaxPacketIds = 4096;
inline constexpr u8 kPacketKindOrder = 0;
inline constexpr u8 kPacketKindPlayerInfo = 1;

// List modes.
inline constexpr u8 kListFull = 0;
inline constexpr u8 kListUnchanged = 1;
inline constexpr u8 kListAppended = 2;
inline constexpr u8 kListRemoved = 3;
inline constexpr u8 kListOneOff = 4;

// A plain array of object ids that only grows its buffer.
class CObjectIdArray {
 public:
  CObjectIdArray() = default;
  CObjectIdArray(const CObjectIdArray&) = delete;
  CObjectIdArray& operator=(const CObjectIdArray&) = delete;
  ~CObjectIdArray();

  // When full the capacity grows by exactly 10.
  void Append(u32 id);
  // Grows to exactly count + n when needed.
  void Append(const u32* ids, i32 n);
  void Assign(const CObjectIdArray& other) { Assign(other.data_, other.count_); }
  // A count below 1 empties; values that fit are copied in place, else the buffer is
  // reallocated to exactly n.
  void Assign(const u32* ids, i32 n);
  // Each given value removes at most one element, the first match in array order; the rest
  // keep their order.
  void RemoveValues(const u32* ids, i32 n);
  void Clear() { count_ = 0; }

  i32 Count() const { return count_; }
  i32 Capacity() const { return capacity_; }
  const u32* Data() const { return data_; }
  u32 operator[](i32 i) const { return data_[i]; }
  bool Equals(const CObjectIdArray& other) const;

 private:
  void Reserve(i32 capacity);

  i32 capacity_ = 0;
  i32 count_ = 0;
  u32* data_ = nullptr;
};

// A byte buffer that grows to exactly the size asked (zero-filled) and never shrinks.
class CPacketBuffer {
 public:
  CPacketBuffer() = default;
  CPacketBuffer(const CPacketBuffer&) = delete;
  CPacketBuffer& operator=(const CPacketBuffer&) = delete;
  ~CPacketBuffer();
  u8* Reserve(u32 size);
  u8* Data() const { return data_; }
  u32 Size() const { return size_; }

 private:
  u8* data_ = nullptr;
  u32 size_ = 0;
};

// In place: to planes, u16 k the low half of id k and u16 n + k its high half; back, the
// reverse. Both through scratch.
void TransposeObjectIds(CPacketBuffer& scratch, bool toPlanes, u32* ids, i32 n);

// The interface's unsaved order lists and buffers.
struct COrderChannel {
  CObjectIdArray outgoingIds;
  CObjectIdArray scratchIds;
  CObjectIdArray sentSelectionIds;
  CPacketBuffer messageBuffer;
  CPacketBuffer idPlaneBuffer;
  CObjectIdArray peerSelectionIds[16];
  CObjectRefArray receivedObjects;
  // The last packet was lost to a full ring: the next one carries the whole list.
  bool resendFullList = false;
};

// What became of a received packet.
enum class COrderPacketResult : u8 {
  kOk,
  kIgnoredKind,     // neither an order nor a player info packet
  kShort,           // shorter than its head or its ids (or GUIDs)
  kTooManyIds,      // more ids (or GUIDs) than the cap, or appends past it
  kBadSender,       // slot outside 0..15, or without a player in world 0
  kUnknownTarget,
  kBadRecord,
  kNotFromSlot,     // a player-level order acting for another slot
  kBadAmount,       // a money gift of 0 or less
  kNotHost,         // a player-left notice from a peer that may not send it
  kPoolExhausted,
};

// The slots whose net voice is switched off by their own voice order.
u16 PlayerVoiceOffMask();

// What the order path asks of the network session; the default reads the process's session.
class IOrderSession {
 public:
  virtual ~IOrderSession() = default;
  // A session is open, or a session record replays without control taken over.
  virtual bool IsSessionControlled();
  // The session's flag word (bit 1 connected, bit 2 hosting, bit 10 replaying).
  virtual u32 SessionFlags();
  // Copies the packet into the outgoing ring; false when it is full.
  virtual bool QueueLocalCommand(const u8* data, u32 length);
  // The game player slot of the session's host; -1 unknown.
  virtual i32 HostSlot();
  // A present peer plays the slot.
  virtual bool IsSlotConnected(i32 slot);
  // A chat line to the player slots of mask (the sender's own bit included, so the line comes
  // back to its own message log); false while the session has no peer to send through.
  virtual bool SendChatToPlayers(const CWideString& text, u16 mask);
  // The session's net voice runs, and the player slots that hear the local voice.
  virtual bool IsVoiceConnected();
  virtual u16 VoiceTargets();
  virtual void SetVoiceTargets(u16 mask);
};
extern CServiceSlot<IOrderSession> orderSession;
