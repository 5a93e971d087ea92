// The least placement cursor's stream form: every field as a fresh cursor holds it.
#include "hud/placement_cursor.h"

#include "core/archive_stream.h"
#include "gamedata/class_ids.h"
#include "gamedata/parameter_streams.h"
#include "players/player.h"

namespace {

// The fields before the player: u32, u8, u8, u32, u32, u8, u32, u32.
constexpr u8 kHeadWidths[] = {4, 1, 1, 4, 4, 1, 4, 4};
// Each value is read in its width and must be 0 (a fresh cursor's).
void ReadZeros(CStream& stream, const u8* widths, i32 count) {
  for (i32 i = 0; i < count; ++i) {
    u32 value = 0;
    if (widths[i] == 1) {
      u8 v = 0;
      stream.ReadU8(v);
      value = v;
    } else if (widths[i] == 2) {
      u16 v = 0;
      stream.ReadU16(v);
      value = v;
    } else {
      stream.ReadU32(value);
    }
    if (stream.IsGood() && value != 0) stream.SetState(kStreamFailed);
  }
}

void WriteZeros(CStream& stream, const u8* widths, i32 count) {
  for (i32 i = 0; i < count; ++i) {
    if (widths[i] == 1)
      stream.WriteU8(0);
    else if (widths[i] == 2)
      stream.WriteU16(0);
    else
      stream.WriteU32(0);
  }
}

// After the player: state u8; cells count, grow-by; position and second point (six u16);
// result u8.
constexpr u8 kMiddleWidths[] = {1, 4, 4, 2, 2, 2, 2, 2, 2, 1};
// After the ghost: facing, two 8-byte masks (four u32), two offsets.
constexpr u8 kGhostWidths[] = {4, 4, 4, 4, 4, 4, 4};
// After the second reference: rectangle, the two overlay switches, entries count and grow-by,
// planned count.
constexpr u8 kTailWidths[] = {4, 4, 4, 4, 4, 4, 4, 4, 4};

// A null object reference; an object here is something a fresh cursor does not hold.
void ReadNullReference(CStream& stream) {
  u32 token = 0;
  stream.ReadU32(token);
  if (stream.IsGood() && token != 0) stream.SetState(kStreamFailed);
}

}  // namespace

bool CPlacementCursor::Load(CStream& stream) {
  ReadZeros(stream, kHeadWidths, sizeof kHeadWidths);
  player = nullptr;
  if (CArchiveStream* archive = AsArchiveStream(stream))
    player = stream.IsGood() ? ReadObjectAs<CPlayer>(*archive, kClassPlayer) : nullptr;
  else
    stream.SetState(kStreamFailed);
  ReadZeros(stream, kMiddleWidths, sizeof kMiddleWidths);
  i32 record = -1;
  ReadRecordId(stream, record);
  if (stream.IsGood() && record != -1) stream.SetState(kStreamFailed);
  ReadZeros(stream, kHeadWidths, 1);  // spare word
  ReadNullReference(stream);          // ghost
  ReadZeros(stream, kGhostWidths, sizeof kGhostWidths);
  ReadNullReference(stream);          // second reference
  ReadZeros(stream, kTailWidths, sizeof kTailWidths);
  return stream.IsGood();
}

bool CPlacementCursor::Save(CStream& stream) const {
  WriteZeros(stream, kHeadWidths, sizeof kHeadWidths);
  if (CArchiveStream* archive = AsArchiveStream(stream))
    archive->WriteReference(player);
  else
    stream.SetState(kStreamFailed);
  WriteZeros(stream, kMiddleWidths, sizeof kMiddleWidths);
  WriteRecordId(stream, -1);
  WriteZeros(stream, kHeadWidths, 1);
  stream.WriteU32(0);
  WriteZeros(stream, kGhostWidths, sizeof kGhostWidths);
  stream.WriteU32(0);
  WriteZeros(stream, kTailWidths, sizeof kTailWidths);
  return stream.IsGood();
}
