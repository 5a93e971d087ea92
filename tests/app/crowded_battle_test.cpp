// A crowded battle of two computer players: 1,600 armed units in bands twenty columns deep,
// ordered across their rows at the enemy, so that most route searches run through the crowd,
// around the units and the wrecks in the way. The game's own state hash of every tick, pinned:
// a faster route search or target choice has to give the same game tick by tick.
#include "ai_world_session_test_env.h"

#include <string>

#include "app/state_hash.h"
#include "gamedata/worlds.h"
#include "objects/battle_statistics.h"
#include "support/battle_bands.h"

namespace {

using session_test::AIWorldSessionTest;

constexpr i32 kLevelSize = 128;
constexpr i32 kStarts[2][2] = {{24, kLevelSize / 2}, {kLevelSize - 24, kLevelSize / 2}};
constexpr battle_bands::CBattleShape kShape{kLevelSize, 16, 12, 24, 50};
constexpr i32 kUnits = 1600;
constexpr i32 kSightPeriod = 16;

// The hash of the ticks' state hashes, and the state hash itself, at each checkpoint. Taken with
// the route flood forced onto its heap, which the flood by distance must match tick for tick.
struct CCheckpoint {
  u32 tick;
  u64 sequence;
  u64 state;
};
constexpr CCheckpoint kPinned[] = {
    {100, 667102461122155921ull, 866899904436531334ull},
    {400, 18062836130762776540ull, 134205468287381910ull},
    {800, 2512827446351536500ull, 15315072364438607694ull},
};

class CrowdedBattleTest : public AIWorldSessionTest {
 protected:
  void SetUp() override {
    AIWorldSessionTest::SetUp();
    if (HasFatalFailure()) return;
    std::string error;
    ASSERT_TRUE(battle_bands::UseOpenLevel(world, kLevelSize, kStarts, error)) << error;
    ASSERT_EQ(ai_game::StartRivalsGame(world), "");
    battleStatistics = CBattleStatistics{};
  }
};

TEST_F(CrowdedBattleTest, EveryTickOfTheBattleHashesAsPinned) {
  battle_bands::CBattle battle(kShape, kUnits);
  ASSERT_GT(battle.Units(), kUnits * 9 / 10);
  const i32 livingAtStart = battle.Living();
  u64 sequence = kStateHashStart;
  u32 tick = 0;
  for (const CCheckpoint& checkpoint : kPinned) {
    for (; tick < checkpoint.tick; ++tick) {
      GameTick(0);
      const u64 state = GameStateHash();
      sequence = HashStateBytes(&state, sizeof state, sequence);
      if ((tick + 1) % kSightPeriod == 0) battle.OrderIdleUnits();
    }
    EXPECT_EQ(sequence, checkpoint.sequence) << "tick " << tick;
    EXPECT_EQ(GameStateHash(), checkpoint.state) << "tick " << tick;
  }
  // The battle was fought: shots fired and units lost on the way.
  EXPECT_GT(battleStatistics.shotsFired, 0u);
  EXPECT_LT(battle.Living(), livingAtStart);
}

}  // namespace
