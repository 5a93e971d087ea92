// Deliveries of completed purchases: a building kit by transport to its site, a unit from
// the active production point to the assembly point (a squad riding a carrier), a unit by
// air; and the fetching of single objects by transport.
#include <algorithm>

#include "core/direction_math.h"
#include "core/random.h"
#include "gamedata/cell_maps.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/race_table.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "objects/command_ids.h"
#include "objects/generic.h"
#include "objects/object_creation.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "players/assembly_layer.h"
#include "players/bomber_runs.h"
#include "players/cell_heights.h"
#include "players/player.h"
#include "players/player_object_queries.h"
#include "players/vehicle_operations.h"

namespace {

// Directions are bytes with 256 steps to the full turn, so adding 128 reverses a heading.
constexpr u8 kHalfTurn = 128;
constexpr i32 kCrewSeatCount = 9;
constexpr i32 kMostFetches = 3;
// Both bits must be set for an object to count as alive on the map; IsAliveOnMap compares the
// whole mask, not just a non-zero result.
constexpr u32 kOnMapFlags = kFlagActive | 4;
// Vehicles join the player's units; a delivered unit is also announced.
constexpr i32 kVehicleListCode = 1;
constexpr i32 kDeliveredListCode = 2;
constexpr i32 kHighestHeight = 0x1FFF;

// Masking with 0xC0 keeps the top two bits, so the bearing is rounded down to 0, 64, 128 or 192. A
// bearing of 100 gives 64. Both points must be in the same unit.
u8 FacingToward(i32 fromX, i32 fromY, i32 toX, i32 toY) {
  return u8(BearingOfDelta(toX - fromX, toY - fromY) & 0xC0);
}

// An order with up to four parameter bytes and a target, given to the vehicle.
struct CVehicleStep {
  u16 command;
  u8 bytes[4];
  CGeneric* target;
};

// Turns each step into an order of its own and hands them over in list order. The first three
// bytes fill firstPoint, the fourth goes to secondPoint[0]. A vehicle that is not an owned object
// gets no orders.
void GiveSteps(CGeneric& vehicle, std::initializer_list<CVehicleStep> steps) {
  COwnedObject* owned = AsOwnedObject(&vehicle);
  if (!owned) return;
  for (const CVehicleStep& step : steps) {
    CObjectRef<COrder> order;
    order.Attach(new COrder(step.command));
    if (!order) continue;
    order->firstPoint[0] = step.bytes[0];
    order->firstPoint[1] = step.bytes[1];
    order->firstPoint[2] = step.bytes[2];
    order->secondPoint[0] = step.bytes[3];
    if (step.target) order->SetTarget(step.target);
    owned->ReceiveOrder(order.Get(), 0);
  }
}

// Each parameter is cut to its low byte, so cell coordinates must lie within 0 to 255. The target
// starts as null; a step that needs one has it set afterwards.
CVehicleStep Step(u16 command, i32 b0 = 0, i32 b1 = 0, i32 b2 = 0, i32 b3 = 0) {
  return CVehicleStep{command, {u8(b0), u8(b1), u8(b2), u8(b3)}, nullptr};
}

bool IsAliveOnMap(const CGeneric* object) {
  return object && (object->flags & kOnMapFlags) == kOnMapFlags;
}

// Cell-wise into the rectangle's span [low, high).
i32 ClampFine(i32 fine, i32 low, i32 high) {
  // Division truncates toward zero, so -100 / 256 is 0 and would pass for cell 0; the separate
  // test for negative values catches it. With a span of 10 to 20, 2400 (cell 9) becomes 2560 and
  // 5200 (cell 20) becomes 4864, the start of cell 19.
  if (fine / 256 < low || fine < 0) return low * 256;
  if (fine / 256 >= high) return (high - 1) * 256;
  return fine;
}

}  // namespace

// A missing race record and a record too short for the index both give -1, which the delivery
// methods treat as having no vehicle record.
i32 CPlayer::RaceRecordValue(i32 index) const {
  const CRecordEntry* race = GetRaceRecord(GetRace());
  if (!race || index >= race->GetFieldCount()) return -1;
  return i32(race->GetValue(index));
}

