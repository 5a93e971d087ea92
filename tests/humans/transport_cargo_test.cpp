// Transports: the gate squads board through, the cargo groups they fill, and the stream form.
#include <gtest/gtest.h>

#include <vector>

#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "objects/saved_unit_record.h"
#include "players/saved_unit_buffers.h"
#include "support/object_form_writer.h"
#include "support/player_container_bytes.h"
#include "squad_boarding_fixture.h"
#include "support/saved_bytes.h"
#include "support/transport_form_writer.h"

namespace {

using namespace testing_support;

class TransportCargoTest : public SquadBoardingTest {};

TEST_F(TransportCargoTest, TheGateWantsADriverRoomNoDeliveryTheOwnerAndAKind) {
  // One row of the gate's table: change spoils a pair that would otherwise be accepted, and takes
  // is the answer expected afterwards. change is a plain function pointer, so its lambdas cannot
  // capture anything and the other owner has to be handed in as an argument.
  struct Case {
    const char* name;
    void (*change)(CTransport&, CHumanSquad&, TOwner& other);
    // Forcing lifts the bar on a transport under delivery and nothing else tested here. The rows
    // for the driver, the full hold, the owner and the kind pass 1 and are refused all the same.
    i32 force;
    bool takes;
  };
  // The first row changes nothing and proves that the pair is accepted as made, without which the
  // refusals would mean little. A count of 12 fills every seat, and the mask of 2 leaves the squad
  // no kind that the carrier takes.
  const Case cases[] = {
      {"open", [](CTransport&, CHumanSquad&, TOwner&) {}, 0, true},
      {"no driver", [](CTransport& t, CHumanSquad&, TOwner&) { t.crewFlags &= ~kCrewCanDrive; }, 1, false},
      {"full", [](CTransport& t, CHumanSquad&, TOwner&) { t.passengerCount = 12; }, 1, false},
      {"delivering", [](CTransport& t, CHumanSquad&, TOwner&) { t.isObjectCarrier = 1; }, 0, false},
      {"delivering, forced", [](CTransport& t, CHumanSquad&, TOwner&) { t.isPurchaseCarrier = 1; }, 1, true},
      {"another owner", [](CTransport&, CHumanSquad& s, TOwner& o) { s.player = &o; }, 1, false},
      {"no kind in common", [](CTransport&, CHumanSquad& s, TOwner&) { s.seatKindMask = 2; }, 1, false},
  };
  i32 row = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a row of its own, from 13 to 31 in steps of three, so the pairs of earlier
    // cases do not stand in the way.
    row += 3;
    CHumanSquad* squad = MakeSquad("Trio", &voiced, 20, row);
    CTransport* carrier = Create<CTransport>("Carrier", &voiced, 21, row);
    c.change(*carrier, *squad, enemy);
    EXPECT_EQ(carrier->CanTakeSquad(squad, c.force), c.takes);
    // One case overwrites the owner pointer directly. It is put back so that the squad ends the
    // test with the owner it was made for.
    squad->player = &voiced;
  }
}

