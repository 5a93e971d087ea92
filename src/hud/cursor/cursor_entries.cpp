// The overlay entries of the placement cursor: how marks are made from orders, works and
// planned buildings, drawn, and kept for the selection, the build robots and the player.
#include "hud/cursor/cursor_entries.h"

#include <algorithm>

#include "buildings/building.h"
#include "buildings/building_player_links.h"
#include "core/object_list.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "humans/platoon.h"
#include "hud/game_interface_command_start.h"
#include "hud/cursor/cell_marks.h"
#include "hud/cursor/placement_cursor.h"
#include "hud/cursor/placement_world.h"
#include "hud/interface_settings.h"
#include "objects/cell_line.h"
#include "objects/commandable_object.h"
#include "objects/command_definitions.h"
#include "objects/generic.h"
#include "objects/object_creation.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "players/player.h"
#include "units/build_robot.h"
#include "units/construction_placement.h"
#include "units/miner.h"
#include "units/unit.h"

namespace {

// A null object gives false, so callers can pass the raw result of a reference or selection slot
// without testing it first.
bool Is(CGeneric* object, u32 classId) { return object && IsOfClass(object->GetClassId(), classId); }

bool SelectedFlag(CGeneric* object) { return object && (object->flags & kFlagSelected) != 0; }

CMapPos FirstPoint(const COrder& order) { return {order.firstPoint[0], order.firstPoint[1], order.firstPoint[2]}; }
CMapPos SecondPoint(const COrder& order) {
  return {order.secondPoint[0], order.secondPoint[1], order.secondPoint[2]};
}

// x and y are ordered independently, so (9,2) and (3,7) become (3,2) and (9,7). The z of each
// point stays where it was; DrawMark later takes the layer of a mine area from cornerA.z.
void SortCorners(CMapPos& a, CMapPos& b) {
  if (a.x > b.x) std::swap(a.x, b.x);
  if (a.y > b.y) std::swap(a.y, b.y);
}

// The braces follow the field order of CCellRules: kind, flags, valid marker, invalid marker.
// Command 29 therefore shows 18 on good cells and 19 on bad ones. mineFlags matters for commands
// 35 to 38; the others ignore it, which is why MarkFromBuildOrder can pass a plain 1.
CCellRules RulesOf(u32 command, u8 mineFlags) {
  switch (command) {
    case 29: return {1, 0x18, 18, 19};
    case 30: return {1, 0x18, 16, 17};
    case 31: return {1, 0x11, 20, 21};
    case 32: return {1, 0x11, 16, 17};
    case 35:
    case 36:
    case 37:
    case 38: return {1, mineFlags, 27, 28};
    default: return {};
  }
}

i32 OrderMarker(u32 command) {
  if (command == 7 || command == 21) return 10;
  if (command == 10 || command == 11 || command == 25) return 30;
  if (command == 14) return 32;
  return 31;
}

void ClearMarks(CCursorEntry& entry) {
  entry.marks.SetSize(0, -1, true);
}

COwnedObject* Owned(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassOwnedObject) ? AsOwnedObject(object) : nullptr;
}

// The interface's placement-cursor option is the switch of the build robots' works.
bool RobotWorksShown() { return PlacementCursorOption != 0; }

// The order a unit or platoon carries out now, null for none.
COrder* OrderUnderWay(CGeneric* object) {
  // A null object fails both casts and ends at the null return, which AppendMarkFrom accepts as
  // having nothing to mark.
  if (auto* platoon = dynamic_cast<CPlatoon*>(object)) return platoon->GetCurrentOrder();
  if (auto* commandable = dynamic_cast<CCommandableObject*>(object)) return commandable->GetCurrentOrder();
  return nullptr;
}

}  // namespace

