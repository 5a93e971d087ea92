// The computer player's life and its saved form: the first update, who thinks, the bytes of
// the field table, round trips and damaged saves.
#include <gtest/gtest.h>

#include <vector>

#include "ai_fixture.h"
#include "core/memory_stream.h"
#include "objects/owned_object.h"
#include "support/ai_player_form_writer.h"
#include "data_writers/le_bytes.h"
#include "support/object_form_writer.h"

namespace {

using namespace ai_testing;

// Takes the computer player's state through its ticks, its feature switches and its saved form.
// The fixture first loads a data file with three records, so that record names in a save can be
// resolved. Some tests run players tick by tick and read the recorded calls or the words left
// behind; others build an AIPlayerForm by hand and compare its bytes with those of SaveObject, or
// load it and look at what was mended or refused. Objects from LoadObject belong to the test until
// it releases, deletes or attaches them.
class AIPlayerTest : public AITest {
 protected:
  AIPlayerTest() {
    ParFile file;
    // Order decides the record ids: Tank is 0, Depot 1 << 16 and Jeep 2 << 16, and Populate and
    // PopulatedForm rely on it.
    file.groups.push_back(ParGroup{0, 1, {DataRecord("Tank", 100)}});
    file.groups.push_back(ParGroup{0, 4, {DataRecord("Depot", 100)}});
    file.groups.push_back(ParGroup{0, 1, {DataRecord("Jeep", 100)}});
    ++fileNumber;
    AddFile(fileNumber, file);
    EXPECT_EQ(Load({fileNumber}), 1);
    // Lets the loader create the generic object fed to a pool later, so its refusal is not down to
    // an unknown class.
    classes.Add<CGeneric>(kClassGeneric);
  }
  ScopedClasses classes;
};

TEST_F(AIPlayerTest, EveryPlayerHasOneAndAHumansFirstUpdateSettlesItsWords) {
  CPlayer* human = AddPlayer(0, kPlayerHuman);
  CPlayer* computer = AddPlayer(1, kPlayerComputer);
  for (CPlayer* player : {human, computer}) {
    ASSERT_NE(player->GetAIPlayer(), nullptr);
    EXPECT_EQ(player->GetAIPlayer()->GetClassId(), 0x804u);
    EXPECT_EQ(AIOf(player).player, player);
    EXPECT_EQ(AIOf(player).productionFrequency, 300);
  }
  AIOf(human).EnableFeatures2(0x70, false);
  RunTicks(human, 1);
  RunTicks(computer, 1);
  EXPECT_EQ(AIOf(human).featureWord, 1u);
  EXPECT_EQ(AIOf(human).featureWord2, 0x80000000u);
  EXPECT_EQ(AIOf(computer).featureWord, 0xFFFFFFF7u);
  EXPECT_EQ(AIOf(computer).featureWord2, 0xFFFFFFFFu);
}

TEST_F(AIPlayerTest, AHumanBuildsItsTablesAtTickFifteenOnceAndNeverThinks) {
  CPlayer* human = AddPlayer(0, kPlayerHuman);
  CAIPlayer& ai = AIOf(human);
  ai.ClassifyType("Tank", 5, 0x1234);
  // Tick 15 passes early in these 40, so a second build would have had time to add another entry.
  RunTicks(human, 40);
  ASSERT_EQ(ai.typeTable.GetSize(), 1);
  EXPECT_EQ(ai.typeTable[0].words[0], 0);
  EXPECT_EQ(ai.keyBuildings[0], -1);
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(AIPlayerTest, PlayerFourteenNeverThinksAndAPlayerWithoutStartPointIsSwitchedOff) {
  CPlayer* fourteen = AddPlayer(14, kPlayerComputer);
  CPlayer* noStart = AddPlayer(3, kPlayerComputer, false);
  CPlayer* thinker = AddPlayer(4, kPlayerComputer);
  CAIPlayer& ai14 = AIOf(fourteen);
  EXPECT_FALSE(ai14.IsEnabled());  // the player's start switched it off
  ai14.SetEnabledByScript(true);
  EXPECT_FALSE(ai14.IsEnabled());
  ai14.featureWord |= kAIEnabledBit;  // even forced on
  for (CPlayer* player : {fourteen, noStart}) {
    world->tickCounter = 0;
    RunTicks(player, 30);
  }
  EXPECT_FALSE(AIOf(noStart).IsEnabled());
  for (const auto& call : recorder.calls) EXPECT_NE(call.name, "GetBasePosition") << call.tick;
  recorder.calls.clear();
  // A counter-check: one update of an ordinary player at tick 11 does reach the recorder, through
  // either of two calls.
  world->tickCounter = 11;
  thinker->GetAIPlayer()->Update(0);
  EXPECT_FALSE(recorder.TicksOf("GetBasePosition").empty() &&
               recorder.TicksOf("CheckEnemy").empty());
}

TEST_F(AIPlayerTest, FeatureSwitchesKeepTheirProtectedBits) {
  CPlayer* player = AddPlayer(2, kPlayerComputer);
  CAIPlayer& ai = AIOf(player);
  // Bits 0, 2 and 3 survive the clearing: 0xD.
  ai.EnableFeatures(0xFFFFFFFF, false);
  EXPECT_EQ(ai.featureWord, 0xDu);
  // In the second word bit 31 can be cleared but not set, and bit 0 can be neither: 0xFFFFFFFF
  // goes to 0x1, and setting both from 0 leaves 0.
  ai.EnableFeatures2(0x80000001, true);
  ai.EnableFeatures2(0xFFFFFFFF, false);
  EXPECT_EQ(ai.featureWord2, 0x1u);
  ai.featureWord2 = 0;
  ai.EnableFeatures2(0x80000001, true);
  EXPECT_EQ(ai.featureWord2, 0u);
  ai.EnableFeatures3(0x30, false);
  EXPECT_EQ(ai.featureWord3, 0xFFFFFFCFu);
}

// Fills every field the builder below sets the same way.
void Populate(CAIPlayer& ai) {
  ai.reservedCellsCurrent = 1;
  ai.quadList.Add(CAIQuad{{1, 2, 3, 4}});
  ai.constructionPlan.Add(CAIBuildSite{CMapPos{7, 8, 0}, 2, 0x50001, 1 << 16});
  ai.orderedRecords.Add(2 << 16);
  CAITypeInfo info;
  for (i32 w = 0; w < kAITypeWords; ++w) info.words[w] = 100 + w;
  info.words[0] = 0;
  ai.typeTable.Add(info);
  ai.typeClasses.Add(CAITypeClass{2 << 16, 7, 0x2301});
  ai.developmentLevel = 9;
  ai.homePosition = CMapPos{10, 11, 1};
  ai.deliveryX = 3;
  ai.scriptParameters[0] = 1;
  ai.scriptParameters[1] = 2;
  ai.scriptParameters[2] = 3;
  ai.scriptParameters[3] = 4;
  ai.enemyPlayer = 5;
  // Setting index 1 of an empty list also creates a zero point at index 0, as the form's two
  // points show.
  CAIPlayer::SetPoint(ai.guardPoints, 1, 20, 21, 1);
  ai.featureWord2 = 0x1234;
  ai.requestQueue.Add(CAIRequest{CMapPos{1, 2, 0}, 0, 4});
  // Cell (33, 0) is bit 1 of byte 33 >> 3 = 4, hence 0x2 in the form; (255, 255) is bit 7 of byte
  // 255 * 32 + 31 = 8191, hence 0x80.
  ai.reservedCells.Set(33, 0);
  ai.plannedFootprints.Set(255, 255);
  ai.scriptNumbers.Add(77);
  ai.attackPeriod = 450;
  ai.keyBuildings[3] = 1 << 16;
}

// The same state as a save holds it, put together without the writing code under test. Site, type,
// request and key building records appear by name, while orderedRecords keeps the raw id. A value
// changed in Populate has to be changed here too.
AIPlayerForm PopulatedForm() {
  AIPlayerForm form;
  form.player = NullReference();
  form.reservedCellsCurrent = 1;
  form.quads = {{1, 2, 3, 4}};
  AIBuildSiteForm site;
  site.cell[0] = 7;
  site.cell[1] = 8;
  site.rotation = 2;
  site.value = 0x50001;
  site.record = "Depot";
  form.constructionPlan = {site};
  form.orderedRecords = {2u << 16};
  AITypeInfoForm info;
  info.record = "Tank";
  for (i32 w = 1; w < 17; ++w) info.words[w] = 100 + w;
  form.typeTable = {info};
  form.typeClasses = {{"Jeep", 7, 0x2301}};
  form.developmentLevel = 9;
  form.home = {10, 11, 1};
  form.deliveryX = 3;
  form.parameters[0] = 1;
  form.parameters[1] = 2;
  form.parameters[2] = 3;
  form.parameters[3] = 4;
  form.enemy = 5;
  form.points[1] = {{0, 0, 0}, {20, 21, 1}};
  form.features[1] = 0x1234;
  AIRequestForm request;
  request.cell[0] = 1;
  request.cell[1] = 2;
  request.mode = 4;
  request.record = "Tank";
  form.requests = {request};
  form.reservedMap[(33 >> 3)] = 0x2;
  form.plannedMap[8191] = 0x80;
  form.scriptNumbers = {77};
  form.attackPeriod = 450;
  form.keyBuildings[3] = "Depot";
  return form;
}

TEST_F(AIPlayerTest, APopulatedObjectIsWrittenAsItsFieldTableAndReadBackTheSame) {
  CAIPlayer ai(nullptr);
  Populate(ai);
  const std::vector<u8> bytes = SaveObject(&ai);
  EXPECT_EQ(bytes, FirstReference(1, 0x804, BuildAIPlayerData(PopulatedForm())));

  u32 state = 0;
  CAIPlayer* loaded = LoadObject<CAIPlayer>(bytes, 0x804, &state);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(state, kStreamGood);
  EXPECT_EQ(loaded->productionFrequency, 300);
  EXPECT_EQ(loaded->scriptParameters[1], 2);
  EXPECT_EQ(loaded->typeTable[0].words[9], 109);
  EXPECT_EQ(loaded->typeTable[0].words[10], 110);
  EXPECT_EQ(loaded->keyBuildings[3], 1 << 16);
  EXPECT_EQ(loaded->keyBuildings[4], -1);
  EXPECT_EQ(loaded->reservedCells.Test(33, 0), 2u);
  EXPECT_EQ(SaveObject(loaded), bytes);
  loaded->Release();
}

TEST_F(AIPlayerTest, ALoadMendsThePeriodAndTheEnemyAndRefusesForeignPoolEntries) {
  struct Case {
    u32 period;
    i32 enemy;
    u32 periodAfter;
    i32 enemyAfter;
  };
  // A period of 0 becomes 200; enemies 16 and -2 become -1, while 15 is kept.
  for (const Case& c : {Case{0, 16, 200, -1}, Case{200, -2, 200, -1}, Case{201, 15, 201, 15}}) {
    AIPlayerForm form;
    form.player = NullReference();
    form.attackPeriod = c.period;
    form.enemy = c.enemy;
    u32 state = 0;
    CAIPlayer* loaded =
        LoadObject<CAIPlayer>(FirstReference(1, 0x804, BuildAIPlayerData(form)), 0x804, &state);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(state, kStreamGood);
    EXPECT_EQ(u32(loaded->attackPeriod), c.periodAfter);
    EXPECT_EQ(loaded->enemyPlayer, c.enemyAfter);
    loaded->Release();
  }

  AIPlayerForm form;
  form.player = NullReference();
  GenericForm generic;
  // Entry 3 of the form is Pool(2), since the pools are numbered from -1. The inner object is
  // number 2 because the computer player itself is number 1.
  form.pools[3] = {FirstReference(2, kClassGeneric, BuildGenericData(generic))};
  u32 state = 0;
  CAIPlayer* loaded =
      LoadObject<CAIPlayer>(FirstReference(1, 0x804, BuildAIPlayerData(form)), 0x804, &state);
  EXPECT_EQ(state, kStreamFailed);
  if (loaded) {
    EXPECT_TRUE(loaded->Pool(2).IsEmpty() || !loaded->Pool(2)[0]);
    loaded->Release();
  }
}

TEST_F(AIPlayerTest, AShortStreamOrAForgedCountFailsTheLoad) {
  AIPlayerForm form;
  form.player = NullReference();
  std::vector<u8> bytes = FirstReference(1, 0x804, BuildAIPlayerData(form));
  std::vector<u8> forged = bytes;
  // The quad list's count, past the token, class id and two words.
  forged[4 + 4 + 8] = 0xFF;
  // Together the two bytes make a count of 65,535, with no such data behind it.
  forged[4 + 4 + 9] = 0xFF;
  // 9,000 bytes end inside the form: its two cell maps alone take 8,192 bytes each.
  for (const std::vector<u8>& damaged :
       {std::vector<u8>(bytes.begin(), bytes.begin() + 9000), forged}) {
    u32 state = kStreamGood;
    CAIPlayer* loaded = LoadObject<CAIPlayer>(damaged, 0x804, &state);
    EXPECT_NE(state, kStreamGood);
    if (loaded) loaded->Release();
  }
}

TEST_F(AIPlayerTest, AComputerPlayerSavedWithItsPlayerComesBackToThatPlayer) {
  CPlayer* player = AddPlayer(2, kPlayerComputer);
  AIOf(player).developmentLevel = 6;
  // The player alone: its slot and world stay out of the stream.
  CGlobalPlayer* slot = player->globalPlayer;
  player->globalPlayer = nullptr;
  player->world = nullptr;
  const std::vector<u8> bytes = SaveObject(player);
  player->globalPlayer = slot;
  player->world = world;
  u32 state = 0;
  CPlayer* loaded = LoadObject<CPlayer>(bytes, kClassPlayer, &state);
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->GetAIPlayer(), nullptr);
  EXPECT_EQ(loaded->GetAIPlayer()->player, loaded);
  EXPECT_EQ(AIOf(loaded).developmentLevel, 6);
  delete loaded;
}

TEST_F(AIPlayerTest, FiveHundredTicksAfterALoadEqualAnUnsavedRun) {
  SetAIBehaviours(nullptr);
  CPlayer* player = AddPlayer(1, kPlayerComputer);
  AddPlayer(3, kPlayerHuman);
  AIOf(player).ClassifyType("Tank", 5, 0x1200);
  RunTicks(player, 100);
  EXPECT_EQ(AIOf(player).enemyPlayer, 3);
  const std::vector<u8> saved = SaveAlone(AIOf(player));
  // Kept so the second run can start at the same tick; with the clock left 500 ahead, work tied to
  // ticks would fall differently.
  const u32 tick = world->tickCounter;
  RunTicks(player, 500);
  const std::vector<u8> unsaved = SaveAlone(AIOf(player));

  CAIPlayer* loaded = LoadObject<CAIPlayer>(saved, 0x804);
  ASSERT_NE(loaded, nullptr);
  // The link is set by hand, as the computer player was saved without its player; then the old one
  // is released and the loaded one takes its place.
  loaded->player = player;
  player->aiPlayer.Release();
  player->aiPlayer.Attach(loaded);
  world->tickCounter = tick;
  RunTicks(player, 500);
  EXPECT_EQ(SaveAlone(AIOf(player)), unsaved);
  // Without a change over the 500 ticks the comparison above would prove nothing.
  EXPECT_NE(saved, unsaved);
}

TEST_F(AIPlayerTest, RemovingAWorldDropsOnlyItsObjectsFromTheThreeLists) {
  CPlayer* player = AddPlayer(0, kPlayerComputer);
  CAIPlayer& ai = AIOf(player);
  auto* own = new COwnedObject;
  own->SetPlayer(player);
  auto* other = new COwnedObject;
  for (COwnedObject* object : {own, other}) {
    ai.Pool(-1).Add(CObjectRef<>(object));
    ai.Pool(3).Add(CObjectRef<>(object));
    ai.scriptObjects.Add(CObjectRef<>(object));
  }
  ai.requestQueue.Add(CAIRequest{});
  // own belongs to the world through its player and leaves Pool(-1) and scriptObjects; other has
  // no player and stays. Pool(3) and the request queue are not touched, so both objects remain in
  // that pool.
  ai.ReleaseLinksToWorld(world);
  ASSERT_EQ(ai.Pool(-1).GetSize(), 1);
  EXPECT_EQ(ai.Pool(-1)[0].Get(), other);
  EXPECT_EQ(ai.scriptObjects.GetSize(), 1);
  EXPECT_EQ(ai.Pool(3).GetSize(), 2);
  EXPECT_EQ(ai.requestQueue.GetSize(), 1);
  own->SetPlayer(nullptr);
  own->Release();
  other->Release();
}

}  // namespace
