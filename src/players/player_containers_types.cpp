// Stream forms of the per-type records: count limits, standing orders, script answers.
#include "players/player_containers_types.h"

#include "core/stream.h"

void CTypeCountLimit::Load(CStream& stream) {
  LoadRecordReference(stream, typeKey);
  stream.ReadI32(limit).ReadI32(count);
}

// The cast suits the reference writer and keeps all 32 bits, so a key of 0x80000000 or more passes
// as a negative number.
void CTypeCountLimit::Save(CStream& stream) {
  SaveRecordReference(stream, i32(typeKey));
  stream.WriteI32(limit).WriteI32(count);
}

void CStandingOrder::Load(CStream& stream) { stream.ReadU32(commandId).ReadU32(value); }

void CStandingOrder::Save(CStream& stream) { stream.WriteU32(commandId).WriteU32(value); }

// A failed key read ends the load before the nested array, whose size would otherwise come from a
// broken stream. Save needs no such test and writes the key and then the pairs, the order expected
// here.
void CStandingOrderSet::Load(CStream& stream) {
  LoadRecordReference(stream, typeKey);
  if (stream.IsGood()) orders.Load(stream);
}

void CStandingOrderSet::Save(CStream& stream) {
  SaveRecordReference(stream, i32(typeKey));
  orders.Save(stream);
}

void CScriptCommandInfo::Load(CStream& stream) {
  LoadRecordReference(stream, recordId);
  stream.ReadU32(offersCommand13).ReadU32(offersCommand54);
}

void CScriptCommandInfo::Save(CStream& stream) {
  SaveRecordReference(stream, recordId);
  stream.WriteU32(offersCommand13).WriteU32(offersCommand54);
}
