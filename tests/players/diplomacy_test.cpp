// Diplomacy between slots: proposals, alliances, declarations, world removal and spying.
#include "players/diplomacy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "players_fixture.h"
#include "support/scoped_service.h"

namespace {

using players_testing::PlayersTest;

// Checks how relations between player slots change when slots propose, answer, declare, lose a
// world or spy. A fake interface is served in place of the real one and logs each announcement as
// text, and the fixture builds one world with two humans, a computer player and the neutral slot
// on top of it. Tests call the diplomacy functions by slot number and then read the bit masks,
// where bit n stands for slot n, on both the slot and its world player. The last test uses the
// plain base fixture and builds its own world.
class RecordedAnnouncements : public IPlayerInterfaces {
 public:
  // Logged as "i,j:code", so proposer 0 to slot 1 with code 3 reads "0,1:3". The tests below see
  // code 3 for a proposal and code 0 for an alliance made.
  void AnnounceDiplomacyChange(i32 i, i32 j, i32 code) override {
    log.push_back(std::to_string(i) + "," + std::to_string(j) + ":" + std::to_string(code));
  }
  std::vector<std::string> log;
};

class DiplomacyTest : public PlayersTest {
 protected:
  // The world has to exist before the slots: the tests use GetWorldPlayer(0) of these slots
  // without a null check.
  void SetUp() override {
    PlayersTest::SetUp();
    AddWorld(0, 0, 0, 64, 64);
    human0 = AddSlot(0);
    human1 = AddSlot(1);
    computer2 = AddSlot(2, kPlayerComputer);
    neutral = AddSlot(kNeutralPlayer, kPlayerComputer);
  }
  // An alliance counts only when each side holds the other's bit, so a one-sided mask reads as not
  // allied.
  static bool Allied(const CGlobalPlayer* a, const CGlobalPlayer* b) {
    return (a->allyMask & b->playerBit) && (b->allyMask & a->playerBit);
  }

