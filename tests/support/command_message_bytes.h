// The lock-step's messages written from their field tables, independently of the channels'
// writers: the command-channel message (kinds 11 and 12: header, newest sequence number,
// delivered steps, the reserved word, u16 payload length, u8 entry count, the payload, a zero
// byte), the state answer (kind 15: header, u16 length, u8 count, payload, zero) and the resend
// request (kind 13). The payload is the entries (u32 sender, u32 size, bytes) written through a
// memory stream in the session's message stream mode, as the game's own stream deflates it.
#pragma once

#include <vector>

#include "core/memory_stream.h"
#include "data_writers/le_bytes.h"

namespace testing_support {

struct EntryBytes {
  u32 sender = 0;
  std::vector<u8> bytes;
};

inline std::vector<u8> EntryPayloadBytes(const std::vector<EntryBytes>& entries, u32 mode) {
  std::vector<u8> plain;
  for (const EntryBytes& e : entries) {
    PutU32(plain, e.sender);
    PutU32(plain, u32(e.bytes.size()));
    PutBytes(plain, e.bytes);
  }
  if ((mode & 0xF000) == 0) return plain;
  u8* buffer = nullptr;
  u32 size = 0;
  std::vector<u8> out;
  {
    CMemoryStream stream(&buffer, &size, mode | 0x0002);
    stream.Write(plain.data(), u32(plain.size()));
    stream.Close();
  }
  out.assign(buffer, buffer + size);
  delete[] buffer;
  return out;
}

// entries newest first.
inline std::vector<u8> CommandMessageBytes(u32 kind, u32 sequence, u32 delivered, const std::vector<EntryBytes>& entries,
                                           u32 mode) {
  const std::vector<u8> payload = EntryPayloadBytes(entries, mode);
  std::vector<u8> out;
  PutU32(out, kind);
  PutU32(out, sequence);
  PutU32(out, delivered);
  PutU32(out, 0xFFFFFFFF);
  PutU16(out, u16(payload.size()));
  out.push_back(u8(entries.size()));
  PutBytes(out, payload);
  out.push_back(0);
  return out;
}

// Any count and length, for hostile forms: the payload as given.
inline std::vector<u8> RawCommandMessageBytes(u32 kind, u32 sequence, u32 length, u8 count, const std::vector<u8>& payload) {
  std::vector<u8> out;
  PutU32(out, kind);
  PutU32(out, sequence);
  PutU32(out, 0);
  PutU32(out, 0xFFFFFFFF);
  PutU16(out, u16(length));
  out.push_back(count);
  PutBytes(out, payload);
  out.push_back(0);
  return out;
}

inline std::vector<u8> StateAnswerBytes(const std::vector<EntryBytes>& entries, u32 mode) {
  const std::vector<u8> payload = EntryPayloadBytes(entries, mode);
  std::vector<u8> out;
  PutU32(out, 15);
  PutU16(out, u16(payload.size()));
  out.push_back(u8(entries.size()));
  PutBytes(out, payload);
  out.push_back(0);
  return out;
}

inline std::vector<u8> ResendRequestBytes(u32 first, u32 last) { return U32Bytes({13, first, last}); }
inline std::vector<u8> LogPositionBytes(u32 position) { return U32Bytes({14, position}); }

// A three-byte command that carries its number, so a test can tell which ones arrived.
inline std::vector<u8> NumberedCommand(u32 n) { return {0, u8(n), u8(n >> 8)}; }

}  // namespace testing_support