// The same routine draws and erases: with on false it visits the cells the mark describes and
// clears them. The geometry of a mark must therefore stay unchanged between the two calls, or
// markers remain in cells that nothing remembers. Robot entries skip mine lines, order points and
// targets, and show just the works themselves.
void CPlacementCursor::DrawMark(CCursorMark& mark, bool on, bool isRobotEntry) {
  const CMarkWorld world = PlacementWorldOf(player);
  switch (mark.kind) {
    case kMarkFootprint:
      MarkObjectFootprint(world.rect, mark.ghost.Get(), CMapPos{u16(mark.x), u16(mark.y), u16(mark.layer)},
                          mark.facing, mark.validity, on);
      break;
    case kMarkWorkLine: MarkLineCells(world, mark.cells, mark.layer, mark.markerA, mark.markerB, on); break;
    case kMarkBridgeSpan: MarkBridgeCells(world, mark.cells, mark.layer, on); break;
    case kMarkMineLine:
      if (!isRobotEntry)
        MarkValidatedLineCells(world, mark.cells, mark.ruleKind, mark.ruleFlags, mark.markerA, mark.markerB, on);
      break;
    case kMarkMineArea:
      // A progress index of -1 means the whole area is still ahead; any other value is the sweep
      // of the miner at progressCell. Both area routines take the invalid marker before the valid
      // one, so markerB is passed first here, the reverse of the line routines above.
      if (mark.progressIndex == -1)
        MarkAreaCells(world, mark.cornerA, mark.cornerB, mark.cornerA.z, mark.ruleKind, mark.ruleFlags, mark.markerB,
                      mark.markerA, on);
      else
        MarkPartialArea(world, mark.cornerA, mark.cornerB, mark.cornerA.z, mark.progressCell, mark.progressIndex,
                        mark.ruleKind, mark.ruleFlags, mark.markerB, mark.markerA, on);
      break;
    case kMarkOrderPoint:
      if (isRobotEntry) break;
      // Drawing is held back in this cursor state, but clearing still goes through, so a marker
      // written earlier can be removed.
      if (on && mode == kCursorModeObjectType && state == 1) break;
      WriteCellMarker(mark.point.x, mark.point.y, mark.point.z, on ? 15 : 0);
      break;
    case kMarkTargetObject: {
      if (isRobotEntry) break;
      // A free mark holds its target itself. A mark made from an order asks the order at each
      // draw, so it follows a change of target and sees null once the order has none.
      CGeneric* target = mark.stage == kStageFree ? mark.target.Get() : (mark.order ? mark.order->GetTarget() : nullptr);
      if (on) {
        if (!target || !target->IsInitialized()) break;
        CPlayer* owner = target->GetPlayer() ? AsPlayer(target->GetPlayer()) : nullptr;
        if (owner && player && owner->world != player->world) break;
        const CMapPos at = target->position;
        const CMapPos cell{u16(at.CellX()), u16(at.CellY()), u16(at.Layer())};
        // point is the cell written last. When the target has moved, say from (10,10) to (11,10),
        // the old cell is cleared before point takes the new one; in the other order the marker at
        // (10,10) would stay behind.
        if (cell.x != mark.point.x || cell.y != mark.point.y || cell.z != mark.point.z) {
          WriteCellMarker(mark.point.x, mark.point.y, mark.point.z, 0);
          mark.point = cell;
        }
        // This test comes after the move above, so point is up to date even when an aircraft on
        // the ground gets no marker.
        if (target->IsAircraft() && !target->IsFlying()) break;
      }
      // Clearing relies on point alone, so it works even when the target is already gone.
      WriteCellMarker(mark.point.x, mark.point.y, mark.point.z, on ? u32(mark.markerA) : 0);
      break;
    }
    case kMarkTargetPoint:
      if (!isRobotEntry) WriteCellMarker(mark.point.x, mark.point.y, mark.point.z, on ? u32(mark.markerA) : 0);
      break;
    default: break;
  }
}

void CPlacementCursor::MarkEntry(CCursorEntry& entry, bool on) {
  const bool robot = entry.kind == kEntryRobot;
  // SyncSelectionEntries gives a selected build robot of the player a unit entry as well, with the
  // same works. The robot entry then stays out of the cells, so the two do not write and clear the
  // same marks in turn.
  if (robot && SelectedFlag(entry.object.Get())) return;
  for (CCursorMark* mark : entry.marks) DrawMark(*mark, on, robot);
}

