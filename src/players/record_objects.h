// Objects from records for players: the unit script key that fits an object's kind and its
// owner's kind, and the creation that attaches it. Installed as the object model's creation.
#pragma once

#include "platform/types.h"
#include "objects/object_creation.h"

class CGeneric;
class CObjectOwner;

inline constexpr i32 kUnitScriptKeySize = 16;

// The record's class id; *armed says whether a plain unit record carries a weapon or a
// gunner's seat (0 for every other class).
u32 GetUnitScriptClassOfRecord(i32 recordId, i32* armed);
// The object's class id; *armed whether a plain unit carries a weapon that is not an
// anti-projectile one, or mans one.
u32 GetUnitScriptClassOfObject(CGeneric* object, i32* armed);
void SelectUnitScriptKey(u32 classId, i32 armed, u8 key[kUnitScriptKeySize], i32 human);
void SelectUnitScriptKeyForObject(CGeneric* object, u8 key[kUnitScriptKeySize], i32 human);

// Whether the unit script an object of the record would get for the player gives command
// 13 (bit 0) and command 54 (bit 1) a text of its first choice; 0 without a script.
u32 RecordScriptCommandOffers(i32 recordId, CObjectOwner* player);

class CPlayerRecordObjects final : public IRecordObjects {
 public:
  // A commandable object without its unit script is not made: null.
  CGeneric* Create(i32 recordId, CObjectOwner* player, i32 complete) override;
};
