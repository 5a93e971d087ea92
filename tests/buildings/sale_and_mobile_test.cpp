// The end of a sale (stored money, a dismantling frame, a crate waiting for a carrier),
// crates unpacking for free, and packing into the mobile unit.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "building_fixture.h"
#include "buildings/passives/passive.h"
#include "buildings/building_mobile_form.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "objects/cell_occupancy.h"
#include "subobjects/weapon.h"

namespace {

using namespace testing_support;

// The tests share this cell. A frame is looked for where its building stood, since it takes over
// the building's cell.
constexpr i32 kSaleX = 20, kSaleY = 20;

// Counts the carriers sent and the objects they were sent for.
class TDeliveries : public TPurse {
 public:
  // Notes a plain pointer without taking a reference, so a test has to look at the object before
  // letting go of it. Money still moves as in TPurse.
  i32 DeliverObject(CPlayer&, CGeneric& object) override {
    delivered.push_back(&object);
    return 0;
  }
  std::vector<CGeneric*> delivered;
};

// Stands in for the units: the mobile unit takes the crew and the cell.
class TMobileForms : public IMobileForms {
 public:
  i32 TakeBuilding(CGeneric& unit, i32 x, i32 y, i32 layer, u8 direction, CBuilding& building) override {
    // This is the building as passed in, which is the frame when packing goes through one. The
    // tests tell the two ways apart by it.
    taken = &building;
    auto& owned = static_cast<COwnedObject&>(unit);
    CBuilding* source = &building;
    // A frame has the crew in the building it holds, so the seats are emptied there and not in the
    // frame.
    if (building.kind == kBuildingFrame && building.contained) source = AsBuilding(building.contained.Get());
    MoveCrewBySeat(*source, owned);
    owned.PlaceAtCell(x, y, layer, direction, 1);
    // A plain pointer: whoever removes the unit takes a reference first and then clears this list.
    placed.push_back(&owned);
    return 1;
  }
  CBuilding* taken = nullptr;
  std::vector<COwnedObject*> placed;
};

class SaleAndMobileTest : public BuildingTest {
 protected:
  SaleAndMobileTest() {
    level.rect = {0, 0, kMapSize, kMapSize};
    TBuildingMesh& frameMesh = meshes.Add("FrameMesh");
    frameMesh.trackFrames[1] = 2;
    // Three frames are numbered 0 to 2, which is why a frame told to unpack is expected to start
    // its timer at 2.
    frameMesh.trackFrames[2] = 3;
    Load({});
    // The tests go on using these ids after loading again. That relies on Load listing these three
    // records first and in the same order.
    ids = {{"Frame", GetRecordIdByName("Frame")}, {"Crate", GetRecordIdByName("Crate")},
           {"Van", GetRecordIdByName("Van")}};
  }
  ~SaleAndMobileTest() override {
    // Removes the units a test has left on the map. A test that removes its unit itself must clear
    // the list, or the unit would be removed twice.
    for (COwnedObject* unit : mobile.placed) {
      CRefPtr<COwnedObject> hold(unit);
      unit->Remove(0, nullptr);
    }
  }
  // The buildings with their links: word 90 mobile unit, 92 dismantling frame, 94 packing
  // frame, 96 crate; a link named "" is -1.
  void Load(std::map<std::string, std::map<i32, std::string>> links) {
    std::vector<ParRecord> records = {BuildingRecord("Frame", kBuildingFrame, "FrameMesh"),
                                      BuildingRecord("Crate", kBuildingFrame),
                                      VehicleRecord("Van", kClassOwnedObject, {OpenSeat(1), OpenSeat(1)})};
    // The van is still the last record here, so this must come before the gun is added. Value 17
    // is the hit points: 200 for the van and 100 for the buildings below.
    records.back().fields[17] = Num(200);
    records.push_back(WeaponRecord("Gun", 1, 10));
    for (auto& [name, words] : links) {
      ParRecord record = BuildingRecord(name, kBuildingMoneySource);
      record.fields[17] = Num(100);
      record.fields[53] = Num(OpenSeat(1));
      record.fields[54] = Num(OpenSeat(1));
      // All four links start as -1, so a word missing from the test's map means no link, just like
      // an empty name.
      for (i32 word : {kValueMobileForm, kValueDismantleFrame, kValuePackFrame, kValueCrate})
        record.fields[word] = Num(0xFFFFFFFFu);
      // A link is the record's name just before the word that receives its id.
      for (auto& [word, target] : words)
        if (!target.empty()) SetNameField(record, u32(word - 1) * 4, target);
      records.push_back(record);
    }
    LoadBuildings(records);
  }
  // The kind goes in the upper half and the lower 16 bits are all set: kind 1 gives 0x1FFFF.
  static u32 OpenSeat(u32 kind) { return kind << 16 | 0xFFFF; }
  // Ticks the frame until it leaves the map or the ticks run out, and returns its states without
  // repeats, beginning with the one it is in now. A state entered and left within one tick does
  // not show. The frame is read after it has left the map, so the caller must hold a reference.
  static std::vector<u32> Run(CBuilding& frame, i32 ticks) {
    std::vector<u32> states{frame.state};
    for (i32 tick = 0; tick < ticks && frame.IsInBlockGrid(); ++tick) {
      frame.WorkFrame();
      if (frame.state != states.back()) states.push_back(frame.state);
    }
    return states;
  }
  // Searches every block list for a frame in the cell and returns the first, or null. A crate is
  // of the frame kind too, so it is found as well.
  CBuilding* FrameAt(i32 x, i32 y) {
    CBuilding* found = nullptr;
    for (i32 b = 0; b < kBlockCount; ++b)
      WalkBlockList(b, [&](CObjectBase* object) {
        CBuilding* building = AsBuilding(static_cast<CGeneric*>(object));
        if (building && building->kind == kBuildingFrame && building->position.CellX() == x &&
            building->position.CellY() == y && !found)
          found = building;
      });
    CBuilding* frame = found;
    // A frame can remove itself while it works. This reference keeps it readable until the fixture
    // ends.
    if (frame) frames.push_back(CRefPtr<CBuilding>(frame));
    return frame;
  }

