// Unit script keys and the creation of objects for players.
#include "players/record_objects.h"

#include <cstring>

#include "gamedata/class_ids.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "objects/generic.h"
#include "objects/owned_object.h"
#include "players/global_player.h"
#include "players/player.h"
#include "script/option_lists.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"

namespace {

// Chooses the unit script for an object and builds objects with that script attached. A class id
// and an armed flag, taken from a record or from a live object, go with the owner's kind into a
// 16-byte key, and the key looks up the script. Create and RecordScriptCommandOffers both take the
// record's path, so the offers asked about beforehand belong to the script that Create attaches.
constexpr u8 kKeyStem[14] = {0xEA, 0xEA, 0xEA, 0xEA, 0x41, 0x19, 0x41, 0x19, 0, 0, 0, 0, 0, 0};
constexpr u8 kKindArmed = 0x00;
constexpr u8 kKindUnarmed = 0x01;

struct CUnitScriptKind {
  u32 classId;
  u8 kind;
};
constexpr CUnitScriptKind kUnitScriptKinds[] = {
    {kClassBuildRobot, 0x02},  {kClassToolUnit, 0x03},    {kClassMiner, 0x04},
    {kClassSupplyUnit, 0x05},  {kClassMovingBuilding, 0x0A}, {kClassBasicUnit, 0x0B},
    {kClassHumanSquad, 0x0C},  {kClassTransport, 0x0D},    {kClassPlatoon, 0x0E},
};

// The four weapon slots are values 45, 47, 49 and 51.
constexpr i32 kValueFirstWeaponRecord = 45;  // then every second value, four slots
constexpr i32 kWeaponSlots = 4;
constexpr i32 kValueFirstSeat = 53;  // nine seats, the kind in the high half
constexpr i32 kSeats = 9;
constexpr i32 kValueWeaponType = 29;

bool IsGunnerSeat(u32 seatKind) { return seatKind == 2 || seatKind == 3; }
bool IsAntiProjectileWeapon(u32 type) { return type == 6 || type == 7; }

// Unlike IsObjectArmed, this does not look at the weapon's type, so a record whose only weapon is
// of type 6 or 7 counts as armed here but the object made from it may not.
bool IsRecordArmed(const CRecordEntry& record) {
  for (i32 slot = 0; slot < kWeaponSlots; ++slot) {
    const i32 weaponId = i32(record.GetValue(kValueFirstWeaponRecord + 2 * slot));
    if (weaponId == -1) continue;
    const CRecordEntry* weapon = GetRecordEntry(weaponId);
    if (weapon && weapon->GetValue(kValueClassId) == kClassWeapon) return true;
  }
  // The shift drops the low half: 0x00020005 gives seat kind 2, a gunner's seat.
  for (i32 seat = 0; seat < kSeats; ++seat)
    if (IsGunnerSeat(record.GetValue(kValueFirstSeat + seat) >> 16)) return true;
  return false;
}

bool IsArmingWeapon(CGeneric* weapon) {
  return weapon && IsOfClass(weapon->GetClassId(), kClassWeapon) &&
         !IsAntiProjectileWeapon(RecordValue(*weapon, kValueWeaponType));
}

// A weapon that does not arm the unit itself may still carry one in its slot 0 that does, so both
// are tested before the crew flag.
bool IsObjectArmed(CGeneric& unit) {
  for (i32 slot = 0; slot < kWeaponSlots; ++slot) {
    CGeneric* weapon = unit.GetWeapon(slot);
    if (IsArmingWeapon(weapon)) return true;
    if (weapon && IsArmingWeapon(weapon->GetWeapon(0))) return true;
  }
  COwnedObject* owned = AsOwnedObject(&unit);
  return owned && (owned->crewFlags & kCrewGunnerSeat) != 0;
}

// The global player's kind goes before the owner's own. The player must not be null; callers test
// that first.
u32 SlotKindOf(CObjectOwner* player) {
  auto* worldPlayer = dynamic_cast<CPlayer*>(player);
  if (worldPlayer && worldPlayer->globalPlayer) return worldPlayer->globalPlayer->kind;
  return player->GetPlayerKind();
}

}  // namespace

