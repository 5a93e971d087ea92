/*
 * Reads a destruction sequence's sinking delay and duration from its record, after checking that
 * it is a sequence that sinks.
 */
#include "effects/sinking_timing.h"

#include "gamedata/class_ids.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"

bool SinkingTiming(i32 sequenceId, i32& delay, i32& ticks) {
  const CRecordEntry* entry = sequenceId >= 0 ? GetRecordEntry(sequenceId) : nullptr;
  // Each false return leaves delay and ticks as the caller set them.
  if (!entry || !IsOfClass(entry->GetValue(kValueClassId), kClassEffectSequencer)) return false;
  if (entry->GetValue(kValueSequenceSinks) == 0) return false;
  delay = i32(entry->GetValue(kValueSequenceSinkDelay));
  ticks = i32(entry->GetValue(kValueSequenceSinkingTicks));
  return true;
}
