// Stream forms of the strikes under way and the callable strikes.
#include "players/player_containers_strikes.h"

#include "core/stream.h"

// Fields follow each other without padding: 4 for the countdown, 1 for the byte, 6 for the
// position, 4 for the record and 4 for the parameter make the 19 of kMinStreamBytes.
void CActiveStrike::Load(CStream& stream) {
  stream.ReadI32(countdown).ReadU8(byteParameter);
  target.Load(stream);
  LoadRecordReference(stream, strikeRecord);
  stream.ReadU32(parameter);
}

void CActiveStrike::Save(CStream& stream) {
  stream.WriteI32(countdown).WriteU8(byteParameter);
  target.Save(stream);
  SaveRecordReference(stream, strikeRecord);
  stream.WriteU32(parameter);
}

// The order must match Save exactly, since no field carries a tag. A single field out of step
// would shift the four values and the caption after it.
void CStrikeSupply::Load(CStream& stream) {
  stream.ReadI32(id).ReadI32(charges);
  LoadRecordReference(stream, projectileRecord);
  LoadRecordReference(stream, carrierRecord);
  for (u32& value : values) stream.ReadU32(value);
  stream.ReadU32(removeWhenUsedUp);
  ReadWideString(stream, caption);
  stream.ReadI32(warningEvent);
}

void CStrikeSupply::Save(CStream& stream) {
  stream.WriteI32(id).WriteI32(charges);
  SaveRecordReference(stream, projectileRecord);
  SaveRecordReference(stream, carrierRecord);
  for (u32 value : values) stream.WriteU32(value);
  stream.WriteU32(removeWhenUsedUp);
  WriteWideString(stream, caption);
  stream.WriteI32(warningEvent);
}
