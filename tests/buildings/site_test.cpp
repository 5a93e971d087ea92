// Construction sites: the instalments, waiting for money, placing the built object and the
// stream form.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "effects/effect.h"
#include "effects/effect_pools.h"
#include "buildings/passives/construction_site.h"
#include "buildings/passives/passive_cells.h"
#include "core/random.h"
#include "gamedata/block_grid.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "objects/top_objects.h"
#include "mission_fixture.h"
#include "player_purse.h"
#include "support/scoped_service.h"
#include "support/mission_form_writer.h"

namespace {

using namespace testing_support;

// Builds on the plain passive record. The price and build time a site works with come from the
// record of what it builds, so the site records can leave both at 0.
ParRecord SiteRecord(const char* name, u32 classId, u32 passiveFlags, u32 price = 0, u32 ticks = 0) {
  ParRecord record = MissionPassiveRecord(name, classId, passiveFlags);
  record.fields[kValuePrice] = Num(price);
  record.fields[kValueBuildTime] = Num(ticks);
  return record;
}

// A paying player that remembers the talk events it hears.
class TPayer : public CPlayer {
 public:
  TPayer() { iffNumber = 3; }
  void PlayTalkEvent(i32 event, i32 delayed) override {
    talk.push_back(std::to_string(event) + " " + std::to_string(delayed));
  }
  std::vector<std::string> talk;
};

// Site() brings a site to the point where its next tick is the first that takes money. The tests
// then tick it, watch money, paid and buildTicksLeft, and call ReleaseBuilt to take a finished
// object off the map.
class SiteTest : public MissionTest {
 protected:
  SiteTest() {
    LoadRecords(0, {SiteRecord("Site", kClassConstructionSite, 0),
                    SiteRecord("BridgeSite", kClassConstructionSite, kPassiveWideBridge),
                    SiteRecord("Hut", kClassPassive, 0, 1000, 200),
                    SiteRecord("Quick", kClassPassive, 0, 1000, 7),
                    SiteRecord("Instant", kClassPassive, 0, 1000, 0),
                    SiteRecord("Slow", kClassPassive, 0, 1000, 400),
                    SiteRecord("Span", kClassPassive, kPassiveWideBridge, 300, 40),
                    SiteRecord("DustySite", kClassConstructionSite, 0),
                    MissionPassiveRecord("Dust", kClassEffect, 0, 60)});
    classes.Add<CPassive>(kClassPassive)
        .Add<CConstructionSite>(kClassConstructionSite)
        .Add<CEffect>(kClassEffect, &CreatePooledEffect<CEffect>);
    GetMutableRecordEntry(GetRecordIdByName("DustySite"))
        ->SetValue(kValuePassiveAttachedEffect, u32(GetRecordIdByName("Dust")));
  }
  static std::vector<CEffect*> EffectsAt(i32 x, i32 y) {
    std::vector<CEffect*> found;
    // A block spans four cells each way, so x >> 2 and y >> 2 pick the block and the lambda
    // narrows it to one cell. The class check has to come before the cast.
    WalkTopObjects(BlockIndex(x >> 2, y >> 2), [&](CMapObject& object) {
      if (object.GetClassId() == kClassEffect && object.GetCellX() == x && object.GetCellY() == y)
        found.push_back(static_cast<CEffect*>(&object));
      return false;
    });
    return found;
  }
  ~SiteTest() override {
    payer.ReleaseLinks();
    other.ReleaseLinks();
  }
  // A site building the record on (x, y) for the player, its scaffold up: the next tick is
  // its first building tick.
  CConstructionSite* Site(const char* built, CObjectOwner* player, i32 x = 10, i32 y = 10,
                          const char* site = "Site") {
    auto* object = Make<CPassive>(built);
    auto* construction = Keep(Make<CConstructionSite>(site));
    construction->SetPlayer(player);
    construction->StartConstruction(object);
    // Gives up the reference Make returned. The site holds its own from StartConstruction on, so
    // GetBuiltObject still finds the object.
    object->Release();
    construction->PlaceAtCell(x, y, 0, 0, 1);
    // The first tick after placing takes no money and only brings the site to kSiteBuilding, so
    // the tests can count building ticks from 1.
    construction->Tick(0);
    EXPECT_EQ(construction->state, kSiteBuilding);
    return construction;
  }
  // What the player paid on each building tick that took money.
  static std::map<i32, i32> Payments(CConstructionSite& site, CPlayer& player, i32 ticks) {
    // Ticks without a change leave no entry, so comparing the whole map also proves that no money
    // moved on the other ticks.
    std::map<i32, i32> paid;
    for (i32 tick = 1; tick <= ticks; ++tick) {
      const i32 before = player.money;
      site.Tick(0);
      if (player.money != before) paid[tick] = before - player.money;
    }
    return paid;
  }
  static void TickTimes(CConstructionSite& site, i32 n) {
    for (i32 i = 0; i < n; ++i) site.Tick(0);
  }
  static void ReleaseBuilt(CConstructionSite& site) {
    CPassive* built = site.GetBuiltObject();
    if (built && built->IsInBlockGrid()) built->Remove(1, nullptr);
  }

