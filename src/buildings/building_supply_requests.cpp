// Supply requests at a depot: the entries and their lists, queueing, what a requester needs,
// list upkeep and the refill in place.
#include "buildings/building_supply_requests.h"

#include "buildings/building.h"
#include "buildings/building_player_links.h"
#include "core/archive_stream.h"
#include "core/transfer.h"
#include "gamedata/cell_distance.h"
#include "objects/object_services.h"
#include "subobjects/weapon.h"

namespace {

// The mine layer's record: the mines it lays and how many it carries.
constexpr i32 kMinerValueMineType = 111;
constexpr i32 kMinerValueMaxMines = 112;
// A saved entry takes at least a null token, four words and an empty code array.
constexpr u32 kMinEntryBytes = 4 + 16 + 8;

// One sequence serves both WriteForm and ReadForm, so the order here is the stored layout. Adding
// or moving a field changes how saved entries are read, and kMinEntryBytes (28) has to follow it.
void TransferRequest(CTransfer& t, CSupplyRequest& request) {
  t.Ref(request.requester, kClassGeneric).U32(request.priority).U32(request.level);
  t.U32(request.time).U32(request.inRange).Nested(request.plannedCodes);
}

}  // namespace

bool PartNeedsAmmo(CObjectWeapon& part) {
  // Masking both bits and comparing with the supply bit alone asks in one test that supply use is
  // set and unlimited ammunition is clear.
  return (part.GetAmmoFlags() & (kWeaponUsesSupply | kWeaponUnlimitedAmmo)) == kWeaponUsesSupply &&
         part.GetCurrentAmmo() != i32(RecordValue(part, kWeaponValueMaxAmmo));
}

i32 MissingAmmo(CObjectWeapon& part) {
  return i32(RecordValue(part, kWeaponValueMaxAmmo)) - part.GetCurrentAmmo();
}

bool IsActiveAndPlaced(const CGeneric& object) {
  return (object.flags & (kFlagActive | kFlagInBlockGrid)) == (kFlagActive | kFlagInBlockGrid);
}

CSupplyRequest::CSupplyRequest(const CSupplyRequest& other)
    : priority(other.priority), level(other.level), time(other.time), inRange(other.inRange) {
  requester.Reset(other.requester.Get());
  for (u32 code : other.plannedCodes) plannedCodes.Add(code);
}

CSupplyRequest::~CSupplyRequest() = default;

bool CSupplyRequest::Save(CStream& stream) {
  // The form needs an archive stream; another kind is marked failed before anything is written.
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return false;
  }
  WriteForm(stream, *this, TransferRequest);
  return true;
}

bool CSupplyRequest::Load(CStream& stream) {
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return false;
  }
  ReadForm(stream, *this, TransferRequest);
  return IsStreamGood(stream);
}

bool CSupplyRequestList::Save(CStream& stream) {
  WriteArrayHeader(stream, u32(entries.GetSize()), u32(entries.GetGrowBy()));
  bool good = true;
  // The save stands before good in the condition, so the remaining entries are still saved after
  // one fails. Swapped, the first failure would skip them.
  for (CSupplyRequest* entry : entries) good = entry->Save(stream) && good;
  return good;
}

bool CSupplyRequestList::Load(CStream& stream) {
  // A load replaces the list, so even a refused header leaves it empty rather than holding the old
  // entries.
  RemoveAll();
  u32 count = 0;
  u32 growBy = 0;
  if (!ReadArrayHeader(stream, kMinEntryBytes, count, growBy)) return false;
  // 0xFFFFFFFF would be -1 as an i32; it is not applied, and the list keeps the growth step it
  // has.
  if (growBy != 0xFFFFFFFFu) SetGrowBy(i32(growBy));
  for (u32 i = 0; i < count; ++i) {
    auto* entry = new CSupplyRequest;
    const bool good = entry->Load(stream);
    // The entry is added before its result is checked, so the list owns even a half-read one. A
    // failed load leaves the entries read so far in the list.
    entries.Add(entry);
    if (!good) {
      stream.SetState(kStreamFailed);
      return false;
    }
  }
  return true;
}

i32 CSupplyRequestList::Find(const CGeneric* requester) const {
  for (i32 i = 0; i < entries.GetSize(); ++i)
    if (entries[i]->GetRequester() == requester) return i;
  return -1;
}

// Only zero and non-zero are told apart. With priorities 1, 1, 0, 0 a new 2 lands at index 2,
// behind both 1s, and a new 0 lands at index 4.
i32 CSupplyRequestList::Insert(CSupplyRequest* entry) {
  i32 at = entries.GetSize();
  if (entry->priority != 0)
    for (i32 i = 0; i < entries.GetSize(); ++i)
      if (entries[i]->priority == 0) {
        at = i;
        break;
      }
  entries.InsertAt(at, entry);
  return at;
}

