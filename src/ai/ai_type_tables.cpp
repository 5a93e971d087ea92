// The computer player's type tables: the script's classification, the rating records computed
// from the parameter records, and the key-building slots.
#include "ai/ai_player.h"

#include "ai/ai_production_list.h"
#include "gamedata/parameter_database.h"
#include "players/global_player.h"
#include "players/player.h"

namespace {

constexpr u32 kUnitGroupKind = 1;
constexpr u32 kPartGroupKind = 2;  // weapons and crew
constexpr u32 kAmmunitionGroupKind = 3;
constexpr u32 kBuildingGroupKind = 4;
constexpr i32 kWeaponFields[] = {45, 47, 49, 51};
// Seats use every second field: seat 0 reads field 63 and seat 8, the last, reads field 79.
constexpr i32 kFirstSeatField = 63;
constexpr i32 kSeatFields = 9;
constexpr i32 kFirstCrewCategory = 13;
constexpr i32 kLastCrewCategory = 23;

// (field 86, field 87) of the building types that fill each slot; each slot uses one pair.
struct CKeyPair {
  i32 role;
  i32 kind;
};
// The position in this table is the slot number used everywhere else, so reordering rows changes
// which building a strike needs. PlanStrike with slot 4, for example, depends on the pair (5, 5).
constexpr CKeyPair kSlotKeys[kKeyBuildingSlots] = {
    {0, 1}, {0, 2},  {0, 3},  {4, 4},  {5, 5},  {5, 6},  {5, 7}, {1, 8},
    {5, 9}, {0, 10}, {0, 11}, {0, 12}, {0, 13}, {0, 14}, {3, 0},
};

// The record of id when its group has the kind; null otherwise.
const CRecordEntry* RecordOfKind(i32 recordId, u32 kind) {
  // The upper 16 bits of a record id are its group, so 0x00030002 belongs to group 3. Negative
  // values are how a field says that it refers to nothing.
  if (recordId < 0) return nullptr;
  const CRecordGroupTable& groups = GetRecordGroups();
  const i32 group = recordId >> 16;
  if (group >= groups.GetSize() || groups[group].kind != kind) return nullptr;
  return GetRecordEntry(recordId);
}

i32 Field(const CRecordEntry& record, i32 index) { return i32(record.GetValue(index)); }

// 64-bit sums of one type's rating; divisions by 0 give 0.
struct CTypeSums {
  i64 hitPoints = 0, armour = 0, afterArmour = 0;
  i64 ammoA = 0, ammoB = 0, ammoLast = 0, lastPart = 0, crew = 0;
  i32 flagBit1 = 0, flagBit0 = 0;

  // Ammunition fields 50 and 51 add up over all parts, and the two flags stay set once any part
  // has them. lastPart and ammoLast are overwritten instead, so the order of the AddPart calls
  // decides them; a part without ammunition leaves ammoLast as it was.
  void AddPart(const CRecordEntry& part) {
    lastPart = Field(part, 32);
    const i32 flags = Field(part, 30);
    if (flags & 1) flagBit0 = 1;
    if (flags & 2) flagBit1 = 1;
    if (const CRecordEntry* ammo = RecordOfKind(Field(part, 28), kAmmunitionGroupKind)) {
      ammoLast = Field(*ammo, 52);
      ammoA += Field(*ammo, 50);
      ammoB += Field(*ammo, 51);
    }
  }
};

i32 Divide(i64 a, i64 b) { return b == 0 ? 0 : i32(a / b); }

}  // namespace

// The first classification of a record wins; a later call for the same record changes neither
// category nor rating.
void CAIPlayer::ClassifyType(const char* name, i32 category, i32 rating) {
  if (!name) return;
  const i32 recordId = GetRecordIdByName(name);
  for (const CAITypeClass& entry : typeClasses)
    if (entry.recordId == recordId) return;
  typeClasses.Add(CAITypeClass{recordId, category, rating});
}

i32 CAIPlayer::GetTypeCategory(i32 recordId) const {
  for (const CAITypeClass& entry : typeClasses)
    if (entry.recordId == recordId) return entry.category;
  return -1;
}

// The return value tells whether the type is classified; rating is set to -1 when it is not.
i32 CAIPlayer::GetTypeRating(i32 recordId, i32& rating) const {
  for (const CAITypeClass& entry : typeClasses) {
    if (entry.recordId == recordId) {
      rating = entry.rating;
      return 1;
    }
  }
  rating = -1;
  return 0;
}

// Returns the first row in table order whose words[2] marks it as the player's own race. The table
// is filled at tick 15, so before that the answer is -1.
i32 CAIPlayer::FindTypeOfCategory(i32 category) const {
  for (const CAITypeInfo& info : typeTable)
    if (info.words[1] == category && info.words[2] != 0) return info.words[0];
  return -1;
}

i32 CAIPlayer::ChooseSpecialUnitType() const {
  // Categories in order of preference. A type outside the production units is taken at once, while
  // one inside them also needs its required buildings; failing that, the next category is tried.
  for (i32 category : {21, 18, 14}) {
    const i32 type = FindTypeOfCategory(category);
    if (type == -1) continue;
    if (!IsInProductionUnits(player, type)) return type;
    if (player && player->HasRequiredBuildings(type)) return type;
  }
  return -1;
}

