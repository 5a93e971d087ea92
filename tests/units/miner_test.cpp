// Mine layers: the mines they carry, the cells a mine may go on, the area scans and the line,
// laying one mine by command 16, owner changes, bad input and the stream form.
#include "units/miner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "core/random.h"
#include "effects/mine.h"
#include "support/miner_bytes.h"
#include "support/saved_bytes.h"
#include "unit_script_fixture.h"

namespace {

using namespace testing_support;

// The movement class sits from bit 3 upwards, so class 1 is 8, class 6 is 48, and the Boat's class
// 2 is 16.
constexpr u32 kAmphibiousMovement = 1u << 3;
constexpr u32 kTrainMovement = 6u << 3;
constexpr u32 kWaterKind = 9;

// Notes each request for supply instead of acting on it, so a test can tell who asked and how
// often. It holds plain pointers and takes no reference, so the units must outlive the
// comparisons.
class SupplyAskingOwner : public WorldOwner {
 public:
  using WorldOwner::WorldOwner;
  i32 RequestSupply(CGeneric* requester, i32 flag) override {
    asked.push_back({requester, flag});
    return 0;
  }
  std::vector<std::pair<CGeneric*, i32>> asked;
};

ParRecord MinerRecord(const char* name, u32 movement) {
  ParRecord record = UnitRecordOf(name, movement);
  record.fields[kValueClassId] = Num(kClassMiner);
  // The miner values lie beyond the fields an ordinary unit record has, so the list is lengthened
  // before they are written.
  record.fields.resize(119, Num(0));
  // Refers to the mine by record name, so a record called Mine has to be loaded in the same set.
  Link(record, kMinerValueMineType, "Mine");
  record.fields[kMinerValueMaxMines] = Num(6);
  record.fields[kMinerValueUnfoldFrame] = Num(2);
  record.fields[kMinerValueLayingFrame] = Num(2);
  record.fields[kMinerValueLayingEffect] = Num(u32(-1));
  return record;
}

class MinerTest : public UnitTest {
 protected:
  MinerTest() {
    // Both classes must be known before any unit is made, since Miner casts what Place returns to
    // CMiner on the strength of the record's class id.
    classes.Add<CMiner>(kClassMiner).Add<CMine>(kClassMine);
    owners.players[sapper.iffNumber] = &sapper;
    owners.players[friendOfSapper.iffNumber] = &friendOfSapper;
    worlds[0] = &level;
    // Mine marks live in these shared flags, and one left by an earlier test would make its cell
    // refuse a mine.
    std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
    ParRecord mine = MeshRecord("Mine", kClassMine, {"Small"});
    mine.fields[17] = Num(10);
    LoadUnitRecords({MinerRecord("Layer", kGroundMovement), MinerRecord("Dropper", kFlyingMovement),
                     MinerRecord("Wader", kAmphibiousMovement), MinerRecord("Boat", 2u << 3),
                     MinerRecord("Rail", kTrainMovement), mine, ProjectileRecord("BigMine", 2, 2)});
  }
  ~MinerTest() override {
    for (CGeneric* mine : mines) {
      // Each mine leaves the map first, and then the reference taken in LayMineOf is given back.
      // The other way round, Remove could run on a mine already destroyed.
      static_cast<CMapObject*>(mine)->Remove(0, nullptr);
      mine->Release();
    }
    worlds[0] = nullptr;
  }
  CMiner* Miner(const char* record, i32 x, i32 y) {
    CUnit* unit = Place(record, &sapper, x, y);
    unit->crewFlags |= kCrewCanDrive;
    return static_cast<CMiner*>(unit);
  }
  void LayMineOf(CObjectOwner* owner, i32 x, i32 y) {
    ASSERT_EQ(CreateMine(owner, x, y, 0, "Mine"), MineLaying::kLaid);
    CObjectRef<CMine> found;
    ASSERT_TRUE(FindMineAt(x, y, 0, found));
    // CreateMine answers only with a result code, so the mine is looked up by its cell. The extra
    // reference keeps it alive for the destructor after found goes out of scope.
    found->AddRef();
    mines.push_back(found.Get());
  }
  // Every target the pattern offers, the first one included.
  static std::vector<std::pair<i32, i32>> Targets(CMiner& miner) {
    std::vector<std::pair<i32, i32>> cells;
    // Reads the current target before moving on, since setting a pattern already selects its first
    // cell. This uses the pattern up, and the cap of 100 ends a pattern that would never finish.
    do cells.push_back({miner.GetMineTargetX(), miner.GetMineTargetY()});
    while (miner.NextMineTarget() && cells.size() < 100);
    return cells;
  }

