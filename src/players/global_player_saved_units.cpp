// The slot's saved-unit operations: saving units of a world into buffers, restoring them at a
// place of another, and appending, moving and sorting buffers.
#include <algorithm>
#include <cstdlib>

#include "gamedata/level.h"
#include "objects/commandable_object.h"
#include "objects/object_creation.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_object_queries.h"

namespace {

// Keeps numbered buffers of unit records for one slot and turns those records back into new units
// in the world of whichever player is passed in. The ways of saving all end in SaveUnitToBuffer,
// which appends one record; the ways of restoring end in RestoreSavedUnit, which makes and places
// one unit. The remaining operations copy, move, drop or sort records without touching live units.
// A buffer comes into being when first written to, and a missing one reads as empty. A record id
// of -1 stands for any record throughout.
CCommandableObject* AsSavable(CGeneric* object) { return dynamic_cast<CCommandableObject*>(object); }

bool Matches(const SavedUnitRecord& unit, i32 recordId) {
  return recordId == -1 || unit.recordId == recordId;
}

bool WithinArea(CGeneric& unit, i32 x, i32 y, i32 layer, i32 radius) {
  // An x of -1 alone switches the area test off, so y, layer and radius are not looked at then.
  if (x == -1) return true;
  if (i32(unit.position.z) != layer) return false;
  const i32 dx = std::abs(unit.GetCellX() - x);
  const i32 dy = std::abs(unit.GetCellY() - y);
  // Distance without a square root: the longer side plus half the shorter. With dx 6 and dy 4 it
  // is 6 + 2 = 8, so radius 8 takes the unit and radius 7 does not.
  return std::max(dx, dy) + std::min(dx, dy) / 2 <= radius;
}

}  // namespace

// Returns the new record's index. 0 is also the answer for an object that cannot be saved; that
// test comes before the removal, so such an object leaves the old buffer as it was.
i32 CGlobalPlayer::SaveUnitToBuffer(i32 bufferId, CGeneric* unit, i32 replace) {
  CCommandableObject* savable = AsSavable(unit);
  if (!savable) return 0;
  if (replace) savedUnitBuffers.Remove(bufferId);
  CSavedUnitArray& units = savedUnitBuffers.FindOrAdd(bufferId).units;
  // Taken before AddNew, so it is the position the new record gets: 3 in a buffer that held three.
  const i32 index = units.GetSize();
  savable->FillSavedUnit(units.AddNew().unit);
  return index;
}

i32 CGlobalPlayer::SaveUnit(i32 bufferId, i32 append, CGeneric* unit) {
  if (!unit || !unit->IsActive()) return 0;
  return SaveUnitToBuffer(bufferId, unit, append == 0);
}

// A human is not recorded directly: a squad holding a copy of it is made, recorded, and let go on
// return. Without a squad the buffer stays unchanged, even when append is 0.
i32 CGlobalPlayer::SaveHuman(i32 bufferId, i32 append, CGeneric* human) {
  if (!human || !IsOfClass(human->GetClassId(), kClassHuman)) return 0;
  CRefPtr<CGeneric> squad;
  squad.Attach(savedUnitParts->SquadHoldingCopy(*human));
  return squad ? SaveUnitToBuffer(bufferId, squad.Get(), append == 0) : 0;
}

i32 CGlobalPlayer::SaveUnitsFromArea(CPlayer* worldPlayer, i32 bufferId, i32 append, i32 x, i32 y,
                                     i32 layer, i32 radius, i32 recordId) {
  // Cleared once here, before the player is checked, and each unit is then appended. Replacing per
  // unit would keep just the last one.
  if (!append) savedUnitBuffers.Remove(bufferId);
  // The result is the buffer's total, not the number added: three old records and two new ones
  // give 5.
  i32 count = append ? savedUnitBuffers.CountOf(bufferId) : 0;
  if (!worldPlayer) return count;
  CObjectList list = worldPlayer->units;
  for (i32 i = -1; NextLive(list, i);) {
    CGeneric* unit = AsGenericOrNull((*list)[i].Get());
    if (!unit || !unit->IsActive() || (recordId != -1 && unit->recordId != recordId)) continue;
    // Objects that cannot be saved are dropped here because SaveUnitToBuffer would add nothing for
    // them and the count would run ahead of the buffer.
    if (!WithinArea(*unit, x, y, layer, radius) || !AsSavable(unit)) continue;
    SaveUnitToBuffer(bufferId, unit, 0);
    ++count;
  }
  return count;
}

i32 CGlobalPlayer::SaveUnits(CPlayer* worldPlayer, i32 bufferId, i32 append, i32 recordId) {
  return SaveUnitsFromArea(worldPlayer, bufferId, append, -1, -1, -1, -1, recordId);
}

i32 CGlobalPlayer::GetSavedUnitsCount(i32 bufferId, i32 recordId) {
  CSavedUnitBuffer* buffer = savedUnitBuffers.Find(bufferId);
  if (!buffer) return 0;
  if (recordId == -1) return buffer->units.GetSize();
  return i32(std::count_if(buffer->units.begin(), buffer->units.end(),
                           [recordId](const CSavedUnitEntry& e) { return e.unit.recordId == recordId; }));
}

