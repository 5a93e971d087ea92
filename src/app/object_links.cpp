// The object model asks the session for the tick and the network state, the players for IFF
// numbers and new objects, the sound module for sound packs and the projectiles for who
// fired them.
#include "app/object_links.h"

#include "app/session_globals.h"
#include "audio/sound_pack.h"
#include "net/net_session.h"
#include "objects/object_services.h"
#include "players/object_creation.h"
#include "players/player.h"
#include "projectiles/projectile.h"

void ConnectObjectServices() {
  objectServices.currentTick = [] { return tickCounter; };
  objectServices.isMultiplayerGame = IsMultiplayerGameRunning;
  objectServices.playerIffNumber = [](CObjectBase* player) -> i32 {
    auto* worldPlayer = dynamic_cast<CPlayer*>(player);
    return worldPlayer && worldPlayer->iffNumber < 16 ? i32(worldPlayer->iffNumber) : -1;
  };
  objectServices.createObjectFromRecord = CreateObjectFromRecord;
  objectServices.getSoundPack = [](i32 recordId) -> CRefCounted* {
    return CSoundPack::Get(recordId);
  };
  InstallProjectileServices();
}