  TBuildingMeshes meshes{objectServices};
  ScopedService<IMeshSource> meshService{meshSource, meshes};
  TDeliveries deliveries;
  ScopedService<IPlayerOperations> deliveryService{playerOperations, deliveries};
  TMobileForms mobile;
  ScopedService<IMobileForms> mobileService{mobileForms, mobile};
  std::map<std::string, i32> ids;
  std::vector<CRefPtr<CBuilding>> frames;
};

TEST_F(SaleAndMobileTest, ASoldMoneySourcePaysItsStoreOnlyWhenWorking) {
  Load({{"Mint", {}}});
  for (bool working : {true, false}) {
    CBuilding* mint = Placed("Mint", &player, kSaleX, kSaleY);
    if (!working) mint->SetActive(0);
    ASSERT_EQ((mint->playerLinks & kLinkWorking) != 0, working);
    mint->storedMoney = 300;
    // The bank has room for all 300, so the zero of the second pass comes from the building being
    // idle and not from a full bank.
    player.bankCapacity = 1000;
    player.money = player.bankStored = 0;
    mint->FinishSale();
    EXPECT_EQ(player.money, working ? 300 : 0) << working;
    // The sale is over by now: the dismantled bit is set and the selling bit is cleared.
    EXPECT_EQ(mint->removalMode & (kRemovalDismantled | kRemovalSelling), kRemovalDismantled);
    ASSERT_EQ(deliveries.delivered.size(), 1u) << "without word 92 a carrier takes the building";
    EXPECT_EQ(deliveries.delivered[0], mint);
    deliveries.delivered.clear();
    mint->Remove(0, nullptr);
  }
}

TEST_F(SaleAndMobileTest, AUnitLeavingTheSoldBuildingIsCrushed) {
  Load({{"Mint", {}}});
  CBuilding* mint = Placed("Mint", &player, kSaleX, kSaleY);
  CRefPtr<COwnedObject> van;
  van.Attach(static_cast<COwnedObject*>(CreateObjectFromRecord(ids["Van"], &player, 1)));
  ASSERT_TRUE(van);
  van->PlaceAtCell(kSaleX + 1, kSaleY, 0, 0, 1);
  ASSERT_EQ(van->GetHitPoints(), 200);
  // The van stands on the next cell; it is this link that makes it the unit leaving the building.
  mint->outgoingUnit.Reset(van.Get());
  mint->FinishSale();
  EXPECT_EQ(van->GetHitPoints(), 0) << "0x7FFF damage from the building";
  // The van has lost all its hit points and may already be off the map, so the removal is
  // conditional.
  if (van->IsInBlockGrid()) van->Remove(0, nullptr);
  mint->Remove(0, nullptr);
}

TEST_F(SaleAndMobileTest, ASaleDismantlesIntoACrateOrLeavesTheFrameWaiting) {
  for (bool withCrate : {true, false}) {
    Load({{"Mint", {{kValueDismantleFrame, "Frame"}, {kValueCrate, withCrate ? "Crate" : ""}}}});
    CBuilding* mint = Placed("Mint", &player, kSaleX, kSaleY);
    mint->FinishSale();
    CBuilding* frame = FrameAt(kSaleX, kSaleY);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->contained.Get(), mint);
    // With a crate the frame ends in state 12 and leaves the map, and the crate waits in its
    // place. Without one the frame goes on to 13 and waits for the carrier itself.
    EXPECT_EQ(Run(*frame, 20), withCrate ? (std::vector<u32>{7, 8, 12})
                                         : (std::vector<u32>{7, 8, 12, 13}));
    EXPECT_FALSE(mint->IsInBlockGrid());
    ASSERT_EQ(deliveries.delivered.size(), 1u) << withCrate;
    CBuilding* waiting = AsBuilding(deliveries.delivered[0]);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->state, u32(kFrameAwaitingCarrier));
    EXPECT_EQ(waiting->recordId, ids[withCrate ? "Crate" : "Frame"]);
    // In both cases the sold building travels inside whatever is waiting.
    EXPECT_EQ(waiting->contained.Get(), mint);
    if (withCrate) {
      EXPECT_NE(waiting->removalMode & kRemovalDismantled, 0);
      EXPECT_EQ(waiting->buildTicks, kFrameJobDismantle);
      EXPECT_TRUE(waiting->IsInBlockGrid());
      EXPECT_FALSE(frame->IsInBlockGrid());
      CRefPtr<CBuilding> hold(waiting);
      waiting->Remove(0, nullptr);
    } else {
      frame->Remove(0, nullptr);
    }
    deliveries.delivered.clear();
  }
}