TEST_F(TransportCargoTest, EachSquadFillsGroupsOfItsOwnAndTheCountStopsAtCapacity) {
  CTransport* carrier = Create<CTransport>("Carrier", &voiced, 21, 20);
  CHumanSquad* nine = MakeSquad("Nine", &voiced, 20, 20);
  CHumanSquad* five = MakeSquad("Five", &voiced, 22, 20);
  // The answer is limited by the squad here: twelve seats are free, but it has nine members.
  EXPECT_EQ(carrier->CountSquadMembersItCanTake(nine), 9);
  for (i32 s = 0; s < 4; ++s) ASSERT_TRUE(carrier->Load(nine, nine->GetMember(s), 0));
  // Four are aboard, so eight seats are left and all five fit.
  EXPECT_EQ(carrier->CountSquadMembersItCanTake(five), 5);
  ASSERT_TRUE(carrier->Load(five, five->GetMember(0), 0));
  // Another squad's group has been opened since this squad last loaded. The member must still go
  // to group 0, so the group is found by its squad and not by being the latest.
  ASSERT_TRUE(carrier->Load(nine, nine->GetMember(4), 0));
  ASSERT_EQ(carrier->cargo.GetSize(), 2);
  EXPECT_EQ(carrier->cargo[0]->humans.GetSize(), 5) << "the first squad's later boarder joins its group";
  EXPECT_EQ(carrier->cargo[1]->humans.GetSize(), 1);
  EXPECT_EQ(carrier->cargo[1]->sourceSquad.Get(), five);
  EXPECT_EQ(carrier->passengerCount, 6);
  // Six seats are free, but five of the nine are aboard already. Only the four still outside
  // count, so the result is the smaller of 4 and 6.
  EXPECT_EQ(carrier->CountSquadMembersItCanTake(nine), 4) << "six aboard, twelve seats";
  // Loading also sets the link back from the human to its transport.
  EXPECT_EQ(AsRealHuman(AsGeneric(carrier->cargo[1]->humans[0].Get()))->GetCarrier(), carrier);
  // This drops the group's link to the squad it came from. The other group and the passengers stay
  // untouched.
  carrier->RemoveCargoObject(five);
  EXPECT_EQ(carrier->cargo[1]->sourceSquad.Get(), nullptr);
  EXPECT_EQ(carrier->cargo[1]->humans.GetSize(), 1) << "forgetting the squad keeps its humans";
}

TEST_F(TransportCargoTest, ASavedTransportTakesItsCargoAlongAndARestoredOneHasItAboard) {
  CTransport* carrier = Create<CTransport>("Carrier", &voiced, 21, 20);
  CHumanSquad* nine = MakeSquad("Nine", &voiced, 20, 20);
  for (i32 s = 0; s < 2; ++s) ASSERT_TRUE(carrier->Load(nine, nine->GetMember(s), 0));
  CHuman* first = AsRealHuman(AsGeneric(carrier->cargo[0]->humans[0].Get()));
  // The three values are hit points, experience and experience level. They differ from one another
  // so that a mix-up between them on the way through the record shows.
  first->SetHitPoints(7, 40, 3);
  SavedUnitRecord record;
  carrier->FillSavedUnit(record);
  ASSERT_EQ(record.cargo.size(), 1u);
  EXPECT_EQ(record.cargo[0].recordId, nine->recordId);
  // The entry's value carries the group's owner slot, while its recordId is that of the squad and
  // not of a human.
  EXPECT_EQ(record.cargo[0].value, carrier->cargo[0]->ownerSlot);
  ASSERT_EQ(record.cargo[0].members.size(), 2u);
  // The entry lists experience ahead of hit points, so 40 stands before 7 here although
  // SetHitPoints takes them the other way round.
  EXPECT_EQ(record.cargo[0].members[0], (SavedCrewEntry{first->recordId, 40, 7, 3, first->GetAmmo()}));

  // A second transport, made empty, takes the record while the first one still exists, so its
  // passengers have to be humans of its own.
  CTransport* restored = Create<CTransport>("Carrier", &voiced, 25, 20);
  restored->ApplySavedUnit(record);
  ASSERT_EQ(restored->cargo.GetSize(), 1);
  EXPECT_EQ(restored->passengerCount, 2);
  CHuman* back = AsRealHuman(AsGeneric(restored->cargo[0]->humans[0].Get()));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetHitPoints(), 7);
  EXPECT_EQ(back->GetExperience(), 40);
  // The restored human must point at the transport it now sits in, not at the one that was saved.
  EXPECT_EQ(back->GetCarrier(), restored);
  SavedUnitRecord again;
  // Filling a second record from the restored transport compares the whole cargo at once,
  // including the second passenger and the ammunition that the checks above leave out.
  restored->FillSavedUnit(again);
  EXPECT_EQ(again.cargo, record.cargo);
}

