// The computer-player natives on a player's computer player: switches, points, timing values,
// the enemy, the record roles and the AI script, whose name stays inside its folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "gamedata/worlds.h"
#include "natives_fixture.h"
#include "player_natives_fixture.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "script/native_descriptor.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"
#include "support/scoped_service.h"

namespace {

using namespace natives_testing;

// Its first state names a type and switches attack planning off, then waits.
constexpr const char* kAIScript = R"(  .set instance_size, 16
  .data
tank:
  .asciz "Tank"
  .text
  nop
state_0:
  movl 4(%esp), %ecx
  pushl $9
  pushl $5
  pushl $tank
  pushl -12(%ecx)
  call native_1205
  movl 4(%esp), %ecx
  pushl $0
  pushl $0x4000
  pushl -12(%ecx)
  call native_1318
  movl $100, %eax
  ret $4
)";

// Its first state hands its player another script, then waits.
constexpr const char* kSwappingScript = R"(  .set instance_size, 16
  .data
basic:
  .asciz "Basic"
  .text
  nop
state_0:
  movl 4(%esp), %ecx
  pushl $basic
  pushl -12(%ecx)
  call native_1262
  movl $5, %eax
  ret $4
)";

// Its first state switches its own computer player on and most features off, gives it a
// guard point and an attack period, and chooses itself as the enemy; then it waits.
constexpr const char* kSwitchingScript = R"(  .set instance_size, 16
  .text
  nop
state_0:
  movl 4(%esp), %ecx
  pushl $1
  pushl -12(%ecx)
  call native_1319
  movl 4(%esp), %ecx
  pushl $0
  pushl $0xFFFFFFFF
  pushl -12(%ecx)
  call native_1318
  movl 4(%esp), %ecx
  pushl $1
  pushl $11
  pushl $10
  pushl $3
  pushl -12(%ecx)
  call native_1292
  movl 4(%esp), %ecx
  pushl $201
  pushl -12(%ecx)
  call native_1253
  movl 4(%esp), %ecx
  pushl -12(%ecx)
  pushl -12(%ecx)
  call native_1275
  movl $100, %eax
  ret $4
)";

// Gives slots 0, 2 and 14 a computer player each and mounts an archive with the AI scripts beside
// the common one. Tests call natives directly through Call, or let an assembled script call them,
// and then look at the computer player's fields and the logged lines.
class AIPlayerNativesTest : public NativesTest {
 protected:
  void SetUp() override {
    NativesTest::SetUp();
    // Drops the base fixture's archive before the new one is built. Assignment alone would
    // construct the second while the first still existed.
    archive.reset();
    archive = std::make_unique<script_testing::ScriptArchive>(std::vector<script_testing::ScriptFile>{
        {"Scripts\\Units\\Natives.ubx", script_testing::Assemble(NativesScript()), 7, 1, ""},
        {"Scripts\\AIPlayers\\Basic.ubx", script_testing::Assemble(kAIScript), 7, 2, ""},
        {"Scripts\\AIPlayers\\Swap.ubx", script_testing::Assemble(kSwappingScript), 7, 3, ""},
        {"Scripts\\AIPlayers\\Switch.ubx", script_testing::Assemble(kSwitchingScript), 7, 4, ""}});
    // Each slot's mask is the bit of its number, so player 2 gets 4 and player 14 gets 0x4000. The
    // slot enters the global table before the player that is set up from it.
    for (i32 n : {0, 2, 14}) {
      slots[n] = new CGlobalPlayer;
      slots[n]->Init(u16(1u << n), n, 0, kPlayerComputer, 0, u"");
      globalPlayers[n] = slots[n];
      players[n] = new CPlayer;
      players[n]->Init(slots[n]);
    }
  }
  void TearDown() override {
    // Takes things down in reverse: the player goes before the slot it was set up from, and the
    // table entry is cleared before its slot is deleted, so it never points to a dead one.
    for (i32 n : {0, 2, 14}) {
      delete players[n];
      globalPlayers[n] = nullptr;
      delete slots[n];
    }
    NativesTest::TearDown();
  }
  // The cast is unchecked and relies on the factory below making computer players of this type.
  CAIPlayer& AI(i32 n) { return *static_cast<CAIPlayer*>(players[n]->GetAIPlayer()); }
  u32 Handle(i32 n) { return PlayerHandle(ScriptMachine(), players[n]); }
  // The words stand in the order the native reads them, the player handle first. A script pushes
  // them the other way round, last argument first.
  u32 Call(i32 native, std::vector<u32> words) {
    return NativeTable[native](ScriptMachine(), std::span<const u32>(words));
  }

