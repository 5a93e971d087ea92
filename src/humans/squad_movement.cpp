// A squad on the move: its speed at the start of a move and its fall back to walking pace,
// turns on the spot, members carried along, movement costs and crawling.
#include "gamedata/cell_distance.h"
#include "humans/human.h"
#include "humans/human_squad.h"

namespace {

constexpr i32 kDashDistance = 512;
constexpr u32 kKeepTurning = 0x20000000;
// Rows are movement kinds, columns terrain classes. A 0 in the table gives the same answer as an
// argument out of range.
constexpr u8 kMoveCosts[3][7] = {{3, 4, 8, 0, 0, 8, 0}, {3, 4, 4, 4, 4, 8, 0}, {3, 3, 3, 3, 8, 8, 8}};

i32 Abs(i32 v) { return v < 0 ? -v : v; }

}  // namespace

void CHumanSquad::BeginMove() {
  // A pending dash request is kept here until a move really begins.
  if (!(flags & kUnitMoving)) {
    for (i32 s = 0; s < kCrewSeats; ++s)
      if (CHuman* member = GetMember(s)) member->StartIdle();
    return;
  }
  if (crawling && !crawlRequested) LieDown(0);
  if (dashRequested) {
    speed = u8(dashSpeed);
    startSpeedLeft = kDashDistance;
    dashRequested = 0;
  } else {
    speed = u8(startSpeed);
    // Cells become distance units, 256 to a cell, so 2 cells give 512, as long as a dash.
    startSpeedLeft = i16(i32(startSpeedCells & 0xFF) * 256);
  }
  const i32 decay = i32(speed) - 10;
  // The excess over walking pace 10, at least 1. SlowDownAfterStep takes a quarter of it per step:
  // from speed 30 it is 20, so the speed falls 25, 20, 15, 10.
  speedDecay = u8(decay < 2 ? 1 : decay);
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (CHuman* member = GetMember(s)) member->StartMoving();
  if (membersChanged) {
    RefillLeaderSeat();
    membersChanged = 0;
  }
}

void CHumanSquad::EndMove() {
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (CHuman* member = GetMember(s)) member->NextIdleAnimation();
}

void CHumanSquad::RequestDash() {
  // A squad on the move dashes at once; a standing one remembers the request for BeginMove.
  if (flags & kUnitMoving) {
    speed = u8(dashSpeed);
    startSpeedLeft = kDashDistance;
    dashRequested = 0;
  } else {
    dashRequested = 1;
  }
}

// Needs exact equality. Dying members are passed over, and a squad with nobody left to compare
// answers 1.
i32 CHumanSquad::AllMembersFace(u8 direction) {
  for (i32 s = 0; s < kCrewSeats; ++s) {
    CHuman* member = GetMember(s);
    if (member && !member->IsDying() && member->GetLocalDirection() != direction) return 0;
  }
  return 1;
}

void CHumanSquad::SetMembersDirection(u8 direction) {
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (CHuman* member = GetMember(s)) member->SetDirection(direction);
}

// Call it again while it returns 1. Each call turns every member not dying towards the target.
i32 CHumanSquad::TurnOnTheSpot(u8 target, i32* remaining) {
  bool all = true;
  for (i32 s = 0; s < kCrewSeats; ++s) {
    CHuman* member = GetMember(s);
    if (member && !member->IsDying() && !member->TurnTo(target, 64)) all = false;
  }
  if (!all) {
    // The squad shows the member closest to the target; ties keep the earlier seat.
    i32 best = 256;
    u8 shown = u8(GetDirection());
    for (i32 s = 0; s < kCrewSeats; ++s) {
      CHuman* member = GetMember(s);
      if (!member || member->IsDying()) continue;
      // The signed byte gives the shorter way round: 250 against target 4 is -10, so 10.
      const i32 d = Abs(i8(u8(member->GetLocalDirection() - target)));
      if (d < best) {
        best = d;
        shown = member->GetLocalDirection();
      }
    }
    angles.values[0] = shown;
    return 1;
  }
  angles.values[0] = target;
  if (!(flags & kKeepTurning)) {
    *remaining = 0;
    return 0;
  }
  // Once all face the target, the keep-turning flag makes remaining count the calls: starting at 3
  // it returns 1, 1, 0.
  if (*remaining > 0) --*remaining;
  return *remaining > 0;
}

void CHumanSquad::CarryMembers(const CMapPos& oldPosition, const CMapPos& newPosition) {
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (CHuman* member = GetMember(s)) member->FollowSquad(oldPosition, newPosition);
}

void CHumanSquad::SlowDownAfterStep(i32 dx, i32 dy) {
  if (speed <= 10 || (dx == 0 && dy == 0)) return;
  // The start speed lasts until its distance is used up; the step that uses up the rest does not
  // slow the squad yet.
  if (startSpeedLeft > 0) {
    startSpeedLeft = i16(startSpeedLeft - OctagonalDistance(dx, dy));
    return;
  }
  const i32 lowered = i32(speed) - speedDecay / 4;
  speed = u8(lowered < 10 ? 10 : lowered);
}

i32 CHumanSquad::GetMoveCost(i32 movementKind, i32 terrainClass) {
  if (movementKind < 0 || movementKind > 2 || terrainClass < 0 || terrainClass > 6) return 0;
  i32 cost = kMoveCosts[movementKind][terrainClass];
  const u16 order = GetCommandId();
  // Integer halving: 8 becomes 4, 4 becomes 2 and 3 becomes 1.
  if (terrainClass == 2 && order >= 41 && order <= 45) cost /= 2;
  return cost;
}

// Lying down happens at once, but getting up waits until the squad moves.
void CHumanSquad::UpdatePosture() {
  if (crawlRequested && !crawling)
    LieDown(1);
  else if (!crawlRequested && crawling && (flags & kUnitMoving))
    LieDown(0);
}

void CHumanSquad::LieDown(i32 flag) {
  crawling = flag ? 1 : 0;
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (CHuman* member = GetMember(s)) {
      member->SetLying(flag);
      member->ClearTilt();
    }
  // Comes after the loop, when the members have their new posture and no tilt.
  SettleOnTerrain();
}
