// Stream form of the prototype entries: the four footprints interleaved by direction.
#include "players/prototypes.h"

#include "core/stream.h"

// Reads and writes a prototype entry by position: the record, its template object, then the
// footprints. Load and Save must change together.
void CPrototypeEntry::Load(CStream& stream) {
  LoadRecordReference(stream, recordId);
  LoadObjectReference(stream, templateObject, kClassGeneric);
  // Each direction takes 8 + 8 + 4 + 4 = 24 bytes, so the four take 96.
  for (i32 d = 0; d < kPrototypeDirections; ++d) {
    stream.ReadU64(occupiedMasks[d]).ReadU64(secondMasks[d]);
    stream.ReadU32(footprintX[d]).ReadU32(footprintY[d]);
  }
}

void CPrototypeEntry::Save(CStream& stream) {
  SaveRecordReference(stream, recordId);
  SaveObjectReference(stream, templateObject.Get());
  for (i32 d = 0; d < kPrototypeDirections; ++d) {
    stream.WriteU64(occupiedMasks[d]).WriteU64(secondMasks[d]);
    stream.WriteU32(footprintX[d]).WriteU32(footprintY[d]);
  }
}
