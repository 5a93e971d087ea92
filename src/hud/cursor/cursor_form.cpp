// The placement cursor's stream form, with its entries and marks, written inside the
// interface's stream. A damaged form fails the stream and leaves a hidden cursor without
// entries; nothing is half made.
#include "core/archive_stream.h"
#include "gamedata/class_ids.h"
#include "gamedata/parameter_streams.h"
#include "hud/cursor/cell_marks.h"
#include "hud/cursor/placement_cursor.h"
#include "objects/generic.h"
#include "objects/order.h"
#include "players/player.h"

namespace {

// Object references need an archive stream. Any other stream is marked as failed and null comes
// back, so callers must test the result before using it.
CArchiveStream* Archive(CStream& stream) {
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) stream.SetState(kStreamFailed);
  return archive;
}

// Just a good stream is changed, so a state set by an earlier error is kept.
void Fail(CStream& stream) {
  if (stream.IsGood()) stream.SetState(kStreamFailed);
}

void PutPos(CStream& stream, const CMapPos& p) {
  stream.WriteU16(p.x);
  stream.WriteU16(p.y);
  stream.WriteU16(p.z);
}

// A cell of the map on layer 0 or 1.
void GetPos(CStream& stream, CMapPos& p, u16 maxZ = 1) {
  // All three values are read before the check, and a bad one fails the stream but stays in p.
  // Callers go by the stream state, not by the value.
  stream.ReadU16(p.x);
  stream.ReadU16(p.y);
  stream.ReadU16(p.z);
  if (p.x >= kMapSize || p.y >= kMapSize || p.z > maxZ) Fail(stream);
}

void PutCells(CStream& stream, const CMapPosArray& cells) {
  WriteArrayHeader(stream, u32(cells.GetSize()), u32(cells.GetGrowBy()));
  for (const CMapPos& cell : cells) PutPos(stream, cell);
}

// The third value of a cell is its state (0..2) or its layer.
void GetCells(CStream& stream, CMapPosArray& cells) {
  u32 count = 0, growBy = 0;
  cells.RemoveAll();
  // Six is the size of a stored cell in bytes: three 16-bit values.
  if (!ReadArrayHeader(stream, 6, count, growBy)) return;
  // All bits set stands for a growth step of -1. For any other value the top bit is dropped so
  // that the step cannot turn negative: 0x80000010 becomes 16.
  cells.SetSize(0, growBy == 0xFFFFFFFFu ? -1 : i32(growBy & 0x7FFFFFFF));
  // The loop stops at the first bad read, so a damaged count does not keep adding cells.
  for (u32 i = 0; i < count && stream.IsGood(); ++i) {
    CMapPos cell{};
    GetPos(stream, cell, 2);
    cells.Add(cell);
  }
}

// Called for null references too, because Load expects one reference at each of these places.
void PutObject(CStream& stream, CObjectBase* object) {
  if (CArchiveStream* archive = Archive(stream)) archive->WriteReference(object);
}

template <class T>
void GetObject(CStream& stream, CObjectRef<T>& held, u32 classId) {
  // The old reference goes first, so a failed read leaves the holder empty instead of pointing at
  // an object from before the load.
  held.Release();
  CArchiveStream* archive = Archive(stream);
  if (!archive || !stream.IsGood()) return;
  held.Attach(ReadCountedObjectAs<T>(*archive, classId));
}

void GetI32(CStream& stream, i32& value) {
  // Signed values travel as unsigned words, so -1 is stored as 0xFFFFFFFF and comes back as -1.
  u32 v = 0;
  stream.ReadU32(v);
  value = i32(v);
}

}  // namespace

// Load reads the fields in exactly this order and width, and there are no tags between them, so a
// change here must be made there too. Fields a mark kind does not use are written all the same.
bool CCursorMark::Save(CStream& stream) const {
  stream.WriteU32(kind);
  stream.WriteU32(stage);
  PutObject(stream, order.Get());
  PutObject(stream, ghost.Get());
  for (i32 v : {x, y, layer, facing, validity, markerA, markerB}) stream.WriteU32(u32(v));
  PutCells(stream, cells);
  stream.WriteU32(ruleKind);
  stream.WriteU8(ruleFlags);
  PutPos(stream, cornerA);
  PutPos(stream, cornerB);
  PutPos(stream, progressCell);
  stream.WriteU32(u32(progressIndex));
  PutPos(stream, point);
  PutObject(stream, target.Get());
  return stream.IsGood();
}

bool CCursorMark::Load(CStream& stream) {
  stream.ReadU32(kind);
  stream.ReadU32(stage);
  // Fail does not leave the function; the remaining reads go on and the state of the stream
  // decides at the end.
  if (kind > kMarkKindLast || stage > kStageQueued) Fail(stream);
  GetObject(stream, order, kClassOrder);
  GetObject(stream, ghost, kClassGeneric);
  for (i32* v : {&x, &y, &layer, &facing, &validity, &markerA, &markerB}) GetI32(stream, *v);
  // The casts let one comparison catch both ends of the range, since -1 becomes 4294967295. Mark
  // kinds that do not use these fields pass with their zero defaults.
  if (u32(x) >= kMapSize || u32(y) >= kMapSize || u32(layer) > 1 || u32(facing) > 3) Fail(stream);
  GetCells(stream, cells);
  stream.ReadU32(ruleKind);
  stream.ReadU8(ruleFlags);
  GetPos(stream, cornerA);
  GetPos(stream, cornerB);
  GetPos(stream, progressCell);
  GetI32(stream, progressIndex);
  // -1 stands for an area not in progress, and 0 to 7 are the accepted sweep values of a current
  // mine order.
  if (progressIndex < -1 || progressIndex > 7) Fail(stream);
  GetPos(stream, point);
  GetObject(stream, target, kClassGeneric);
  return stream.IsGood();
}