// A cell holds one marker per layer, so where marks overlap the later entry wins. Robot entries
// are inserted at the front, the planned entry behind them and unit entries at the end, which puts
// the marks of the selection on top.
void CPlacementCursor::MarkAllEntries(bool on) {
  for (CCursorEntry* entry : entries) MarkEntry(*entry, on);
}

// Returning false means there is nothing to show, and AppendMarkFrom then deletes the partly
// filled mark. Commands must lie in 28..34: 28 is a footprint, 29 to 32 are work lines, and
// whatever is left is taken as a bridge. The current order asks the robot for the cells still to
// do, while a queued one is worked out from the two points of the order.
bool CPlacementCursor::MarkFromBuildOrder(CGeneric* object, COrder& order, bool isCurrent, CCursorMark& mark) {
  CBuildRobot* robot = AsBuildRobot(object);
  if (!robot) return false;
  const u32 command = order.commandId;
  mark.stage = isCurrent ? kStageCurrent : kStageQueued;
  mark.order.Reset(&order);
  const CMarkWorld world = PlacementWorldOf(player);
  if (command == 28) {
    // Once the site of the current order is placed, no footprint mark is made for it; queued
    // orders still get theirs.
    if (isCurrent && robot->IsBuildingSitePlaced() != 0) return false;
    mark.kind = kMarkFootprint;
    mark.ghost.Attach(CreateObjectFromRecord(order.firstRecordId, player, 0));
    if (!mark.ghost) return false;
    mark.x = order.firstPoint[0], mark.y = order.firstPoint[1], mark.layer = order.firstPoint[2];
    // For this command the second point carries the facing, not a cell. The mask keeps it in 0..3,
    // so 6 would become 2.
    mark.facing = order.secondPoint[0] & 3;
    // This result stays for a masked cell and for a ghost that is not a building; otherwise the
    // low eight bits of the placement check replace it.
    mark.validity = 0;
    CBuilding* site = AsBuilding(mark.ghost.Get());
    if (site && !world.IsMasked(mark.x, mark.y, mark.layer)) {
      const CMapPos at = object->position;
      const CMapPos robotCell{u16(at.CellX()), u16(at.CellY()), u16(at.Layer())};
      mark.validity = site->CanPlaceAtEx(CMapPos{u16(mark.x), u16(mark.y), u16(mark.layer)}, mark.facing, 0, 1, 1,
                                         robotCell) &
                      0xFF;
    }
    return true;
  }
  if (command >= 29 && command <= 32) {
    const CCellRules rules = RulesOf(command, 1);
    mark.kind = kMarkWorkLine;
    mark.markerA = i32(rules.validMarker);
    mark.markerB = i32(rules.invalidMarker);
    mark.layer = 0;
    // With no cells left the mark is dropped rather than kept empty, which matters because callers
    // use an empty mark list to decide whether a redraw is needed.
    if (isCurrent) return robot->GetRemainingWorkCells(mark.cells) != 0 && mark.cells.GetSize() > 0;
    const CMapPos a = FirstPoint(order), b = SecondPoint(order);
    TraceCellLine(a.x, a.y, b.x, b.y, command == 32 ? 2 : 1, mark.cells);
    // The cells are judged here, once. MarkLineCells gets no rules when the mark is drawn, so it
    // shows the judgement made at this point until the entry is filled again.
    ValidateLineCells(world, mark.cells, 0, rules.kind, rules.flags);
    return true;
  }
  mark.kind = kMarkBridgeSpan;
  mark.layer = 0;
  if (isCurrent) return robot->GetRemainingWorkCells(mark.cells) != 0 && mark.cells.GetSize() > 0;
  // The bridge evaluators demand both deck heights as outputs; the mark needs just the cells.
  i32 deckZ = 0, deckTop = 0;
  const i32 record = BridgeRecordOf(object);
  if (command == 33) EvaluateWideBridge(FirstPoint(order), SecondPoint(order), record, mark.cells, deckZ, deckTop);
  else EvaluateNarrowBridge(FirstPoint(order), SecondPoint(order), record, mark.cells, deckZ, deckTop);
  return true;
}