void CSupplyRequestList::RemoveAt(i32 index) { entries.RemoveAt(index); }

// Compacts in place: kept is the next slot to fill and never passes i. For A, B, C with flags 0,
// 1, 0, B is deleted, C moves to slot 1 and the size becomes 2. Entries past the end of drop are
// kept.
void CSupplyRequestList::RemoveFlagged(const std::vector<u8>& drop) {
  i32 kept = 0;
  for (i32 i = 0; i < entries.GetSize(); ++i) {
    if (i < i32(drop.size()) && drop[size_t(i)]) {
      delete entries[i];
    } else {
      entries[kept++] = entries[i];
    }
    // Once an entry has been dropped, slot i holds a deleted pointer or one that has moved down.
    // It is cleared so that shrinking the owning array does not destroy that entry again.
    if (kept <= i) entries[i] = nullptr;
  }
  entries.SetSize(kept);
}

CSupplyRequest* CSupplyRequestList::TakeAt(i32 index) {
  if (index < 0 || index >= entries.GetSize()) return nullptr;
  CSupplyRequest* entry = entries[index];
  // RemoveAt destroys what the slot holds, so the slot is emptied first and the caller becomes the
  // owner.
  entries[index] = nullptr;
  entries.RemoveAt(index);
  return entry;
}

// Queueing.

i32 CBuilding::AddSupplyRequest(CGeneric* requester, i32 time, i32 priority) {
  if (!requester) return -1;
  // A requester has one entry across both lists. Asking again answers the index of the existing
  // entry, in whichever list it is, and leaves its time and priority unchanged.
  if (i32 at = primaryRequests.Find(requester); at >= 0) return at;
  if (i32 at = secondaryRequests.Find(requester); at >= 0) return at;
  auto* entry = new CSupplyRequest;
  entry->SetRequester(requester);
  entry->priority = u32(priority);
  // A time of -1 means now; RecheckWaitingRequests passes the old time instead, so a moved request
  // keeps the waiting it has done.
  entry->time = time == -1 ? CurrentGameTick() : u32(time);
  // A request whose needs no ammunition record can meet yet waits in the secondary list, and no
  // supply unit is looked for.
  if (!HasServableNeeds(requester)) return secondaryRequests.Insert(entry);
  const i32 at = primaryRequests.Insert(entry);
  if (CGeneric* unit = FindTravellingSupplyUnit(requester))
    AssignRequestsToSupplyUnit(unit, at);
  else
    timer = 0;
  return at;
}

bool CBuilding::HasSupplyRequest(const CGeneric* object) const {
  return primaryRequests.Find(object) >= 0 || secondaryRequests.Find(object) >= 0;
}

// False only when some part needs ammunition and none of the needy parts has a record for it; one
// servable part is enough. A requester that needs no ammunition, or is not an owned object, counts
// as servable, and mines are not looked at.
bool CBuilding::HasServableNeeds(CGeneric* requester) {
  COwnedObject* owned = AsOwnedObject(requester);
  if (!owned) return true;
  bool anyNeed = false;
  const bool servable = owned->VisitAmmoParts([&](CObjectWeapon& part) {
    if (!PartNeedsAmmo(part)) return false;
    anyNeed = true;
    return AmmoRecordFor(part) != -1;
  });
  return servable || !anyNeed;
}

i32 CBuilding::AmmoRecordFor(CObjectWeapon& part) {
  return AmmoRecordOfType(i32(RecordValue(part, kWeaponValueAmmoType)));
}

// -1 stands for no record: the depot has no player, the type is negative, or the player's lookup
// gives -1 itself.
i32 CBuilding::AmmoRecordOfType(i32 type) {
  return player && type >= 0 ? player->GetUpdatedRecord(type) : -1;
}

// Upkeep.

void CBuilding::RecheckWaitingRequests() {
  if (kind != kBuildingSupplyDepot) return;
  // The index advances only past an entry that stays, since a removal or a move brings the next
  // one to the same place.
  for (i32 i = 0; i < secondaryRequests.GetSize();) {
    CSupplyRequest& entry = secondaryRequests[i];
    CGeneric* requester = entry.GetRequester();
    if (!requester || !IsActiveAndPlaced(*requester) || requester->GetPlayer() != player) {
      secondaryRequests.RemoveAt(i);
      continue;
    }
    if (!HasServableNeeds(requester)) {
      ++i;
      continue;
    }
    // The entry must leave the list before the request is added again, or AddSupplyRequest would
    // find it there and answer its index without moving it. A new entry is made from its
    // requester, time and priority, so the old one is deleted afterwards.
    CSupplyRequest* moved = secondaryRequests.TakeAt(i);
    AddSupplyRequest(moved->GetRequester(), i32(moved->time), i32(moved->priority));
    delete moved;
  }
}

