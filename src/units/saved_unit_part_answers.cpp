// What a saved unit carries beyond hit points and crew seats, read from and put back into the
// unit kinds below the humans.
#include "units/saved_unit_part_answers.h"

#include <algorithm>

#include "core/base_objects.h"
#include "objects/object_creation.h"
#include "objects/object_parts.h"
#include "objects/owned_object.h"
#include "objects/saved_unit_record.h"
#include "units/miner.h"

namespace {

// Reads and restores the parts of a saved unit: a miner's mines, ammunition, and a human's values.
// The setters narrow the saved 32-bit numbers to the ranges the objects take, and SquadHoldingCopy
// reuses them to fill a new squad with a copy of a seated human.
constexpr i32 kHumanRecordSquad = 45;
constexpr u32 kHighestLevel = 8;

class CSavedUnitPartAnswers final : public ISavedUnitParts {
 public:
  u32 MineCount(CGeneric& unit) override {
    CMiner* miner = AsMiner(&unit);
    return miner ? miner->GetMineCount() : 0;
  }
  void SetMineCount(CGeneric& unit, u32 count) override {
    // The cap keeps a count above 0x7FFFFFFF from turning negative in the cast to i32.
    if (CMiner* miner = AsMiner(&unit)) miner->SetMineCount(i32(std::min<u32>(count, 0x7FFFFFFF)));
  }
  void SetAmmo(CGeneric& part, u32 ammo) override {
    if (CObjectWeapon* weapon = AsWeapon(&part)) weapon->SetAmmo(i32(std::min<u32>(ammo, 0xFFFF)), 1);
  }
  void SetHumanValues(CGeneric& human, u32 experience, u32 hitPoints, u32 level) override {
    // Values are capped before narrowing, so 70000 hit points become 65535 rather than wrapping to
    // 4464.
    if (CObjectHuman* seated = AsHuman(&human))
      seated->SetHitPoints(u16(std::min<u32>(hitPoints, 0xFFFF)), u16(std::min<u32>(experience, 0xFFFF)),
                           u8(std::min(level, kHighestLevel)));
  }
  CGeneric* SquadHoldingCopy(CGeneric& human) override {
    CObjectHuman* original = AsHuman(&human);
    // The owner comes from the container the human sits in; without one no squad is made.
    CObjectOwner* player = human.container ? human.container->GetPlayer() : nullptr;
    if (!original || !player) return nullptr;
    const i32 squadRecord = i32(RecordValue(human, kHumanRecordSquad));
    if (squadRecord == -1) return nullptr;
    CGeneric* squad = CreateObjectFromRecord(squadRecord, player, 1);
    COwnedObject* holder = AsOwnedObject(squad);
    if (!holder) {
      // A created object that cannot be owned cannot seat a crew, so its reference is given up
      // here.
      if (squad) squad->Release();
      return nullptr;
    }
    CRefPtr<CGeneric> copy;
    copy.Attach(CreateObjectFromRecord(human.recordId, nullptr, 1));
    // The squad is returned even when the copy cannot be made or seated.
    if (copy && holder->SeatCrewMember(copy.Get(), 0)) {
      SetHumanValues(*copy, original->experience, original->GetHitPoints(), original->experienceLevel);
      SetAmmo(*copy, original->GetAmmo());
    }
    return squad;
  }
};

CSavedUnitPartAnswers theSavedUnitPartAnswers;

}  // namespace

void RegisterSavedUnitPartAnswers() { savedUnitParts.Install(&theSavedUnitPartAnswers); }
