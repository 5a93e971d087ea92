// Boarding and exiting: squad members taking crew seats, and crew leaving into a squad next
// to the object or a new one on an exit cell.
#include "objects/owned_object.h"

#include "gamedata/cell_maps.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_values.h"
#include "objects/cell_occupancy.h"
#include "objects/footprints.h"
#include "objects/object_creation.h"

namespace {

constexpr i32 kExitPoint = 57;
constexpr i32 kBuildingExitSteps = 5;

// The bounds are tested first, so GetCellKind is not asked about a cell off the map. The level is
// passed on unchecked.
bool IsLandCell(i32 x, i32 y, i32 level) {
  return x >= 0 && y >= 0 && x < kMapSize && y < kMapSize &&
         KindSuitsMode(GetCellKind(x, y, level), 0);
}

// Both tests must pass: the occupancy marker has to be free, and the object search has to find
// nothing standing there.
bool IsFreeLandCell(i32 x, i32 y, i32 level) {
  if (!IsLandCell(x, y, level) || GetOccupancyKind(x, y, level) != kOccupancyFree) return false;
  CObjectRef<CMapObject> occupant;
  return !FindObjectAtCell(1, x, y, level, occupant, nullptr);
}

// Free of markers, or marked only by the squads standing on it: a squad marks its own cell
// like an idle or moving unit.
bool IsOpenToSquads(i32 x, i32 y, i32 level) {
  const u32 marker = GetOccupancyKind(x, y, level);
  if (marker == kOccupancyFree) return true;
  // The level check guards the index into squadPresence, which is used here for levels 0 and 1
  // only. Train and building markers close the cell even if a squad is recorded on it.
  return level >= 0 && level < 2 && marker != kOccupancyTrain && marker != kOccupancyBuilding &&
         cellMaps.squadPresence[level][CellIndex(x, y)] != 0;
}

// One list for the whole program; emptied after each cell.
CObjectRefArray& NearbySquadScratch() {
  static CObjectRefArray squads;
  return squads;
}

// A cell spans 256 units, so adding 128 lands in its middle: cell 3 becomes 768 + 128 = 896. Each
// level adds 8192 to z.
CMapPos CellCentre(i32 x, i32 y, i32 level) {
  CMapPos at;
  at.x = u16(x << 8 | 128);
  at.y = u16(y << 8 | 128);
  at.z = u16(level << 13);
  return at;
}

}  // namespace

// Squads are never boarded, and the object needs defined seats with at least one unfilled. The
// owner may then always board; another player may do so only while nobody is aboard and the record
// does not forbid capture.
bool COwnedObject::IsOpenForBoarding(const CObjectOwner* boarding) {
  if (IsOfClass(GetClassId(), kClassHumanSquad)) return false;
  if (!(crewFlags & kCrewSeatsDefined) || (crewFlags & kCrewComplete)) return false;
  if (player == boarding) return true;
  return !(crewFlags & kCrewPresent) && !(RecordValue(*this, kValueOwnedFlags) & kRecordNeverCaptured);
}

// The upper half of a seat entry is the seat kind, 0 meaning no seat; the lower half is a mask
// that must share a bit with the human's own. Entry 0x00010004 has kind 1 and accepts a human with
// mask 0x0006, since both hold bit 2.
bool COwnedObject::HumanFitsSeat(CObjectHuman* human, i32 seat) {
  const u32 entry = GetSeatEntry(seat);
  return human && human->IsAlive() && (entry >> 16) != 0 && !GetCrewHuman(seat) &&
         (entry & RecordValue(*human, kHumanValueSeatKinds) & 0xFFFF) != 0;
}

i32 COwnedObject::ChooseSeatFor(CObjectHuman* human) {
  i32 best = -1;
  i32 bestPriority = -1;
  for (i32 s = 0; s < kCrewSeats; ++s) {
    if (!HumanFitsSeat(human, s)) continue;
    // Drivers first, then weapon crews, gunners and passengers.
    const i32 priority = CrewRoleOfSeatKind(GetSeatKind(s));
    // The strict comparison keeps the lowest-numbered seat among those of equal priority.
    if (priority > bestPriority) best = s, bestPriority = priority;
  }
  return best;
}

bool COwnedObject::CanBeBoardedBy(const CObjectOwner* boarding) {
  return IsOpenForBoarding(boarding);
}

bool COwnedObject::CanMemberBoard(COwnedObject* squad, CObjectHuman* human) {
  return squad && IsOpenForBoarding(squad->GetPlayer()) && ChooseSeatFor(human) >= 0;
}

