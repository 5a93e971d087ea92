// Squads: the values derived from their members, the stream form, the lifecycle and taking
// the crew that leaves a vehicle.
#include "humans/human_squad.h"

#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/parameter_database.h"
#include "gamedata/worlds.h"
#include "humans/human.h"
#include "objects/command_ids.h"
#include "units/transport.h"

namespace {


// Keeps a squad's derived state in step with the humans in its crew seats. Creating or restoring a
// unit runs the base class first, because that fills the seats, and then gives the members their
// formation places. UpdateCrewFlags recomputes ranges, step values and speeds from the members'
// records. A noted boarding target is a held reference, dropped when links are released or the
// target's world goes. Saving and loading share one transfer function, so both follow the same
// field order.
u32 HumanValue(i32 recordId, i32 n) {
  const CRecordEntry* entry = recordId >= 0 ? GetRecordEntry(recordId) : nullptr;
  return entry ? entry->GetValue(n) : 0;
}

}  // namespace

CHumanSquad::CHumanSquad() = default;

CHumanSquad::~CHumanSquad() { boardTarget.Release(); }

// Null for a seat out of range, an empty seat or an occupant that is not a real human, so loops
// over the seats need only one test.
CHuman* CHumanSquad::GetMember(i32 seat) {
  return seat >= 0 && seat < kCrewSeats ? AsRealHuman(crew[seat].Get()) : nullptr;
}

bool CHumanSquad::InitFromRecord(i32 id) {
  if (!CUnit::InitFromRecord(id)) return false;
  const i32 first = GetCrewRecordId(0);
  // Taken from the record of crew seat 0; without such a record the note is 20.
  movementNote = first < 0 ? 20 : u8(HumanValue(first, kHumanValueFirstStep));
  return true;
}

void CHumanSquad::PlaceMembersInFormation() {
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (CHuman* member = GetMember(s)) member->JoinFormation(s, 0, u8(GetDirection()), -1, 0, 0);
}

void CHumanSquad::CreateParts(i32 flag) {
  CUnit::CreateParts(flag);
  PlaceMembersInFormation();
}

i32 CHumanSquad::SetPosition(const CMapPos& newPosition, const CByte3& newAngles, i32 flag) {
  SetMembersDirection(newAngles.values[0]);
  return CUnit::SetPosition(newPosition, newAngles, flag);
}

void CHumanSquad::ApplySavedUnit(const SavedUnitRecord& record) {
  CUnit::ApplySavedUnit(record);
  PlaceMembersInFormation();
}

void CHumanSquad::DropBoardTarget() {
  if (!boardTarget) return;
  // Only a boarding into cargo has to be taken off the transport's list. boardIntoSeats decides
  // this, so it must be read before it is cleared below.
  if (!boardIntoSeats)
    if (CTransport* transport = AsTransport(boardTarget.Get())) transport->RemoveCargoObject(this);
  boardTarget.Release();
  boardIntoSeats = 0;
  boardRemaining = 0;
}

void CHumanSquad::ReleaseLinks(i32 reason) {
  CUnit::ReleaseLinks(reason);
  DropBoardTarget();
}

void CHumanSquad::ReleaseLinksToWorld(CLevel* world) {
  CUnit::ReleaseLinksToWorld(world);
  CObjectOwner* owner = boardTarget ? boardTarget->GetPlayer() : nullptr;
  const i32 index = owner ? owner->GetWorldIndex() : -1;
  // Without a target or an owner the index is -1, which the range check stops before it reaches
  // the array.
  if (world && index >= 0 && index < kWorldCount && worlds[index] == world) DropBoardTarget();
}

void CHumanSquad::ChangePlayer(CObjectOwner* newPlayer, i32 reason) {
  // The boarding is ended while the squad still belongs to its old player.
  if (GetState() == kSquadStateBoarding) EndBoardingFromOutside();
  CUnit::ChangePlayer(newPlayer, reason);
}