TEST_F(SaleAndMobileTest, ADismantlingFrameWithNothingInsideRemovesItself) {
  CBuilding* frame = Placed("Frame", &player, kSaleX, kSaleY);
  // Job and state are set by hand, so that a single tick reaches the point where the frame would
  // pass on its contents.
  frame->buildTicks = kFrameJobDismantle;
  frame->state = kFrameClosing;
  frame->WorkFrame();
  EXPECT_FALSE(frame->IsInBlockGrid());
  EXPECT_TRUE(deliveries.delivered.empty());
}

TEST_F(SaleAndMobileTest, ACrateUnpacksThroughAFreeFrameOrStandsWithoutOne) {
  for (bool withFrame : {true, false}) {
    Load({{"Mint", {{kValueDismantleFrame, withFrame ? "Frame" : ""}, {kValueCrate, "Crate"}}}});
    CBuilding* mint = Make("Mint", &player);
    CBuilding* crate = Make("Crate", &player);
    crate->SetContained(mint);
    player.money = 1000;
    crate->UnpackAt(kSaleX, kSaleY, 0, 0, 0);
    if (!withFrame) {
      // Without a frame record the crate itself goes on the map as the waiting frame, and there is
      // no second frame to follow.
      EXPECT_EQ(crate->state, u32(kFrameWaiting));
      EXPECT_TRUE(crate->IsInBlockGrid());
      crate->Remove(0, nullptr);
      continue;
    }
    EXPECT_FALSE(crate->contained) << "the crate hands its building to the frame";
    CBuilding* frame = FrameAt(kSaleX, kSaleY);
    ASSERT_NE(frame, nullptr);
    // The state between 7 and 12 depends on the job: 8 when dismantling, 9 here and 10 when
    // packing. Unpacking also starts one state earlier, at 6.
    EXPECT_EQ(Run(*frame, 20), (std::vector<u32>{6, 7, 9, 12}));
    EXPECT_FALSE(frame->IsInBlockGrid());
    EXPECT_TRUE(mint->IsInBlockGrid());
    EXPECT_EQ(mint->kind, kBuildingMoneySource);
    EXPECT_EQ(player.money, 1000) << "unpacking is free";
    mint->Remove(0, nullptr);
  }
}

