// The catalog's rebuild from the record groups, the research costs, the weapon ratings, the
// cached values, the stream form and the answer to alliance proposals.
#include "players/player_catalog.h"

#include <algorithm>
#include <vector>

#include "core/archive_stream.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_values.h"
#include "objects/owned_object.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"

namespace {

// Fills six lists with the object types open to a slot's race, each entry carrying the research
// cost still to pay and a few ratings. Update calls Rebuild while bit 0 of catalogFlags is set;
// Rebuild walks the record groups, prices each record through one shared CResearchWalk and appends
// it to the list its group kind selects. ResearchCostOf prices a single record by the same walk.
// Cached values and alliance answers do not depend on the lists.
constexpr u32 kKindUnits = 1, kKindWeapons = 2, kKindAmmunition = 3, kKindBuildings = 4,
              kKindEquipment = 6;
constexpr u32 kClassRotatingFamily = 0x402;
constexpr u32 kClassPlainFamily = 0x202;
constexpr u32 kClassSubObjectBit = 2;
// Weapon record fields the ratings read.
constexpr i32 kWeaponPower = 26, kWeaponType = 29, kWeaponRange = 32, kWeaponFireMode = 36,
              kWeaponDelay = 37, kWeaponLimit = 38, kWeaponInterval = 39, kWeaponSustain = 40;
constexpr i32 kAmmunitionFlightType = 39;
constexpr i32 kEquipmentTurnRate = 18;
constexpr i32 kArmourValues = 6;
constexpr u32 kCostCap = 0xFFFFFFFFu;
// A walk through hostile prerequisite tables stops after this many items per record.
constexpr u32 kMaxResearchVisits = 1u << 16;

u32 Capped(u64 value) { return value > kCostCap ? kCostCap : u32(value); }

// The walk down research items: the chain of items above the current one, so an item met
// again on its own chain (a cycle) makes the item unreachable. An item whose walk met no
// cycle costs the same from every chain, so its costs are kept for the rest of the rebuild.
class CResearchWalk {
 public:
  CResearchWalk(const CPlayerTechnology* technology, u32 race)
      : technology_(technology), race_(race), items_(size_t(GetResearchTable().GetSize())) {}

  // The cycle flag and the visit count start afresh for each item, while the costs kept in items_
  // carry over to later calls.
  u64 ItemCost(i32 research, u64& second) {
    cyclic_ = false;
    visits_ = 0;
    return Cost(research, second);
  }

 private:
  struct CItemState {
    bool onChain = false;
    bool known = false;
    // Includes the uninvented prerequisites, as does second.
    u64 cost = 0;
    u64 second = 0;
  };

  bool Invented(i32 research) const {
    return technology_ && technology_->IsResearchInvented(research);
  }
  // Returns the first cost and adds the second cost to second. Invented items cost nothing; a
  // missing item or one of a foreign race returns 0x10000 and leaves second alone. An item of 100
  // with one uninvented prerequisite of 50 costs 150.
  u64 Cost(i32 research, u64& second) {
    if (Invented(research)) return 0;
    const CResearchItem* item = GetResearchItem(research);
    if (!item || (item->race != race_ && item->race != 0)) return kUnreachableResearch;
    CItemState& state = items_[size_t(research)];
    // A prerequisite reached by two paths is charged on both: the kept cost spares the walk, not
    // the charge.
    if (state.known) {
      second = std::min<u64>(second + state.second, kCostCap);
      return state.cost;
    }
    // Running out of visits ends the walk just as a cycle does, and the items still on the chain
    // keep no cost.
    if (state.onChain || ++visits_ > kMaxResearchVisits) {
      cyclic_ = true;
      return kUnreachableResearch;
    }
    state.onChain = true;
    u64 own = item->GetValueB();
    u64 result = item->GetValueA();
    for (i32 p = 0; p < item->prerequisiteCount && !cyclic_; ++p) {
      const i32 prerequisite = item->GetPrerequisiteIndex(p);
      if (Invented(prerequisite)) continue;
      // The prerequisite adds its second cost to own. One of a foreign race adds 0x10000 without
      // ending the sum, so an item of 100 then costs 65636.
      result = std::min<u64>(result + Cost(prerequisite, own), kCostCap);
    }
    // Must be cleared before the cyclic return, or a later walk over the same states would take
    // this item for a cycle.
    items_[size_t(research)].onChain = false;
    if (cyclic_) return kUnreachableResearch;
    items_[size_t(research)] = {false, true, result, own};
    second = std::min<u64>(second + own, kCostCap);
    return result;
  }