// The vehicle is created first because the search for a free place needs the object itself. On
// success it is not yet on the map: the caller places it at placeX, placeY and then releases its
// own reference. On failure that reference is already released here.
CGeneric* CPlayer::MakeVehicleAtPoint(i32 recordId, const CMapPos& point, i32& placeX,
                                      i32& placeY) {
  if (recordId == -1 || !world) return nullptr;
  CGeneric* vehicle = CreateObjectFromRecord(recordId, this, 1);
  if (!vehicle) return nullptr;
  if (!playerObjectQueries->FindFreeUnitPlace(*world, *vehicle, point.z, point.x, point.y, placeX,
                                              placeY)) {
    vehicle->Release();
    return nullptr;
  }
  return vehicle;
}

// Returns 1 once the transport is on its way, and 0 when there is no active production cell or no
// transport could be made and given a place; then nothing is recorded in deliveries.
i32 CPlayer::DeliverBuilding(const CPurchaseOrder& order) {
  CMapPos point{};
  if (!ActiveProductionCell(point)) return 0;
  i32 x = 0, y = 0;
  CGeneric* transport = MakeVehicleAtPoint(RaceRecordValue(kValueRaceTransport), point, x, y);
  if (!transport) return 0;
  const CMapPos& site = order.site;
  vehicleOperations->LoadBuildingKit(*transport, order.recordId, site.x, site.y, site.z,
                                     order.direction);
  playerObjectQueries->PlaceUnit(*transport, x, y, point.z, FacingToward(x, y, site.x, site.y),
                                 kVehicleListCode, 0);
  // The steps between the begin and end commands form one recorded sequence: build the kit at the
  // site, then go back to the production point.
  GiveSteps(*transport, {Step(kCommandBeginQuickRecord),
                         Step(kCommandBuildKit, site.x, site.y, site.z, order.direction),
                         Step(kCommandMoveToSpecial, point.x, point.y, point.z),
                         Step(kCommandEndQuickRecord)});
  // Recorded only after the transport has been placed and given its orders. The entry stays until
  // RemoveDeliveryEntry finds it by record, site and direction.
  deliveries.Add(order);
  transport->Release();
  return 1;
}

// A human squad is moved into a carrier that drives it to the assembly point and returns; any
// other unit is placed at the production point and sent off by itself. Both ways need an active
// production cell and an assembly point, else the result is 0.
i32 CPlayer::DeliverUnit(const CPurchaseOrder& order) {
  CMapPos point{};
  if (!ActiveProductionCell(point) || assemblyPoint.z == kNoAssemblyLayer) return 0;
  const CMapPos goal = assemblyPoint;
  const CRecordEntry* record = GetRecordEntry(order.recordId);
  if (!record) return 0;
  i32 x = 0, y = 0;
  if (IsOfClass(record->GetValue(kValueClassId), kClassHumanSquad)) {
    const i32 carrierRecord = RaceRecordValue(kValueRaceInfantryCarrier);
    if (carrierRecord == -1) return 0;
    CGeneric* carrier = CreateObjectFromRecord(carrierRecord, this, 1);
    if (!carrier) return 0;
    vehicleOperations->MarkAsDeliveryCarrier(*carrier);
    // The place is found before the squad is created, so a blocked production point costs only the
    // carrier to release.
    if (!playerObjectQueries->FindFreeUnitPlace(*world, *carrier, point.z, point.x, point.y, x, y)) {
      carrier->Release();
      return 0;
    }
    CGeneric* squad = CreateObjectFromRecord(order.recordId, this, 1);
    if (!squad) {
      carrier->Release();
      return 0;
    }
    // The crew is moved seat by seat from the squad to the carrier, and empty seats are skipped.
    // Only afterwards is the squad object itself taken out of the cargo and released.
    for (i32 seat = 0; seat < kCrewSeatCount; ++seat)
      if (CGeneric* human = squad->GetCrewMember(seat)) vehicleOperations->Load(*carrier, *squad, *human, 1);
    vehicleOperations->RemoveCargoObject(*carrier, *squad);
    squad->Release();
    playerObjectQueries->PlaceUnit(*carrier, x, y, point.z, FacingToward(x, y, goal.x, goal.y),
                                   kVehicleListCode, 0);
    // The carrier drives to the assembly point, turns half round, lets the passengers out and
    // returns to the production point.
    GiveSteps(*carrier, {Step(kCommandBeginQuickRecord), Step(kCommandMove, goal.x, goal.y, goal.z),
                         Step(kCommandTurnBy, kHalfTurn), Step(kCommandExitPassengers, kHalfTurn),
                         Step(kCommandMoveToSpecial, point.x, point.y, point.z),
                         Step(kCommandEndQuickRecord)});
    carrier->Release();
    return 1;
  }
  CGeneric* unit = MakeVehicleAtPoint(order.recordId, point, x, y);
  if (!unit) return 0;
  playerObjectQueries->PlaceUnit(*unit, x, y, point.z, FacingToward(x, y, goal.x, goal.y),
                                 kDeliveredListCode, 1);
  // Standing orders come before the move, which is then begun directly through BeginOrder instead
  // of being passed to ReceiveOrder as GiveSteps does.
  ApplyStandingOrders(*unit);
  if (COwnedObject* owned = AsOwnedObject(unit)) {
    CObjectRef<COrder> move;
    move.Attach(new COrder(kCommandMove));
    if (move) {
      move->firstPoint[0] = u8(goal.x);
      move->firstPoint[1] = u8(goal.y);
      move->firstPoint[2] = u8(goal.z);
      owned->BeginOrder(move.Get());
    }
  }
  unit->Release();
  return 1;
}

