// Objects know their owner only as an object; the players tell its IFF number.
#include "players/player_services.h"

#include "objects/object_services.h"
#include "players/player.h"

namespace {

class CPlayerObjectOwners final : public IObjectOwners {
 public:
  i32 IffNumber(CObjectBase* player) override {
    auto* worldPlayer = dynamic_cast<CPlayer*>(player);
    return worldPlayer && worldPlayer->iffNumber < 16 ? i32(worldPlayer->iffNumber) : -1;
  }
};

CPlayerObjectOwners playerObjectOwners;

}  // namespace

void RegisterPlayerServices() { objectOwners.Install(&playerObjectOwners); }