// Works like MarkFromBuildOrder: the current order takes its line or sweep position from the
// miner, a queued one shows the full line or area of the order. Command 38 is a line, and the
// other commands sent here are areas.
bool CPlacementCursor::MarkFromMineOrder(CGeneric* object, COrder& order, bool isCurrent, CCursorMark& mark) {
  CMiner* miner = dynamic_cast<CMiner*>(object);
  if (!miner) return false;
  const u32 command = order.commandId;
  // The mine flags come from the current selection as a whole, not from this miner, so its marks
  // are judged by the flags of the group.
  const CCellRules rules = RulesOf(command, SelectedMinerFlags(host->CurrentSelection(), player));
  mark.stage = isCurrent ? kStageCurrent : kStageQueued;
  mark.order.Reset(&order);
  mark.ruleKind = rules.kind;
  mark.ruleFlags = rules.flags;
  mark.markerA = i32(rules.validMarker);
  mark.markerB = i32(rules.invalidMarker);
  if (command == 38) {
    mark.kind = kMarkMineLine;
    if (isCurrent) return miner->GetMineLine(mark.cells) != 0 && mark.cells.GetSize() > 0;
    const CMapPos a = FirstPoint(order), b = SecondPoint(order);
    TraceCellLine(a.x, a.y, b.x, b.y, 1, mark.cells);
    // MarkValidatedLineCells has no layer parameter, so the layer has to travel in the z of each
    // cell. Without this the traced cells would not carry the layer of the order.
    for (CMapPos& cell : mark.cells) cell.z = a.z;
    return true;
  }
  mark.kind = kMarkMineArea;
  mark.cornerA = FirstPoint(order);
  mark.cornerB = SecondPoint(order);
  // The corners may have been given in any order, and they are sorted so that cornerA has the
  // smaller x and y.
  SortCorners(mark.cornerA, mark.cornerB);
  mark.progressIndex = -1;
  if (!isCurrent) return true;
  u8 sweep = 0;
  // Without an area cursor the current order has no position to show, and the mark is given up
  // instead of drawing the whole area as still to do.
  if (!miner->GetAreaCursor(&mark.progressCell, &sweep)) return false;
  mark.progressIndex = sweep;
  return true;
}

// Orders of build robots and miners for their own works are tried first and do not depend on the
// order overlay switch. Everything else needs that switch and a command definition with a target.
// The same command number given to another class of object falls through to the general part.
bool CPlacementCursor::MarkFromOrder(CGeneric* object, COrder& order, bool isCurrent, CCursorMark& mark) {
  const u32 command = order.commandId;
  if (command >= 28 && command <= 34 && Is(object, kClassBuildRobot))
    return MarkFromBuildOrder(object, order, isCurrent, mark);
  if (command >= 35 && command <= 38 && Is(object, kClassMiner))
    return MarkFromMineOrder(object, order, isCurrent, mark);
  if (!orderOverlaysOn) return false;
  const CommandDefinition* definition = FindShortcut(i32(command));
  if (!definition) return false;
  mark.stage = isCurrent ? kStageCurrent : kStageQueued;
  mark.markerA = OrderMarker(command);
  // An object target waits for an object (targeting kind 1), a point target for a cell (2).
  if (definition->targetingKind == 1) {
    // No cell is stored for an object target; DrawMark looks it up from the position of the target
    // when it draws.
    if (!order.GetTarget()) return false;
    mark.kind = kMarkTargetObject;
  } else if (definition->targetingKind == 2) {
    mark.kind = kMarkTargetPoint;
    mark.point = FirstPoint(order);
  } else {
    return false;
  }
  mark.order.Reset(&order);
  return true;
}