// The origin only sets the direction of approach; the aircraft starts at its own approach distance
// from the target. An originX of -1 means no origin is given, and a carrierRecordId of -1 selects
// the race's delivery aircraft.
i32 CPlayer::DeliverByAir(const CPurchaseOrder& order, i32 originX, i32 originY,
                           i32 carrierRecordId, i32 dropFlag) {
  const i32 aircraftRecord =
      carrierRecordId != -1 ? carrierRecordId : RaceRecordValue(kValueRaceDeliveryAircraft);
  if (aircraftRecord == -1 || !world) return 0;
  const CCellRect& rect = world->rect;
  const i32 tx = order.site.x, ty = order.site.y;
  // The rectangle is half-open, so x1 and y1 already lie outside. Only sites on layer 0 can be
  // served.
  if (tx < rect.x0 || tx >= rect.x1 || ty < rect.y0 || ty >= rect.y1 || order.site.z != 0) return 0;
  const CRecordEntry* aircraftEntry = GetRecordEntry(aircraftRecord);
  if (!aircraftEntry) return 0;
  // Cells become fine units of 256 per cell, and 128 moves to the centre: cell 10 gives 2688.
  const i32 targetX = tx * 256 + 128, targetY = ty * 256 + 128;
  const i32 targetHeight = CellGroundHeight(tx, ty);
  CMapPos point{};
  i32 ox = originX, oy = originY;
  if (originX == -1) {
    if (ActiveProductionCell(point)) {
      ox = point.x, oy = point.y;
    } else {
      // Without a production cell the approach comes from the nearest map edge. In a rectangle
      // from 0 to 100 a target at 10, 40 has distances left 10, right 90, top 40 and bottom 60;
      // side 10 beats end 40, so the origin is 0, 40. On equal distances the right or bottom edge
      // wins, and the vertical direction is preferred to the horizontal.
      const i32 left = tx - rect.x0, right = rect.x1 - tx, top = ty - rect.y0, bottom = rect.y1 - ty;
      const i32 sideX = left < right ? rect.x0 : rect.x1 - 1, side = std::min(left, right);
      const i32 endY = top < bottom ? rect.y0 : rect.y1 - 1, end = std::min(top, bottom);
      if (side < end)
        ox = sideX, oy = ty;
      else
        ox = tx, oy = endY;
    }
  }
  const u8 bearing = BearingOfDelta(tx - ox, ty - oy);
  const float distance = float(i32(aircraftEntry->GetValue(kValueApproachDistance))) * 256.0f;
  // Steps back from the target against the bearing. At bearing 0 the sine is 0 and the cosine 1,
  // so a distance of 20 cells puts the start 5120 fine units further along y. Clamping keeps the
  // start on the map, which the ground height lookup below relies on.
  const i32 startX = ClampFine(targetX - i32(distance * Sine(bearing)), rect.x0, rect.x1);
  const i32 startY = ClampFine(targetY + i32(distance * Cosine(bearing)), rect.y0, rect.y1);
  // The sum is formed in 64 bits so that a large record value cannot overflow before it is clamped
  // to 0 through 0x1FFF, a range that also fits the u16 of the position.
  const i64 climb = i64(i32(aircraftEntry->GetValue(kValueApproachHeight))) * 256 +
                    CellGroundHeight(startX / 256, startY / 256);
  const i32 startHeight = i32(std::clamp<i64>(climb, 0, kHighestHeight));
  CGeneric* aircraft = CreateObjectFromRecord(aircraftRecord, this, 1);
  if (!aircraft) return 0;
  // Both positions hold fine units here, unlike order.site, which holds cells.
  bomberRuns->LaunchDeliveryAircraft(*aircraft, CMapPos{u16(startX), u16(startY), u16(startHeight)},
                                     CMapPos{u16(targetX), u16(targetY), u16(targetHeight)}, order.recordId,
                                     dropFlag);
  aircraft->Release();
  return 1;
}

