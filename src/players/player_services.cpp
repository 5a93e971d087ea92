// What the players serve to the subsystems below them.
#include "players/player_services.h"

#include "gamedata/mission_host.h"
#include "objects/object_owner.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_interface.h"
#include "players/player_operations.h"
#include "players/record_objects.h"
#include "players/slot_lookup.h"
#include "script/script_instance.h"

// Joins the player table to the subsystems below it, in both directions. Some service slots are
// defined here for others to fill or call; the adapter classes answer questions about players that
// come from the object and mission code. The adapters hold no state: each call looks the slot up
// again by number, so a slot that is replaced or emptied is seen at once. RegisterPlayerServices
// hands over the adapters and must run before their slots are used.
CServiceSlot<IComputerPlayers> computerPlayers("computer players");

void CComputerPlayer::AttachScript(CScriptInstance* instance) { delete instance; }
CServiceSlot<IPlayerInterfaces> playerInterfaces("player interfaces");
CServiceSlot<IPlayerSession> playerSession("player session");
i32 NoProductionSpeech = 0;
CServiceSlot<IPlayerSounds> playerSounds("player sounds");

namespace {

class CPlayerObjectOwners final : public IObjectOwners {
 public:
  CObjectOwner* WorldPlayer(i32 number, i32 worldIndex) override {
    CGlobalPlayer* slot = GetSlot(number);
    return slot ? slot->GetWorldPlayer(worldIndex) : nullptr;
  }
  bool IsPlayerSlotUsed(i32 number) override { return GetSlot(number) != nullptr; }
  CInt4 DefaultUnitScript(CGeneric& object, bool humanOwner) override {
    // Zeroed first so that a byte the selection leaves alone still has a definite value when the
    // key is converted.
    u8 key[kUnitScriptKeySize] = {};
    SelectUnitScriptKeyForObject(&object, key, humanOwner ? 1 : 0);
    return CInt4::FromBytes(key);
  }
};

// The mission hosts' view of the slots: the all-worlds flag is the slot's persistent word.
class CPlayerMissionHostPlayers final : public IMissionHostPlayers {
 public:
  CGlobalPlayer* Slot(i32 number) override { return GetSlot(number); }
  i32 SlotNumber(const CGlobalPlayer& slot) override { return slot.GetNumber(); }
  bool InAllWorlds(const CGlobalPlayer& slot) override { return slot.persistent != 0; }
  CFlagObject* WorldPlayer(const CGlobalPlayer& slot, i32 worldIndex) override {
    // The index is checked before the slot is asked, so a world outside 0 to kWorldCount - 1
    // yields null.
    return worldIndex >= 0 && worldIndex < kWorldCount ? slot.GetWorldPlayer(worldIndex)
                                                       : nullptr;
  }
};

CPlayerObjectOwners playerObjectOwners;
CPlayerMissionHostPlayers playerMissionHostPlayers;
CPlayerRecordObjects playerRecordObjects;

}  // namespace

// The installed objects have static storage, so the pointers handed over stay valid while the
// program runs.
void RegisterPlayerServices() {
  objectOwners.Install(&playerObjectOwners);
  recordObjects.Install(&playerRecordObjects);
  missionHostPlayers.Install(&playerMissionHostPlayers);
  RegisterPlayerOperations();
}
