// The overlay tick: every entry is reconciled with the game, and the marks are drawn again
// only when one changed.
#include "buildings/building.h"
#include "gamedata/class_ids.h"
#include "hud/cursor/cell_marks.h"
#include "hud/cursor/placement_cursor.h"
#include "objects/generic.h"
#include "objects/order.h"
#include "players/player.h"

namespace {

// Keeps the cursor's stored entries in step with the game at a counted interval. Tick hands each
// planned, unit, robot or building entry to its updater, which rebuilds or checks the marks
// against the live orders. The updater answers with change bits: 1 for marks to show, 2 for marks
// taken away, 0 for no change. The bits are joined over all entries and passed once to
// ApplyEntryChanges. RestoreMarks stands apart from this and writes everything again from stored
// state.
bool SameCells(const CMapPosArray& a, const CMapPosArray& b) {
  if (a.GetSize() != b.GetSize()) return false;
  for (i32 i = 0; i < a.GetSize(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
  return true;
}

bool SamePos(const CMapPos& a, const CMapPos& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// -1 stands for a mark without a ghost, so two marks that both lack one compare equal.
i32 RecordOf(const CCursorMark& mark) { return mark.ghost ? mark.ghost->recordId : -1; }

// Two marks show the same thing: same order or target, the same cells and points.
bool SameMark(const CCursorMark& a, const CCursorMark& b) {
  // The point is left out for kMarkTargetObject, so a mark on the same target does not count as
  // changed when only its point differs.
  return a.kind == b.kind && a.stage == b.stage && a.order.Get() == b.order.Get() &&
         a.target.Get() == b.target.Get() && RecordOf(a) == RecordOf(b) && a.x == b.x && a.y == b.y &&
         a.layer == b.layer && a.facing == b.facing && a.markerA == b.markerA && a.markerB == b.markerB &&
         SameCells(a.cells, b.cells) && SamePos(a.cornerA, b.cornerA) && SamePos(a.cornerB, b.cornerB) &&
         SamePos(a.progressCell, b.progressCell) && a.progressIndex == b.progressIndex &&
         (a.kind == kMarkTargetObject || SamePos(a.point, b.point));
}

// Hands every mark of from to to, leaving from empty.
void MoveMarks(CCursorMarkArray& from, CCursorMarkArray& to) {
  to.SetSize(0, -1, true);
  for (CCursorMark*& mark : from) {
    to.Add(mark);
    // The slot is cleared so that emptying from cannot touch a mark that to now holds.
    mark = nullptr;
  }
  from.SetSize(0, -1, true);
}

// Facing counts quarter turns, taken from a direction by >> 6: 128 gives 2 and 192 gives 3.
struct PlannedItem {
  i32 record;
  CMapPos site;
  i32 facing;
};

}  // namespace

void CPlacementCursor::Tick() {
  // The old value is tested, so a countdown of 10 skips ten calls and works on the eleventh.
  // ForceTick's 0 makes the very next call work.
  const i32 was = tickCountdown--;
  if (was > 0) return;
  tickCountdown = orderOverlaysOn ? 10 : 15;
  u32 bits = 0;
  for (i32 i = 0; i < entries.GetSize(); ++i) {
    CCursorEntry& entry = *entries[i];
    if (entry.kind == kEntryPlanned) bits |= UpdatePlannedEntry(entry);
    else if (entry.kind == kEntryUnit || entry.kind == kEntryRobot) bits |= UpdateUnitEntry(entry);
    else if (entry.kind == kEntryBuilding) bits |= UpdateBuildingEntry(entry);
  }
  if (bits) {
    ApplyEntryChanges(bits);
    return;
  }
  // Reached only when no entry changed, and only in the first state of a bridge mode, before a
  // start cell is chosen.
  if ((mode == kCursorModeWideBridge && state == 4) || (mode == kCursorModeNarrowBridge && state == 6))
    FollowVisibleRect();
}

// Gathers the sited orders and deliveries, drops marks that match none of them, then adds a mark
// for each item still without one. Marks that match stay untouched, so an unchanged plan returns
// 0.
u32 CPlacementCursor::UpdatePlannedEntry(CCursorEntry& entry) {
  if (!player) return 0;
  CGrowArray<PlannedItem, CUnsavedRecordTraits<PlannedItem>> wanted;
  for (const CProductionQueue& queue : player->GetPendingOrders()) {
    if (!queue.buildingFlag) continue;
    for (const CPurchaseOrder& item : queue.orders)
      if (item.siteFlag) wanted.Add({i32(queue.typeKey), item.site, item.direction >> 6});
  }
  for (const CPurchaseOrder& item : player->GetDeliveries())
    if (item.siteFlag) wanted.Add({item.recordId, item.site, item.direction >> 6});
  auto matches = [](const CCursorMark& mark, const PlannedItem& item) {
    return RecordOf(mark) == item.record && mark.x == item.site.x && mark.y == item.site.y &&
           mark.layer == item.site.z && mark.facing == item.facing;
  };
  u32 bits = 0;
  // Walking from the end keeps the indices still to be visited valid after RemoveAt.
  for (i32 k = entry.marks.GetSize() - 1; k >= 0; --k) {
    bool found = false;
    for (const PlannedItem& item : wanted) found |= matches(*entry.marks[k], item);
    if (found) continue;
    // The marker is taken off the map first, while the mark that says where it lies still exists.
    DrawMark(*entry.marks[k], false, false);
    entry.marks.RemoveAt(k);
    bits |= 2;
  }
  for (const PlannedItem& item : wanted) {
    bool found = false;
    for (const CCursorMark* mark : entry.marks) found |= matches(*mark, item);
    if (found) continue;
    CCursorEntry made;
    FillPlannedEntry(made);
    // The fill lists every item; the one wanted here is taken over, the rest let go.
    for (CCursorMark*& mark : made.marks) {
      if (!mark || !matches(*mark, item)) continue;
      entry.marks.Add(mark);
      // Clearing the slot leaves entry as the only holder when made goes out of scope.
      mark = nullptr;
      break;
    }
    bits |= 1;
  }
  if (bits) {
    plannedCount = wanted.GetSize();
  }
  return bits;
}

// Fills a fresh entry from the object and compares it mark by mark in order, so the same marks in
// another sequence count as a change. A vanished object answers 2 and leaves the entry as it is.
u32 CPlacementCursor::UpdateUnitEntry(CCursorEntry& entry) {
  CGeneric* object = entry.object.Get();
  if (!object) return 2;
  CCursorEntry fresh;
  fresh.flags = 0;
  FillUnitEntry(object, fresh, entry.kind);
  bool same = fresh.marks.GetSize() == entry.marks.GetSize();
  for (i32 i = 0; same && i < fresh.marks.GetSize(); ++i) same = SameMark(*fresh.marks[i], *entry.marks[i]);
  // The queue fields are copied before the early return, because they can change while the marks
  // stay the same.
  entry.queueIndex = fresh.queueIndex;
  entry.queueCount = fresh.queueCount;
  entry.repeat = fresh.repeat;
  if (same) return 0;
  // Going from two marks to none gives 2, from none to one gives 1, and from one set to a
  // different one gives 3.
  const u32 bits = (entry.marks.IsEmpty() ? 0u : 2u) | (fresh.marks.IsEmpty() ? 0u : 1u);
  // A selected robot's marks are shown by its selection entry; its own were never drawn.
  const bool drawn = !(entry.kind == kEntryRobot && (object->flags & (1u << 6)));
  // This must come before MoveMarks, which discards the old marks needed to find the markers to
  // erase.
  if (drawn) MarkEntry(entry, false);
  MoveMarks(fresh.marks, entry.marks);
  entry.flags = fresh.flags;
  return bits ? bits : 2;
}

// Only order points are checked. Kind 1 buildings follow their current point; for other kinds a
// point left over is erased and zeroed, with x of 0 meaning there is none.
u32 CPlacementCursor::UpdateBuildingEntry(CCursorEntry& entry) {
  CBuilding* building = AsBuilding(entry.object.Get());
  if (!building) return 0;
  u32 bits = 0;
  for (CCursorMark* mark : entry.marks) {
    if (mark->kind != kMarkOrderPoint) continue;
    if (building->GetBuildingKind() == 1) {
      CMapPos now{};
      building->GetOrderPoint(&now);
      if (SamePos(now, mark->point)) continue;
      // The old cell is erased before the point is overwritten, since nothing else here remembers
      // it.
      WriteCellMarker(mark->point.x, mark->point.y, mark->point.z, 0);
      mark->point = now;
      bits |= 3;
    } else if (mark->point.x != 0) {
      WriteCellMarker(mark->point.x, mark->point.y, mark->point.z, 0);
      mark->point = CMapPos{};
      bits |= 2;
    }
  }
  return bits;
}

// Installs the marker table, then writes the entries' marks and after them those of the current
// mode.
void CPlacementCursor::RestoreMarks() {
  InitPlacementMarkerTable();
  if (overlaysOn) MarkAllEntries(true);
  DrawModeMarks();
  Refresh();
}