bool COwnedObject::CanSquadBoard(COwnedObject* squad) {
  return CountBoardableMembers(squad) > 0;
}

// The count stops at the number of empty places: a capacity of 5 with 3 seated gives at most 2.
// Empty squad seats and dead members find no seat and add nothing.
i32 COwnedObject::CountBoardableMembers(COwnedObject* squad) {
  if (!squad || !IsOpenForBoarding(squad->GetPlayer())) return 0;
  const i32 room = i32(GetCrewCapacity()) - i32(GetCrewCount());
  i32 count = 0;
  for (i32 m = 0; m < kCrewSeats && count < room; ++m)
    if (ChooseSeatFor(AsHuman(squad->GetCrewMember(m))) >= 0) ++count;
  return count;
}

// Moves one human from the squad to the best seat here. The seat is picked before the human leaves
// the squad, and both crews recompute their flags before ownership passes to the squad's player.
bool COwnedObject::BoardFromSquad(COwnedObject* squad, CObjectHuman* human) {
  if (!CanMemberBoard(squad, human)) return false;
  const i32 seat = ChooseSeatFor(human);
  // Keeps the human alive between leaving the squad's seat and taking one here, when neither crew
  // may hold a reference.
  CRefPtr<CGeneric> held(human);
  // A human that is not the squad's member stays where it is.
  if (!squad->UnseatCrewMember(human, -1)) return false;
  squad->UpdateCrewFlags();
  SeatCrewMember(human, seat);
  SeatHuman(human, seat, 0);
  human->NotifyBoarded();
  UpdateCrewFlags();
  TakeOverBy(squad->GetPlayer());
  return true;
}

i32 COwnedObject::ExitCrew(i32 merge) {
  CGeneric* out = nullptr;
  return ExitCrewMember(&out, this, merge) ? 0 : -1;
}

// The flags must be recomputed first, because kCrewPresent still reflects the crew before the
// member left.
void COwnedObject::AbandonWhenUncrewed() {
  UpdateCrewFlags();
  if (!(crewFlags & kCrewPresent)) AbandonToNeutral();
}

// Lets crew out by one of two routes. With merge set, one human joins a nearby squad that already
// has a member of the same record; if there is no such squad, or merge is 0, a new squad is
// created on an exit cell and takes members from here.
bool COwnedObject::ExitCrewMember(CGeneric** out, CGeneric* exclusion, i32 merge) {
  *out = nullptr;
  if (!(crewFlags & kCrewSeatsDefined) || !(crewFlags & kCrewPresent)) return false;
  i32 chosenSeat = -1;
  if (merge) {
    // Seats are searched from the last to the first, so the highest-numbered seat with a living
    // human who has an exit entry empties first.
    for (i32 s = kCrewSeats - 1; s >= 0 && chosenSeat < 0; --s) {
      CObjectHuman* human = GetCrewHuman(s);
      if (human && human->IsAlive() && human->HasExitEntry()) chosenSeat = s;
    }
    CObjectHuman* leaving = GetCrewHuman(chosenSeat);
    COwnedObject* squad = leaving ? FindSquadNearby(leaving->recordId, player ? player->GetPlayerBit() : 0)
                                  : nullptr;
    if (squad) {
      CRefPtr<CGeneric> held(leaving);
      UnseatCrewMember(leaving, chosenSeat);
      if (!squad->AddLeavingHuman(this, leaving)) {
        // A refused human goes back to the same seat, and the call fails without trying the exit
        // cell.
        SeatCrewMember(leaving, chosenSeat);
        return false;
      }
      AbandonWhenUncrewed();
      return true;
    }
  }
  CMapPos exit;
  // The exit is found before the squad is created, so a blocked object creates nothing.
  if (!FindExitCell(exclusion, &exit)) return false;
  i32 recordId = -1;
  bool onlyPassengers = false;
  if (CObjectHuman* leaving = GetCrewHuman(chosenSeat)) {
    recordId = leaving->recordId;
  } else {
    // With no single human chosen, a group leaves. If any passenger is aboard, only passengers are
    // considered; in either case the most common record among those considered decides which
    // humans go and which squad record is used.
    chosenSeat = -1;
    for (i32 s = 0; s < kCrewSeats && !onlyPassengers; ++s) {
      CObjectHuman* human = GetCrewHuman(s);
      onlyPassengers = human && human->actionState == kPassengerState;
    }
    recordId = GetMostAndLeastCommonCrew(onlyPassengers).mostId;
  }
  if (recordId < 0) return false;
  const u32* crewRecord = GetRecord(recordId);
  const i32 squadRecord = crewRecord ? i32(crewRecord[kHumanValueSquadRecord]) : -1;
  CGeneric* created = squadRecord >= 0 ? CreateObjectFromRecord(squadRecord, player, 1) : nullptr;
  COwnedObject* squad = created ? AsOwnedObject(created) : nullptr;
  const i32 taken =
      squad ? squad->TakeMembersFrom(this, exit, exit, recordId, -1, onlyPassengers, chosenSeat, 1) : 0;
  // Gives up the reference gained by creation; from here on the squad lives only through
  // references held elsewhere.
  if (created) created->Release();
  if (!taken) return false;
  AbandonWhenUncrewed();
  return true;
}