TEST_F(TransportCargoTest, TheStreamFormLaysOutTheFieldTable) {
  CRefPtr<CTransport> carrier;
  carrier.Attach(new CTransport);
  // The transport is set up from its record only and is not placed in the world, which leaves the
  // saved bytes down to the fields set below.
  ASSERT_TRUE(carrier->InitFromRecord(GetRecordIdByName("Carrier")));
  for (const char* record : {"Trio", "One"}) {
    auto* group = new CCargoGroup;
    group->squadRecord = GetRecordIdByName(record);
    // The first letter tells the two names apart: "Trio" gets slot 5 and "One" gets 7, as the
    // expected form repeats below.
    group->ownerSlot = record[0] == 'T' ? 5 : 7;
    // The group stays empty, but its growth step becomes 3. The step is part of the stream form,
    // so it has to be a known value.
    group->humans.SetSize(0, 3);
    carrier->cargo.Add(group);
  }
  // The size stays at the two groups just added; the call is there to set the growth step to 6.
  carrier->cargo.SetSize(2, 6);
  // The flags hold the numbers 1 to 6 instead of plain ones, and the two directions differ as
  // well. Two flags written in the wrong order would go unnoticed if both were 1.
  carrier->isPurchaseCarrier = 1;
  carrier->isBuildingCarrier = 2;
  carrier->dropSite = CMapPos{11, 12, 1};
  carrier->dropDirection = 64;
  carrier->siteReserved = 3;
  carrier->carryDirection = 128;
  carrier->deliveryReported = 4;
  carrier->isObjectCarrier = 5;
  carrier->unloadSingle = 6;

  TransportForm form;
  form.cargoGrowBy = 6;
  form.cargo = {CargoGroupForm{"Trio", {}, 3, 5}, CargoGroupForm{"One", {}, 3, 7}};
  form.isPurchaseCarrier = 1, form.isBuildingCarrier = 2;
  form.dropSite[0] = 11, form.dropSite[1] = 12, form.dropSite[2] = 1;
  form.dropDirection = 64, form.siteReserved = 3, form.carryDirection = 128;
  form.deliveryReported = 4, form.isObjectCarrier = 5, form.unloadSingle = 6;
  // The qualified call writes the base class part alone. The transport's own fields come from a
  // writer that does not use its Save, so the comparison tests the layout of that tail and takes
  // the base part as given.
  std::vector<u8> expected = SavedBytes([&](CStream& s) { carrier->CUnit::Save(s); });
  const std::vector<u8> tail = BuildTransportTail(form);
  expected.insert(expected.end(), tail.begin(), tail.end());
  std::vector<u8> saved = SavedBytes([&](CStream& s) { carrier->Save(s); });
  EXPECT_EQ(saved, expected);

  CRefPtr<CTransport> back;
  back.Attach(new CTransport);
  // The stream is handed the addresses of these two locals, so they are declared before the
  // archive and stay alive longer than it does.
  u8* buffer = saved.data();
  u32 size = u32(saved.size());
  CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
  ASSERT_TRUE(back->Load(archive));
  EXPECT_TRUE(archive.IsGood());
  ASSERT_EQ(back->cargo.GetSize(), 2);
  EXPECT_EQ(back->cargo[1]->squadRecord, GetRecordIdByName("One"));
  EXPECT_EQ(back->cargo[1]->ownerSlot, 7);
  EXPECT_EQ(back->unloadSingle, 6u);

  // A passenger count the groups do not hold is refused.
  carrier->passengerCount = 3;
  // Both groups are empty, so they hold 0 humans against the 3 claimed. Save writes the count as
  // it stands; the mismatch is caught on loading.
  saved = SavedBytes([&](CStream& s) { carrier->Save(s); });
  // The assignment can give the vector new storage and another length, so the pointer and the size
  // are both taken again.
  buffer = saved.data();
  size = u32(saved.size());
  CArchiveStream damaged(new CMemoryStream(&buffer, &size, kModeRead));
  CRefPtr<CTransport> refused;
  refused.Attach(new CTransport);
  refused->Load(damaged);
  // The refusal is read from the state of the stream, which the load marks as failed. The count of
  // 3 must not remain in the transport either.
  EXPECT_EQ(damaged.GetState(), kStreamFailed);
  EXPECT_EQ(refused->passengerCount, 0);
}

