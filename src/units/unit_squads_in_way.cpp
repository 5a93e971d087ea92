// Squads in the way of units: the spread cell of a crowding squad, vehicles sending squads
// ahead aside and crushing those under their body, and the member seats a squad answers with
// when it is nothing more than a unit.
#include "objects/object_parts.h"
#include "subobjects/sub_object.h"
#include "units/unit.h"

bool CUnit::GetMemberPosition(i32 seat, CMapPos* out) {
  CGeneric* member = GetCrewMember(seat);
  CObjectHuman* human = AsHuman(member);
  CSubObjectFields* part = AsSubObject(member);
  if (!human || !part || !human->IsAlive()) return false;
  *out = position;
  out->x = u16(position.x + part->mountOffset.x);
  out->y = u16(position.y + part->mountOffset.y);
  return true;
}

bool CUnit::KillMember(i32 seat, CUnit* vehicle) {
  (void)vehicle;
  CObjectHuman* human = AsHuman(GetCrewMember(seat));
  if (!human || !human->IsAlive()) return false;
  human->lifeState = kHumanDead;
  for (i32 s = 0; s < kCrewSeats; ++s) {
    CObjectHuman* other = AsHuman(GetCrewMember(s));
    if (other && other->IsAlive()) return true;
  }
  flags &= ~kFlagActive;
  return true;
}

bool CUnit::FindSpreadCell(i32* x, i32* y, i32* level) {
  (void)x, (void)y, (void)level;
  return false;
}

void CUnit::ClearSquadsFromPath(i32 direction) { (void)direction; }

void CUnit::CrushSquadsUnderneath() {}