  RecordedAnnouncements announcements;
  // Declared after announcements, so it is destroyed first and the service no longer points at the
  // log when the log goes away.
  testing_support::ScopedService<IPlayerInterfaces> scoped{playerInterfaces, announcements};
  CGlobalPlayer* human0 = nullptr;
  CGlobalPlayer* human1 = nullptr;
  CGlobalPlayer* computer2 = nullptr;
  CGlobalPlayer* neutral = nullptr;
};

TEST_F(DiplomacyTest, AProposalToAHumanQueuesOnceAndAcceptingMakesAllies) {
  // The second proposal is announced again but adds no queue entry, which is why the log ends up
  // with "0,1:3" twice while the queue size stays 1.
  ProposeAlliance(0, 1);
  ProposeAlliance(0, 1);
  EXPECT_EQ(human1->requestQueue.GetSize(), 1);
  EXPECT_EQ(human1->GetFirstAllianceRequester(), 0);
  EXPECT_EQ(human0->proposalsSent, 0x2);
  EXPECT_FALSE(Allied(human0, human1));

  // The arguments are proposer, answerer and acceptance. Accepting also has to clear the sent,
  // marked and received bits on both sides, or the pair would keep an open proposal beside the
  // alliance.
  AnswerAllianceProposal(0, 1, 1);
  EXPECT_TRUE(Allied(human0, human1));
  EXPECT_EQ(human1->GetFirstAllianceRequester(), -1);
  EXPECT_EQ(human0->proposalsSent | human0->proposalMarks | human1->requestsReceived, 0);
  for (const CGlobalPlayer* slot : {human0, human1}) {
    EXPECT_EQ(slot->friendMask, 0x3);
    EXPECT_EQ(slot->GetWorldPlayer(0)->friendMask, 0x3);  // mirrored into the world player
  }
  EXPECT_EQ(announcements.log, (std::vector<std::string>{"0,1:3", "0,1:3", "0,1:0"}));
}

TEST_F(DiplomacyTest, DeclarationsChangeTheDeclarersViewAndEndAnAllianceOnBothSides) {
  struct Case {
    const char* name;
    bool alliedFirst;
    bool enemy;
    u16 declarerNeutral, declarerEnemies, otherNeutral, otherEnemies;
  };
  // A declaration by slot 0 sets its own view. Slot 1's view moves only if an alliance breaks, and
  // then it takes the same new relation. Neutral towards an enemy gives slot 0 the mask 0x4000 |
  // 0x2 = 0x4002, while slot 1 keeps 0xBFFD, which is all bits except its own and bit 14.
  const Case cases[] = {
      {"neutral towards an enemy", false, false, 0x4002, 0xBFFC, 0x4000, 0xBFFD},
      {"enemy towards an ally", true, true, 0x4000, 0xBFFE, 0x4000, 0xBFFD},
      {"neutral towards an ally", true, false, 0x4002, 0xBFFC, 0x4001, 0xBFFC},
  };
  for (const Case& c : cases) {
    // Init puts both slots back to their starting masks, so no case inherits relations from the
    // one before.
    human0->Init(1, 0, 0, kPlayerHuman, 0, u"");
    human1->Init(2, 1, 0, kPlayerHuman, 0, u"");
    if (c.alliedFirst) human0->AllyWith(0x2);
    ASSERT_EQ(Allied(human0, human1), c.alliedFirst) << c.name;
    if (c.enemy)
      DeclareEnemy(0, 1);
    else
      DeclareNeutral(0, 1);
    EXPECT_FALSE(Allied(human0, human1)) << c.name;
    EXPECT_EQ(human0->neutralMask, c.declarerNeutral) << c.name;
    EXPECT_EQ(human0->enemyMask, c.declarerEnemies) << c.name;
    EXPECT_EQ(human1->neutralMask, c.otherNeutral) << c.name;
    EXPECT_EQ(human1->enemyMask, c.otherEnemies) << c.name;
    EXPECT_EQ(human0->friendMask, 0x1) << c.name;
    // Read through the world player, this shows that the broken alliance also reached slot 1's
    // copy of the mask.
    EXPECT_EQ(human1->GetWorldPlayer(0)->friendMask, 0x2) << c.name;
  }
}

TEST_F(DiplomacyTest, DeclaringEnmityCancelsAnOpenProposal) {
  ProposeAlliance(0, 1);
  DeclareEnemy(0, 1);
  EXPECT_EQ(human0->proposalsSent, 0);
  EXPECT_EQ(human1->requestsReceived, 0);
  EXPECT_EQ(human1->GetFirstAllianceRequester(), -1);
}

TEST_F(DiplomacyTest, AComputerPlayerAnswersAtOnce) {
  // No answer call follows: the computer accepts inside the proposal itself, so nothing is left in
  // its queue.
  ProposeAlliance(0, 2);
  EXPECT_TRUE(Allied(human0, computer2));
  EXPECT_EQ(computer2->requestQueue.GetSize(), 0);
  EXPECT_EQ(announcements.log.back(), "0,2:0");
}

TEST_F(DiplomacyTest, OrdersActOnlyInTheNameOfTheSlotThatQueuedThem) {
  // The first argument is the slot that queued the order. A proposal from 0 to 1 must come from 0,
  // its answer must come from 1, and a declaration must come from the declarer. A refused order
  // returns false and leaves the masks alone.
  EXPECT_FALSE(ExecuteDiplomacyOrder(1, kOrderProposeAlliance, 0, 1, 0));
  EXPECT_EQ(human1->requestQueue.GetSize(), 0);
  ASSERT_TRUE(ExecuteDiplomacyOrder(0, kOrderProposeAlliance, 0, 1, 0));
  EXPECT_FALSE(ExecuteDiplomacyOrder(0, kOrderAnswerAlliance, 0, 1, 1));  // 1 must answer
  EXPECT_FALSE(Allied(human0, human1));
  EXPECT_TRUE(ExecuteDiplomacyOrder(1, kOrderAnswerAlliance, 0, 1, 1));
  EXPECT_TRUE(Allied(human0, human1));
  EXPECT_FALSE(ExecuteDiplomacyOrder(1, kOrderDeclareEnemy, 0, 1, 0));
  EXPECT_TRUE(Allied(human0, human1));
  EXPECT_FALSE(ExecuteDiplomacyOrder(0, 282, 0, 1, 0));
}

TEST_F(DiplomacyTest, RemovingAWorldMakesEveryPairEnemiesExceptWithPlayerFourteen) {
  AddWorld(1, 64, 0, 128, 64);
  // The slots were made before world 1, so each is given its player there explicitly.
  for (CGlobalPlayer* slot : {human0, human1, computer2, neutral})
    slot->AddWorldPlayer(worlds[1], 1);
  // An alliance of slot 0 with slots 1 and 2, then a neutral bit on slot 1, give the removal
  // something to reset.
  human0->AllyWith(0x6);
  human1->SetNeutralBits(0x1);
  for (CGlobalPlayer* slot : {human0, human1, computer2, neutral})
    slot->RemoveWorldPlayer(worlds[1], 0);
  for (const CGlobalPlayer* slot : {human0, human1, computer2}) {
    EXPECT_EQ(slot->allyMask, 0) << slot->GetNumber();
    // For slot 1 this is ~(0x2 | 0x4000) = 0xBFFD, the same mask a new slot starts with.
    EXPECT_EQ(slot->enemyMask, u16(~(slot->playerBit | 0x4000))) << slot->GetNumber();
    EXPECT_EQ(slot->neutralMask, 0x4000) << slot->GetNumber();
    EXPECT_EQ(slot->GetWorldPlayer(1), nullptr);
  }
  EXPECT_EQ(neutral->neutralMask, 0xBFFF);
  EXPECT_EQ(neutral->enemyMask, 0);
}

TEST_F(DiplomacyTest, BoughtSpyingCostsFiveThousandAndEndsAfterFourHundredTicks) {
  CPlayer* payer = human0->GetWorldPlayer(0);
  // One short of the price: the purchase is refused and no spying starts.
  payer->money = 4999;
  human0->SpyOn(1, payer);
  EXPECT_EQ(human1->spiedByMask, 0);
  payer->money = 5000;
  human0->AllyWith(0x4);
  human0->SpyOn(1, payer);
  EXPECT_EQ(payer->money, 0);
  EXPECT_EQ(human1->spiedByMask, 0x5);  // the spy's whole team
  EXPECT_EQ(human1->GetWorldPlayer(0)->spiedByMask, 0x5);
  // The spying lasts through tick 399 and ends on tick 400, so the loop stops one short to catch
  // both sides of the limit.
  for (i32 t = 0; t < 399; ++t) human1->Tick(0);
  EXPECT_EQ(human1->spiedByMask, 0x5);
  human1->Tick(0);
  EXPECT_EQ(human1->spiedByMask, 0);
  EXPECT_EQ(human1->notSpiedByMask, 0xFFFF);

  human0->SetSpying(1, 1, 0);
  for (i32 t = 0; t < 1000; ++t) human1->Tick(0);
  EXPECT_EQ(human1->spiedByMask, 0x5);  // a duration of 0 never runs out
}

TEST_F(PlayersTest, HiddenBlocksOfAWorldAndRevealingToTheTeam) {
  CLevel* world = AddWorld(0, 0, 0, 64, 80);
  CGlobalPlayer* slot = AddSlot(0);
  CGlobalPlayer* ally = AddSlot(1);
  for (const auto& layer : hiddenBlockMap)
    for (const auto& row : layer)
      for (u16 mask : row) ASSERT_EQ(mask & 0x3, 0x3);  // Init hides the whole map
  slot->AddWorldPlayer(world, 0);  // has its player already: the world stays hidden
  MarkWorldBlocks(slot->playerBit, world, 1);
  for (i32 by = 0; by < 22; ++by)
    for (i32 bx = 0; bx < 18; ++bx) {
      // Within the 18 by 22 blocks scanned, only the 12 by 16 blocks from (2,2) to (13,17) lose
      // slot 0's bit. The blocks around them must stay hidden.
      const bool inner = bx >= 2 && bx <= 13 && by >= 2 && by <= 17;
      EXPECT_EQ((hiddenBlockMap[1][by][bx] & 1) == 0, inner) << bx << "," << by;
    }
  slot->AllyWith(0x2);
  hiddenBlockMap[0][30][30] = 0x2;  // hidden from the ally only
  EXPECT_EQ(slot->GetWorldPlayer(0) != nullptr, true);
  // The friend mask is 0x3 here, so the ally's bit is cleared through slot 0's call. The result is
  // 1 when something was uncovered and 0 when the block was already open, as on the second call.
  EXPECT_EQ(RevealBlockFor(slot->friendMask, slot->spiedByMask, 30, 30, 0), 1);
  EXPECT_EQ(hiddenBlockMap[0][30][30], 0);
  EXPECT_EQ(RevealBlockFor(slot->friendMask, slot->spiedByMask, 30, 30, 0), 0);
  (void)ally;
}

}  // namespace