// Three squads' groups aboard: four of "Nine", three of "Trio" and two of "Five".
class TransportThreeGroupsTest : public SquadBoardingTest {
 protected:
  // Without an owner, the archive holds nothing but the transport, its humans and squads.
  CTransport* Loaded(CObjectOwner* owner = nullptr) {
    CTransport* carrier = Create<CTransport>("Carrier", owner, 21, 20);
    // The squads stand at x 15, 18 and 21 on row 22, apart from each other and two rows from the
    // carrier.
    i32 x = 15;
    for (auto [record, count] : {std::pair{"Nine", 4}, {"Trio", 3}, {"Five", 2}}) {
      CHumanSquad* squad = MakeSquad(record, owner, x, 22);
      squads.push_back(squad);
      x += 3;
      // The humans loaded come to 4 + 3 + 2 = 9, which stays within the twelve seats, so each Load
      // has to succeed.
      for (i32 s = 0; s < count; ++s) EXPECT_TRUE(carrier->Load(squad, squad->GetMember(s), 0));
    }
    return carrier;
  }
  // The squads in the order they were loaded, which is also the order of their groups.
  std::vector<CHumanSquad*> squads;
};

TEST_F(TransportThreeGroupsTest, TheGroupsLayOutTheirFieldTableWithTheirHumansAndSquads) {
  CTransport* carrier = Loaded();
  ASSERT_EQ(carrier->cargo.GetSize(), 3);
  // The middle group gets a slot of its own, so that a slot written for the wrong group shows up.
  carrier->cargo[1]->ownerSlot = 9;
  // Humans and squads go into the archive first, so the groups refer back to them by token.
  std::vector<CGeneric*> written;
  // Each group adds its humans and then its squad, 5 + 4 + 3 = 12 objects in all. The checks after
  // loading walk the objects read in this same order, so the two loops must change together.
  for (CCargoGroup* group : carrier->cargo) {
    for (CObjectRef<>& human : group->humans) written.push_back(AsGeneric(human.Get()));
    written.push_back(group->sourceSquad.Get());
  }
  // Every save below starts with this same run of objects. A token depends on what the archive has
  // written before it, so a different prefix would make the expected tokens wrong.
  auto prefix = [&](CArchiveStream& archive) {
    for (CGeneric* object : written) archive.WriteObjectRef(object);
  };
  // An object written a second time comes out as a short reference. Writing the prefix and then
  // the object once more leaves that token in the last four bytes.
  auto tokenOf = [&](CGeneric* object) {
    const std::vector<u8> bytes = SavedBytes([&](CArchiveStream& archive) {
      prefix(archive);
      archive.WriteObjectRef(object);
    });
    EXPECT_GE(bytes.size(), 4u);
    // The check above does not end the lambda, so output that is too short gives an empty token
    // instead of reaching back past the start of the bytes.
    return bytes.size() < 4 ? std::vector<u8>{} : std::vector<u8>(bytes.end() - 4, bytes.end());
  };
  TransportForm form;
  form.cargoGrowBy = u32(carrier->cargo.GetGrowBy());
  for (CCargoGroup* group : carrier->cargo) {
    CargoGroupForm& entry = form.cargo.emplace_back();
    // The form names squads by their record's name, while the group holds an id, so the name is
    // chosen by the group's position.
    entry.squadRecord = group == carrier->cargo[0] ? "Nine" : group == carrier->cargo[1] ? "Trio" : "Five";
    for (CObjectRef<>& human : group->humans) entry.humans.push_back(tokenOf(AsGeneric(human.Get())));
    entry.humansGrowBy = u32(group->humans.GetGrowBy());
    entry.ownerSlot = u32(group->ownerSlot);
    entry.sourceSquad = tokenOf(group->sourceSquad.Get());
  }
  form.passengerCount = 9;
  // The expected bytes are the prefix, the base class part and the separately built tail, in the
  // order in which the real save produces them.
  std::vector<u8> expected = SavedBytes([&](CArchiveStream& archive) {
    prefix(archive);
    carrier->CUnit::Save(archive);
  });
  const std::vector<u8> tail = BuildTransportTail(form);
  expected.insert(expected.end(), tail.begin(), tail.end());
  std::vector<u8> saved = SavedBytes([&](CArchiveStream& archive) {
    prefix(archive);
    carrier->Save(archive);
  });
  ASSERT_EQ(saved, expected);

  u8* buffer = saved.data();
  u32 size = u32(saved.size());
  CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
  std::vector<CRefPtr<CGeneric>> read;
  // The objects are read before the transport so that the archive knows them when the groups refer
  // back by token. Their number is not in the stream; it comes from the list that was written.
  for (size_t n = 0; n < written.size(); ++n) {
    CSerializable* object = nullptr;
    ASSERT_TRUE(archive.ReadObjectRef(object));
    read.emplace_back(dynamic_cast<CGeneric*>(object));
  }
  CRefPtr<CTransport> back;
  back.Attach(new CTransport);
  ASSERT_TRUE(back->Load(archive));
  EXPECT_TRUE(archive.IsGood());
  ASSERT_EQ(back->cargo.GetSize(), 3);
  EXPECT_EQ(back->passengerCount, 9);
  // One index runs on across all three groups: 0 to 3 are the first group's humans, 4 its squad, 5
  // to 7 the next humans, and so on up to 11.
  size_t n = 0;
  for (i32 g = 0; g < 3; ++g) {
    CCargoGroup* group = back->cargo[g];
    EXPECT_EQ(group->squadRecord, carrier->cargo[g]->squadRecord);
    EXPECT_EQ(group->ownerSlot, carrier->cargo[g]->ownerSlot);
    for (CObjectRef<>& human : group->humans) EXPECT_EQ(AsGeneric(human.Get()), read[n++].Get());
    EXPECT_EQ(group->sourceSquad.Get(), read[n++].Get()) << "the squads come back as the stream's references";
  }
  // The transport and the objects read are not on the fixture's list, so the test unlinks them
  // itself, first the transport and then its humans and squads. An entry is null if the object
  // read was not a CGeneric.
  back->ReleaseLinks(0);
  for (CRefPtr<CGeneric>& object : read)
    if (object) object->ReleaseLinks(0);
}