// Steps and speeds combine in opposite ways: members with step values 3 and 5 give 5, and start
// speeds 8 and 10 give 8. Seat kinds are joined as bits, and the range is the largest found, at
// least 1.
i32 CHumanSquad::UpdateCrewFlags() {
  const i32 answer = CUnit::UpdateCrewFlags();
  range = 1;
  seatKindMask = 0;
  bool any = false;
  u32 largest[kSquadSteps] = {};
  // Starts at the highest value so the first member always replaces it; the empty-squad branch
  // below keeps this start value from becoming a speed.
  u32 smallest[3] = {~0u, ~0u, ~0u};
  for (i32 s = 0; s < kCrewSeats; ++s) {
    CHuman* member = GetMember(s);
    if (!member) continue;
    any = true;
    seatKindMask |= RecordValue(*member, kHumanValueSeatKinds);
    const u32 r = RecordValue(*member, kHumanValueRange);
    if (r > range) range = r;
    for (i32 k = 0; k < kSquadSteps; ++k) {
      const u32 v = RecordValue(*member, kHumanValueFirstStep + k);
      if (v > largest[k]) largest[k] = v;
    }
    for (i32 k = 0; k < 3; ++k) {
      const u32 v = RecordValue(*member, kHumanValueStartSpeed + k);
      if (v < smallest[k]) smallest[k] = v;
    }
  }
  if (!any) {
    for (u32& v : stepValues) v = 0;
    startSpeed = 10;
    startSpeedCells = 0;
    dashSpeed = 10;
    return 0;
  }
  // One record: its values; mixed records: the slowest members set the pace.
  for (i32 k = 0; k < kSquadSteps; ++k) stepValues[k] = largest[k];
  startSpeed = smallest[0];
  startSpeedCells = smallest[1];
  dashSpeed = smallest[2];
  membersChanged = 1;
  return answer;
}

// Moves the living member with the highest seat number into an empty seat 0. A dying member still
// occupies that seat, so nothing happens until it has been cleared.
void CHumanSquad::RefillLeaderSeat() {
  if (crew[0]) return;
  for (i32 s = kCrewSeats - 1; s > 0; --s) {
    CHuman* member = GetMember(s);
    if (!member || member->IsDying()) continue;
    // Keeps the member referenced while it sits in neither seat.
    CRefPtr<CGeneric> held(member);
    // Offset and direction are copied before the seats change, so JoinFormation can put the member
    // back where it stood, facing the same way.
    const CMapPos offset = member->mountOffset;
    const u8 direction = member->GetLocalDirection();
    ClearCrewSeat(s);
    SeatCrewMember(member, 0);
    member->JoinFormation(0, i32(crawling), direction, i16(offset.x), i16(offset.y), i16(offset.z));
    UpdateCrewFlags();
    return;
  }
}

i32 CHumanSquad::IsCommandAvailable(i32 command) {
  // A squad of one has nobody to split off.
  if (command == kCommandSquadDivide || command == kCommandSquadDivideSingle) return crewCount > 1;
  if (command == kCommandMoveOnHuman) return 0;
  return CUnit::IsCommandAvailable(command);
}

namespace {

// The squad's part of its stream form, after the unit's.
void TransferSquad(CTransfer& t, CHumanSquad& squad) {
  // The order of these calls is the stream format: moving or inserting one makes earlier streams
  // read into the wrong fields.
  t.U32s(squad.stepValues);
  t.U32(squad.startSpeed).U32(squad.startSpeedCells).U32(squad.dashSpeed).U8(squad.killerPlayer);
  t.U32(squad.seatKindMask).U32(squad.membersChanged).U32(squad.range);
  t.Ref(squad.boardTarget, kClassGeneric).U32(squad.boardIntoSeats).U32(squad.boardRemaining).U32(squad.atTargetEntrance);
  t.Position(squad.absorbedAt);
  t.U32(squad.paradropGroup).U32(squad.crawling).U32(squad.crawlRequested);
  t.U8(squad.movementNote).U8(squad.memberActivity).U8(squad.reserved).U8(squad.speed);
  t.U8(squad.speedDecay).U16(squad.startSpeedLeft).U32(squad.dashRequested);
}

}  // namespace

bool CHumanSquad::Save(CStream& stream) {
  if (!CUnit::Save(stream)) return false;
  WriteForm(stream, *this, TransferSquad);
  return true;
}

bool CHumanSquad::Load(CStream& stream) {
  if (!CUnit::Load(stream)) return false;
  ReadForm(stream, *this, TransferSquad);
  // A failed read is reported through the stream's state, not through the return value.
  if (!stream.IsGood()) stream.SetState(kStreamFailed);
  // Only player numbers are credited.
  if (killerPlayer >= 16) killerPlayer = kNoKillerPlayer;
  // Cell marks are not part of the stream, so a loaded squad starts with empty ones.
  for (CSquadCellMark& mark : cellMarks) mark = CSquadCellMark{};
  return true;
}

i32 CHumanSquad::CountLivingMembers() {
  i32 n = 0;
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (CHuman* member = GetMember(s); member && member->IsAlive()) ++n;
  return n;
}

// Tests the seat itself rather than GetMember, so a seat holding anything at all counts as taken.
i32 CHumanSquad::FindFreeMemberSeat() const {
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (!crew[s]) return s;
  return -1;
}