// Walks each list from the end, so a removal shifts only entries already checked.
void CBuilding::PruneSupplyRequests() {
  for (CSupplyRequestList* list : {&primaryRequests, &secondaryRequests})
    for (i32 i = list->GetSize() - 1; i >= 0; --i) {
      CGeneric* requester = (*list)[i].GetRequester();
      if (!requester || !IsActiveAndPlaced(*requester) || requester->GetPlayer() != player)
        list->RemoveAt(i);
    }
}

// Marks which primary requests lie in range and tries to refill those that have waited long
// enough. The answer counts the requests in range that are still queued, not those just served.
i32 CBuilding::UpdateRequestsInRange() {
  // A cell is 256 position units wide, so a radius of 5 cells becomes 1280.
  const i32 radius = i32(RecordValue(*this, kValueServiceRadius)) * 256;
  const u32 wait = RecordValue(*this, kValueServiceWait);
  i32 count = 0;
  for (i32 i = 0; i < primaryRequests.GetSize();) {
    CSupplyRequest& entry = primaryRequests[i];
    CGeneric* requester = entry.GetRequester();
    if (!requester || requester->position.Layer() != position.Layer() ||
        OctagonalDistance(i32(requester->position.x) - position.x,
                          i32(requester->position.y) - position.y) > radius) {
      entry.inRange = 0;
      ++i;
      continue;
    }
    // The refill is tried only once the wait has passed: with time 1000 and a wait of 50, the
    // first try comes at tick 1051. A refill that answers 0 keeps the entry for another try.
    if (CurrentGameTick() <= entry.time + wait || !SupplyInPlace(requester)) {
      entry.inRange = 1;
      ++count;
      ++i;
      continue;
    }
    primaryRequests.RemoveAt(i);
  }
  return count;
}

// The refill in place.

namespace {

// Pays price x n, or what the money pays for when it is short; the pieces paid for.
struct CPurchase {
  i32 pieces = 0;
  bool complete = false;
};

// With a price of 30, 5 wanted and 100 in money, the cost of 150 is too high, so 3 pieces are
// bought for 90 and complete stays false. The product is taken in 64 bits so that it cannot
// overflow.
CPurchase BuyPieces(CObjectOwner* player, i32 price, i32 wanted) {
  const i64 money = GetMoney(player);
  const i64 cost = i64(price) * wanted;
  if (cost <= money) {
    SpendBuildingMoney(player, i32(cost));
    return {wanted, true};
  }
  // Keeps a price of zero out of the division below, which can be reached when the money is
  // negative.
  if (price <= 0) return {};
  const i64 affordable = money / price;
  if (affordable <= 0) return {};
  SpendBuildingMoney(player, i32(affordable * price));
  return {i32(affordable), false};
}

}  // namespace

// Answers 1 only when at least one purchase was filled and none fell short of money. Pieces bought
// in a partial purchase are still handed over, so the next try has less to pay for.
i32 CBuilding::SupplyInPlace(CGeneric* requester) {
  COwnedObject* owned = AsOwnedObject(requester);
  if (!owned) return 0;
  bool complete = false;
  bool shortOfMoney = false;
  if (IsOfClass(owned->GetClassId(), kClassMiner)) {
    const i32 missing = i32(RecordValue(*owned, kMinerValueMaxMines)) - i32(owned->GetMineCount());
    if (missing != 0) {
      const i32 mine = i32(RecordValue(*owned, kMinerValueMineType));
      const CPurchase bought = BuyPieces(player, RecordPrice(mine), missing);
      if (bought.pieces > 0) owned->AddMines(mine, bought.pieces, 1);
      complete = complete || bought.complete;
      shortOfMoney = shortOfMoney || !bought.complete;
    }
  }
  owned->VisitAmmoParts([&](CObjectWeapon& part) {
    if (!PartNeedsAmmo(part)) return false;
    const i32 ammo = AmmoRecordFor(part);
    // A part without a record is passed over and does not count as short, so the others can still
    // complete the request.
    if (ammo == -1) return false;
    const CPurchase bought = BuyPieces(player, RecordPrice(ammo), MissingAmmo(part));
    if (bought.pieces > 0) part.Resupply(ammo, bought.pieces, 1);
    complete = complete || bought.complete;
    shortOfMoney = shortOfMoney || !bought.complete;
    // False even after a purchase, so that one refilled part does not end the visit for the rest.
    return false;
  });
  return complete && !shortOfMoney ? 1 : 0;
}

i32 CBuilding::RequestSupply() {
  if (player) player->RequestSupply(this, 0);
  return 1;
}
