// The last game setup as the registry keeps it: one binary value "SkirmishConfig" of 604 bytes
// under the product key's "Save" subkey, written at Start and offered again when the setup
// screen opens.
#pragma once

#include "platform/types.h"

inline constexpr u32 kSkirmishRecordBytes = 604;
inline constexpr u32 kSkirmishNameBytes = 260;

struct CSkirmishRecord {
  char map[kSkirmishNameBytes] = {};       // the registered file name of the map's id
  char gameType[kSkirmishNameBytes] = {};  // that of the game type's script
  i32 options[4] = {-1, -1, -1, -1};       // -1: hidden or without a selection
  i32 participants[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  i32 races[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // -1 also for a race the map fixes
  u32 randomPositions = 0;  // the check box's state bit (8) when ticked
};

// False for a name of 260 characters or more, which the field cannot hold: such a record is
// not written at all rather than stored with a cut name that would name another file.
bool EncodeSkirmishRecord(const CSkirmishRecord& record, u8 out[kSkirmishRecordBytes]);
// Names are cut at their field's end when their terminator is missing.
void DecodeSkirmishRecord(const u8 in[kSkirmishRecordBytes], CSkirmishRecord& record);

bool SaveSkirmishRecord(const CSkirmishRecord& record);
// False when neither scope holds a binary value of exactly 604 bytes.
bool LoadSkirmishRecord(CSkirmishRecord& record);