// Removes at most one entry, the first that matches in every field, so identical purchases are
// cleared one call at a time. Returns 1 if one was removed.
i32 CPlayer::RemoveDeliveryEntry(i32 recordId, i32 x, i32 y, i32 layer, u8 direction, i32 quiet) {
  i32 removed = 0;
  for (i32 n = 0; n < deliveries.GetSize(); ++n) {
    const CPurchaseOrder& entry = deliveries[n];
    if (entry.recordId == recordId && entry.site.x == x && entry.site.y == y &&
        entry.site.z == layer && entry.direction == direction) {
      // The reference entry is no longer valid after this, so the loop must end here.
      deliveries.RemoveAt(n);
      removed = 1;
      break;
    }
  }
  // The computer player is told even if no entry matched; only a non-zero quiet prevents it.
  if (!quiet && aiPlayer) aiPlayer->ForgetPlannedBuilding(recordId, x, y, layer, direction);
  return removed;
}

// An object is put on the waiting list only for lack of an active production cell. If the cell
// exists but no transport can be made or placed, the call ends without queueing it.
void CPlayer::DeliverObject(CGeneric* object) {
  if (!IsAliveOnMap(object)) return;
  CMapPos point{};
  if (!ActiveProductionCell(point)) {
    objectsAwaitingDelivery.Add(CObjectRef<>(object));
    return;
  }
  i32 x = 0, y = 0;
  CGeneric* transport = MakeVehicleAtPoint(RaceRecordValue(kValueRaceTransport), point, x, y);
  if (!transport) return;
  vehicleOperations->SetCollectObject(*transport, *object);
  playerObjectQueries->PlaceUnit(*transport, x, y, point.z,
                                 FacingToward(x, y, object->GetCellX(), object->GetCellY()),
                                 kVehicleListCode, 0);
  // The object travels as the order's target, not in the parameter bytes, so it is set on the step
  // by hand.
  CVehicleStep fetch = Step(kCommandFetchObject);
  fetch.target = object;
  GiveSteps(*transport, {Step(kCommandBeginQuickRecord), fetch,
                         Step(kCommandMoveToSpecial, point.x, point.y, point.z), Step(kCommandEndQuickRecord)});
  transport->Release();
}

// The counter is raised before the comparison. Counting from 0, the first and second failures send
// a new transport, and the third makes the counter 3 and sends none. The object is handed back
// unchanged in every case.
CGeneric* CPlayer::RetryDelivery(CGeneric* object, CGeneric*, i32 retry) {
  if (!object || !(object->flags & kFlagActive) || !retry) return object;
  if (COwnedObject* owned = AsOwnedObject(object))
    if (++owned->failedDeliveries < kMostFetches) DeliverObject(object);
  return object;
}

void CPlayer::TickWaitingDeliveries() {
  // The index advances only when an entry stays, because a removal brings the next entry to the
  // same position.
  for (i32 n = 0; n < objectsAwaitingDelivery.GetSize();) {
    if (IsAliveOnMap(AsGenericOrNull(objectsAwaitingDelivery[n].Get())))
      ++n;
    else
      objectsAwaitingDelivery.RemoveAt(n);
  }
  if (activeProductionPoint == -1 || objectsAwaitingDelivery.IsEmpty()) return;
  // The local reference holds the object while its entry is removed. Removal must come first,
  // since DeliverObject may add the object again at the end of the list. At most one object is
  // tried per call.
  CObjectRef<> first = objectsAwaitingDelivery[0];
  objectsAwaitingDelivery.RemoveAt(0);
  DeliverObject(AsGenericOrNull(first.Get()));
}

// Also tidies the unit list on its way: empty or uninitialized entries are removed as they are
// met, up to the first transport that reserves the cell. The size is read anew on each pass for
// that reason, and a null list gives false.
bool CPlayer::IsCellReservedByTransport(i32 x, i32 y, i32 layer) {
  for (i32 n = 0; units && n < units->GetSize();) {
    CGeneric* unit = AsGenericOrNull((*units)[n].Get());
    if (!unit || !unit->IsInitialized()) {
      units->RemoveAt(n);
      continue;
    }
    if (IsOfClass(unit->GetClassId(), kClassTransport) &&
        vehicleOperations->ReservesCell(*unit, x, y, layer))
      return true;
    ++n;
  }
  return false;
}