TEST_F(SaleAndMobileTest, AnUnpackedCrateClearsTheCornerPiecesItsFootprintCovers) {
  classes.Add<CPassive>(kClassPassive);
  ParRecord corner = MeshRecord("Corner", kClassPassive, {"Small"});
  // The record is made long enough for the flags' index before that value is written.
  corner.fields.resize(45, Num(0));
  corner.fields[kValuePassiveFlags] = Num(kPassiveCorner);
  for (bool withFrame : {true, false}) {
    ParRecord mint = BuildingRecord("WideMint", kBuildingMoneySource, "Big");
    // The offset is in bytes and names the word before the link. For the crate's word 96 it is 95
    // * 4 = 380.
    SetNameField(mint, (kValueCrate - 1) * 4, "WideCrate");
    if (withFrame) SetNameField(mint, (kValueDismantleFrame - 1) * 4, "WideFrame");
    LoadBuildings({BuildingRecord("WideFrame", kBuildingFrame, "Big"),
                   BuildingRecord("WideCrate", kBuildingFrame, "Big"), mint, corner});
    CRefPtr<CPassive> piece;
    // The base class is named because Make in this fixture creates buildings for a player.
    piece.Attach(MapObjectTest::Make<CPassive>("Corner"));
    piece->side = 0;
    piece->PlaceAtCell(kSaleX, kSaleY, 0, 0, 1);
    CBuilding* crate = Make("WideCrate", &player);
    crate->SetContained(Make("WideMint", &player));
    crate->UnpackAt(kSaleX, kSaleY, 0, 0, 0);
    EXPECT_FALSE(piece->IsInBlockGrid()) << (withFrame ? "under the frame" : "under the crate");
    // This also removes the crate of the second pass, since a crate is of the frame kind.
    if (CBuilding* frame = FrameAt(kSaleX, kSaleY)) frame->Remove(0, nullptr);
    if (piece->IsInBlockGrid()) piece->Remove(0, nullptr);
  }
}

TEST_F(SaleAndMobileTest, PackingMakesTheMobileUnitAtScaledHitPointsWithTheCrewInTheSameSeats) {
  for (bool withFrame : {false, true}) {
    Load({{"Mint", {{kValueMobileForm, "Van"}, {kValuePackFrame, withFrame ? "Frame" : ""}}}});
    CBuilding* mint = Placed("Mint", &player, kSaleX, kSaleY);
    // The share of hit points is carried over, not the number: 50 of the building's 100 is a half,
    // which makes 100 of the van's 200.
    mint->SetHitPoints(50);
    auto* human = new THuman;
    ASSERT_EQ(mint->SeatCrewMember(human, 1), 1);
    // Gives up the creator's reference. The seat keeps the human alive, so the pointer can still
    // be compared after the crew has moved.
    human->Release();
    mint->SetSelected(true, false);
    mint->PackToMobile();
    if (withFrame) {
      CBuilding* frame = FrameAt(kSaleX, kSaleY);
      ASSERT_NE(frame, nullptr);
      EXPECT_EQ(Run(*frame, 20), (std::vector<u32>{7, 10, 12}));
      EXPECT_EQ(mobile.taken, frame);
    } else {
      EXPECT_EQ(mobile.taken, mint) << "packed in the same tick";
    }
    ASSERT_EQ(mobile.placed.size(), 1u);
    COwnedObject* van = mobile.placed[0];
    EXPECT_FALSE(mint->IsInBlockGrid());
    EXPECT_EQ(van->GetHitPoints(), 100) << "half of the unit's 200";
    EXPECT_EQ(van->GetCrewMember(1), human);
    EXPECT_EQ(mint->GetCrewMember(1), nullptr);
    EXPECT_TRUE(van->IsSelected());
    EXPECT_EQ(van->position.CellX(), kSaleX);
    CRefPtr<COwnedObject> hold(van);
    van->Remove(0, nullptr);
    // Leaves one unit to count in the next pass and nothing for the fixture to remove again.
    mobile.placed.clear();
  }
}

