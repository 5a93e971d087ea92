// Stream form of the object jobs.
#include "players/player_containers_jobs.h"

#include "core/stream.h"

// The fields are read in the order Save writes them. Each nested array is read only while the
// stream is good, so after an earlier failure both keep their contents.
void CObjectJob::Load(CStream& stream) {
  stream.ReadI32(jobId).ReadU32(settled);
  LoadObjectReference(stream, owner, kClassGeneric);
  stream.ReadI32(parameter);
  if (stream.IsGood()) watched.Load(stream);
  if (stream.IsGood()) successors.Load(stream);
}

void CObjectJob::Save(CStream& stream) {
  stream.WriteI32(jobId).WriteU32(settled);
  SaveObjectReference(stream, owner.Get());
  stream.WriteI32(parameter);
  watched.Save(stream);
  successors.Save(stream);
}