// The new mark ends in one of two places: in the mark array, which owns it from then on, or
// deleted here when the order gives nothing to show.
void CPlacementCursor::AppendMarkFrom(CCursorEntry& entry, CGeneric* object, COrder* order, bool isCurrent) {
  if (!order) return;
  CCursorMark* mark = new CCursorMark;
  if (MarkFromOrder(object, *order, isCurrent, *mark)) entry.marks.Add(mark);
  else delete mark;
}

// Adds marks that come from the links of a unit and not from its queue. Bit 1 of the entry flags
// records that the linked object has its mark and bit 2 that the linked point has, so a second
// call does not add them twice.
void CPlacementCursor::AddUnitLinkMarks(CGeneric* object, CCursorEntry& entry) {
  CUnit* unit = Is(object, kClassUnit) ? dynamic_cast<CUnit*>(object) : nullptr;
  if (!unit) return;
  CGeneric* linked = unit->GetLinkedObject();
  CPlayer* linkedOwner = linked && linked->GetPlayer() ? AsPlayer(linked->GetPlayer()) : nullptr;
  // A linked object without an owner, or a cursor without a player, counts as the same world; just
  // two known and different worlds suppress the mark.
  const bool sameWorld = !linkedOwner || !player || linkedOwner->world == player->world;
  if (!(entry.flags & 1) && linked && linked->IsInitialized() && sameWorld) {
    CCursorMark* mark = new CCursorMark;
    mark->kind = kMarkTargetObject;
    mark->stage = kStageFree;
    mark->target.Reset(linked);
    mark->markerA = Is(object, kClassSupplyUnit) || Is(object, kClassToolUnit) ? 31 : 30;
    entry.marks.Add(mark);
    entry.flags |= 1;
  }
  COrder* current = unit->GetCurrentOrder();
  if (current && current->commandId == 14 && !(entry.flags & 2)) {
    CCursorMark* mark = new CCursorMark;
    mark->kind = kMarkTargetPoint;
    mark->stage = kStageFree;
    unit->GetLinkedPoint(&mark->point);
    // The linked point arrives as an object position and is turned into cell coordinates, because
    // DrawMark passes point straight to WriteCellMarker.
    mark->point = CMapPos{u16(mark->point.CellX()), u16(mark->point.CellY()), u16(mark->point.Layer())};
    mark->markerA = 32;
    entry.marks.Add(mark);
    entry.flags |= 2;
  }
}

// Rebuilds the marks from scratch: the order under way comes first, then the rest of the queue,
// then the links. An object that is not an owned object keeps just the mark of its current order.
void CPlacementCursor::FillUnitEntry(CGeneric* object, CCursorEntry& entry, u32 kind) {
  ClearMarks(entry);
  entry.kind = kind;
  entry.object.Reset(object);
  COrder* current = OrderUnderWay(object);
  AppendMarkFrom(entry, object, current, true);
  COwnedObject* owned = Owned(object);
  if (!owned) return;
  entry.queueIndex = owned->queueIndex;
  entry.queueCount = owned->orderQueue.GetSize();
  entry.repeat = owned->queueFlags & 1;
  i32 first = -1;
  // Finds the first queue slot to mark, with -1 for none. With queueIndex 2 in a queue of five, an
  // order under way already has its mark, so slots 3 and 4 follow; without one, slots 2, 3 and 4
  // do. Below zero, the queue is shown from slot 0 if it repeats or the index is -2, and not at
  // all otherwise.
  if (entry.queueIndex < 0) first = (entry.repeat || entry.queueIndex == -2) ? 0 : -1;
  else first = current ? entry.queueIndex + 1 : entry.queueIndex;
  for (i32 i = std::max(first, 0); first >= 0 && i < owned->orderQueue.GetSize(); ++i) {
    CObjectBase* queued = owned->orderQueue[i].Get();
    // A slot may be empty or hold another class, and the cast below is valid just because of this
    // check.
    if (queued && IsOfClass(queued->GetClassId(), kClassOrder))
      AppendMarkFrom(entry, object, static_cast<COrder*>(queued), false);
  }
  // Robot entries are left out because DrawMark would ignore target marks on them anyway.
  if (orderOverlaysOn && kind != kEntryRobot) AddUnitLinkMarks(object, entry);
}

