// The stream helpers shared by the player's containers and the failure line of their loads.
#include "players/player_containers.h"

#include "core/stream.h"
#include "gamedata/parameter_streams.h"
#include "platform/diagnostics.h"

// Bounds the sizes that containers take from scripts and streams, and moves record ids to and from
// streams. A load reads its header first, which checks the count before any record is built, and
// calls FailContainerLoad at the first record that does not load.
i32 ClampScriptChosenSize(i64 requested) {
  if (requested < 0) return 0;
  return requested > kMaxScriptChosenSize ? kMaxScriptChosenSize : i32(requested);
}

bool ReadContainerHeader(CStream& stream, const char* container, u32 minRecordBytes, u32& count,
                         u32& growBy) {
  count = 0;
  growBy = 0;
  u32 declared = 0;
  stream.ReadU32(declared).ReadU32(growBy);
  if (!stream.IsGood()) {
    if (stream.GetState() != kStreamError) stream.SetState(kStreamFailed);
    platform::ReportProblem("Saved game: the %s end before their size", container);
    return false;
  }
  // Compared as signed, so a count of 0xFFFFFFFF is -1 and gives an empty container, not a
  // failure.
  if (i32(declared) < 1) return true;
  // With 100 bytes left and 12 per record, 8 records fit and a count of 9 fails. A minimum of 0 is
  // taken as 1 to avoid dividing by zero.
  const u64 bound = stream.BytesLeftBound() / (minRecordBytes ? minRecordBytes : 1);
  if (declared > kMaxArrayLoadCount || declared > bound) {
    stream.SetState(kStreamFailed);
    platform::ReportProblem("Saved game: %u %s announced, more than the stream can hold", declared,
                            container);
    return false;
  }
  count = declared;
  return true;
}

void FailContainerLoad(CStream& stream, const char* container, u32 index, u32 count) {
  if (stream.GetState() != kStreamError) stream.SetState(kStreamFailed);
  platform::ReportProblem("Saved game: the %s stop at record %u of %u: the stream is damaged",
                          container, index, count);
}

void SaveRecordReference(CStream& stream, i32 recordId) { WriteRecordId(stream, recordId); }

void LoadRecordReference(CStream& stream, i32& recordId) { ReadRecordId(stream, recordId); }

// An id of -1 becomes the key 0xFFFFFFFF, the highest in unsigned order.
void LoadRecordReference(CStream& stream, u32& key) {
  i32 id = -1;
  ReadRecordId(stream, id);
  key = u32(id);
}