  const CPlayerTechnology* technology_ = nullptr;
  u32 race_ = 0;
  std::vector<CItemState> items_;
  u32 visits_ = 0;
  bool cyclic_ = false;
};

// Sums over the record's research items; second is both input and output, so the caller sets its
// starting value.
u32 RecordResearchCost(CResearchWalk& walk, const CRecordEntry& record, u32& second) {
  u64 cost = 0;
  u64 seconds = second;
  for (i32 i = 0; i < record.GetResearchCount(); ++i)
    cost = std::min<u64>(cost + walk.ItemCost(record.GetResearchIndex(i), seconds), kCostCap);
  second = Capped(seconds);
  return Capped(cost);
}

// The fields follow the two costs, so the entry's N must be at least 2 plus their number: units
// pass three and have N = 5. Nothing here checks that bound.
template <class Array>
void Append(Array& list, i32 recordId, u32 cost, u32 second, std::initializer_list<u32> fields) {
  auto& entry = list.AddNew();
  entry.recordId = recordId;
  entry.values[0] = cost;
  entry.values[1] = second;
  u32 i = 2;
  for (u32 field : fields) entry.values[i++] = field;
}

// Summed in 64 bits so that six large values cannot wrap; the average rounds down, so a sum of 65
// gives 10.
u32 AverageArmour(const CRecordEntry& record) {
  u64 sum = 0;
  for (i32 i = 0; i < kArmourValues; ++i) sum += record.GetValue(kValueArmour + i);
  return u32(sum / kArmourValues);
}

// The order of the lists is the stream format, shared by loading and saving, so changing it makes
// existing saves unreadable.
void TransferCatalog(CTransfer& t, CPlayerCatalog& catalog) {
  t.Ref(catalog.owner, kClassGlobalPlayer).U32(catalog.catalogFlags).U32s(catalog.cachedValues);
  for (CSerializable* list :
       {static_cast<CSerializable*>(&catalog.weapons), static_cast<CSerializable*>(&catalog.ammunition),
        static_cast<CSerializable*>(&catalog.units), static_cast<CSerializable*>(&catalog.plainTypes),
        static_cast<CSerializable*>(&catalog.rotatingEquipment),
        static_cast<CSerializable*>(&catalog.buildings)}) {
    if (t.IsReading() && !t.IsGood()) return;
    t.Nested(*list);
  }
}

}  // namespace

// Mode 1 with delay 9, power 20, limit 0, interval 25 and sustain 100 has shots = 10 and q = 25:
// rate 20000 / 10 = 2000, burst 20000 / 25 = 800, sustained 100 / 20 * 10 = 50. Mode 2 halves
// these to 1000, 400 and 25. Mode 0 ignores power and gives 100, 40 and 1000.
CWeaponRatings RateWeapon(u32 fireMode, u32 delay, u32 power, u32 limit, u32 interval, u32 sustain) {
  CWeaponRatings ratings;
  if (fireMode > 2) return ratings;
  const u32 shots = delay + 1;  // 0 when the delay is 0xFFFFFFFF
  const u32 q = std::max(shots, interval);
  const u32 perShot = fireMode == 0 ? 1000 : power * 1000;
  const u32 halve = fireMode == 2 ? 1 : 0;
  if (shots != 0) ratings.rate = (perShot / shots) >> halve;
  // A weapon with a nonzero limit keeps a burst of 0.
  if (limit == 0 && q != 0) ratings.burst = (perShot / q) >> halve;
  if (fireMode == 0)
    ratings.sustained = shots * sustain;
  else if (power != 0)
    ratings.sustained = ((sustain / power) * shots) >> halve;
  return ratings;
}

u32 UnitCategoryBits(const CRecordEntry& record) {
  const u32 classId = record.GetValue(kValueClassId);
  const bool unit = IsOfClass(classId, kClassUnit);
  // Movement is bits 3 to 5 of the word: 0x20 gives 4, a flying kind, hence 0x08. Kinds 6 and 7
  // set no bit, and a record that is no unit counts as kind 0.
  const u32 movement = unit ? (record.GetValue(kValueMovementWord) >> 3) & 7 : 0;
  u32 bits = movement < 3 ? 1u << movement : movement <= 5 ? 0x08u : 0u;
  // The field count must reach the last weapon slot before the raw values are read; a shorter
  // record counts as unarmed.
  const bool armed = record.GetFieldCount() > kValueFirstWeapon + 2 * (kWeaponSlots - 1) &&
                     RecordValuesHavePlainWeapon(record.GetValues());
  // The role is tested before the weapons, so a miner without weapons gets 0x100 and not 0x1000.
  if (IsOfClass(classId, kClassMiner))
    bits |= 0x100;
  else if (IsOfClass(classId, kClassBuildRobot))
    bits |= 0x200;
  else if (IsOfClass(classId, kClassSupplyUnit))
    bits |= 0x800;
  else if (!armed)
    bits |= 0x1000;
  return bits;
}

// Builds a new walk for each call, with a state for every research item, so no costs are kept
// between calls. Without an owner the race is 0 and nothing counts as invented.
u32 CPlayerCatalog::ResearchCostOf(const CRecordEntry& record, u32& second) const {
  CResearchWalk walk(owner ? owner->technology : nullptr, owner ? u32(owner->race) : 0);
  return RecordResearchCost(walk, record, second);
}

