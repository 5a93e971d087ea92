// Stream form of CPlayerRecord: every field in order.
#include "objects/player_record.h"

#include "core/stream.h"

namespace {

// The u32 fields before the name, in order; Record is const for writing.
template <class Record, class Fn>
void ForEachLeadingValue(Record& r, Fn&& each) {
  for (auto& v : r.counters) each(v);
  for (auto& v : r.buildingsDestroyed) each(v);
  for (auto& v : r.unitsDestroyed) each(v);
  for (auto& v : r.humansKilled) each(v);
  for (auto& v : r.humansByLevel) each(v);
  each(r.score);
  each(r.buildingsDestroyedSum);
  each(r.unitsDestroyedSum);
  each(r.humansKilledSum);
}

template <class Record, class Fn>
void ForEachIdentityValue(Record& r, Fn&& each) {
  each(r.ownerKind);
  each(r.speechFlag);
  each(r.playerBit);
  each(r.playerNumber);
  each(r.race);
  each(r.colourIndex);
  each(r.money);
}

}  // namespace

bool CPlayerRecord::Load(CStream& stream) {
  ForEachLeadingValue(*this, [&](u32& v) { stream.ReadU32(v); });
  ReadWideString(stream, name);
  ForEachIdentityValue(*this, [&](u32& v) { stream.ReadU32(v); });
  emblemFileId.Load(stream);
  return true;
}

bool CPlayerRecord::Save(CStream& stream) const {
  ForEachLeadingValue(*this, [&](u32 v) { stream.WriteU32(v); });
  WriteWideString(stream, name);
  ForEachIdentityValue(*this, [&](u32 v) { stream.WriteU32(v); });
  emblemFileId.Save(stream);
  return true;
}