// The unit is created first because the search for a free place needs the unit itself. If no place
// is found, made drops its reference on return and nothing has been placed.
bool CGlobalPlayer::RestoreSavedUnit(CPlayer* worldPlayer, const SavedUnitRecord& saved, i32 x,
                                     i32 y, i32 layer) {
  if (!worldPlayer || !worldPlayer->world || saved.recordId == -1) return false;
  CRefPtr<CGeneric> made;
  made.Attach(CreateObjectFromRecord(saved.recordId, worldPlayer, 1));
  CCommandableObject* unit = AsSavable(made.Get());
  i32 cellX = 0, cellY = 0;
  if (!unit || !playerObjectQueries->FindFreeUnitPlace(*worldPlayer->world, *unit, layer, x, y,
                                                       cellX, cellY))
    return false;
  unit->ApplySavedUnit(saved);
  unit->PlaceAtCell(cellX, cellY, layer, 0, 1);
  unit->ApplySavedAmmo(saved);
  return true;
}

i32 CGlobalPlayer::RestoreUnitsAt(CPlayer* worldPlayer, i32 bufferId, i32 x, i32 y, i32 layer,
                                  i32 recordId, i32 skip, i32 max) {
  CSavedUnitBuffer* buffer = savedUnitBuffers.Find(bufferId);
  if (!buffer || max == 0) return 0;
  // A restored unit may save units itself; the walk keeps to a copy.
  std::vector<SavedUnitRecord> matches;
  for (const CSavedUnitEntry& entry : buffer->units)
    if (Matches(entry.unit, recordId)) matches.push_back(entry.unit);
  i32 restored = 0;
  // Skip counts matching records, not buffer positions, and a negative skip acts as 0.
  for (i32 n = std::max(skip, 0); n < i32(matches.size()); ++n) {
    if (RestoreSavedUnit(worldPlayer, matches[size_t(n)], x, y, layer)) ++restored;
    // Only successes count toward max: with five matches, skip 1 and max 2, a failure at match 1
    // makes the walk go on to matches 2 and 3. A negative max is never reached, so every remaining
    // match is tried.
    if (restored == max) break;
  }
  return restored;
}

i32 CGlobalPlayer::RestoreUnitsAt(CPlayer* worldPlayer, i32 bufferId, i32 x, i32 y, i32 layer) {
  return RestoreUnitsAt(worldPlayer, bufferId, x, y, layer, -1, 0, savedUnitBuffers.CountOf(bufferId));
}

void CGlobalPlayer::ResetSavedUnits(i32 bufferId) { savedUnitBuffers.Remove(bufferId); }

i32 CGlobalPlayer::AppendSavedUnitsBuffer(i32 to, i32 from) {
  if (!savedUnitBuffers.Find(from)) return savedUnitBuffers.CountOf(to);
  savedUnitBuffers.FindOrAdd(to);
  // Found again: adding the target may have moved the source. Into itself it doubles.
  CSavedUnitArray& target = savedUnitBuffers.Find(to)->units;
  CSavedUnitArray& source = savedUnitBuffers.Find(from)->units;
  // Fixed before the loop; when a buffer is appended to itself the source grows too, and a live
  // size would never be reached. Three records become six.
  const i32 count = source.GetSize();
  for (i32 i = 0; i < count; ++i) {
    CSavedUnitEntry& copy = target.AddNew();
    // The source is indexed after AddNew, since for a buffer appended to itself the growth may
    // have moved its records.
    copy.unit = source[i].unit;
  }
  return target.GetSize();
}

i32 CGlobalPlayer::MoveSavedUnitsBuffer(i32 to, i32 from, i32 append, i32 recordId, i32 skip,
                                        i32 max) {
  if (!savedUnitBuffers.Find(from)) return savedUnitBuffers.CountOf(to);
  if (to == from) return savedUnitBuffers.CountOf(to);
  savedUnitBuffers.FindOrAdd(to);
  CSavedUnitArray& target = savedUnitBuffers.Find(to)->units;
  CSavedUnitArray& source = savedUnitBuffers.Find(from)->units;
  // Comes before the test of max, so a move of zero records without append still empties the
  // target.
  if (!append) target.RemoveAll();
  if (max == 0) return target.GetSize();
  i32 matched = 0, moved = 0;
  for (i32 i = 0; i < source.GetSize() && (max < 0 || moved < max);) {
    // Only matching records advance the counter. With skip 1 and records A, B, A, A, asking for A
    // leaves the first A and B and moves the last two.
    if (!Matches(source[i].unit, recordId) || matched++ < skip) {
      ++i;
      continue;
    }
    CSavedUnitEntry& entry = target.AddNew();
    std::swap(entry.unit, source[i].unit);
    // The next record slides into position i, so i is not advanced here. The swap above already
    // took the contents out.
    source.RemoveAt(i);
    ++moved;
  }
  return target.GetSize();
}

void CGlobalPlayer::SortSavedUnitsBuffer(i32 bufferId, u32 flags) {
  if (CSavedUnitBuffer* buffer = savedUnitBuffers.Find(bufferId)) SortSavedUnits(buffer->units, flags);
}
