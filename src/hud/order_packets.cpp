// Issuing orders, the order packet codec and the receipt of packets from the session.
#include "hud/order_packets.h"

#include "hud/game_interface_diplomacy_notices.h"
#include "objects/command_ids.h"

#include <algorithm>
#include <cstring>

#include "core/memory.h"
#include "core/trace_log.h"
#include "core/translation.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/session_state.h"
#include "hud/game_interface_diplomacy_notices.h"
#include "hud/game_interface.h"
#include "hud/game_speed.h"
#include "hud/interface_manager.h"
#include "net/net_game_messages.h"
#include "net/net_players.h"
#include "net/net_session.h"
#include "net/net_voice.h"
#include "objects/command_definitions.h"
#include "objects/map_object.h"
#include "objects/object_ids.h"
#include "objects/order.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "players/player_elimination.h"

// Carries orders from the interface to the players, directly or as packets through a session.
// Outside a controlled session IssueOrder queues the order on the local player; otherwise
// SerializeOrder packs it with the change of the selection since the last packet.
// ReceiveGameMessage checks a packet, rebuilds the order and applies it for the sending slot. The
// sender's sentSelectionIds and the receiver's peerSelectionIds must describe the same list, so
// packets have to be taken in the order they were issued, and a packet that could not be sent
// makes the next one carry the whole list. Sending and receiving share one message buffer.
CServiceSlot<IOrderSession> orderSession("order session");

