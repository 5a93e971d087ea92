// Field by field, little-endian, in the header's order.
#include "support/save_header_bytes.h"

#include "data_writers/le_bytes.h"
#include "support/level_writer.h"

namespace testing_support {

namespace {

// Builds a save header as one flat run of bytes, appending the fields in the order of the
// statements in BuildSaveHeader, so moving a statement changes the layout. Each of the two lists
// is preceded by its u32 entry count.
void PutRawBytes(std::vector<u8>& out, const u8* bytes, size_t count) {
  out.insert(out.end(), bytes, bytes + count);
}

}  // namespace

std::vector<u8> BuildSaveHeader(const SaveHeaderFields& fields) {
  std::vector<u8> out;
  PutU32(out, fields.contentTag);
  PutWideString(out, fields.description);
  for (u16 value : fields.time) {
    // The low byte goes first: 0x07D5 is written as D5 07.
    out.push_back(u8(value));
    out.push_back(u8(value >> 8));
  }
  PutWideString(out, fields.missionTitle);
  PutU32(out, fields.playTime);
  PutU32(out, u32(fields.parameterFiles.size()));
  for (const SavedParameterFile& file : fields.parameterFiles) {
    PutRawBytes(out, file.id, 16);
    PutString(out, file.name);
    PutWideString(out, file.display);
    PutU32(out, file.tag);
  }
  PutRawBytes(out, fields.terrainSetId, 16);
  PutU32(out, fields.playerCount);
  PutU32(out, u32(fields.worlds.size()));
  for (const SavedWorld& world : fields.worlds) {
    PutString(out, world.levelName);
    PutRawBytes(out, world.levelId, 16);
    // The cast keeps the bit pattern, so -1 goes in as 0xFFFFFFFF.
    for (i32 value : world.rect) PutU32(out, u32(value));
  }
  return out;
}

}  // namespace testing_support
