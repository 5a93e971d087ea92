// The last game setup's registry record, field by field little-endian.
#include "frontend_screens/setup_registry.h"

#include <cstring>

#include "core/registry_settings.h"

namespace {

// Packs a game setup into a fixed block of bytes and back, and keeps that block as one binary
// value in the registry. Saving encodes first and writes only if that succeeded; loading reads
// first and then decodes. Both directions step through the numbers in the same order with
// NumberOf, so a change to the layout has to be made in both.
constexpr const char* kSaveKey = "Save";
constexpr const char* kSkirmishValue = "SkirmishConfig";
// The numbers start at 2 * 260 = 520; the 21 of them, four bytes each, end at 604, the record's
// size.
constexpr u32 kNumbersAt = 2 * kSkirmishNameBytes;

void PutI32(u8* at, i32 value) {
  for (int k = 0; k < 4; ++k) at[k] = u8(u32(value) >> (8 * k));
}

i32 GetI32(const u8* at) {
  return i32(u32(at[0]) | u32(at[1]) << 8 | u32(at[2]) << 16 | u32(at[3]) << 24);
}

// The numbers after the names, in record order: four options, eight participants, eight
// races and the box.
i32* NumberOf(CSkirmishRecord& record, i32 field, i32 k) {
  switch (field) {
    case 0: return &record.options[k];
    case 1: return &record.participants[k];
    case 2: return &record.races[k];
    default: return nullptr;
  }
}

}  // namespace

bool EncodeSkirmishRecord(const CSkirmishRecord& record, u8 out[kSkirmishRecordBytes]) {
  // Only the names' characters are copied below, so these zeroes supply their terminators and
  // padding.
  std::memset(out, 0, kSkirmishRecordBytes);
  const size_t mapLength = strnlen(record.map, kSkirmishNameBytes);
  const size_t typeLength = strnlen(record.gameType, kSkirmishNameBytes);
  if (mapLength >= kSkirmishNameBytes || typeLength >= kSkirmishNameBytes) return false;
  std::memcpy(out, record.map, mapLength);
  std::memcpy(out + kSkirmishNameBytes, record.gameType, typeLength);
  // NumberOf hands out writable pointers, which a const record cannot give.
  CSkirmishRecord copy = record;
  u32 at = kNumbersAt;
  for (i32 field = 0; field < 4; ++field) {
    const i32 count = field == 0 ? 4 : field == 3 ? 1 : 8;
    for (i32 k = 0; k < count; ++k, at += 4) {
      i32* number = NumberOf(copy, field, k);
      // A null pointer means the fourth field, the unsigned randomPositions.
      PutI32(out + at, number ? *number : i32(record.randomPositions));
    }
  }
  return true;
}

void DecodeSkirmishRecord(const u8 in[kSkirmishRecordBytes], CSkirmishRecord& record) {
  std::memcpy(record.map, in, kSkirmishNameBytes);
  record.map[kSkirmishNameBytes - 1] = 0;
  std::memcpy(record.gameType, in + kSkirmishNameBytes, kSkirmishNameBytes);
  record.gameType[kSkirmishNameBytes - 1] = 0;
  u32 at = kNumbersAt;
  for (i32 field = 0; field < 4; ++field) {
    const i32 count = field == 0 ? 4 : field == 3 ? 1 : 8;
    for (i32 k = 0; k < count; ++k, at += 4) {
      if (i32* number = NumberOf(record, field, k)) *number = GetI32(in + at);
      else record.randomPositions = u32(GetI32(in + at));
    }
  }
}

bool SaveSkirmishRecord(const CSkirmishRecord& record) {
  u8 bytes[kSkirmishRecordBytes];
  if (!EncodeSkirmishRecord(record, bytes)) return false;
  return CRegistryKeyPair(kSaveKey).WriteBinary(kSkirmishValue, bytes, kSkirmishRecordBytes);
}

bool LoadSkirmishRecord(CSkirmishRecord& record) {
  u8 bytes[kSkirmishRecordBytes];
  // On a failed read the caller's record keeps the values it had.
  if (!CRegistryKeyPair(kSaveKey).ReadBinary(kSkirmishValue, bytes, kSkirmishRecordBytes)) return false;
  DecodeSkirmishRecord(bytes, record);
  return true;
}