namespace {

constexpr u32 kSessionConnected = 0x2;
constexpr u32 kSessionHosting = 0x4;
constexpr u32 kSessionReplaying = 0x400;
constexpr u32 kSessionControlTaken = 0x10000;

// Both bits have to be present in a class id, not just one of them: a class id with bit 0 alone is
// left out.
constexpr u32 kOwnedObjectBits = 0x101;

// The slots whose net voice is off.
u16 voiceOffMask = 0;

u16 ReadU16(const u8* p) { return u16(p[0] | p[1] << 8); }
// Numbers are put together byte by byte, low byte first, so the packet format depends neither on
// the machine's byte order nor on alignment.
u32 ReadU32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
void WriteU16(u8* p, u16 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}
void WriteU32(u8* p, u32 v) {
  for (i32 i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}

// The process-wide buffer the removal of ids works through; it only grows.
CObjectIdArray& RemovalScratch() {
  static CObjectIdArray scratch;
  return scratch;
}
// RemoveValues needs this buffer and RemovalScratch at the same time, so they are separate. Both
// are shared by all arrays, so two threads must not remove ids at once.
CObjectIdArray& RemovalCounts() {
  static CObjectIdArray counts;
  return counts;
}

// Bit 0 of the class id is what permits the cast to CMapObject. Anything else gives 0, which a
// packet's target field reads as no target.
u32 ObjectIdOf(CObjectBase* object) {
  if (!object || !(object->GetClassId() & 1)) return 0;
  return static_cast<CMapObject*>(object)->GetObjectId();
}

bool IsRecordOrNone(i32 id) { return id == -1 || GetRecordEntry(id) != nullptr; }

// The translated key as a format whose one argument is the player's name.
void ShowPlayerNotice(const char* key, const CGlobalPlayer* global) {
  CWideString name;
  if (global) {
    global->CopyName(name);
    GetPlayerDisplayName(name, global->race);
  }
  ShowGameMessage(FormatWithName(Translate(key), name).Text());
}

}  // namespace

u32 IOrderSession::SessionFlags() { return NetSession().netSessionFlags.load(); }

// True sends local orders through the session instead of the player's queue. A replay counts until
// control is taken: 0x400 gives true and 0x10400 false, but 0x10402 is true again because of the
// connection bit.
bool IOrderSession::IsSessionControlled() {
  const u32 flags = NetSession().netSessionFlags.load();
  return (flags & (kSessionConnected | kSessionHosting)) != 0 ||
         ((flags & kSessionReplaying) && !(flags & kSessionControlTaken));
}

bool IOrderSession::QueueLocalCommand(const u8* data, u32 length) {
  return netSession->QueueLocalCommand(data, length);
}

// The lock is held over both reading the host's id and turning it into a slot, so the two belong
// to the same state of the session.
i32 IOrderSession::HostSlot() {
  CNetSession& net = NetSession();
  CNetSessionLockHold hold(net);
  return GamePlayerOfPlayer(net.netHostPlayerId, net);
}

bool IOrderSession::IsVoiceConnected() {
  CNetSession& net = NetSession();
  CNetSessionLockHold hold(net);
  return net.netVoice && net.netVoice->IsStarted();
}

u16 IOrderSession::VoiceTargets() {
  CNetSession& net = NetSession();
  CNetSessionLockHold hold(net);
  return net.netVoice ? u16(net.netVoice->GetTargets()) : 0;
}

void IOrderSession::SetVoiceTargets(u16 mask) {
  CNetSession& net = NetSession();
  CNetSessionLockHold hold(net);
  if (net.netVoice) net.netVoice->SetTargets(mask);
}

// True means only that there was a peer to hand the text to, not that a player received it.
bool IOrderSession::SendChatToPlayers(const CWideString& text, u16 mask) {
  CNetSession& net = NetSession();
  CNetSessionLockHold hold(net);
  if (!net.Peer()) return false;
  ::SendChatToPlayers(text.Text(), mask, net);
  return true;
}

bool IOrderSession::IsSlotConnected(i32 slot) {
  CNetSession& net = NetSession();
  CNetSessionLockHold hold(net);
  for (const CNetPlayerEntry& entry : net.netPlayerTable)
    if ((entry.state & kNetPlayerPresent) && GamePlayerOfPlayer(entry.id, net) == slot) return true;
  return false;
}

CObjectIdArray::~CObjectIdArray() { FreeAllocated(data_); }

// The capacity must not be below the present count, since that many elements are copied into the
// new block. Pointers from Data() are no longer valid afterwards.
void CObjectIdArray::Reserve(i32 capacity) {
  u32* grown = static_cast<u32*>(AllocateZeroed(sizeof(u32) * std::size_t(capacity)));
  if (count_ > 0) std::memcpy(grown, data_, sizeof(u32) * std::size_t(count_));
  FreeAllocated(data_);
  data_ = grown;
  capacity_ = capacity;
}

void CObjectIdArray::Append(u32 id) {
  if (count_ == capacity_) Reserve(capacity_ + 10);
  data_[count_++] = id;
}

// The source must not lie in this array: growing frees the old block before the copy is made.
void CObjectIdArray::Append(const u32* ids, i32 n) {
  if (!ids || n <= 0) return;
  if (count_ + n > capacity_) Reserve(count_ + n);
  std::memcpy(data_ + count_, ids, sizeof(u32) * std::size_t(n));
  count_ += n;
}

// A null source or a count below 1 empties the array but keeps its block for reuse.
void CObjectIdArray::Assign(const u32* ids, i32 n) {
  if (n < 1 || !ids) {
    count_ = n < 0 ? 0 : n;
    if (!ids) count_ = 0;
    return;
  }
  // Given its own data, the array only takes the new count. Going on could free the source before
  // it is copied.
  if (ids == data_) {
    count_ = n;
    return;
  }
  if (n > capacity_) {
    FreeAllocated(data_);
    data_ = static_cast<u32*>(AllocateZeroed(sizeof(u32) * std::size_t(n)));
    capacity_ = n;
  }
  std::memmove(data_, ids, sizeof(u32) * std::size_t(n));
  count_ = n;
}

// Takes out as many occurrences of a value as it is given and keeps the order of the rest.
// Removing {5, 5} from {5, 7, 5, 5} uses up both entries on the first two fives and leaves {7, 5}.
void CObjectIdArray::RemoveValues(const u32* ids, i32 n) {
  if (!ids || n <= 0 || !data_ || count_ == 0) return;
  // The given values sorted, and at the start of each run of equal values how many of the
  // run were used: an element goes while its value has an unused one, so the first matches go.
  CObjectIdArray& sorted = RemovalScratch();
  sorted.Assign(ids, n);
  u32* const values = sorted.data_;
  std::sort(values, values + n);
  CObjectIdArray& used = RemovalCounts();
  // This only gives the counts n entries; the copied values are cleared at once.
  used.Assign(sorted);
  std::memset(used.data_, 0, sizeof(u32) * std::size_t(n));
  i32 kept = 0;
  for (i32 i = 0; i < count_; ++i) {
    const u32 id = data_[i];
    const i32 at = i32(std::lower_bound(values, values + n, id) - values);
    if (at < n && values[at] == id) {
      // The count at the start of the run leads to its next unused entry. Once that index leaves
      // the run, the value is used up and the element stays.
      const i32 next = at + i32(used.data_[at]);
      if (next < n && values[next] == id) {
        ++used.data_[at];
        continue;
      }
    }
    // Compacts in place: kept is at most i, so no element is overwritten before it is read.
    data_[kept++] = id;
  }
  count_ = kept;
}

// The order of the ids matters: the same objects selected in another order are a different list.
bool CObjectIdArray::Equals(const CObjectIdArray& other) const {
  return count_ == other.count_ &&
         (count_ == 0 || std::memcmp(data_, other.data_, sizeof(u32) * std::size_t(count_)) == 0);
}

CPacketBuffer::~CPacketBuffer() { FreeAllocated(data_); }

// Growing drops the old contents and makes earlier pointers into the buffer invalid; a smaller
// request keeps the larger block.
u8* CPacketBuffer::Reserve(u32 size) {
  if (size > size_) {
    FreeAllocated(data_);
    data_ = static_cast<u8*>(AllocateZeroed(size));
    size_ = size;
  }
  return data_;
}

// Puts the low halves of all ids first and the high halves after them, or reverses that, in place.
// The ids 0x00010002 and 0x00010003 become the 16-bit values 2, 3, 1, 1. The scratch buffer must
// not be the one that holds the ids, because reserving may free it.
void TransposeObjectIds(CPacketBuffer& scratch, bool toPlanes, u32* ids, i32 n) {
  if (!ids || n <= 0) return;
  u8* planes = scratch.Reserve(u32(n) * 4);
  if (toPlanes) {
    for (i32 k = 0; k < n; ++k) {
      WriteU16(planes + 2 * k, u16(ids[k]));
      WriteU16(planes + 2 * (n + k), u16(ids[k] >> 16));
    }
    std::memcpy(ids, planes, std::size_t(n) * 4);
  } else {
    std::memcpy(planes, ids, std::size_t(n) * 4);
    for (i32 k = 0; k < n; ++k)
      ids[k] = u32(ReadU16(planes + 2 * (n + k))) << 16 | ReadU16(planes + 2 * k);
  }
}

// Leaves the full current selection in scratchIds, brings sent up to date and fills outgoing with
// what the returned mode needs: nothing, the added ids, the removed ids or the whole list.
u8 CGameInterface::ComputeSelectionDelta(CObjectIdArray& sent, CObjectIdArray& outgoing) {
  CObjectIdArray& selection = orderChannel.scratchIds;
  selection.Clear();
  CObjectRefArray*& current = GetCurrentSelection();
  i32 index = -1;
  while (NextLive(current, index)) selection.Append(ObjectIdOf((*current)[index].Get()));
  // current refers to the interface's own pointer, so an emptied selection is deleted and becomes
  // null there too.
  if (current && current->GetSize() == 0) {
    delete current;
    current = nullptr;
  }
  const i32 c = selection.Count();
  const i32 s = sent.Count();
  if (selection.Equals(sent)) {
    outgoing.Clear();
    return kListUnchanged;
  }
  const i32 smaller = c < s ? c : s;
  const i32 difference = c > s ? c - s : s - c;
  // A difference is tried only when it is shorter than the shorter list. From 3 to 5 objects it is
  // 2 and is tried; from 2 to 5 it is 3, and the full list goes out.
  if (c != 0 && s != 0 && c != s && difference < smaller) {
    // An append is possible only when the sent list is an unchanged beginning of the new one, as
    // the receiver can add only at the end.
    if (c > s && std::memcmp(selection.Data(), sent.Data(), sizeof(u32) * std::size_t(s)) == 0) {
      outgoing.Assign(selection.Data() + s, c - s);
      sent.Assign(selection);
      return kListAppended;
    }
    if (c < s) {
      outgoing.Clear();
      i32 i = 0;
      i32 j = 0;
      // Walks both lists and collects the sent ids that the selection skips. With {1, 2, 3, 4}
      // sent and {1, 3, 4} selected, outgoing becomes {2}. If the selection runs out of order, j
      // stops short of c and the full list below replaces what was collected.
      while (j < c && i < s) {
        if (sent[i] == selection[j]) {
          ++i;
          ++j;
        } else {
          outgoing.Append(sent[i]);
          ++i;
        }
      }
      if (j == c) {
        // Whatever is left of the sent list after the last match was removed as well.
        outgoing.Append(sent.Data() + i, s - i);
        sent.Assign(selection);
        return kListRemoved;
      }
    }
  }
  sent.Assign(selection);
  outgoing.Assign(selection);
  return kListFull;
}

// Returns the packet's length, or 0 with a null packet when there is nothing to send. The packet
// lies in the channel's message buffer, so it has to be used before the next order is packed or
// the next message received.
i32 CGameInterface::SerializeOrder(const u8*& packet, COrder* order, CGeneric* object) {
  packet = nullptr;
  if (!order || !player) return 0;
  COrderChannel& channel = orderChannel;
  u8 mode = kListFull;
  if (object) {
    // An order for one object replaces the peers' list with that object, so sentSelectionIds
    // records the same and the next selection is compared with it.
    channel.sentSelectionIds.Clear();
    channel.sentSelectionIds.Append(ObjectIdOf(object));
    channel.outgoingIds.Assign(channel.sentSelectionIds);
  } else {
    mode = ComputeSelectionDelta(channel.sentSelectionIds, channel.outgoingIds);
    if (channel.resendFullList && mode != kListFull) {
      // ComputeSelectionDelta has just left the whole selection in scratchIds, which now replaces
      // the difference.
      channel.sentSelectionIds.Assign(channel.scratchIds);
      channel.outgoingIds.Assign(channel.scratchIds);
      mode = kListFull;
    }
  }
  channel.resendFullList = false;
  const i32 n = mode == kListUnchanged ? 0 : channel.outgoingIds.Count();
  if (n > i32(kMaxPacketIds)) {
    // No peer would take it: the next packet carries the whole list again.
    channel.sentSelectionIds.Clear();
    channel.resendFullList = true;
    WriteTraceLog("Order %u for %d objects not sent: more than %u\n", order->commandId, n,
                  kMaxPacketIds);
    return 0;
  }
  const u32 length = kOrderPacketHead + 4 * u32(n);
  u8* p = channel.messageBuffer.Reserve(length);
  // The buffer is reused, so bytes that no field fills would otherwise carry remains of an earlier
  // packet.
  std::memset(p, 0, length);
  p[0] = kPacketKindOrder;
  WriteU32(p + 4, length);
  p[8] = u8(player->playerNumber);
  WriteU16(p + 12, order->commandId);
  std::memcpy(p + 14, order->firstPoint, 3);
  std::memcpy(p + 17, order->secondPoint, 3);
  WriteU32(p + 20, order->parameter);
  WriteU32(p + 24, u32(order->firstRecordId));
  WriteU32(p + 28, u32(order->secondRecordId));
  WriteU32(p + 32, ObjectIdOf(order->GetTarget()));
  // The four values take bytes 14 to 29, over the points, the parameter, the first record id and
  // half of the second. They have to be written after those fields, and CheckOrderPacket skips the
  // record check for this command.
  if (order->commandId == kOrderChangeScript) {
    u32 values[4] = {};
    order->GetPlayerValues(values);
    for (i32 v = 0; v < 4; ++v) WriteU32(p + 14 + 4 * v, values[v]);
  }
  p[36] = mode;
  WriteU16(p + 38, u16(n));
  if (n > 0) {
    u32* ids = reinterpret_cast<u32*>(p + kOrderPacketHead);
    std::memcpy(ids, channel.outgoingIds.Data(), std::size_t(n) * 4);
    // Only the packet's copy is rearranged; outgoingIds keeps plain ids.
    TransposeObjectIds(channel.idPlaneBuffer, true, ids, n);
  }
  packet = p;
  return i32(length);
}

void CGameInterface::IssueOrder(COrder* order, CGeneric* object) {
  if (!order) return;
  if (!orderSession->IsSessionControlled()) {
    if (!player) return;
    if (object) {
      static CObjectRefArray single;
      single.RemoveAll();
      single.Add(CObjectRef<>(object));
      player->QueueOrder(order, &single);
      // The static array is emptied again so that it does not hold the object until the next
      // order.
      single.RemoveAll();
    } else {
      player->QueueOrder(order, GetCurrentSelection());
    }
    if (sessionState->IsGamePaused()) {
      repauseCountdown = 0;
      PauseGame(0);
    }
    return;
  }
  // Until the banner exchange is complete, script changes are dropped here, not kept for later.
  if (order->commandId == kOrderChangeScript && !bannerExchangeComplete) return;
  if (!player) return;
  const u8* packet = nullptr;
  const i32 length = SerializeOrder(packet, order, object);
  if (length <= 0) return;
  if (!orderSession->QueueLocalCommand(packet, u32(length))) {
    // The peers keep the list sent before: the next packet must not build on this one.
    orderChannel.sentSelectionIds.Clear();
    orderChannel.resendFullList = true;
    WriteTraceLog("Order %u lost: the session's outgoing ring is full\n", order->commandId);
  }
}

void CGameInterface::AnnounceVoiceSwitch(i32 value) {
  if (!orderSession->IsSessionControlled() || !player) return;
  CObjectRef<COrder> order;
  order.Attach(new COrder(kCommandVoice));
  if (!order) return;
  order->firstPoint[0] = u8(player->playerNumber);
  // The first byte of the second point is byte 3 behind offset 14, the one ReceiveGameMessage
  // reads as the switch: 0 is off.
  order->secondPoint[0] = u8(value);
  IssueOrder(order.Get(), nullptr);
}

void CGameInterface::AnnouncePlayerLeft(i32 gamePlayer) {
  // Outside a session there is no one to tell, and a local player queue has no use for it.
  if (!orderSession->IsSessionControlled() || gamePlayer < 0 || gamePlayer >= kInterfaceSlots) return;
  CObjectRef<COrder> order;
  order.Attach(new COrder(kCommandPlayerLeft));
  if (!order) {
    WriteTraceLog("Player-left order for slot %d not issued: the order pool is exhausted\n", gamePlayer);
    return;
  }
  order->firstPoint[0] = u8(gamePlayer);
  IssueOrder(order.Get(), nullptr);
}

namespace {

// The checks of a received order packet that need no state of the interface.
COrderPacketResult CheckOrderPacket(const u8* p, u32 length, i32 senderSlot) {
  // The length comes first because all the fields read below lie within the fixed head.
  if (length < kOrderPacketHead) return COrderPacketResult::kShort;
  const u8 mode = p[36];
  const u32 n = ReadU16(p + 38);
  // The count is bounded before it enters the length check. An unchanged list needs no ids behind
  // the head, whatever its count says.
  if (n > kMaxPacketIds) return COrderPacketResult::kTooManyIds;
  if (mode != kListUnchanged && length < kOrderPacketHead + 4 * n) return COrderPacketResult::kShort;
  if (senderSlot < 0 || senderSlot >= kInterfaceSlots || !globalPlayers[senderSlot] ||
      !globalPlayers[senderSlot]->GetWorldPlayer(0))
    return COrderPacketResult::kBadSender;
  const u16 command = ReadU16(p + 12);
  const u8* bytes = p + 14;
  // A player-level order acts for its sender only.
  if ((command == kOrderDeclareEnemy || command == kOrderDeclareNeutral || command == kOrderAlly) &&
      bytes[0] != senderSlot)
    return COrderPacketResult::kNotFromSlot;
  // This command names the acting player in the second byte, unlike the declarations above.
  if (command == kOrderAnswerAlliance && bytes[1] != senderSlot) return COrderPacketResult::kNotFromSlot;
  // The amount is read as signed, so 0xFFFFFFFF is -1 and is refused along with 0.
  if (command == kOrderGiveMoney && i32(ReadU32(p + 20)) <= 0) return COrderPacketResult::kBadAmount;
  if (command == kCommandPlayerLeft) {
    // The host may report any slot as left. Another sender may do so only for a valid slot that is
    // no longer connected.
    const i32 left = bytes[0];
    if (senderSlot != orderSession->HostSlot() && (left >= kInterfaceSlots || orderSession->IsSlotConnected(left)))
      return COrderPacketResult::kNotHost;
  }
  const u32 target = ReadU32(p + 32);
  if (target != 0 && !FindObjectById(target)) return COrderPacketResult::kUnknownTarget;
  if (command != kOrderChangeScript &&
      (!IsRecordOrNone(i32(ReadU32(p + 24))) || !IsRecordOrNone(i32(ReadU32(p + 28)))))
    return COrderPacketResult::kBadRecord;
  return COrderPacketResult::kOk;
}

// Expects a packet that passed CheckOrderPacket: neither the length nor the target is checked
// again here.
void FillFromPacket(COrder& order, const u8* p) {
  order.commandId = ReadU16(p + 12);
  std::memcpy(order.firstPoint, p + 14, 3);
  std::memcpy(order.secondPoint, p + 17, 3);
  order.parameter = ReadU32(p + 20);
  order.firstRecordId = i32(ReadU32(p + 24));
  order.secondRecordId = i32(ReadU32(p + 28));
  if (order.commandId == kOrderChangeScript) {
    u32 values[4];
    for (i32 v = 0; v < 4; ++v) values[v] = ReadU32(p + 14 + 4 * v);
    order.SetPlayerValues(values);
  }
  if (const u32 target = ReadU32(p + 32)) order.SetTarget(FindObjectById(target));
}

// Ids that no longer name an object, or name one of another class, are passed over, so the result
// can be shorter than the id list.
void CollectOwnedObjects(CObjectRefArray& into, const u32* ids, i32 n) {
  into.RemoveAll();
  for (i32 i = 0; i < n; ++i) {
    CMapObject* object = FindObjectById(ids[i]);
    if (object && (object->GetClassId() & kOwnedObjectBits) == kOwnedObjectBits)
      into.Add(CObjectRef<>(object));
  }
}

}  // namespace

void CGameInterface::ReceiveGameMessage(const u8* data, u32 length, i32 senderSlot) {
  if (!data || length == 0) {
    lastReceiveResult = COrderPacketResult::kShort;
    return;
  }
  COrderChannel& channel = orderChannel;
  u8* p = channel.messageBuffer.Reserve(length);
  // Working on a copy lets the ids be put back in order in place without changing the caller's
  // bytes.
  std::memmove(p, data, length);
  if (p[0] == kPacketKindPlayerInfo) return ReceivePlayerInfo(p, length, senderSlot);
  if (p[0] != kPacketKindOrder) {
    lastReceiveResult = COrderPacketResult::kIgnoredKind;
    return;
  }
  lastReceiveResult = CheckOrderPacket(p, length, senderSlot);
  if (lastReceiveResult != COrderPacketResult::kOk) return;
  // A peer's list mirrors a selection it could send: appends never take it past the cap.
  if (p[36] == kListAppended &&
      u32(orderChannel.peerSelectionIds[senderSlot].Count()) + ReadU16(p + 38) > kMaxPacketIds) {
    lastReceiveResult = COrderPacketResult::kTooManyIds;
    return;
  }
  CObjectRef<COrder> order;
  order.Attach(new COrder(kCommandDefault));
  if (!order) {
    WriteTraceLog("Order packet of slot %d dropped: the order pool is exhausted\n", senderSlot);
    lastReceiveResult = COrderPacketResult::kPoolExhausted;
    return;
  }
  FillFromPacket(*order, p);
  const u8 mode = p[36];
  const i32 n = mode == kListUnchanged ? 0 : ReadU16(p + 38);
  u32* ids = reinterpret_cast<u32*>(p + kOrderPacketHead);
  if (n > 0) TransposeObjectIds(channel.idPlaneBuffer, false, ids, n);
  CObjectIdArray& peer = channel.peerSelectionIds[senderSlot];
  // These three modes repeat the sender's change on its mirrored list. The unchanged and one-off
  // modes leave the list alone, so later differences still fit it.
  if (mode == kListFull) peer.Assign(ids, n);
  if (mode == kListAppended) peer.Append(ids, n);
  if (mode == kListRemoved) peer.RemoveValues(ids, n);
  CPlayer* sender = globalPlayers[senderSlot]->GetWorldPlayer(0);
  if (mode == kListOneOff) {
    CollectOwnedObjects(channel.receivedObjects, ids, n);
    static CObjectRefArray empty;
    // Each owned object gets its own copy of the order with itself as the target, queued with an
    // empty object list.
    for (CObjectRef<>& entry : channel.receivedObjects) {
      CObjectRef<COrder> copy;
      copy.Attach(new COrder(*order));
      // When no further copy can be made, the remaining objects go without the order.
      if (!copy) break;
      copy->SetTarget(AsGenericOrNull(entry.Get()));
      sender->QueueOrder(copy.Get(), &empty);
    }
    channel.receivedObjects.RemoveAll();
    return;
  }
  // The order goes to the objects of the whole mirrored list, not just to the ids in this packet;
  // an unchanged list sends none yet still means all of them.
  CollectOwnedObjects(channel.receivedObjects, peer.Data(), peer.Count());
  const CGlobalPlayer* global = globalPlayers[senderSlot];
  const u8* bytes = p + 14;
  switch (order->commandId) {
    case kCommandPause:
      if (bytes[0]) ShowPlayerNotice("translateNetMessagePauseOn", global);
      break;
    case kCommandFaster:
      // At the fastest speed the request has no effect and shows no notice; the slower command
      // does the same at the other end.
      if (interfaceShell->TickRate() < kFastestGameSpeed) {
        SessionIncreaseGameSpeed();
        ShowPlayerNotice("translateNetMessageSpeedUp", global);
      }
      break;
    case kCommandSlower:
      if (interfaceShell->TickRate() > kSlowestGameSpeed) {
        SessionDecreaseGameSpeed();
        ShowPlayerNotice("translateNetMessageSpeedDown", global);
      }
      break;
    case kCommandDefaultSpeed:
      if (interfaceShell->TickRate() != kDefaultGameSpeed) {
        SessionDefaultGameSpeed();
        ShowPlayerNotice("translateNetMessageSpeedDefault", global);
      }
      break;
    case 164:
    case 165:
      break;
    case kCommandVoice:
      // The sender switches its own voice, whatever slot the packet names.
      if (bytes[3])
        voiceOffMask = u16(voiceOffMask & ~(1u << senderSlot));
      else
        voiceOffMask = u16(voiceOffMask | (1u << senderSlot));
      // The local voice follows: a player who switched voice off gets none of it.
      SetPlayerVoiceMuted(u32(senderSlot), bytes[3]);
      break;
    case kCommandPlayerLeft: {
      const i32 left = bytes[0];
      if (left >= kInterfaceSlots) break;
      if (globalPlayers[left]) ShowPlayerNotice("translateNetworkPlayerXHasLeft", globalPlayers[left]);
      // A player who left is no longer waited for. If that was the last one outstanding, the
      // exchange becomes complete and IssueOrder lets script changes through.
      bannerExchange[left].expected = 0;
      bool complete = true;
      for (const CBannerExchange& exchange : bannerExchange)
        complete = complete && (!exchange.expected || exchange.received);
      bannerExchangeComplete = complete ? 1 : 0;
      EliminatePlayer(left, 0);
      break;
    }
    case kCommandMapSign:
      // The sign is the sender's, not the slot its parameter names.
      if (player && player->world && (player->friendMask & (1u << senderSlot)))
        player->world->AddWorldMapSign(bytes[0], bytes[1], bytes[2], 0, 1200);
      break;
    default:
      sender->QueueOrder(order.Get(), &channel.receivedObjects);
      break;
  }
  channel.receivedObjects.RemoveAll();
  const CommandDefinition* definition = FindShortcut(order->commandId);
  // Only the local player's own orders start the countdown, and only for definitions of parameter
  // kind 1.
  if (sender == player && definition && definition->parameterKind == 1) commandTextCountdown = 1;
}

// A set bit means off: with only slot 2 switched off the mask is 0x4.
u16 PlayerVoiceOffMask() { return voiceOffMask; }
