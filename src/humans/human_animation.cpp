// Reading a human's animation record.
#include "humans/human_animation.h"

#include "core/trace_log.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_types.h"

namespace {

// Copies one animation record out of the parameter database once its id, group kind and field
// count have passed the checks. The 41 fields are 2 walk bases, 17 first/last pairs, 2 firing
// poses and 3 seat firing poses.
constexpr i32 kAnimationRecordValues = 41;

// A divisor of 0 in a record would stop the walk cycle; it counts as 1, told once.
u32 Divisor(u32 value) {
  static bool told = false;
  if (value != 0) return value;
  if (!told) WriteTraceLog("Animation record with a walk-cycle base of 0: taken as 1\n");
  told = true;
  return 1;
}

}  // namespace

CAnimationRecord ReadAnimationRecord(i32 recordId) {
  CAnimationRecord out;
  const CRecordEntry* entry = recordId < 0 ? nullptr : GetRecordEntry(recordId);
  const CRecordGroupTable& groups = GetRecordGroups();
  // The high half of the id is the group: 0x00030005 lies in group 3. A negative id has a null
  // entry, which ends the test below before groups is indexed.
  const i32 group = recordId >> 16;
  if (!entry || group >= groups.GetSize() || groups[group].kind != kGroupKindNamedData ||
      entry->GetFieldCount() != kAnimationRecordValues)
    return out;
  out.walkBase[0] = Divisor(entry->GetValue(0));
  out.walkBase[1] = Divisor(entry->GetValue(1));
  for (i32 k = 0; k < kHumanAnimations; ++k) {
    // Animation 3 takes fields 8 and 9; animation 16 ends at 35, just before the firing poses.
    out.first[k] = entry->GetValue(2 + 2 * k);
    out.last[k] = entry->GetValue(3 + 2 * k);
  }
  out.firePose[0] = entry->GetValue(36);
  out.firePose[1] = entry->GetValue(37);
  for (i32 r = 0; r < 3; ++r) out.seatFirePose[r] = entry->GetValue(38 + r);
  return out;
}