// Gathers the buildings with a chosen site from two places: the pending production queues, where
// the queue supplies the record, and the deliveries, where each item has its own. plannedCount is
// set back to zero first and counts the marks added. Without a player the entry stays empty.
void CPlacementCursor::FillPlannedEntry(CCursorEntry& entry) {
  ClearMarks(entry);
  entry.kind = kEntryPlanned;
  entry.object.Release();
  entry.queueIndex = entry.queueCount = -1;
  entry.repeat = 0;
  plannedCount = 0;
  if (!player) return;
  const CMarkWorld world = PlacementWorldOf(player);
  auto add = [&](i32 record, const CMapPos& site, u8 direction) {
    CCursorMark* mark = new CCursorMark;
    mark->kind = kMarkFootprint;
    mark->stage = kStageFree;
    mark->ghost.Attach(CreateObjectFromRecord(record, player, 0));
    mark->x = site.x, mark->y = site.y, mark->layer = site.z;
    // The direction byte covers a full turn in 256 steps, and its top two bits give the quarter:
    // 64 becomes 1 and 200 becomes 3.
    mark->facing = direction >> 6;
    CBuilding* building = AsBuilding(mark->ghost.Get());
    if (building && !world.IsMasked(mark->x, mark->y, mark->layer))
      mark->validity = building->CanPlaceAt(site, mark->facing, 0, 1) & 0xFF;
    entry.marks.Add(mark);
    ++plannedCount;
  };
  for (const CProductionQueue& queue : player->GetPendingOrders()) {
    if (!queue.buildingFlag) continue;
    for (const CPurchaseOrder& item : queue.orders)
      if (item.siteFlag) add(queue.typeKey, item.site, item.direction);
  }
  for (const CPurchaseOrder& item : player->GetDeliveries())
    if (item.siteFlag) add(item.recordId, item.site, item.direction);
}

// Keeps at most one planned entry, placed right behind the last robot entry: with robots at 0 and
// 1 and a unit at 2 it goes in at 2. An empty entry is inserted as well, but true is returned just
// for a new one with marks, since nothing else needs drawing.
bool CPlacementCursor::EnsurePlannedEntry() {
  i32 at = 0;
  for (i32 i = 0; i < entries.GetSize(); ++i) {
    if (entries[i]->kind == kEntryPlanned) return false;
    if (entries[i]->kind == kEntryRobot) at = i + 1;
  }
  CCursorEntry* entry = new CCursorEntry;
  FillPlannedEntry(*entry);
  entries.InsertAt(at, entry);
  return !entry->marks.IsEmpty();
}

// Does not look for robot entries that already exist, so callers must have removed them first or a
// robot is listed twice. The new entries are not drawn here; the result tells the caller to do so.
bool CPlacementCursor::CollectRobotEntries() {
  if (!player || !RobotWorksShown()) return false;
  bool added = false;
  CObjectList* units = player->GetUnits();
  for (i32 i = -1; NextLiveDroppingDead(*units, i);) {
    CGeneric* object = AsGeneric((**units)[i].Get());
    if (!Is(object, kClassBuildRobot)) continue;
    CCursorEntry* entry = new CCursorEntry;
    FillUnitEntry(object, *entry, kEntryRobot);
    entries.InsertAt(0, entry);
    added = true;
  }
  return added;
}

// Fills the entry without writing to the cells, so its marks appear with the next pass that draws
// the entries.
void CPlacementCursor::AddRobotEntry(CGeneric* robot) {
  if (!overlaysOn || !RobotWorksShown() || !Is(robot, kClassBuildRobot)) return;
  CCursorEntry* entry = new CCursorEntry;
  FillUnitEntry(robot, *entry, kEntryRobot);
  entries.InsertAt(0, entry);
}