void CPlayerCatalog::Rebuild() {
  weapons.RemoveAll();
  ammunition.RemoveAll();
  units.RemoveAll();
  plainTypes.RemoveAll();
  rotatingEquipment.RemoveAll();
  buildings.RemoveAll();
  const u32 race = owner ? u32(owner->race) : 0;
  CResearchWalk walk(owner ? owner->technology : nullptr, race);
  const CRecordGroupTable& groups = GetRecordGroups();
  for (i32 g = 0; g < groups.GetSize(); ++g) {
    const CRecordGroup& group = groups[g];
    // Groups of race 0 are taken for ammunition only, unless the slot's own race is 0.
    if (group.race != race && !(group.race == 0 && group.kind == kKindAmmunition)) continue;
    for (i32 r = 0; r < group.records.GetSize(); ++r) {
      const CRecordEntry& record = group.records[r];
      // The group index fills the upper half and the record index the lower: group 3, record 5 is
      // 0x30005.
      const i32 id = (g << 16) | r;
      const u32 classId = record.GetValue(kValueClassId);
      u32 second = 0;
      const u32 cost = RecordResearchCost(walk, record, second);
      switch (group.kind) {
        case kKindUnits:
          Append(units, id, cost, second,
                 {UnitCategoryBits(record), record.GetValue(kValuePrice), AverageArmour(record)});
          break;
        case kKindWeapons: {
          const CWeaponRatings rated =
              RateWeapon(record.GetValue(kWeaponFireMode), record.GetValue(kWeaponDelay),
                         record.GetValue(kWeaponPower), record.GetValue(kWeaponLimit),
                         record.GetValue(kWeaponInterval), record.GetValue(kWeaponSustain));
          Append(weapons, id, cost, second,
                 {rated.rate, rated.burst, rated.sustained, record.GetValue(kWeaponType),
                  record.GetValue(kWeaponRange)});
          break;
        }
        case kKindAmmunition:
          Append(ammunition, id, cost, second,
                 {record.GetValue(kAmmunitionFlightType), record.GetValue(kAmmunitionFlightType + 1),
                  record.GetValue(kAmmunitionFlightType + 2)});
          break;
        case kKindBuildings:
          Append(buildings, id, cost, second, {});
          break;
        case kKindEquipment:
          // The rotating family is tested first, so a class that also passes the second test lands
          // in one list only. Equipment that passes neither test gets no entry.
          if (IsOfClass(classId, kClassRotatingFamily))
            Append(rotatingEquipment, id, cost, second, {record.GetValue(kEquipmentTurnRate)});
          else if (IsOfClass(classId, kClassPlainFamily) || !(classId & kClassSubObjectBit))
            Append(plainTypes, id, cost, second, {0});
          break;
        default:
          break;
      }
    }
  }
}

// The result is true even on failure; callers must look at the stream's state.
bool CPlayerCatalog::Load(CStream& stream) {
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return true;
  }
  ReadForm(stream, *this, TransferCatalog);
  return true;
}

bool CPlayerCatalog::Save(CStream& stream) {
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return true;
  }
  WriteForm(stream, *this, TransferCatalog);
  return true;
}

// The lists do not follow new research by themselves: bit 0 has to be set again before the next
// call.
i32 CPlayerCatalog::Update(u32) {
  if (catalogFlags & 1u) Rebuild();
  catalogFlags &= ~1u;
  return 1;
}

i32 CPlayerCatalog::GetCachedValue(i32 index, i32 reset) {
  if (index < 0 || index >= kCatalogCachedValues) return -1;
  if (reset && index == kCatalogResearchValue) cachedValues[index] = -1;
  return cachedValues[index];
}

// Asks for a reset of every index, but GetCachedValue resets only value 14, so the others stay as
// they are.
void CPlayerCatalog::InvalidateResearchValues() {
  for (i32 i = 0; i < kCatalogCachedValues; ++i) GetCachedValue(i, 1);
}

bool CPlayerCatalog::AcceptsAlliance(i32 proposer) const {
  if (proposer < 0 || proposer >= kPlayerSlotCount || !globalPlayers[proposer]) return true;
  if (globalPlayers[proposer]->IsComputer() || !owner) return true;
  const i32 w = FindWorldIndex(currentWorld);
  // With no world index, kWorldCount is passed instead, here and for the proposer below, so both
  // players are looked up under the same index.
  const CPlayer* own = owner->GetWorldPlayer(w < 0 ? kWorldCount : w);
  const CComputerPlayer* computer = own ? own->GetAIPlayer() : nullptr;
  if (!computer) return true;
  const CPlayer* target = computer->GetEnemyWorldPlayer();
  // The null test matters: with no enemy and a proposer without a world player, two null pointers
  // would compare equal and the proposal would be refused.
  return target == nullptr || target != globalPlayers[proposer]->GetWorldPlayer(w < 0 ? kWorldCount : w);
}
