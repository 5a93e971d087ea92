// Fuzz target for the last game setup's registry record: any 604 bytes (shorter inputs padded
// with zeros, longer ones cut) decode into a record whose names are terminated, which encodes
// again and decodes to the same record.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frontend_screens/setup_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  u8 bytes[kSkirmishRecordBytes] = {};
  std::memcpy(bytes, data, size < kSkirmishRecordBytes ? size : kSkirmishRecordBytes);
  CSkirmishRecord record;
  DecodeSkirmishRecord(bytes, record);
  if (record.map[kSkirmishNameBytes - 1] != 0 || record.gameType[kSkirmishNameBytes - 1] != 0) __builtin_trap();
  u8 again[kSkirmishRecordBytes];
  if (!EncodeSkirmishRecord(record, again)) __builtin_trap();
  CSkirmishRecord back;
  DecodeSkirmishRecord(again, back);
  // A decoded name may carry bytes after its terminator; the encoder keeps the name alone.
  if (std::strcmp(back.map, record.map) != 0 || std::strcmp(back.gameType, record.gameType) != 0 ||
      std::memcmp(back.options, record.options, sizeof record.options) != 0 ||
      std::memcmp(back.participants, record.participants, sizeof record.participants) != 0 ||
      std::memcmp(back.races, record.races, sizeof record.races) != 0 || back.randomPositions != record.randomPositions)
    __builtin_trap();
  return 0;
}