// The marks are cleared while the entry still exists, since nothing else knows their cells.
// Clearing can also wipe cells shared with other entries, so removing an entry with marks ends in
// a redraw. The loop runs backwards so that RemoveAt does not shift entries not yet visited.
void CPlacementCursor::RemoveRobotEntry(CGeneric* robot) {
  if (!overlaysOn || !RobotWorksShown()) return;
  u32 changes = 0;
  for (i32 i = entries.GetSize() - 1; i >= 0; --i) {
    CCursorEntry* entry = entries[i];
    if (entry->kind != kEntryRobot || entry->object.Get() != robot) continue;
    if (!entry->marks.IsEmpty()) changes |= 2;
    MarkEntry(*entry, false);
    entries.RemoveAt(i);
  }
  ApplyEntryChanges(changes);
}

// Brings the unit and building entries in line with the selection: first those that no longer
// belong are cleared and removed, then newly selected objects get one. Bit 1 of changes stands for
// an addition and bit 2 for a removal. A nonzero argument forces the redraw even when this pass
// finds nothing to change, which callers use after adding entries of their own.
void CPlacementCursor::SyncSelectionEntries(u32 changed) {
  if (!overlaysOn) return;
  u32 changes = changed ? 3 : 0;
  for (i32 i = entries.GetSize() - 1; i >= 0; --i) {
    CCursorEntry* entry = entries[i];
    if (entry->kind != kEntryUnit && entry->kind != kEntryBuilding) continue;
    CGeneric* object = entry->object.Get();
    CPlayer* owner = object && object->GetPlayer() ? AsPlayer(object->GetPlayer()) : nullptr;
    const bool keeps = object && SelectedFlag(object) && object->IsInitialized() &&
                       (!owner || !player || owner->world == player->world);
    if (keeps) continue;
    MarkEntry(*entry, false);
    entries.RemoveAt(i);
    changes |= 2;
  }
  CObjectRefArray** selection = host->CurrentSelection();
  if (selection && player) {
    for (i32 i = -1; NextLive(*selection, i);) {
      CGeneric* object = AsGeneric((**selection)[i].Get());
      CObjectOwner* owner = object->GetPlayer();
      // Selected objects without an owner or of another player get no entry, so their orders are
      // not shown.
      if (!owner || owner->GetPlayerBit() != player->playerBit) continue;
      const bool worker = Is(object, kClassBuildRobot) || Is(object, kClassMiner);
      // Build robots and miners qualify at any time because their works are shown without the
      // order overlays; other units and platoons have just order marks to offer.
      if (!worker && !(orderOverlaysOn && (Is(object, kClassUnit) || Is(object, kClassPlatoon)))) continue;
      bool held = false;
      // Robot entries do not count as held, so a selected build robot gets a unit entry beside its
      // robot entry; MarkEntry then mutes the latter.
      for (CCursorEntry* entry : entries) held |= entry->kind != kEntryRobot && entry->object.Get() == object;
      if (held) continue;
      CCursorEntry* entry = new CCursorEntry;
      FillUnitEntry(object, *entry, kEntryUnit);
      entries.Add(entry);
      changes |= 1;
    }
  }
  ApplyEntryChanges(changes);
}

// The bits are tested just for being zero or not. While a final click is awaited the whole cursor
// is refreshed; otherwise the entries are marked again.
void CPlacementCursor::ApplyEntryChanges(u32 bits) {
  if (bits == 0) return;
  if (IsAwaitingFinalClick()) {
    Refresh();
    return;
  }
  RemarkEntries();
  // The bridge candidates of these two states share the cells with the entries, so they are marked
  // again afterwards and end on top.
  if ((mode == kCursorModeWideBridge && state == 4) || (mode == kCursorModeNarrowBridge && state == 6))
    MarkBridgeCandidates(true);
}

void CPlacementCursor::ToggleOverlays() {
  overlaysOn ^= 1;
  if (!overlaysOn) {
    // The cells must be cleared before the entries go, as the entries are the record of which
    // cells were written.
    MarkAllEntries(false);
    ClearEntries();
    Refresh();
    return;
  }
  // Both results are stored first because both calls must run; joined directly with a logical or,
  // a true first call would skip the planned entry.
  const bool robots = CollectRobotEntries();
  const bool planned = EnsurePlannedEntry();
  SyncSelectionEntries(robots || planned ? 1 : 0);
}