  // Declared before the service that refers to it, so it is destroyed after it. Both exist before
  // SetUp creates the players and last until TearDown has deleted them.
  TPlayerNativesComputers factory;
  testing_support::ScopedService<IComputerPlayers> computers{computerPlayers, factory};
  CGlobalPlayer* slots[16] = {};
  CPlayer* players[16] = {};
};

TEST_F(AIPlayerNativesTest, SwitchesKeepTheBitsTheyMayNotTouch) {
  // Player 14 stays off even when switched on, while player 0 follows the switch both ways.
  Call(1319, {Handle(14), 1});
  EXPECT_FALSE(AI(14).IsEnabled());
  Call(1319, {Handle(0), 0});
  EXPECT_FALSE(AI(0).IsEnabled());
  Call(1319, {Handle(0), 1});
  EXPECT_TRUE(AI(0).IsEnabled());
  // Clearing all 32 bits leaves 0xD, which is bits 0, 2 and 3: this native does not let a script
  // clear them. The other two words have no such bits in these calls, as even bit 31 can be
  // cleared.
  Call(1318, {Handle(0), 0xFFFFFFFF, 0});
  EXPECT_EQ(AI(0).featureWord, 0xDu);
  Call(1317, {Handle(0), 0x80000000, 1});
  EXPECT_EQ(AI(0).featureWord2, 0xFFFFFFFFu);
  Call(1317, {Handle(0), 0x80000000, 0});
  EXPECT_EQ(AI(0).featureWord2, 0x7FFFFFFFu);
  Call(1316, {Handle(0), 0xF0, 0});
  EXPECT_EQ(AI(0).featureWord3, 0xFFFFFF0Fu);
  EXPECT_EQ(Call(1249, {Handle(0)}), 1u);
  EXPECT_TRUE(Lines().empty());
  // A handle of 0 names no player, so the call changes nothing and logs one line with the native's
  // name and arguments.
  Call(1319, {0, 1});
  EXPECT_EQ(Lines(), std::vector<std::string>{Line("AIEnable", 0, "(1)")});
}

TEST_F(AIPlayerNativesTest, PointsGrowTheirListAndValuesKeepTheirRanges) {
  // The first number is the index. Writing point 3 into an empty list grows it to four, with the
  // points before it at zero.
  Call(1292, {Handle(0), 3, 10, 11, 1});
  ASSERT_EQ(AI(0).guardPoints.GetSize(), 4);
  EXPECT_EQ(AI(0).guardPoints[0].x, 0);
  EXPECT_EQ(AI(0).guardPoints[3].x, 10);
  EXPECT_EQ(AI(0).guardPoints[3].z, 1);
  // Indexes that are negative or above 65,535 are ignored and leave the list at four points. The
  // highest index allowed makes a list of 65,536.
  Call(1292, {Handle(0), 0x7FFFFFFF, 1, 1, 0});
  Call(1292, {Handle(0), 0xFFFFFFFF, 1, 1, 0});
  Call(1292, {Handle(0), 65536, 1, 1, 0});
  EXPECT_EQ(AI(0).guardPoints.GetSize(), 4);
  Call(1292, {Handle(0), 65535, 1, 1, 0});
  EXPECT_EQ(AI(0).guardPoints.GetSize(), 65536);

  struct Case {
    u32 value;
    i32 period;
  };
  // The order of the cases matters: 150 and 0 are refused, and the 201 they read back is what the
  // case before them stored.
  for (const Case& c : {Case{200, 200}, Case{201, 201}, Case{150, 201}, Case{0, 201}}) {
    Call(1253, {Handle(0), c.value});
    EXPECT_EQ(Call(1252, {Handle(0)}), u32(c.period)) << c.value;
  }
  // 31 is stored, but 32 and 0xFFFFFFFF, which is -1 as a signed number, are not, so the other two
  // parameters keep their 5 and 3.
  Call(1269, {Handle(0), 31});
  Call(1267, {Handle(0), 32});
  Call(1264, {Handle(0), 0xFFFFFFFF});
  EXPECT_EQ(AI(0).scriptParameters[0], 31);
  EXPECT_EQ(AI(0).scriptParameters[1], 5);
  EXPECT_EQ(AI(0).scriptParameters[3], 3);
  Call(1263, {Handle(0), 7, 300});
  EXPECT_EQ(AI(0).forceSize, 300);
  Call(1255, {Handle(0), 42});
  EXPECT_EQ(AI(0).scriptNumbers.GetSize(), 1);
  Call(1254, {Handle(0)});
  EXPECT_TRUE(AI(0).scriptNumbers.IsEmpty());
  // The script's own lists stop growing at 65,536 entries.
  for (i32 i = 0; i <= 65536; ++i) Call(1255, {Handle(0), u32(i)});
  EXPECT_EQ(AI(0).scriptNumbers.GetSize(), 65536);
  // The loop adds 65,537 numbers, each equal to its index. The last entry is 65535, so a full list
  // refuses the newest number instead of dropping the oldest.
  EXPECT_EQ(AI(0).scriptNumbers[65535], 65535);
}