// The selection follows a building into the frame that packs it: the frame names the building
// it holds and the unit record both pack into.
TEST_F(SaleAndMobileTest, APackingFrameIsTheDeployedFormOfTheBuildingItHolds) {
  Load({{"Mint", {{kValueMobileForm, "Van"}, {kValuePackFrame, "Frame"}}}});
  const i32 van = GetRecordIdByName("Van");
  CBuilding* mint = Placed("Mint", &player, kSaleX, kSaleY);
  EXPECT_FALSE(mint->IsDeployedForm());
  EXPECT_EQ(mint->GetFormLink(), nullptr);
  EXPECT_EQ(mint->GetMobileFormRecord(), van);
  mint->PackToMobile();
  CBuilding* frame = FrameAt(kSaleX, kSaleY);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsDeployedForm());
  EXPECT_EQ(frame->GetFormLink(), mint);
  EXPECT_EQ(frame->GetMobileFormRecord(), van) << "the one of the building it holds";
  // Packing is run to its end so that the unit exists; the fixture removes it.
  Run(*frame, 20);
  ASSERT_EQ(mobile.placed.size(), 1u);
}

TEST_F(SaleAndMobileTest, PackingPutsEveryWeaponAtRest) {
  Load({{"Mint", {{kValueMobileForm, "Van"}}}});
  CBuilding* mint = Placed("Mint", &player, kSaleX, kSaleY);
  // Aiming, firing and holding: each would go on after the packing unless put at rest.
  const u8 engaged[] = {2, 3, 6};
  // These references keep the guns readable once the building has been packed.
  CRefPtr<CWeapon> guns[3];
  for (i32 slot = 0; slot < 3; ++slot) {
    guns[slot].Attach(new CWeapon);
    ASSERT_TRUE(guns[slot]->InitFromRecord(GetRecordIdByName("Gun")));
    ASSERT_EQ(mint->SetWeapon(guns[slot].Get(), slot, 0), 1);
    // Set after mounting, so that this is the state the packing finds.
    guns[slot]->fireState = engaged[slot];
  }
  mint->PackToMobile();
  ASSERT_EQ(mobile.placed.size(), 1u);
  for (i32 slot = 0; slot < 3; ++slot) EXPECT_EQ(guns[slot]->fireState, 0) << "slot " << slot;
  CRefPtr<COwnedObject> van(mobile.placed[0]);
  van->Remove(0, nullptr);
  mobile.placed.clear();
}

