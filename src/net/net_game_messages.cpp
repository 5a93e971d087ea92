// The received messages' size table and dispatch, and the sends of chat and game messages.
#include "net/net_game_messages.h"

#include <cstring>
#include <vector>

#include "net/net_session.h"

using namespace platform;

namespace {

// Checks and routes received messages and builds the outgoing ones. A received message goes
// through CheckGameMessage, then needs a sender with a slot, and only then reaches the handler its
// kind selects; a refusal comes back as a CNetResult for the caller to act on. Sends take the
// session lock themselves and hand the bytes to the peer. Words and text units are put together
// byte by byte, low byte first, so buffers need no alignment.
u32 ReadU32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

struct CKindSize {
  u32 minimum = 0;
  u32 exact = 0;  // 0: any size from the minimum
};

// The frame each kind must have, header included; kinds without use are absent.
bool KindSize(u32 kind, CKindSize* out) {
  // Sizes are in bytes. Chat needs 6: the 4-byte header and at least one UTF-16 unit for the
  // terminator. Kinds 8 to 10 and those above 16 have no entry and are refused; for them out is
  // left untouched.
  switch (kind) {
    case kMsgChat: *out = {6, 0}; return true;
    case kMsgTransferBlock: *out = {13, 0}; return true;
    case kMsgTransferOpen: *out = {23, 0}; return true;
    case 3:
    case 4: *out = {4, 0}; return true;
    case kMsgTransferNextWindow: *out = {27, 0}; return true;
    case kMsgTransferResend: *out = {6, 0}; return true;
    case kMsgTransferAck: *out = {14, 0}; return true;
    case kMsgPlayerCommands:
    case kMsgStepCommands: *out = {20, 0}; return true;
    case kMsgResendRequest: *out = {12, 12}; return true;
    case kMsgLogPosition: *out = {8, 8}; return true;
    case kMsgStateAnswer: *out = {8, 0}; return true;
    case kMsgRoom: *out = {4, 0}; return true;
  }
  return false;
}

// The text of a checked chat message, copied out of the peer's buffer (which need not be
// aligned for UTF-16 units).
CWideString ChatText(const u8* data, u32 size) {
  CWideString text;
  // The size must have passed CheckGameMessage, as a size below 4 would wrap around. Ten bytes
  // give 3 units; "Hi" with its terminator fills them and the text gets length 2. Whatever follows
  // the first zero unit is ignored.
  const u32 units = (size - 4) / 2;
  char16_t* out = text.WritableBuffer(i32(units), true);
  u32 n = 0;
  for (; n < units; ++n) {
    const char16_t c = char16_t(data[4 + 2 * n] | data[5 + 2 * n] << 8);
    if (c == 0) break;
    out[n] = c;
  }
  text.CommitLength(i32(n));
  return text;
}

CNetResult DispatchRoomMessage(CNetSession& net, u32 slot, u32 header, const u8* data, u32 size) {
  RoomMessageHandler handler = nullptr;
  // The key is the whole header word, sub-kind included: sub-kind 2 is looked up as 0x00020010.
  if (!net.netRoomMessageHandlers.Lookup(header, handler) || !handler) return CNetResult::kNoHandler;
  return handler(net, slot, data, size);
}

}  // namespace

CNetResult CheckGameMessage(const u8* data, u32 size) {
  if (!data || size < 4) return CNetResult::kBadSize;
  const u32 kind = ReadU32(data) & 0xFFFF;
  CKindSize frame;
  if (!KindSize(kind, &frame)) return CNetResult::kBadKind;
  if (size < frame.minimum || (frame.exact && size != frame.exact)) return CNetResult::kBadSize;
  if (kind != kMsgChat) return CNetResult::kOk;
  // An odd size would leave half a unit. The upper limit is 4 + 2 x 1024 = 2052 bytes.
  if (size % 2 != 0 || size > 4 + 2 * kMaxChatUnits) return CNetResult::kBadSize;
  // Both bytes of a unit must be zero. The step of 2 keeps the test on unit borders, so a
  // character with one zero byte does not pass for the terminator.
  for (u32 at = 4; at + 1 < size; at += 2)
    if (data[at] == 0 && data[at + 1] == 0) return CNetResult::kOk;
  return CNetResult::kBadText;
}