u32 GetUnitScriptClassOfRecord(i32 recordId, i32* armed) {
  const CRecordEntry* record = GetRecordEntry(recordId);
  const u32 classId = record ? record->GetValue(kValueClassId) : 0;
  // A missing record leaves class id 0, which must differ from kClassUnit, since the record is
  // dereferenced only after that comparison.
  if (armed) *armed = classId == kClassUnit && IsRecordArmed(*record);
  return classId;
}

u32 GetUnitScriptClassOfObject(CGeneric* object, i32* armed) {
  const u32 classId = object ? object->GetClassId() : 0;
  if (armed) *armed = classId == kClassUnit && IsObjectArmed(*object);
  return classId;
}

// Bytes 0 to 13 are fixed, byte 14 tells the owner and byte 15 the kind. A human player's miner
// ends in 0x00 0x04, another player's armed plain unit in 0x01 0x00.
void SelectUnitScriptKey(u32 classId, i32 armed, u8 key[kUnitScriptKeySize], i32 human) {
  std::memcpy(key, kKeyStem, sizeof kKeyStem);
  key[14] = human ? 0x00 : 0x01;
  // The armed flag matters for the plain unit class alone; any class that is neither that nor in
  // the table gets the unarmed kind.
  u8 kind = classId == kClassUnit && armed ? kKindArmed : kKindUnarmed;
  for (const CUnitScriptKind& entry : kUnitScriptKinds)
    if (entry.classId == classId) kind = entry.kind;
  key[15] = kind;
}

void SelectUnitScriptKeyForObject(CGeneric* object, u8 key[kUnitScriptKeySize], i32 human) {
  i32 armed = 0;
  const u32 classId = GetUnitScriptClassOfObject(object, &armed);
  SelectUnitScriptKey(classId, armed, key, human);
}

u32 RecordScriptCommandOffers(i32 recordId, CObjectOwner* player) {
  i32 armed = 0;
  const u32 classId = GetUnitScriptClassOfRecord(recordId, &armed);
  u8 key[kUnitScriptKeySize];
  // No player counts as human, as in Create.
  SelectUnitScriptKey(classId, armed, key, !player || SlotKindOf(player) == kPlayerHuman);
  CScriptCode* script = GetScriptCodeById(CInt4::FromBytes(key));
  if (!script) return 0;
  u32 offers = 0;
  const u32 commands[] = {13, 54};
  for (u32 bit = 0; bit < 2; ++bit) {
    CWideString text;
    // The option text is asked for only when the script has the function. With a text for both
    // commands the result is 3.
    if (script->GetFunction(commands[bit]) != 0 &&
        FunctionOptionsOf(*script, commands[bit]).GetOptionText(0, text) && !text.IsEmpty())
      offers |= 1u << bit;
  }
  // GetScriptCodeById handed out a reference, which is given back here once the texts are read.
  script->Release();
  return offers;
}

CGeneric* CPlayerRecordObjects::Create(i32 recordId, CObjectOwner* player, i32 complete) {
  i32 armed = 0;
  const u32 classId = GetUnitScriptClassOfRecord(recordId, &armed);
  CGeneric* object = CreateObjectOfRecordClass(recordId, player);
  // An incomplete object is returned bare, without parts, script or FinishCreation.
  if (!object || !complete) return object;
  // Parts come first, then the script, and FinishCreation last, when both are in place.
  object->CreateParts(1);
  if (IsOfClass(object->GetClassId(), kClassCommandableObject)) {
    const i32 human = !player || SlotKindOf(player) == kPlayerHuman;
    u8 key[kUnitScriptKeySize];
    SelectUnitScriptKey(classId, armed, key, human);
    CScriptCode* script = GetScriptCodeById(CInt4::FromBytes(key));
    if (!script) {
      // The half-made object is released here because the caller gets only null.
      object->Release();
      return nullptr;
    }
    object->AttachScript(script);
    script->Release();
  }
  object->FinishCreation();
  return object;
}