// Tries the mesh's exit point first. A building then looks straight out of its front and
// afterwards at adjacent cells, while other objects search their neighbour cells starting from the
// rear.
bool COwnedObject::FindExitCell(CGeneric* exclusion, CMapPos* out) {
  const i32 x = GetCellX();
  const i32 y = GetCellY();
  const i32 level = GetLevel();
  const u8 direction = u8(GetDirection());
  if (CObjectMesh* mesh = GetMesh(0)) {
    const CMeshPoint point = mesh->GetPoint(kExitPoint, direction);
    if (point.x != kUndefinedMeshPoint) {
      const i32 ex = CellOf(position.x + point.x);
      const i32 ey = CellOf(position.y + point.y);
      // The point is an offset from the object's position. Its cell must be free and also
      // reachable by a permitted step from the object's own cell.
      if (IsFreeLandCell(ex, ey, level) && IsStepAllowed(x, y, ex, ey, level)) {
        *out = CellCentre(ex, ey, level);
        return true;
      }
    }
  }
  if (IsOfClass(GetClassId(), kClassBuilding)) {
    // Directions run 0 to 255, so the top two bits give the quadrant: direction 100 gives 1, which
    // steps towards -x.
    const i32 quadrant = direction >> 6;
    // Quadrant 0 faces +y, 1 -x, 2 -y, 3 +x.
    const i32 dx[4] = {0, -1, 0, 1};
    const i32 dy[4] = {1, 0, -1, 0};
    i32 cx = x;
    i32 cy = y;
    // Walks out of the building's own footprint, at most five cells. If the walk ends still
    // inside, or on a cell that is not free, the adjacent-cell search takes over.
    for (i32 step = 0; step < kBuildingExitSteps && OccupiesCell(cx, cy, level); ++step)
      cx += dx[quadrant], cy += dy[quadrant];
    if (!OccupiesCell(cx, cy, level) && IsFreeLandCell(cx, cy, level)) {
      *out = CellCentre(cx, cy, level);
      return true;
    }
    return FindAdjacentCell(position, 0, 1, out) != 0;
  }
  (void)exclusion;
  // Adding 128 is half a turn, wrapped to 8 bits: direction 200 becomes 72.
  return FindFreeNeighbourCell(x, y, level, u8(direction + 128), 0, 1, out, 0) != 0;
}

// Searches the ring of cells one wide around the footprint and returns the first suitable squad,
// or null. The returned pointer carries no reference, so a caller must not keep it for long.
COwnedObject* COwnedObject::FindSquadNearby(i32 recordId, u16 playerMask) {
  const CCellRect ring = GetFootprintRect().Grown(1);
  const i32 level = GetLevel();
  CObjectRefArray& squads = NearbySquadScratch();
  COwnedObject* found = nullptr;
  for (i32 y = ring.y0; y < ring.y1 && !found; ++y) {
    for (i32 x = ring.x0; x < ring.x1 && !found; ++x) {
      if (!IsCellAroundObject(*this, x, y, level) || !IsLandCell(x, y, level) ||
          !IsOpenToSquads(x, y, level))
        continue;
      CollectHumanSquadsInCell(playerMask, 0, x, y, level, squads);
      for (i32 i = 0; i < squads.GetSize() && !found; ++i) {
        COwnedObject* squad = AsOwnedObject(AsGenericOrNull(squads[i].Get()));
        // A full squad could not take the leaver, and the object itself can never be its own
        // target.
        if (!squad || squad == this || squad->crewCount >= kCrewSeats ||
            (squad->flags & kFlagUnitClassBit))
          continue;
        // One living member of the same record is enough for the squad to qualify.
        for (i32 m = 0; m < kCrewSeats && !found; ++m) {
          CObjectHuman* member = squad->GetCrewHuman(m);
          if (member && member->IsAlive() && member->recordId == recordId) found = squad;
        }
      }
      squads.RemoveAll();
    }
  }
  return found;
}