TEST_F(AIPlayerNativesTest, TheEnemyIsAnotherPlayersNumberAndItselfIsRefused) {
  Call(1275, {Handle(0), Handle(2)});
  EXPECT_EQ(AI(0).enemyPlayer, 2);
  // Choosing oneself is logged and leaves the earlier choice of player 2 in place.
  Call(1275, {Handle(0), Handle(0)});
  EXPECT_EQ(AI(0).enemyPlayer, 2);
  EXPECT_EQ(Lines(), std::vector<std::string>{Line("ChooseEnemy", Handle(0), Hex(Handle(0)))});
  // Without a world of its own the player sees no enemy.
  EXPECT_EQ(Call(1245, {Handle(0)}), 0u);
  CPlayer* enemy = slots[2]->GetWorldPlayer(0);
  ASSERT_NE(enemy, nullptr);
  // Only a slot number is stored, so the query needs the asking player's world to find the enemy's
  // player there. Once that player's computer player loses its in-game bit, the query answers 0
  // again.
  players[0]->SetWorld(worlds[0], 0);
  EXPECT_EQ(Call(1245, {Handle(0)}), PlayerHandle(ScriptMachine(), enemy));
  enemy->GetAIPlayer()->featureWord &= ~kAIInGameBit;
  EXPECT_EQ(Call(1245, {Handle(0)}), 0u);
}

TEST_F(AIPlayerNativesTest, RecordRolesKeepTheFirstAndAScriptNameLeavesNoFolder) {
  // The first entry for a type stays: the second call for Tank neither adds a record nor changes
  // category 5 to 7. A name of 0 adds nothing either.
  Call(1205, {Handle(0), Text("Tank"), 5, 1});
  Call(1205, {Handle(0), Text("Tank"), 7, 2});
  Call(1205, {Handle(0), 0, 7, 2});
  ASSERT_EQ(AI(0).typeClasses.GetSize(), 1);
  EXPECT_EQ(AI(0).typeClasses[0].category, 5);

  // Folder separators and a drive are refused in a script name, even where the path would lead to
  // an existing script. An unknown name also leaves the player without a script.
  for (const char* name : {"..\\x", "../Basic", "AIPlayers\\Basic", "C:Basic", "Missing"}) {
    Call(1262, {Handle(2), Text(name)});
    EXPECT_EQ(AI(2).GetScriptInstance(), nullptr) << name;
  }
  // Basic clears this bit in its first state, so finding it still set shows that none of the names
  // started it.
  EXPECT_EQ(AI(2).featureWord & kAIAttackPlanBit, kAIAttackPlanBit);
}