CNetResult DispatchGameMessage(u32 senderId, const u8* data, u32 size, CNetSession& net) {
  const CNetResult check = CheckGameMessage(data, size);
  if (check != CNetResult::kOk) return check;
  const i32 slot = SlotOfPlayer(senderId, net);
  if (slot < 0) return CNetResult::kUnknownSender;
  const u32 header = ReadU32(data);
  INetSessionParts& parts = *net.parts;
  switch (header & 0xFFFF) {
    case kMsgChat:
      // The text is a temporary that lives only until the callback returns; a screen that keeps it
      // must copy it.
      if (net.callbacks.chat) net.callbacks.chat(slot, ChatText(data, size).Text(), net.callbacks.chatContext);
      return CNetResult::kOk;
    case kMsgTransferBlock:
    case kMsgTransferOpen:
    case 3:
    case 4:
    case kMsgTransferNextWindow: return parts.OnTransferDataMessage(net, senderId, data, size);
    case kMsgTransferResend:
    case kMsgTransferAck: return parts.OnTransferControlMessage(net, senderId, data, size);
    case kMsgPlayerCommands:
    case kMsgStepCommands: return parts.OnCommandChannelMessage(net, senderId, data, size);
    case kMsgResendRequest: return parts.OnResendRequest(net, senderId, data, size);
    case kMsgLogPosition: return parts.OnLogPosition(net, senderId, data, size);
    case kMsgStateAnswer: return parts.OnStateAnswer(net, senderId, data, size);
    case kMsgRoom: return DispatchRoomMessage(net, u32(slot), header, data, size);
  }
  // Not reached while this switch covers each kind KindSize accepts; a new kind has to be added in
  // both places.
  return CNetResult::kBadKind;
}

bool SendGameMessage(const u8* data, u32 size, u32 playerId, CNetSession& net) {
  CNetSessionLockHold hold(net);
  if (!net.Peer()) return false;
  PeerHandle handle = 0;
  const u32 result = net.Peer()->SendTo(playerId, data, size, 0, nullptr, &handle, kSendFlagsGuaranteed);
  // Pending counts as success, so true means the peer took the message, not that it has arrived.
  return result == kPeerOk || result == kPeerPending;
}

bool SendChatText(i32 slot, const char16_t* text, CNetSession& net) {
  if (!text || !text[0]) return false;
  if (slot < -1 || slot >= i32(kNetMaxPlayers)) return false;
  u32 length = 0;
  while (length < kMaxChatUnits && text[length]) ++length;
  // At most 1023 units pass, which with the terminator make exactly the 2052 bytes
  // CheckGameMessage allows.
  if (length >= kMaxChatUnits) return false;  // receivers refuse it
  // The zero fill supplies both the header, as kMsgChat is 0, and the terminator in the last two
  // bytes. "Hi" makes 10 bytes.
  std::vector<u8> message(2 * length + 6, 0);
  for (u32 i = 0; i < length; ++i) {
    message[4 + 2 * i] = u8(text[i]);
    message[5 + 2 * i] = u8(text[i] >> 8);
  }
  CNetSessionLockHold hold(net);
  if (!net.Peer()) return false;
  // An empty entry's id 0 would address everyone.
  if (slot >= 0 && !(net.netPlayerTable[slot].state & (kNetPlayerJoined | kNetPlayerPresent))) return false;
  const u32 target = slot < 0 ? 0 : net.netPlayerTable[slot].id;
  PeerHandle handle = 0;
  const u32 result =
      net.Peer()->SendTo(target, message.data(), u32(message.size()), 0, nullptr, &handle, kSendFlagsChat);
  return result == kPeerOk || result == kPeerPending;
}

void SendChatToPlayers(const char16_t* text, u32 mask, CNetSession& net) {
  for (u32 slot = 0; slot < kNetMaxPlayers; ++slot) {
    if (!(net.netPlayerTable[slot].state & kNetPlayerPresent)) continue;
    const i32 gamePlayer = GamePlayerOfPlayer(net.netPlayerTable[slot].id, net);
    // A player without a game player is skipped before the shift, which a negative count would
    // make undefined. Mask 0x0005 reaches game players 0 and 2.
    if (gamePlayer >= 0 && (mask & 0xFFFF & (1u << gamePlayer))) SendChatText(i32(slot), text, net);
  }
}