  // Has to stay above purseService: members are destroyed in reverse order, so the service is
  // taken down while the purse still exists.
  TPurse purse;
  ScopedService<IPlayerOperations> purseService{playerOperations, purse};
  TPayer payer;
  TPayer other;
};

TEST_F(SiteTest, PaysInInstalmentsEveryTwentyOneBuildingTicks) {
  payer.money = 5000;
  CConstructionSite* site = Site("Hut", &payer);
  EXPECT_EQ(site->instalment, 101);
  std::map<i32, i32> expected;
  // Ticks 1, 22, 43 and so on up to 169 make nine payments of 101, which is 909 of the 1000. The
  // tenth falls on tick 190 and takes the last 91.
  for (i32 tick = 1; tick <= 169; tick += 21) expected[tick] = 101;
  expected[190] = 91;  // cut to what is left
  // One tick short of the 200: the price is paid in full by now, but the object is placed only
  // when the build time ends.
  EXPECT_EQ(Payments(*site, payer, 199), expected);
  EXPECT_EQ(site->state, kSiteBuilding);
  site->Tick(0);
  EXPECT_EQ(site->state, kSiteFinished);
  EXPECT_TRUE(site->GetBuiltObject()->IsInBlockGrid());
  EXPECT_EQ(site->GetBuiltObject()->GetCellX(), 10);
  ReleaseBuilt(*site);
}

TEST_F(SiteTest, AfterAShortInstalmentTheRestIsTakenAtOnceNearTheEnd) {
  payer.money = 50;
  CConstructionSite* site = Site("Hut", &payer);
  // An instalment of 101 is due and only 50 is there. The site takes the 50, plays talk event 1
  // and stops the clock at 200.
  site->Tick(0);
  EXPECT_EQ(payer.money, 0);
  EXPECT_EQ(site->paid, 50);
  EXPECT_EQ(payer.talk, (std::vector<std::string>{"1 0"}));
  EXPECT_EQ(site->waitingForMoney, 1u);
  EXPECT_EQ(site->buildTicksLeft, 200) << "no progress while short";
  payer.money = 5000;
  // Money alone does not restart the work. The short payment used up this turn, so 20 ticks pass
  // idle and the 21st, the first inside Payments below, pays again.
  TickTimes(*site, 20);
  EXPECT_EQ(site->buildTicksLeft, 200) << "waits for the next due instalment";
  // Behind by one instalment: the due tick with 11 ticks left takes the whole rest.
  std::map<i32, i32> expected;
  for (i32 tick = 1; tick <= 190; tick += 21) expected[tick] = 101;
  // Replaces the 101 the loop entered for this tick: 50 and nine times 101 make 959, so 41 is
  // left. By then 189 of the 200 ticks are done.
  expected[190] = 1000 - 50 - 9 * 101;
  EXPECT_EQ(Payments(*site, payer, 200), expected);
  EXPECT_EQ(site->paid, 1000);
  EXPECT_EQ(site->state, kSiteFinished);
  ReleaseBuilt(*site);
}

TEST_F(SiteTest, ShortBuildTimesPayThePriceOnTheFirstBuildingTick) {
  struct Case {
    const char* record;
    i32 instalment;
    i32 placedOnTick;
  };
  for (const Case& c : {Case{"Instant", 0, 1}, Case{"Quick", 1000, 7}}) {
    payer.money = 1000;
    CConstructionSite* site = Site(c.record, &payer, 12, 12);
    EXPECT_EQ(site->instalment, c.instalment) << c.record;
    site->Tick(0);
    EXPECT_EQ(payer.money, 0) << c.record;
    // For Quick this makes six ticks in all, one short of placing. For Instant the count is -1, so
    // the loop in TickTimes does not run.
    TickTimes(*site, c.placedOnTick - 2);
    EXPECT_FALSE(site->GetBuiltObject()->IsInBlockGrid() && c.placedOnTick > 1) << c.record;
    if (c.placedOnTick > 1) site->Tick(0);
    EXPECT_TRUE(site->GetBuiltObject()->IsInBlockGrid()) << c.record;
    EXPECT_EQ(site->state, kSiteFinished) << c.record;
    ReleaseBuilt(*site);
    site->Remove(1, nullptr);
  }
}

TEST_F(SiteTest, WithoutAPlayerItWaits) {
  CConstructionSite* site = Site("Quick", nullptr);
  // Far more than the 7 ticks Quick needs, so an unchanged buildTicksLeft shows that the clock
  // stands still without a payer.
  TickTimes(*site, 50);
  EXPECT_EQ(site->paid, 0);
  EXPECT_EQ(site->buildTicksLeft, 7);
  EXPECT_FALSE(site->GetBuiltObject()->IsInBlockGrid());
}

TEST_F(SiteTest, ABridgeSitePlacesItsPieceWithItsZAndSide) {
  payer.money = 1000;
  auto* object = Make<CPassive>("Span");
  auto* site = Keep(Make<CConstructionSite>("BridgeSite"));
  site->SetPlayer(&payer);
  // Site() does not fit here: the deck's z and side have to be set before PlaceAtCell, which gives
  // the site itself that z.
  site->SetBridgePlacement(0x0900, 2);
  site->StartConstruction(object);
  object->Release();
  site->PlaceAtCell(14, 14, 0, 0, 1);
  EXPECT_EQ(site->position.z, 0x0900);
  TickTimes(*site, 41);
  ASSERT_EQ(site->state, kSiteFinished);
  CPassive* span = site->GetBuiltObject();
  EXPECT_TRUE(span->IsInBlockGrid());
  EXPECT_EQ(span->position.z, 0x0900);
  EXPECT_EQ(span->side, 2);
  ReleaseBuilt(*site);
}

TEST_F(SiteTest, CellsAreTheSitesUntilTheBuiltObjectStandsOnThem) {
  using passive_cells::Marker;
  payer.money = 5000;
  CConstructionSite* unfinished = Site("Hut", &payer, 20, 20);
  EXPECT_EQ(Marker(20, 20, 0), kOccupancyStructure);
  // The site still owns the marker, so removing it clears the cell to 0. For Instant below the
  // marker has passed to the built object and outlasts the scaffold.
  unfinished->Remove(0, nullptr);
  EXPECT_EQ(Marker(20, 20, 0), 0u) << "an unfinished site gives its cells back";

  CConstructionSite* finished = Site("Instant", &payer, 22, 22);
  TickTimes(*finished, 40);
  EXPECT_FALSE(finished->IsInBlockGrid()) << "the scaffold came down";
  EXPECT_EQ(Marker(22, 22, 0), kOccupancyStructure) << "the built object keeps them";
  ReleaseBuilt(*finished);

  auto* span = Make<CPassive>("Span");
  auto* bridge = Keep(Make<CConstructionSite>("BridgeSite"));
  bridge->SetBridgePlacement(0x0900, 2);
  bridge->StartConstruction(span);
  span->Release();
  // A ground height other than 0 lets a floor put back to the altitude be told from one merely
  // cleared. The deck's 0x0900 covers it until the removal.
  cellMaps.altitude[CellIndex(24, 24)] = 0x0300;
  bridge->PlaceAtCell(24, 24, 0, 0, 1);
  EXPECT_EQ(cellMaps.floor[0][CellIndex(24, 24)], 0x0900) << "a wide deck stands at its z";
  bridge->Remove(0, nullptr);
  EXPECT_EQ(cellMaps.floor[0][CellIndex(24, 24)], 0x0300) << "back to the ground";
  cellMaps.altitude[CellIndex(24, 24)] = 0;
}

// The effect's own variant is the only draw of the variants' state the start takes.
TEST_F(SiteTest, TheStartEffectTakesOneDrawOfTheVariantsState) {
  for (const char* record : {"Site", "DustySite"}) {
    auto* object = Make<CPassive>("Hut");
    auto* site = Keep(Make<CConstructionSite>(record));
    site->StartConstruction(object);
    object->Release();
    site->PlaceAtCell(26, 26, 0, 0, 1);
    const bool dusty = record[0] == 'D';
    // Steps a copy of the state by the one draw DustySite should cost; the low two bits give a
    // variant from 0 to 3. Site has no effect, so its copy stays as it is and the tick must not
    // move the state.
    u32 expected = randomBank[kRandomVariants];
    const u32 variant = dusty ? (StepRandom(expected) & 3) : 0;
    site->Tick(0);
    EXPECT_EQ(randomBank[kRandomVariants], expected) << record;
    const std::vector<CEffect*> dust = EffectsAt(26, 26);
    ASSERT_EQ(dust.size(), dusty ? 1u : 0u) << record;
    if (dusty) {
      EXPECT_EQ(dust[0]->variant, variant);
      dust[0]->Remove(1, nullptr);
    }
    site->Remove(1, nullptr);
  }
}

TEST_F(SiteTest, TheStreamFormAddsThePaymentAfterThePassive) {
  payer.money = 5000;
  CConstructionSite* site = Site("Hut", &payer);
  TickTimes(*site, 3);
  // The player and the built object are dropped first, so the stream refers to neither and the
  // form need not set them.
  site->SetPlayer(nullptr);
  site->builtObject.Release();
  site->SetBridgePlacement(0x1234, -2);
  ConstructionSiteForm form;
  form.buildTicksLeft = 197;
  form.buildTicks = 200;
  form.state = kSiteBuilding;
  // Tick 1 paid 101 and the next payment is due on tick 22. After tick 3 that leaves 18 ticks, 4
  // to 21, to pass first.
  form.paymentCountdown = 18;
  form.instalment = 101;
  form.paid = 101;
  form.totalCost = 1000;
  form.bridgeZ = 0x1234;
  form.bridgeSide = -2;
  EXPECT_EQ(BytesAfterMapObject(*site), BuildConstructionSiteData(form));
}

TEST_F(SiteTest, ASiteSavedMidPaymentGoesOnAsOneNeverSaved) {
  payer.money = 60;
  CConstructionSite* site = Site("Slow", &payer);
  // The 60 runs out within these ticks, so the site is saved while it waits for money and the
  // waiting state has to survive the stream.
  TickTimes(*site, 25);
  ASSERT_EQ(site->waitingForMoney, 1u);
  site->SetPlayer(nullptr);
  const std::vector<u8> bytes = SaveObject(site);
  CRefPtr<CConstructionSite> loaded;
  loaded.Attach(LoadObject<CConstructionSite>(bytes, kClassConstructionSite));
  ASSERT_TRUE(loaded);
  DropSavedHolder(loaded.Get());
  payer.money = other.money = 120;
  // payer has already heard the first shortage and other has not, so without this the two lists
  // could not match.
  payer.talk.clear();
  site->SetPlayer(&payer);
  loaded->SetPlayer(&other);
  // Both sites get the same money and the same ticks. The 120 does not last, so the run covers
  // both paying and falling short.
  for (i32 tick = 0; tick < 100; ++tick) {
    site->Tick(0);
    loaded->Tick(0);
  }
  EXPECT_EQ(other.money, payer.money);
  EXPECT_EQ(payer.talk.size(), 2u) << "the run ran short again";
  EXPECT_EQ(other.talk, payer.talk);
  EXPECT_EQ(loaded->extraValues[1], site->extraValues[1]);
  // The two sites have different players. Without them the bytes must be equal, since the sites
  // went through the same steps.
  site->SetPlayer(nullptr);
  loaded->SetPlayer(nullptr);
  EXPECT_EQ(BytesAfterMapObject(*loaded), BytesAfterMapObject(*site));
  EXPECT_LT(site->buildTicksLeft, 400) << "the run built something";
}

// An owner that streams as something other than a player.
class TImpostor : public CObjectOwner {
 public:
  u32 GetClassId() const override { return kClassPassive; }
};

TEST_F(SiteTest, ASavedPayerThatIsNoPlayerFailsTheLoad) {
  TImpostor impostor;
  CConstructionSite* site = Site("Hut", &impostor);
  site->builtObject.Release();
  const std::vector<u8> bytes = SaveObject(site);
  // impostor is a local while the site is kept by the fixture, so the link has to be cut before
  // the test returns.
  site->SetPlayer(nullptr);
  u32 state = 0;
  EXPECT_EQ(LoadObject<CConstructionSite>(bytes, kClassConstructionSite, &state), nullptr);
  EXPECT_EQ(state, kStreamFailed);
}

}  // namespace
