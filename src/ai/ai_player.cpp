// CAIPlayer in its least form: its script-driven groups come with the computer players.
#include "ai/ai_player.h"

namespace {

class CAIPlayerFactory final : public IComputerPlayers {
 public:
  CComputerPlayer* Create(CPlayer* player) override {
    auto* created = new CAIPlayer;
    created->player = player;
    return created;
  }
};

CAIPlayerFactory aiPlayerFactory;

}  // namespace

void CAIPlayer::Update(u32) { ++tickCount; }

void RegisterComputerPlayerServices() { computerPlayers.Install(&aiPlayerFactory); }
