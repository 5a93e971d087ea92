// Building and reading the command-channel and state-answer messages.
#include "net/command_message.h"

#include "net/net_game_messages.h"

// Turns command packets into network messages and back, with integers written byte by byte so the
// layout does not depend on the machine. Building goes through WritePayload, which lays out and
// encodes the entries, and PutPayload, which appends them behind the header. Reading takes two
// steps: a header reader fills a CCommandMessage that points into the received bytes, then
// ReadEntries decodes that payload into the scratch buffer and lists views into it. Both buffers
// must therefore outlive what was read from them.
void PutU32(std::vector<u8>& out, u32 value) {
  for (int i = 0; i < 4; ++i) out.push_back(u8(value >> (8 * i)));
}

u32 GetU32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

namespace {

u32 GetU16(const u8* p) { return u32(p[0]) | u32(p[1]) << 8; }

}  // namespace

CNetResult ReadCommandMessage(const u8* data, u32 size, CCommandMessage* out) {
  if (!data || size < kCommandMessageHeaderBytes) return CNetResult::kBadSize;
  // Only the low 16 bits of the first word carry the kind.
  out->kind = GetU32(data) & 0xFFFF;
  out->sequence = GetU32(data + 4);
  out->delivered = GetU32(data + 8);
  out->length = GetU16(data + 16);
  out->count = data[18];
  out->payload = data + kCommandMessageHeaderBytes;
  if (out->count < 1 || out->count > kMaxMessageEntries) return CNetResult::kBadCount;
  // The check at the top guarantees size is at least the header, so this subtraction cannot wrap.
  if (out->length > kMaxPayloadBytes || out->length > size - kCommandMessageHeaderBytes) return CNetResult::kBadSize;
  return CNetResult::kOk;
}

CNetResult ReadStateAnswer(const u8* data, u32 size, CCommandMessage* out) {
  if (!data || size < kStateAnswerHeaderBytes) return CNetResult::kBadSize;
  out->kind = GetU32(data) & 0xFFFF;
  out->sequence = 0;
  out->delivered = 0;
  out->length = GetU16(data + 4);
  // The count is a single byte, so it cannot exceed the 255 entries allowed; zero is accepted
  // here, unlike in a command message.
  out->count = data[6];
  out->payload = data + kStateAnswerHeaderBytes;
  if (out->length > kMaxPayloadBytes || out->length > size - kStateAnswerHeaderBytes) return CNetResult::kBadSize;
  return CNetResult::kOk;
}

CNetResult ReadEntries(const CCommandMessage& message, u32 mode, CPayloadCodec& codec, std::vector<u8>* scratch,
                       std::vector<CEntryView>* out) {
  out->clear();
  // A command message may inflate to 3 * (8 + 32768) = 98328 bytes, a state answer to no more than
  // 32767.
  const u32 limit = message.kind == kMsgStateAnswer ? kMaxPayloadBytes : kMaxInflatedPayload;
  const CNetResult decoded = codec.Decode(mode, message.payload, message.length, limit, scratch);
  if (decoded != CNetResult::kOk) return decoded;
  const u8* p = scratch->data();
  u32 left = u32(scratch->size());
  for (u32 i = 0; i < message.count; ++i) {
    if (left < 8) return CNetResult::kBadStream;
    CEntryView entry;
    entry.sender = GetU32(p);
    entry.size = GetU32(p + 4);
    // left is at least 8 here, so left - 8 cannot wrap. With 20 bytes left an entry of 12 just
    // fits and one of 13 is refused.
    if (entry.size > kMaxEntryBytes || entry.size > left - 8) return CNetResult::kBadStream;
    entry.data = p + 8;
    out->push_back(entry);
    p += 8 + entry.size;
    left -= 8 + entry.size;
  }
  return CNetResult::kOk;
}

bool WritePayload(const CCommandPacket* const* packets, u32 n, u32 mode, CPayloadCodec& codec,
                  std::vector<u8>* payload) {
  std::vector<u8> plain;
  for (u32 i = 0; i < n; ++i) {
    PutU32(plain, packets[i]->sender);
    PutU32(plain, packets[i]->Size());
    plain.insert(plain.end(), packets[i]->Data(), packets[i]->Data() + packets[i]->Size());
  }
  return codec.Encode(mode, plain.data(), u32(plain.size()), payload) && payload->size() <= kMaxPayloadBytes;
}

namespace {

// The tail both messages share: u16 length, u8 count, the payload and a zero byte.
void PutPayload(std::vector<u8>& out, u32 n, const std::vector<u8>& payload) {
  // Two bytes are enough because WritePayload has capped the payload at 32767; a length of 300 is
  // written as 44, 1.
  out.push_back(u8(payload.size()));
  out.push_back(u8(payload.size() >> 8));
  out.push_back(u8(n));
  out.insert(out.end(), payload.begin(), payload.end());
  out.push_back(0);
}

}  // namespace

bool BuildCommandMessage(u32 kind, u32 sequence, u32 delivered, const CCommandPacket* const* newestFirst, u32 n,
                         u32 mode, CPayloadCodec& codec, std::vector<u8>* out) {
  std::vector<u8> payload;
  if (n < 1 || n > kMaxMessageEntries || !WritePayload(newestFirst, n, mode, codec, &payload)) return false;
  out->clear();
  out->reserve(kCommandMessageHeaderBytes + payload.size() + 1);
  PutU32(*out, kind);
  PutU32(*out, sequence);
  PutU32(*out, delivered);
  PutU32(*out, kReservedWord);
  PutPayload(*out, n, payload);
  return true;
}

bool BuildStateAnswer(const CCommandPacket* const* oldestFirst, u32 n, u32 mode, CPayloadCodec& codec,
                      std::vector<u8>* out) {
  std::vector<u8> payload;
  if (n > kMaxStateAnswerEntries || !WritePayload(oldestFirst, n, mode, codec, &payload)) return false;
  out->clear();
  PutU32(*out, kMsgStateAnswer);
  PutPayload(*out, n, payload);
  return true;
}