TEST_F(TransportThreeGroupsTest, ASavedUnitCarriesTheGroupsInItsCargoFormAndComesBackWithThem) {
  CTransport* carrier = Loaded(&voiced);
  // The first two groups keep the voiced player's slot 3, and the last gets 4, so the slot must be
  // saved for each group and not once for the transport.
  carrier->cargo[2]->ownerSlot = 4;
  CHuman* first = AsRealHuman(AsGeneric(carrier->cargo[1]->humans[0].Get()));
  first->SetHitPoints(7, 40, 2);
  carrier->SetHitPoints(30);
  CSavedUnitBuffers buffers;
  // The reference points into the buffers, so filling the record also fills what buffers.Save
  // writes further down.
  SavedUnitRecord& record = buffers.FindOrAdd(2).units.AddNew().unit;
  carrier->FillSavedUnit(record);

  SavedUnitForm form;
  form.record = "Carrier";
  form.hitPoints = 30;
  form.maxHitPoints = carrier->GetMaxHitPoints();
  // The name in this loop hides the saved unit record outside it and stands for the squad's record
  // name. Slot and count repeat what Loaded and the line above it set up.
  for (auto [record, slot, count] : {std::tuple{"Nine", 3u, 4}, {"Trio", 3u, 3}, {"Five", 4u, 2}}) {
    SavedCargoForm& group = form.cargo.emplace_back();
    group.record = record;
    group.value = slot;
    for (i32 m = 0; m < count; ++m) {
      SavedHumanForm& human = group.members.emplace_back();
      human.record = "Soldier";
      // The group was just added to the form, so the form's size less one is the index of the
      // matching group in the carrier.
      CGeneric* h = AsGeneric(carrier->cargo[i32(form.cargo.size()) - 1]->humans[m].Get());
      // The values go in the order hit points, experience, level and ammunition, which is not the
      // order of the fields in SavedCrewEntry.
      human.values[0] = h->GetHitPoints();
      human.values[1] = h->GetExperience();
      human.values[2] = h->GetExperienceLevel();
      human.values[3] = h->GetAmmo();
    }
  }
  // This makes sure that the changed human really reached the form, so the byte comparison covers
  // more than soldiers at their starting values.
  EXPECT_EQ(form.cargo[1].members[0].values[0], 7u);
  EXPECT_EQ(SavedBytes([&](CStream& s) { buffers.Save(s); }), SavedUnitBuffersBytes(0, {{2, 0, {form}}}));

  CTransport* restored = Create<CTransport>("Carrier", &voiced, 25, 20);
  // The restore takes two calls: the unit with its cargo first, then the ammunition, which needs
  // the passengers to be there.
  restored->ApplySavedUnit(record);
  restored->ApplySavedAmmo(record);
  ASSERT_EQ(restored->cargo.GetSize(), 3);
  EXPECT_EQ(restored->passengerCount, 9);
  EXPECT_EQ(restored->GetHitPoints(), 30);
  for (i32 g = 0; g < 3; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(restored->cargo[g]->squadRecord, carrier->cargo[g]->squadRecord);
    EXPECT_EQ(restored->cargo[g]->ownerSlot, carrier->cargo[g]->ownerSlot);
    // The saved unit form keeps the squad's record but no link to the squad itself, unlike the
    // stream form, so a restored group has no source squad.
    EXPECT_EQ(restored->cargo[g]->sourceSquad.Get(), nullptr);
    ASSERT_EQ(restored->cargo[g]->humans.GetSize(), carrier->cargo[g]->humans.GetSize());
  }
  CHuman* back = AsRealHuman(AsGeneric(restored->cargo[1]->humans[0].Get()));
  EXPECT_EQ(back->GetHitPoints(), 7);
  EXPECT_EQ(back->GetExperience(), 40);
  EXPECT_EQ(back->GetCarrier(), restored);
  SavedUnitRecord again;
  restored->FillSavedUnit(again);
  EXPECT_EQ(again.cargo, record.cargo) << "records, owner slots, hit points and ammunition";
  // The transport already holds nine. If the second call added to the cargo instead of replacing
  // it, the count would be 18.
  restored->ApplySavedUnit(record);
  EXPECT_EQ(restored->passengerCount, 9) << "applying again replaces the cargo";
}

