// Stream form of CPlayerRecord: every field in order.
#include "core/player_record.h"

#include "core/stream.h"

namespace {

// The u32 fields before the name, in order; Record is const for writing.
template <class Record, class Fn>
void ForEachLeadingValue(Record& r, Fn&& each) {
  for (auto& v : r.values14) each(v);
  for (auto& v : r.groups3x3) each(v);
  for (auto& v : r.values2) each(v);
  for (auto& group : r.groups3x16)
    for (auto& v : group) each(v);
  for (auto& v : r.values9) each(v);
  for (auto& v : r.values4) each(v);
}

}  // namespace

bool CPlayerRecord::Load(CStream& stream) {
  ForEachLeadingValue(*this, [&](u32& v) { stream.ReadU32(v); });
  ReadWideString(stream, name);
  for (u32& v : values7) stream.ReadU32(v);
  identifier.Load(stream);
  return true;
}

bool CPlayerRecord::Save(CStream& stream) const {
  ForEachLeadingValue(*this, [&](u32 v) { stream.WriteU32(v); });
  WriteWideString(stream, name);
  for (u32 v : values7) stream.WriteU32(v);
  identifier.Save(stream);
  return true;
}