void CPlacementCursor::ToggleOrderOverlays() {
  orderOverlaysOn ^= 1;
  if (overlaysOn) {
    // Unit entries depend on the order overlay switch when they are filled, so they are thrown
    // away and built again from the selection. All marks are cleared before and drawn after,
    // because the entries may share cells.
    MarkAllEntries(false);
    for (i32 i = entries.GetSize() - 1; i >= 0; --i) {
      if (entries[i]->kind != kEntryUnit) continue;
      entries.RemoveAt(i);
    }
    SyncSelectionEntries(0);
    MarkAllEntries(true);
  }
  Refresh();
}

void CPlacementCursor::SetPlayer(CPlayer* shown) {
  // DrawMark takes its world from player, so the old marks have to be cleared before the pointer
  // changes.
  if (player && overlaysOn) MarkAllEntries(false);
  const bool samePlayer = player == shown;
  player = shown;
  if (!player) {
    InitPlacementMarkerTable();
    return;
  }
  if (overlaysOn) {
    if (RobotWorksShown()) {
      // CollectRobotEntries adds without looking for existing entries, so the old ones are removed
      // first.
      for (i32 i = entries.GetSize() - 1; i >= 0; --i) {
        if (entries[i]->kind != kEntryRobot) continue;
        entries.RemoveAt(i);
      }
    }
    const bool robots = CollectRobotEntries();
    for (i32 i = 0; i < entries.GetSize(); ++i) {
      // EnsurePlannedEntry leaves an existing entry alone, so it must be removed to be rebuilt for
      // the new player. One removal is enough because there is at most one.
      if (entries[i]->kind != kEntryPlanned) continue;
      entries.RemoveAt(i);
      break;
    }
    plannedCount = 0;
    // Planned buildings are drawn at once too: no later tick sees them change.
    const bool planned = EnsurePlannedEntry();
    if (robots || planned) MarkAllEntries(true);
  }
  // The same player again (a loaded interface attaching its own) keeps the cell chosen last.
  if (state == 0 && player->world && !samePlayer) {
    const CCellRect& r = player->world->rect;
    // The cursor starts in the middle of the level on layer 0: with x from 10 to 50 it stands at x
    // 30.
    position = CMapPos{u16((r.x0 + r.x1) / 2), u16((r.y0 + r.y1) / 2), 0};
  }
  InitPlacementMarkerTable();
}

// Lets go of everything that refers to an object whose owner plays in this level. Objects without
// an owner do not count as belonging to it. Losing the ghost or the second reference also sets
// state to 0, because the placement under way depended on it.
void CPlacementCursor::DropWorldObjects(CLevel* level) {
  auto inLevel = [level](CGeneric* object) {
    if (!object || !object->GetPlayer()) return false;
    CPlayer* owner = AsPlayer(object->GetPlayer());
    return owner && owner->world == level;
  };
  if (inLevel(ghost.Get())) {
    ghost.Release();
    state = 0;
  }
  if (inLevel(AsGenericOrNull(secondReference.Get()))) {
    secondReference.Release();
    state = 0;
  }
  for (i32 i = entries.GetSize() - 1; i >= 0; --i) {
    CCursorEntry* entry = entries[i];
    // An entry for an object of the level goes as a whole. Otherwise just the tied marks are taken
    // out, and the entry stays even if none are left.
    if (inLevel(entry->object.Get())) {
      entries.RemoveAt(i);
      continue;
    }
    for (i32 k = entry->marks.GetSize() - 1; k >= 0; --k) {
      CCursorMark* mark = entry->marks[k];
      // The target of the order is checked separately, because a mark made from an order leaves
      // its own target reference empty.
      const bool tied = inLevel(mark->ghost.Get()) || inLevel(mark->target.Get()) ||
                        (mark->order && inLevel(mark->order->GetTarget()));
      if (!tied) continue;
      entry->marks.RemoveAt(k);
    }
  }
}