// Soldiers with a voice pack, boarded by a player who hears no voices into a group that
// belongs to one who does.
class TransportVoicesTest : public SquadBoardingTest {
 protected:
  TransportVoicesTest() {
    // The fixture's usual records are kept and extended, so everything the base class makes is
    // still found beside the new squad.
    std::vector<ParRecord> records = BoardingRecords();
    ParRecord talker = SoldierRecord("Talker");
    Link(talker, 45, "Talkers");
    Link(talker, kHumanValueVoicePack, "Voices");
    records.push_back(talker);
    records.push_back(SquadRecord("Talkers", {"Talker", "Talker", "Talker"}));
    LoadHumans(records, {AnimationRecord("Moves"), DataRecord("Voices", 8)});
    pack = new FakeResource("voices");
    // The pack is entered under its record's id, which can be looked up only after the records
    // have been loaded.
    FakeSoundPacks()[GetRecordIdByName("Voices")] = pack;
  }
  // Kept so that the test can compare the humans' packs with it and watch its reference count.
  FakeResource* pack = nullptr;
};

TEST_F(TransportVoicesTest, ALoadedTransportsPassengersTakeTheirGroupPlayersVoice) {
  // Made without an owner, the archive holds nothing but the transport, its humans and squad.
  CTransport* carrier = Create<CTransport>("Carrier", nullptr, 21, 20);
  CHumanSquad* squad = MakeSquad("Talkers", nullptr, 15, 22);
  for (i32 s = 0; s < 3; ++s) ASSERT_TRUE(carrier->Load(squad, squad->GetMember(s), 0));
  ASSERT_EQ(carrier->cargo.GetSize(), 1);
  carrier->cargo[0]->ownerSlot = 3;  // the voiced player's colour
  std::vector<CGeneric*> written;
  for (CObjectRef<>& human : carrier->cargo[0]->humans) written.push_back(AsGeneric(human.Get()));
  written.push_back(carrier->cargo[0]->sourceSquad.Get());
  // The objects are written ahead of the transport so that its groups refer to them by token. The
  // same function serves the original and the loaded copy, which only differ in the list passed
  // in.
  auto save = [&](CTransport& transport, const std::vector<CGeneric*>& objects) {
    return SavedBytes([&](CArchiveStream& archive) {
      for (CGeneric* object : objects) archive.WriteObjectRef(object);
      transport.Save(archive);
    });
  };
  std::vector<u8> saved = save(*carrier, written);

  u8* buffer = saved.data();
  u32 size = u32(saved.size());
  CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
  std::vector<CRefPtr<CGeneric>> read;
  for (size_t n = 0; n < written.size(); ++n) {
    CSerializable* object = nullptr;
    ASSERT_TRUE(archive.ReadObjectRef(object));
    read.emplace_back(dynamic_cast<CGeneric*>(object));
  }
  CRefPtr<CTransport> back;
  back.Attach(new CTransport);
  ASSERT_TRUE(back->Load(archive));
  ASSERT_TRUE(archive.IsGood());
  back->player = &enemy;  // as the world's load links it; it hears no voices
  // The count is taken before the voices are handed out and may already include other holders, so
  // only its growth is checked later.
  const u32 refs = pack->GetRefCount();
  for (i32 n = 0; n < 3; ++n) EXPECT_EQ(AsHuman(read[n].Get())->GetVoicePack(), nullptr) << n;
  std::vector<CGeneric*> readBack;
  for (CRefPtr<CGeneric>& object : read) readBack.push_back(object.Get());
  // The bytes are taken after the owner was set and before RegisterSlot, which leaves that call as
  // the only change between this save and the one compared with it.
  const std::vector<u8> loaded = save(*back, readBack);
  // Loading left the passengers without a voice; this call gives it to them. The pack follows the
  // group's slot 3 and not the transport's owner, who would have given them none.
  back->RegisterSlot();
  for (i32 n = 0; n < 3; ++n) EXPECT_EQ(AsHuman(read[n].Get())->GetVoicePack(), pack) << n;
  EXPECT_EQ(pack->GetRefCount(), refs + 3) << "one reference for each passenger";

  EXPECT_EQ(save(*back, readBack), loaded) << "the voices change nothing saved";
  // This transport has been registered, so it is removed before its links are released; only then
  // are the humans and the squad unlinked.
  back->Remove(0, nullptr);
  back->ReleaseLinks(0);
  for (CRefPtr<CGeneric>& object : read)
    if (object) object->ReleaseLinks(0);
}

}  // namespace