TEST_F(AIPlayerNativesTest, AnAssembledScriptClassifiesAndSetsFeaturesInItsFirstState) {
  // The native runs the script's first state before it returns, so the effects can be checked
  // without an update. The script pushes 9, then 5, then the name, which arrive as category 5 and
  // rating 9.
  Call(1262, {Handle(2), Text("Basic")});
  ASSERT_NE(AI(2).GetScriptInstance(), nullptr);
  EXPECT_EQ(AI(2).GetScriptInstance()->GetOwner(), Handle(2));
  ASSERT_EQ(AI(2).typeClasses.GetSize(), 1);
  EXPECT_EQ(AI(2).typeClasses[0].category, 5);
  EXPECT_EQ(AI(2).typeClasses[0].rating, 9);
  EXPECT_EQ(AI(2).featureWord & kAIAttackPlanBit, 0u);
  // The script waits now; a second script replaces the first.
  Call(1262, {Handle(2), Text("Basic")});
  ASSERT_NE(AI(2).GetScriptInstance(), nullptr);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(AIPlayerNativesTest, ASlotsScriptGoesToItsFirstWorldsComputerPlayerAndRunsOnItsFirstUpdate) {
  CScriptCode* code = GetScriptCodeByName("Scripts\\AIPlayers\\Basic.ubx");
  ASSERT_NE(code, nullptr);
  CScriptInstance* instance = CScriptInstance::Create(code, 0);
  // The instance goes on working after this release, so it must hold its own reference to the
  // code.
  code->Release();
  CPlayer* first = slots[2]->GetWorldPlayer(0);
  ASSERT_NE(first, nullptr);
  // Attaching sets the owner, which was 0 at creation, but runs nothing. The type list stays empty
  // until the first Update, unlike with the native, which runs the first state at once.
  slots[2]->AttachAIScript(instance);
  auto* ai = static_cast<CAIPlayer*>(first->GetAIPlayer());
  EXPECT_EQ(ai->GetScriptInstance(), instance);
  EXPECT_EQ(instance->GetOwner(), PlayerHandle(ScriptMachine(), first));
  EXPECT_TRUE(ai->typeClasses.IsEmpty());
  ai->Update(0);
  EXPECT_EQ(ai->typeClasses.GetSize(), 1);
  slots[2]->AttachAIScript(nullptr);
  EXPECT_EQ(ai->GetScriptInstance(), nullptr);
}

// Swap asks for Basic from inside its own first state and still has instructions to run after that
// call, so its instance must outlive the step. When the outer call returns, Basic is in place and
// has already classified its type.
TEST_F(AIPlayerNativesTest, AScriptThatReplacesItselfFinishesItsStepFirst) {
  Call(1262, {Handle(2), Text("Swap")});
  CScriptInstance* swapped = AI(2).GetScriptInstance();
  ASSERT_NE(swapped, nullptr);
  EXPECT_EQ(swapped->GetCode()->GetFileId(), script_testing::IdOf(2));
  ASSERT_EQ(AI(2).typeClasses.GetSize(), 1);
  EXPECT_TRUE(Lines().empty());
  AI(2).Update(0);  // the replacing script's own first update
  EXPECT_EQ(AI(2).GetScriptInstance(), swapped);
}

// The script takes its player's handle from its own instance and makes the same calls as the tests
// above, with the same limits: 0xD stays set, point 3 grows the list to four and a period of 201
// is accepted.
TEST_F(AIPlayerNativesTest, APlayerScriptSwitchesItsOwnComputerPlayerByNativeNumber) {
  Call(1262, {Handle(14), Text("Switch")});
  ASSERT_NE(AI(14).GetScriptInstance(), nullptr);
  EXPECT_FALSE(AI(14).IsEnabled()) << "player 14 never plans";
  EXPECT_EQ(AI(14).featureWord, 0xDu);
  ASSERT_EQ(AI(14).guardPoints.GetSize(), 4);
  EXPECT_EQ(AI(14).guardPoints[2].x, 0);
  EXPECT_EQ(AI(14).guardPoints[3].y, 11);
  EXPECT_EQ(AI(14).attackPeriod, 201);
  // No enemy was chosen before, so the refused choice of itself leaves -1, and the logged line
  // carries player 14's handle twice.
  EXPECT_EQ(AI(14).enemyPlayer, -1);
  EXPECT_EQ(Lines(), std::vector<std::string>{Line("ChooseEnemy", Handle(14), Hex(Handle(14)))});
}

}  // namespace