TEST_F(SaleAndMobileTest, UnpackingFromTheUnitSeatsEveryHumanInTheSameSeatNumber) {
  Load({{"Mint", {}}});
  for (bool throughFrame : {false, true}) {
    CBuilding* mint = Make("Mint", &player);
    CRefPtr<COwnedObject> vanHolder;
    vanHolder.Attach(static_cast<COwnedObject*>(CreateObjectFromRecord(GetRecordIdByName("Van"), &player, 1)));
    COwnedObject* van = vanHolder.Get();
    ASSERT_NE(van, nullptr);
    THuman* humans[2] = {new THuman, new THuman};
    ASSERT_EQ(van->SeatCrewMember(humans[0], 0), 1);
    ASSERT_EQ(van->SeatCrewMember(humans[1], 1), 1);
    for (THuman* human : humans) human->Release();
    CBuilding* frame = nullptr;
    if (throughFrame) {
      frame = Make("Frame", &player);
      frame->contained.Reset(mint);
      // No tick follows this call before the seats are checked: the crew moves into the held
      // building when unpacking starts, not when the frame has finished.
      frame->StartUnpackFromUnit(kSaleX, kSaleY, 0, 0, *van);
      EXPECT_EQ(frame->state, u32(kFrameOpening));
      EXPECT_EQ(frame->buildTicks, kFrameJobUnpack);
      EXPECT_TRUE(frame->IsInBlockGrid());
    } else {
      mint->UnpackFromUnit(kSaleX, kSaleY, 0, 0, *van);
      EXPECT_TRUE(mint->IsInBlockGrid());
    }
    EXPECT_EQ(mint->GetCrewMember(0), humans[0]) << throughFrame;
    EXPECT_EQ(mint->GetCrewMember(1), humans[1]) << throughFrame;
    EXPECT_EQ(van->GetCrewMember(0), nullptr);
    if (frame) frame->Remove(0, nullptr);
    // Behind a frame the building is not on the map yet, so there may be nothing to remove.
    if (mint->IsInBlockGrid()) mint->Remove(0, nullptr);
  }
}

TEST_F(SaleAndMobileTest, ABuildingWithoutMobileFormIsDestroyedWhenPacked) {
  // No link is given, so the mobile form is -1. Packing then takes the building off the map
  // without making a unit.
  Load({{"Mint", {}}});
  CBuilding* mint = Placed("Mint", &player, kSaleX, kSaleY);
  mint->PackToMobile();
  EXPECT_FALSE(mint->IsInBlockGrid());
  EXPECT_TRUE(mobile.placed.empty());
}

TEST_F(SaleAndMobileTest, AFrameTheUnitPreparesTakesTheBuildingToUnpackForFree) {
  Load({{"Mint", {}}});
  CBuilding* mint = Make("Mint", &player);
  CBuilding* frame = Make("Frame", &player);
  // Each field starts with a value that differs from the expected one, so a field that
  // SetUnpackTarget left alone would show. The costs go from 9 to 0, which is what makes the
  // unpacking free.
  frame->buildTicks = kFrameJobPack;
  frame->groundLevel = 0x1200;
  frame->paymentTimer = frame->instalment = frame->paid = frame->totalCost = 9;
  frame->levellingPending = 0;
  frame->SetUnpackTarget(mint);
  EXPECT_EQ(frame->contained.Get(), mint);
  EXPECT_EQ(frame->buildTicks, kFrameJobUnpack);
  EXPECT_EQ(frame->timer, 2) << "the last frame of the three-frame growth track";
  EXPECT_EQ(frame->levellingPending, 1u);
  for (i32 value : {frame->groundLevel, frame->paymentTimer, frame->instalment, frame->paid, frame->totalCost})
    EXPECT_EQ(value, 0);
}

TEST_F(SaleAndMobileTest, ALoadedBuildingLeavesTheMapAndALoadedFrameKeepsItsObjectsPrice) {
  Load({{"Mint", {}}});
  // The price is written into the loaded record, where a frame can find it through the building it
  // holds.
  GetMutableRecordEntry(GetRecordIdByName("Mint"))->SetValue(kValuePrice, 640);
  for (bool frameHolds : {false, true}) {
    CBuilding* loaded = Placed(frameHolds ? "Frame" : "Mint", &player, kSaleX, kSaleY);
    if (frameHolds) loaded->contained.Reset(Make("Mint", &player));
    loaded->RemoveForLoading();
    EXPECT_FALSE(loaded->IsInBlockGrid()) << frameHolds;
    EXPECT_EQ(loaded->position, (CMapPos{0, 0, 0})) << frameHolds;
    // A frame takes over the 640 of the building inside it, while a building loaded on its own
    // keeps a total cost of 0.
    EXPECT_EQ(loaded->totalCost, frameHolds ? 640 : 0);
    EXPECT_EQ(loaded->playerLinks & kLinkListed, 0) << "no longer the player's";
  }
}

}  // namespace
