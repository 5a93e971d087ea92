// Game messages: the header (low 16 bits the kind, high 16 bits the room sub-kind or the
// transfer channel), the size each kind must have on receipt, the dispatch of a received
// message to its kind's handler, and the chat and message sends.
//
// Every received message passes CheckGameMessage before a handler sees it; chat text reaches
// the chat callback as text with its terminator inside the message, never as a format.
#pragma once

#include "net/net_results.h"
#include "platform/types.h"

class CNetSession;
CNetSession& NetSession();

inline constexpr u32 kMsgChat = 0;
inline constexpr u32 kMsgTransferBlock = 1;
inline constexpr u32 kMsgTransferOpen = 2;
inline constexpr u32 kMsgTransferNextWindow = 5;
inline constexpr u32 kMsgTransferResend = 6;
inline constexpr u32 kMsgTransferAck = 7;
inline constexpr u32 kMsgPlayerCommands = 11;
inline constexpr u32 kMsgStepCommands = 12;
inline constexpr u32 kMsgResendRequest = 13;
inline constexpr u32 kMsgLogPosition = 14;
inline constexpr u32 kMsgStateAnswer = 15;
inline constexpr u32 kMsgRoom = 16;

inline constexpr u32 RoomHeaderWord(u32 subKind) { return (subKind << 16) | kMsgRoom; }

// Chat text in UTF-16 units, its terminator included.
inline constexpr u32 kMaxChatUnits = 1024;

// Send flags of the session layer.
inline constexpr u32 kSendFlagsGuaranteed = 0x88;
// A chat line is typed once: it goes guaranteed, as a lost datagram would lose it for good.
inline constexpr u32 kSendFlagsChat = 0x0A;

// The size check of a received message.
CNetResult CheckGameMessage(const u8* data, u32 size);
// Checks the message and hands it to its kind's handler (chat callback, room handler, the
// later parts of the session); runs in the frame step with the lock held.
CNetResult DispatchGameMessage(u32 senderId, const u8* data, u32 size, CNetSession& net = NetSession());

// To one player, or with player id 0 to all; guaranteed.
bool SendGameMessage(const u8* data, u32 size, u32 playerId, CNetSession& net = NetSession());
// To the slot's player, or to all for slot -1; false for an empty text, a text longer than
// others accept, or no peer.
bool SendChatText(i32 slot, const char16_t* text, CNetSession& net = NetSession());
// To every present slot whose game player has its bit in the low 16 bits of mask.
void SendChatToPlayers(const char16_t* text, u32 mask, CNetSession& net = NetSession());
