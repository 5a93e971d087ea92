// The player's purse as the players' own operations keep it.
#pragma once

#include "players/player.h"
#include "players/player_operations.h"

namespace testing_support {

class TPurse : public IPlayerOperations {
 public:
  i32 GetMoney(const CPlayer& owner) override { return owner.money; }
  i32 SpendMoney(CPlayer& owner, i32 amount) override {
    const i32 taken = amount < 0 ? 0 : amount > owner.money ? owner.money : amount;
    owner.money -= taken;
    return taken;
  }
};

}  // namespace testing_support
