// The command-channel message (kinds 11 and 12) and the state answer (kind 15): the header
// fields, little-endian field by field, and the entry stream (u32 sender, u32 size, the bytes)
// through the session's message stream mode.
//
// Readers check before anything is taken: n 1..3, the payload length below 32,768 and inside
// the message, the inflated payload at most three largest entries, every entry's size at most
// kMaxEntryBytes and inside the payload, and exactly the entries announced.
#pragma once

#include <vector>

#include "net/command_packet.h"
#include "net/net_results.h"
#include "net/payload_codec.h"
#include "platform/types.h"

inline constexpr u32 kCommandMessageHeaderBytes = 19;  // then the payload and one zero byte
inline constexpr u32 kStateAnswerHeaderBytes = 7;
inline constexpr u32 kMaxPayloadBytes = 32767;          // read as a signed 16-bit length
inline constexpr u32 kMaxMessageEntries = 3;
inline constexpr u32 kMaxInflatedPayload = kMaxMessageEntries * (8 + kMaxEntryBytes);
inline constexpr u32 kMaxStateAnswerEntries = 255;
inline constexpr u32 kReservedWord = 0xFFFFFFFF;

struct CCommandMessage {
  u32 kind = 0;
  u32 sequence = 0;   // of the newest entry
  u32 delivered = 0;  // the sender's delivered steps
  u32 count = 0;
  const u8* payload = nullptr;
  u32 length = 0;
};

struct CEntryView {
  u32 sender = 0;
  const u8* data = nullptr;
  u32 size = 0;
};

CNetResult ReadCommandMessage(const u8* data, u32 size, CCommandMessage* out);
// Kind 15: the count and the payload.
CNetResult ReadStateAnswer(const u8* data, u32 size, CCommandMessage* out);
// Inflates the payload into *scratch and lists its entries, which point into it.
CNetResult ReadEntries(const CCommandMessage& message, u32 mode, CPayloadCodec& codec, std::vector<u8>* scratch,
                       std::vector<CEntryView>* out);

// The entries as a payload in the mode; false when it would not fit kMaxPayloadBytes.
bool WritePayload(const CCommandPacket* const* packets, u32 n, u32 mode, CPayloadCodec& codec,
                  std::vector<u8>* payload);
// A kind-11 or 12 message of the packets, newest first.
bool BuildCommandMessage(u32 kind, u32 sequence, u32 delivered, const CCommandPacket* const* newestFirst, u32 n,
                         u32 mode, CPayloadCodec& codec, std::vector<u8>* out);
// A kind-15 message of the packets, oldest first; n at most kMaxStateAnswerEntries, and their
// plain entries at most kMaxPayloadBytes (a receiver inflates no more).
bool BuildStateAnswer(const CCommandPacket* const* oldestFirst, u32 n, u32 mode, CPayloadCodec& codec,
                      std::vector<u8>* out);

void PutU32(std::vector<u8>& out, u32 value);
u32 GetU32(const u8* p);