bool CCursorEntry::Save(CStream& stream) const {
  stream.WriteU32(kind);
  stream.WriteU32(flags);
  PutObject(stream, object.Get());
  stream.WriteU32(u32(queueIndex));
  stream.WriteU32(u32(queueCount));
  stream.WriteU32(repeat);
  // The cast is there because this method is const while the Save of the array is not.
  const_cast<CCursorMarkArray&>(marks).Save(stream);
  return stream.IsGood();
}

bool CCursorEntry::Load(CStream& stream) {
  stream.ReadU32(kind);
  stream.ReadU32(flags);
  if (kind > kEntryBuilding) Fail(stream);
  GetObject(stream, object, kClassGeneric);
  GetI32(stream, queueIndex);
  GetI32(stream, queueCount);
  stream.ReadU32(repeat);
  // The marks are read just when all fields before them were good, so no element count is taken
  // from a failed stream.
  if (stream.IsGood()) marks.Load(stream);
  return stream.IsGood();
}

// Must match Load field by field. The entries are written near the end, each with its own marks,
// and the planned count follows them.
bool CPlacementCursor::Save(CStream& stream) const {
  stream.WriteU32(u32(tickCountdown));
  stream.WriteU8(mode);
  stream.WriteU8(layerMask);
  stream.WriteU32(objectMarker);
  stream.WriteU32(ruleKind);
  stream.WriteU8(ruleFlags);
  stream.WriteU32(validMarker);
  stream.WriteU32(invalidMarker);
  if (CArchiveStream* archive = Archive(stream)) archive->WriteReference(player);
  stream.WriteU8(state);
  PutCells(stream, cells);
  PutPos(stream, position);
  PutPos(stream, secondPoint);
  stream.WriteU8(result);
  WriteRecordId(stream, recordId);
  stream.WriteU32(spareWord);
  PutObject(stream, ghost.Get());
  stream.WriteU32(u32(facing));
  // Each 64-bit mask is stored as two words, the low one first.
  stream.WriteU32(u32(footprintMask));
  stream.WriteU32(u32(footprintMask >> 32));
  stream.WriteU32(u32(footprintSecondMask));
  stream.WriteU32(u32(footprintSecondMask >> 32));
  stream.WriteU32(u32(footprintX));
  stream.WriteU32(u32(footprintY));
  PutObject(stream, secondReference.Get());
  for (i32 v : {visibleRect.x0, visibleRect.y0, visibleRect.x1, visibleRect.y1}) stream.WriteU32(u32(v));
  stream.WriteU32(overlaysOn);
  stream.WriteU32(orderOverlaysOn);
  const_cast<CCursorEntryArray&>(entries).Save(stream);
  stream.WriteU32(u32(plannedCount));
  return stream.IsGood();
}

bool CPlacementCursor::Load(CStream& stream) {
  // The ghost and the entries of the running cursor are dropped before anything is read, so old
  // and loaded ones never mix.
  ReleaseGhost();
  ClearEntries();
  GetI32(stream, tickCountdown);
  stream.ReadU8(mode);
  stream.ReadU8(layerMask);
  stream.ReadU32(objectMarker);
  stream.ReadU32(ruleKind);
  stream.ReadU8(ruleFlags);
  stream.ReadU32(validMarker);
  stream.ReadU32(invalidMarker);
  if (mode > kCursorModeLast) Fail(stream);
  // Cleared first so that a failed read cannot leave the previous player attached.
  player = nullptr;
  CArchiveStream* archive = Archive(stream);
  if (archive && stream.IsGood()) player = ReadObjectAs<CPlayer>(*archive, kClassPlayer);
  stream.ReadU8(state);
  if (state > kCursorStateLast) Fail(stream);
  GetCells(stream, cells);
  GetPos(stream, position);
  GetPos(stream, secondPoint);
  stream.ReadU8(result);
  ReadRecordId(stream, recordId);
  stream.ReadU32(spareWord);
  GetObject(stream, ghost, kClassGeneric);
  GetI32(stream, facing);
  if (u32(facing) > 3) Fail(stream);
  u32 words[4] = {};
  for (u32& w : words) stream.ReadU32(w);
  // The low word comes first: 1 followed by 2 gives 0x200000001.
  footprintMask = u64(words[0]) | u64(words[1]) << 32;
  footprintSecondMask = u64(words[2]) | u64(words[3]) << 32;
  GetI32(stream, footprintX);
  GetI32(stream, footprintY);
  GetObject(stream, secondReference, 0);
  for (i32* v : {&visibleRect.x0, &visibleRect.y0, &visibleRect.x1, &visibleRect.y1}) GetI32(stream, *v);
  stream.ReadU32(overlaysOn);
  stream.ReadU32(orderOverlaysOn);
  if (stream.IsGood()) entries.Load(stream);
  GetI32(stream, plannedCount);
  // The checks above just mark the stream, so this single test covers them all, including a
  // failure inside an entry or a mark.
  if (stream.IsGood()) return true;
  // Nothing of a damaged form stays: a hidden cursor without entries or ghost.
  ReleaseGhost();
  ClearEntries();
  cells.RemoveAll();
  state = 0;
  mode = 0;
  return false;
}