  // Owner 4 has bit 5 in its friend mask and owner 5 has bit 4, so the two are allies both ways.
  // Blue is in neither mask and serves as the hostile side.
  SupplyAskingOwner sapper{4, 1u << 5};
  WorldOwner friendOfSapper{5, 1u << 4};
  std::vector<CGeneric*> mines;
};

TEST_F(MinerTest, MinesAreSetOrAdded) {
  CMiner* miner = Miner("Layer", 10, 10);
  EXPECT_EQ(miner->GetMineCount(), 6u) << "a complete miner starts full";
  EXPECT_EQ(miner->armedFlags & kKindMiner, kKindMiner);
  struct Case {
    i32 amount;
    i32 add;
    u32 count;
  };
  // The rows run on one miner, each from the count the last one left: 2, then 2 + 3 = 5, then 5 -
  // 9 held at 0. At 0x7FFFFFFF one more mine changes nothing, so the sum does not wrap.
  const Case cases[] = {{2, 0, 2}, {3, 1, 5}, {-9, 1, 0}, {0, 0, 0}, {0x7FFFFFFF, 1, 0x7FFFFFFF}, {1, 1, 0x7FFFFFFF}};
  for (const Case& c : cases) {
    // The record named here is not the miner's own mine type, and the count changes all the same.
    miner->AddMines(GetRecordIdByName("BigMine"), c.amount, c.add);
    EXPECT_EQ(miner->GetMineCount(), c.count) << c.amount << " " << c.add;
  }
  miner->AddMines(-1, 0, 0);
  EXPECT_TRUE(miner->NeedsResupply());
  // A single call brings the count from 0 back to the record's maximum of 6.
  EXPECT_TRUE(miner->RegenerateAmmo(false));
  EXPECT_EQ(miner->GetMineCount(), 6u);
}

TEST_F(MinerTest, AnEmptiedSavedCountAsksGroundMinersOnlyForSupply) {
  CMiner* layer = Miner("Layer", 10, 10);
  CMiner* dropper = Miner("Dropper", 12, 10);
  layer->SetMineCount(3);
  // The flying miner runs empty as well, but its owner hears nothing. Nor does a count of 3 on the
  // ground miner raise a request.
  dropper->SetMineCount(0);
  EXPECT_TRUE(sapper.asked.empty());
  layer->SetMineCount(0);
  ASSERT_EQ(sapper.asked.size(), 1u);
  EXPECT_EQ(sapper.asked[0].first, layer);
  EXPECT_EQ(sapper.asked[0].second, 0);
}

TEST_F(MinerTest, TheMovementClassChoosesTheTerrainAMineMayGoOn) {
  cellMaps.cellWords[CellIndex(20, 20)] = kWaterKind;
  // Kind 12 is neither land nor water to a miner, so none of the five may mine it, not even the
  // flying one.
  cellMaps.cellWords[CellIndex(21, 20)] = 12;
  struct Case {
    const char* record;
    bool onLand;
    bool onWater;
    bool onKind12;
  };
  const Case cases[] = {{"Layer", true, false, false}, {"Wader", true, true, false},
                        {"Boat", false, true, false},  {"Dropper", true, true, false},
                        {"Rail", false, false, false}};
  for (const Case& c : cases) {
    CMiner* miner = Miner(c.record, 30, 30);
    EXPECT_EQ(miner->CanLayMineAt(19, 20, 0), c.onLand ? 1 : 0) << c.record;
    EXPECT_EQ(miner->CanLayMineAt(20, 20, 0), c.onWater ? 1 : 0) << c.record;
    EXPECT_EQ(miner->CanLayMineAt(21, 20, 0), c.onKind12 ? 1 : 0) << c.record;
    // Frees cell (30, 30) for the next record.
    miner->Remove(0, nullptr);
  }
  CMiner* miner = Miner("Layer", 30, 30);
  EXPECT_EQ(miner->CanLayMineAt(19, 20, 1), 0) << "no floor on level 1";
  // Level 1 exists only where the cell word has this flag. It is added with an or, so the ground
  // kind in the same word stays.
  cellMaps.cellWords[CellIndex(19, 20)] |= kCellLayer1Floor;
  EXPECT_EQ(miner->CanLayMineAt(19, 20, 1), 1);
  EXPECT_EQ(miner->CanLayMineAt(30, 30, 0), 1) << "its own cell, though it stands there";
  Miner("Layer", 31, 30);
  EXPECT_EQ(miner->CanLayMineAt(31, 30, 0), 0) << "another unit's cell";
}

TEST_F(MinerTest, FriendlyMinesAreSkippedAndHostileOnesAreNot) {
  CMiner* miner = Miner("Layer", 1, 12);
  LayMineOf(&friendOfSapper, 11, 10);
  LayMineOf(&blue, 12, 10);
  // The area is one row of four cells, x 10 to 13. The ally's mine takes 11 out, while blue's at
  // 12 does not stop that cell from being offered.
  ASSERT_EQ(miner->SetDenseMineArea(10, 10, 0, 13, 10, 0), 1);
  EXPECT_EQ(Targets(*miner), (std::vector<std::pair<i32, i32>>{{10, 10}, {12, 10}, {13, 10}}));
  EXPECT_EQ(miner->HasMinePattern(), 0) << "the area is used up";
  // Without a pattern the target falls back to where the miner stands, here column 1.
  EXPECT_EQ(miner->GetMineTargetX(), 1) << "then the unit's own cell";
}

TEST_F(MinerTest, AreaScansVisitTheirCellsInOrder) {
  using Cells = std::vector<std::pair<i32, i32>>;
  struct Case {
    const char* what;
    i32 unitX, unitY;
    i32 pattern;
    i32 x1, y1, x2, y2;
    u8 code;
    Cells cells;
  };
  // The scan starts at the corner nearest the unit and turns back at the end of each line. In the
  // codes 4 means lines along y, used when the area is taller than wide, 2 a start at the far end
  // of the line, and 1 a start on the last line. A unit at (8, 14) is nearest to (10, 12), so the
  // lines run along x from the last one: code 1.
  const Case cases[] = {
      {"dense from the corner of smallest x, largest y", 8, 14, kMinePatternDense, 14, 12, 10, 10, 1,
       {{10, 12}, {11, 12}, {12, 12}, {13, 12}, {14, 12}, {14, 11}, {13, 11}, {12, 11}, {11, 11},
        {10, 11}, {10, 10}, {11, 10}, {12, 10}, {13, 10}, {14, 10}}},
      {"checkerboard from code 0", 8, 8, kMinePatternChecker, 10, 10, 14, 12, 0,
       {{10, 10}, {12, 10}, {14, 10}, {13, 11}, {11, 11}, {10, 12}, {12, 12}, {14, 12}}},
      {"a tall area scans along y", 8, 8, kMinePatternDense, 10, 10, 11, 12, 4,
       {{10, 10}, {10, 11}, {10, 12}, {11, 12}, {11, 11}, {11, 10}}},
      {"a square area scans along x, ties taking largest x", 12, 8, kMinePatternDense, 10, 10, 11, 11, 2,
       {{11, 10}, {10, 10}, {10, 11}, {11, 11}}},
      {"a one-cell-wide checkerboard, ties taking largest x", 8, 8, kMinePatternChecker, 10, 10, 10, 14, 5,
       {{10, 10}, {10, 12}, {10, 14}}},
      {"a one-cell-high checkerboard", 8, 8, kMinePatternChecker, 10, 10, 13, 10, 0, {{10, 10}, {12, 10}}},
  };
  for (const Case& c : cases) {
    CMiner* miner = Miner("Layer", c.unitX, c.unitY);
    const i32 set = c.pattern == kMinePatternDense ? miner->SetDenseMineArea(c.x1, c.y1, 0, c.x2, c.y2, 0)
                                                   : miner->SetCheckerMineArea(c.x1, c.y1, 0, c.x2, c.y2, 0);
    ASSERT_EQ(set, 1) << c.what;
    EXPECT_EQ(miner->scanCode, c.code) << c.what;
    EXPECT_EQ(miner->IsAreaPattern(), 1) << c.what;
    EXPECT_EQ(Targets(*miner), c.cells) << c.what;
    miner->Remove(0, nullptr);
  }
}

TEST_F(MinerTest, AWideCheckerboardLineStartsOnlyInsideItsArea) {
  // With lines two cells wide, the shift of one for the second line could land on x -1 or 2,
  // outside the columns 0 and 1.
  CMiner* miner = Miner("Layer", 0, 1);
  // Every second line of a two-column area starts at its largest or smallest x.
  ASSERT_EQ(miner->SetCheckerMineArea(0, 0, 0, 1, 1, 0), 1);
  for (const auto& [x, y] : Targets(*miner)) {
    EXPECT_TRUE(x >= 0 && x <= 1 && y >= 0 && y <= 1) << x << " " << y;
  }
}

TEST_F(MinerTest, TheRandomPatternDrawsFromStateZeroAndPassesAtMostThreeCells) {
  CMiner* miner = Miner("Layer", 8, 10);
  // The pattern must draw from state 0 alone. The neighbouring state is kept here to show at the
  // end that it was not touched.
  const u32 otherStates = randomBank[1];
  for (u32 seed : {1u, 77u, 12345u, 0xDEADBEEFu}) {
    miner->ClearMinePattern();
    // Seeded before the area is set, because the test follows the same sequence in its own copy of
    // the state.
    randomBank[0] = seed;
    ASSERT_EQ(miner->SetRandomMineArea(10, 10, 0, 29, 10, 0), 1) << "the first cell is taken undrawn";
    EXPECT_EQ(miner->GetMineTargetX(), 10);
    u32 state = seed;
    i32 expected = 10;
    while (miner->NextMineTarget()) {
      i32 passed = 0;
      // Repeats the choice by hand: a cell is taken when its draw divides by 3, or when three have
      // been passed already. Draws with remainders 1, 2 and 2 pass 11, 12 and 13, and 14 is then
      // taken whatever its draw gives.
      for (;;) {
        ++expected;
        // The draw comes first in the condition, so a cell taken because three were passed uses up
        // a number as well. Swapping the two tests would put the states out of step.
        if (StepRandom(state) % 3 == 0 || passed == 3) break;
        ++passed;
      }
      ASSERT_LE(passed, 3);
      EXPECT_EQ(miner->GetMineTargetX(), expected) << seed;
      EXPECT_EQ(randomBank[0], state) << seed;
    }
  }
  EXPECT_EQ(randomBank[1], otherStates);
}

TEST_F(MinerTest, LinesAndPointsTakeOnlyCellsThatWillDo) {
  CMiner* miner = Miner("Layer", 1, 1);
  // The Layer moves on the ground, so these three water cells are ones it may not mine.
  for (i32 x = 10; x <= 12; ++x) cellMaps.cellWords[CellIndex(x, 10)] = kWaterKind;
  EXPECT_EQ(miner->SetMineLine(10, 10, 0, 12, 10, 0), 0) << "no cell of the line will do";
  EXPECT_EQ(miner->HasMinePattern(), 0);
  EXPECT_TRUE(miner->mineLine.IsEmpty());
  EXPECT_EQ(miner->AddMinePoint(11, 10, 0), 0);

  // Cells 11 and 12 are water and are passed over, so the first target is 13.
  ASSERT_EQ(miner->SetMineLine(11, 10, 0, 14, 10, 0), 1);
  EXPECT_EQ(miner->IsLinePattern(), 1);
  EXPECT_EQ(miner->GetMineTargetX(), 13) << "the water cells are dropped";
  EXPECT_EQ(miner->SetMineLine(20, 20, 0, 21, 20, 0), 1) << "a running line grows";
  // Accepted although level 1 has no floor there. The point is tested when its turn comes and is
  // dropped then.
  EXPECT_EQ(miner->AddMinePoint(30, 30, 1), 1);
  EXPECT_EQ(Targets(*miner), (std::vector<std::pair<i32, i32>>{{13, 10}, {14, 10}, {20, 20}, {21, 20}}))
      << "level 1 without a floor is dropped";
  EXPECT_EQ(miner->mineLine.GetCapacity(), 0) << "the used-up line frees its block";

  // Once the line is used up an area may be set. While that area runs, lines, points and another
  // area are all refused.
  ASSERT_EQ(miner->SetDenseMineArea(10, 12, 0, 12, 12, 0), 1);
  EXPECT_EQ(miner->SetMineLine(20, 20, 0, 21, 20, 0), 0) << "an area pattern runs";
  EXPECT_EQ(miner->AddMinePoint(20, 20, 0), 0);
  EXPECT_EQ(miner->SetCheckerMineArea(10, 14, 0, 12, 14, 0), 0);
}

TEST_F(MinerTest, CornersOutsideTheWorldAreRefused) {
  CMiner* miner = Miner("Layer", 1, 1);
  // The map is 64 cells wide, so 64 is the first column or row outside it, and level 2 is one past
  // the last level, 1.
  const i32 far[][3] = {{64, 1, 0}, {1, 64, 0}, {-1, 1, 0}, {1, 1, 2}, {300, 300, 0}};
  for (const auto& corner : far) {
    EXPECT_EQ(miner->SetDenseMineArea(1, 1, 0, corner[0], corner[1], corner[2]), 0);
    // The bad corner is passed first here and second in the call above, so both places are
    // covered.
    EXPECT_EQ(miner->SetRandomMineArea(corner[0], corner[1], corner[2], 1, 1, 0), 0);
    EXPECT_EQ(miner->SetMineLine(1, 1, 0, corner[0], corner[1], corner[2]), 0);
    EXPECT_EQ(miner->AddMinePoint(corner[0], corner[1], corner[2]), 0);
    EXPECT_EQ(miner->CanLayMineAtCell(corner[0], corner[1], corner[2]), 0);
  }
  EXPECT_EQ(miner->HasMinePattern(), 0);
}

TEST_F(MinerTest, CommandSixteenUnfoldsLaysOneMineAndFolds) {
  CMiner* miner = Miner("Layer", 10, 10);
  miner->AddMines(-1, 2, 0);
  std::vector<i32> states;
  for (i32 round = 0; round < 2; ++round) {
    miner->StartLayingMine();
    EXPECT_EQ(miner->IsLayingMine(), 1);
    // Notes the state before each tick. The limit of 8 leaves room for the five ticks a round
    // takes.
    for (i32 t = 0; t < 8 && miner->GetState() != kStateIdle; ++t) {
      states.push_back(miner->GetState());
      miner->Behave();
    }
    EXPECT_EQ(miner->GetState(), kStateIdle);
    // The second round lays on the same cell, so the first mine and its mark have to go, or the
    // start would be refused.
    if (round == 0) {
      CObjectRef<CMine> laid;
      ASSERT_TRUE(FindMineAt(10, 10, 0, laid));
      EXPECT_EQ(laid->GetLayerNumber(), 4);
      EXPECT_EQ(laid->GetVisibleMask(), sapper.friendMask | sapper.sharedViewMask);
      laid->Remove(0, nullptr);
      std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
      // One of the two mines is still aboard at this point, so no supply has been asked for yet.
      EXPECT_TRUE(sapper.asked.empty());
    }
  }
  // Each round spends three ticks in state 12 and one each in 13 and 14, and the second round
  // repeats the first.
  EXPECT_EQ(states, (std::vector<i32>{12, 12, 12, 13, 14, 12, 12, 12, 13, 14}));
  EXPECT_EQ(miner->GetMineCount(), 0u);
  ASSERT_EQ(sapper.asked.size(), 1u) << "the last mine asks for supply";
  EXPECT_EQ(sapper.asked[0].first, miner);

  miner->StartLayingMine();
  EXPECT_EQ(miner->GetState(), kStateIdle) << "no mines left";
  // The miner has mines again, so only the cell can hold it back now.
  miner->AddMines(-1, 3, 0);
  cellMaps.cellFlags[CellIndex(10, 10)] |= kCellHasMine;
  miner->StartLayingMine();
  EXPECT_EQ(miner->GetState(), kStateIdle) << "a mine mark on the cell";
  EXPECT_FALSE(miner->HasCommand());
}

TEST_F(MinerTest, AFlyingMinerDescendsFirstAndNeverAsksForSupply) {
  CMiner* miner = Miner("Dropper", 10, 10);
  miner->AddMines(-1, 1, 0);
  miner->StartLayingMine();
  // The flying miner has to come down before it unfolds, so it begins in another state than the
  // ground miner.
  EXPECT_EQ(miner->GetState(), kMinerDescend);
  for (i32 t = 0; t < 200 && miner->GetState() != kStateIdle; ++t) miner->Behave();
  EXPECT_EQ(miner->GetState(), kStateIdle);
  EXPECT_EQ(miner->GetMineCount(), 0u);
  EXPECT_TRUE(sapper.asked.empty());
}

TEST_F(MinerTest, AnotherCommandOrTheDriversLossWindsTheStatesDown) {
  struct Case {
    i32 from;
    i32 to;
  };
  // The middle of the work leads to its closing state: descending to finishing the move, unfolding
  // or laying to folding. The closing states and idle stay as they are, so a second stop does no
  // harm.
  const Case cases[] = {{kMinerDescend, kMinerFinishMove}, {kMinerFinishMove, kMinerFinishMove},
                        {kMinerUnfold, kMinerFold},        {kMinerLay, kMinerFold},
                        {kMinerFold, kMinerFold},          {kStateIdle, kStateIdle}};
  CMiner* miner = Miner("Layer", 10, 10);
  for (const Case& c : cases) {
    // Sets the state directly, without a command, so each row is independent of the one before.
    miner->SetState(c.from);
    miner->StopCommand();
    EXPECT_EQ(miner->GetState(), c.to) << c.from;
  }
  EXPECT_EQ(miner->IsCommandAvailable(kCommandSupplyAmmunition), 1);
}

TEST_F(MinerTest, AnAlliedOwnerKeepsThePatternAndAHostileOneDropsIt) {
  CMiner* miner = Miner("Layer", 8, 10);
  ASSERT_EQ(miner->SetMineLine(10, 10, 0, 14, 10, 0), 1);
  miner->StartLayingMine();
  ASSERT_EQ(miner->GetState(), kMinerUnfold);
  // The new owner is an ally of the old one, so the line and the unfolding carry on. Blue is not,
  // and the miner drops its line and folds.
  miner->ChangePlayer(&friendOfSapper, 0);
  EXPECT_EQ(miner->IsLinePattern(), 1);
  EXPECT_EQ(miner->GetState(), kMinerUnfold);
  miner->ChangePlayer(&blue, 0);
  EXPECT_EQ(miner->HasMinePattern(), 0);
  EXPECT_TRUE(miner->mineLine.IsEmpty());
  EXPECT_EQ(miner->GetState(), kMinerFold);
}

TEST_F(MinerTest, TheMinerPartFollowsTheFieldTableAndResumesAfterALoad) {
  CMiner* miner = Miner("Layer", 8, 10);
  ASSERT_EQ(miner->SetMineLine(10, 10, 0, 12, 10, 0), 1);
  miner->StartLayingMine();
  // One tick brings the animation counter to 1, so the saved form holds a state part way through.
  miner->Behave();
  // The three cells and the scan code get unlike values, so two fields written in the wrong order
  // would change the bytes.
  miner->areaMin = {3, 4, 0};
  miner->areaMax = {5, 6, 1};
  miner->mineTarget = {4, 5, 1};
  miner->scanCode = 6;
  MinerFields f;
  f.mineCount = 6, f.minePattern = kMinePatternLine, f.animTicks = 1, f.animStep = 0;
  f.areaMin = {3, 4, 0}, f.areaMax = {5, 6, 1}, f.mineTarget = {4, 5, 1}, f.scanCode = 6;
  f.line = {{10, 10, 0}, {11, 10, 0}, {12, 10, 0}};
  // Saved objects have no owner: the archive holds no player.
  miner->player = nullptr;
  // Calls the base class's Save by name, which leaves out the miner's own part. The expected tail
  // is then added from the field table.
  std::vector<u8> expected = SavedBytes([&](CStream& s) { miner->CUnit::Save(s); });
  PutBytes(expected, MinerTailBytes(f));
  EXPECT_EQ(SavedBytes([&](CStream& s) { miner->Save(s); }), expected);

  const std::vector<u8> saved = SaveObject(miner);
  CRefPtr<CMiner> loaded;
  loaded.Attach(LoadObject<CMiner>(saved, kClassMiner));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetState(), kMinerUnfold);
  EXPECT_EQ(loaded->mineLine.GetSize(), 3);
  EXPECT_EQ(SaveObject(loaded.Get()), saved) << "a re-save is the same bytes";
  // The owner comes back after saving, before the original miner runs on.
  miner->player = &sapper;
  std::vector<i32> before, after;
  for (CMiner* unit : {miner, loaded.Get()}) {
    std::vector<i32>& states = unit == miner ? before : after;
    for (i32 t = 0; t < 2; ++t) {
      unit->Behave();
      // Puts the state and the tick count in one number: state 12 with 2 ticks gives 1202. Both
      // miners must go through the same two.
      states.push_back(unit->GetState() * 100 + unit->animTicks);
    }
  }
  EXPECT_EQ(before, after);
  loaded->ReleaseLinks(0);
}

TEST_F(MinerTest, AMineLineCountBeyondTheBytesLeftFailsTheLoad) {
  CMiner* miner = Miner("Layer", 8, 10);
  miner->player = nullptr;
  std::vector<u8> saved = SaveObject(miner);
  miner->player = &sapper;
  // The line's count and grow-by end the form.
  const size_t at = saved.size() - 8;
  // Makes sure the last eight bytes really are an empty count and grow-by before one of them is
  // changed.
  ASSERT_EQ(std::vector<u8>(saved.begin() + i64(at), saved.end()), U32Bytes({0, 0}));
  // Sets the third byte of the count, which read as little-endian makes 0x400000 entries, over
  // four million, with four bytes left after it.
  saved[at + 2] = 0x40;
  u32 state = 0;
  CRefPtr<CMiner> loaded;
  loaded.Attach(LoadObject<CMiner>(saved, kClassMiner, &state));
  EXPECT_EQ(state, u32(kStreamFailed));
  // The failed load may still hand back an object. If it does, its line must be empty.
  if (loaded) {
    EXPECT_TRUE(loaded->mineLine.IsEmpty());
  }
}

}  // namespace
