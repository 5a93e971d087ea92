// Data-channel messages written from their field tables, independently of the channel's own
// writers: a transfer block {u16 1, u16 channel, u32 L, u32 sequence, L data bytes, u8 0}, the
// open, next-window, resend-request and acknowledgement frames around or beside it, and block
// data deflated by zlib's compress2; and the file payload the file transfer sends in them.
#pragma once

#include <zlib.h>

#include <optional>
#include <string>
#include <vector>

#include "data_writers/le_bytes.h"

namespace testing_support {

inline std::vector<u8> DeflatedBytes(const std::vector<u8>& plain, int level = 6) {
  uLongf size = compressBound(uLong(plain.size()));
  std::vector<u8> out(size);
  compress2(out.data(), &size, plain.data(), uLong(plain.size()), level);
  out.resize(size);
  return out;
}

inline std::vector<u8> TransferBlockBytes(u16 channel, u32 sequence, const std::vector<u8>& data) {
  std::vector<u8> out;
  PutU16(out, 1);
  PutU16(out, channel);
  PutU32(out, u32(data.size()));
  PutU32(out, sequence);
  PutBytes(out, data);
  out.push_back(0);
  return out;
}

inline std::vector<u8> TransferOpenBytes(u16 channel, u32 window, const std::vector<u8>& data) {
  std::vector<u8> out;
  PutU32(out, 2);
  PutU16(out, channel);
  PutU32(out, window);
  PutBytes(out, TransferBlockBytes(channel, 0, data));
  return out;
}

inline std::vector<u8> TransferNextWindowBytes(u16 channel, u32 previousStart, u32 start, const std::vector<u8>& data) {
  std::vector<u8> out;
  PutU32(out, 5);
  PutU16(out, channel);
  PutU32(out, previousStart);
  PutU32(out, start);
  PutBytes(out, TransferBlockBytes(channel, start, data));
  return out;
}

// n listed numbers in a message as long as m slots (m at least the list's length).
inline std::vector<u8> TransferResendBytes(u16 channel, const std::vector<u32>& sequences, u32 m) {
  std::vector<u8> out;
  PutU16(out, 6);
  PutU16(out, channel);
  PutU16(out, u16(sequences.size()));
  for (u32 s : sequences) PutU32(out, s);
  for (size_t i = sequences.size(); i < m; ++i) PutU32(out, 0);
  return out;
}

inline std::vector<u8> TransferAckBytes(u16 channel, u32 start, u32 end) {
  std::vector<u8> out;
  PutU32(out, 7);
  PutU16(out, channel);
  PutU32(out, start);
  PutU32(out, end);
  return out;
}

// A file payload: {u32 type, u32 size, u32 flag 0, u32 name length, name, body}; the size and
// name length as given unless overridden.
inline std::vector<u8> TransferPayloadBytes(const std::string& name, const std::vector<u8>& body, u32 type = 1,
                                            std::optional<u32> size = std::nullopt,
                                            std::optional<u32> nameLength = std::nullopt) {
  std::vector<u8> out;
  PutU32(out, type);
  PutU32(out, size.value_or(u32(body.size())));
  PutU32(out, 0);
  PutU32(out, nameLength.value_or(u32(name.size())));
  out.insert(out.end(), name.begin(), name.end());
  PutBytes(out, body);
  return out;
}

// The data of a block message of any framing kind (1, 2 or 5).
inline std::vector<u8> TransferBlockData(const std::vector<u8>& message) {
  const size_t at = message[0] == 1 ? 0 : message[0] == 2 ? 10 : 14;
  const u32 length = u32(message[at + 4]) | u32(message[at + 5]) << 8 | u32(message[at + 6]) << 16 | u32(message[at + 7]) << 24;
  return std::vector<u8>(message.begin() + long(at + 12), message.begin() + long(at + 12 + length));
}

inline std::vector<u8> InflatedBytes(const std::vector<u8>& data) {
  std::vector<u8> out(1 << 17);
  uLongf size = uLongf(out.size());
  if (uncompress(out.data(), &size, data.data(), uLong(data.size())) != Z_OK) return {};
  out.resize(size);
  return out;
}

}  // namespace testing_support