// Adds one row for each unit group that the script has classified, reading only the group's first
// record. Existing rows are not removed, so a second call would duplicate them.
void CAIPlayer::BuildTypeTable() {
  const CRecordGroupTable& groups = GetRecordGroups();
  const CGlobalPlayer* slot = GetSlot();
  for (i32 g = 0; g < groups.GetSize(); ++g) {
    if (groups[g].kind != kUnitGroupKind || groups[g].records.IsEmpty()) continue;
    // Record 0 of a group has the group number shifted left by 16 as its id.
    const i32 type = g << 16;
    const i32 category = GetTypeCategory(type);
    i32 rating = 0;
    if (!GetTypeRating(type, rating) || category < 0) continue;
    const CRecordEntry& record = groups[g].records[0];

    CTypeSums sums;
    sums.hitPoints = Field(record, 17);
    for (i32 f = 19; f <= 24; ++f) sums.armour += Field(record, f);
    for (i32 f = 25; f <= 30; ++f) sums.afterArmour += Field(record, f);
    // The six fields become an integer average here, before any crew is added. Fields summing to
    // 125 give 20, and each crew member's field 53 is then added whole.
    sums.armour /= 6;
    sums.afterArmour /= 6;
    for (i32 field : kWeaponFields)
      if (const CRecordEntry* weapon = RecordOfKind(Field(record, field), kPartGroupKind))
        sums.AddPart(*weapon);
    // Crew count only for categories 13 to 23. They are added after the weapons, so an occupied
    // seat, not a weapon, determines lastPart for these types.
    if (category >= kFirstCrewCategory && category <= kLastCrewCategory) {
      for (i32 seat = 0; seat < kSeatFields; ++seat) {
        const CRecordEntry* crew = RecordOfKind(Field(record, kFirstSeatField + 2 * seat),
                                                kPartGroupKind);
        if (!crew) continue;
        ++sums.crew;
        sums.armour += Field(*crew, 53);
        sums.hitPoints += Field(*crew, 51);
        sums.AddPart(*crew);
      }
    }

    CAITypeInfo info;
    info.words[0] = type;
    info.words[1] = category;
    info.words[2] = slot && groups[g].race == u32(slot->race) ? 1 : 0;
    info.words[4] = i32(sums.hitPoints);
    info.words[5] = i32(sums.armour);
    info.words[6] = i32(sums.afterArmour);
    info.words[7] = i32(sums.ammoA);
    info.words[8] = i32(sums.ammoB);
    info.words[9] = i32(sums.ammoLast);
    // Ratio of words[8] to words[7] plus 1, with 16 fraction bits. Values 2 and 3 give 131072 / 4
    // = 32768, which is one half. The added 1 keeps a type without ammunition from dividing by
    // zero, and the 64-bit shift keeps large sums from overflowing.
    info.words[10] = Divide(i64(info.words[8]) << 16, i64(info.words[7]) + 1);
    info.words[11] = i32(sums.lastPart);
    // Works out as words[11] + 2 * words[4] + 4 * (words[7] + words[8] + words[9]). With 5, 100
    // and an ammunition sum of 30 that is 5 + 200 + 120 = 325. The sum is formed in 64 bits and
    // narrowed at the end.
    info.words[12] = i32(i64(info.words[11]) +
                         (i64(info.words[4]) +
                          (i64(info.words[9]) + info.words[8] + info.words[7]) * 2) * 2);
    info.words[13] = i32(sums.crew);
    info.words[14] = sums.flagBit1;
    info.words[15] = sums.flagBit0;
    info.words[16] = rating;
    typeTable.Add(info);
  }
}

void CAIPlayer::BuildKeyBuildingTable() {
  // Every slot starts at -1, the mark for unfilled that GetSlotRecord passes on, so a repeated
  // call rebuilds the table from nothing.
  for (i32& slot : keyBuildings) slot = -1;
  const CRecordGroupTable& groups = GetRecordGroups();
  const i32 race = player ? player->GetRace() : -1;
  for (i32 g = 0; g < groups.GetSize(); ++g) {
    if (groups[g].kind != kBuildingGroupKind || i32(groups[g].race) != race ||
        groups[g].records.IsEmpty())
      continue;
    const CRecordEntry& record = groups[g].records[0];
    const i32 role = Field(record, 86);
    const i32 kind = Field(record, 87);
    for (i32 slot = 0; slot < kKeyBuildingSlots; ++slot) {
      // The first matching group keeps the slot; later groups of the same race with the same pair
      // are ignored.
      if (kSlotKeys[slot].role == role && kSlotKeys[slot].kind == kind && keyBuildings[slot] == -1) {
        keyBuildings[slot] = g << 16;
        break;
      }
    }
  }
}

i32 CAIPlayer::GetSlotRecord(i32 slot) const {
  // A slot number outside the table gives the same -1 as an unfilled slot, so callers need only
  // one test.
  return slot >= 0 && slot < kKeyBuildingSlots ? keyBuildings[slot] : -1;
}

i32 CAIPlayer::GetSlotOfRecord(i32 recordId) const {
  if (recordId < 0) return -1;  // an empty slot is no match for an object without a record
  for (i32 slot = 0; slot < kKeyBuildingSlots; ++slot)
    if (keyBuildings[slot] == recordId) return slot;
  return -1;
}
