// The object scene with players and records for the marker passes: the local player (slot 0,
// colour 2, race 1) with its ally (slot 1, colour 4, race 3), an enemy (slot 3, colour 6,
// race 2) and a neutral slot 14; owned units of records "Tank" (three seats, icon 5), "Squad"
// (nine seats) and "Soldier" humans of 50 hit points; the local interface and the session's
// tick as fakes; the atlases as small textures whose binds the driver recorder sees.
#pragma once

#include <memory>
#include <vector>

#include "driver_recorder.h"
#include "gamedata/parameter_database.h"
#include "gamedata/parameter_fixture.h"
#include "gamedata/record_values.h"
#include "gamedata/session_state.h"
#include "object_scene.h"
#include "objects/object_parts.h"
#include "objects/owned_object.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "render/render_device.h"
#include "render_world/engine_resources.h"
#include "render_world/frame_interface.h"
#include "support/crew_records.h"

namespace marker_scene {

// Tests derive from MarkerSceneTest, which loads a small record set, enters four players in the
// global table and then makes units and humans on request. The marker code reaches this world
// through globals and two services, and the fakes answer from public fields that a test may change
// between draws. Records and players must be in place before a unit is made, because it looks up
// both. The fixture owns the objects, and TearDown cuts their links before freeing them and
// restores the globals it replaced.
inline constexpr u32 kTankFlags = 0x7F00 | (5 + 1) << 24;
inline constexpr i32 kLocal = 0, kAlly = 1, kEnemy = 3, kNeutral = 14;
inline constexpr i32 kSoldierHealth = 50;

// The virtual answers come from plain fields, so a test sets ammunition, crew or even the class of
// a unit by assignment, without running game logic.
class TUnit : public COwnedObject {
 public:
  u32 GetClassId() const override { return classId; }
  u16 GetAmmo() override { return ammo; }
  u16 GetMaxAmmo() override { return maxAmmo; }
  u16 GetScreamFlags() override { return scream; }
  // A seat outside 0 to 8 answers null, as an empty seat does. The seats do not own their humans.
  CGeneric* GetCrewMember(i32 seat) override { return seat >= 0 && seat < 9 ? seats[seat] : nullptr; }
  using CGeneric::SetMesh;

  u32 classId = kClassOwnedObject;
  u16 ammo = 0, maxAmmo = 0, scream = 0;
  CGeneric* seats[9] = {};
};

// Hit points come from the field, so a wounded crew member needs no damage call.
class THuman : public CObjectHuman {
 public:
  u16 GetCrewHitPoints() override { return health; }
  u16 health = kSoldierHealth;
};

// Without a hovered object or a held key by default, a test sees those marks only when it asks for
// them.
class TInterface : public IFrameInterface {
 public:
  CPlayer* GetLocalPlayer() override { return local; }
  CGeneric* GetHoveredObject() override { return hovered; }
  bool IsEdgeGridKeyHeld() override { return edgeGrid; }
  CPlayer* local = nullptr;
  CGeneric* hovered = nullptr;
  bool edgeGrid = false;
};

// The tick starts at 1000, so a test can set an event some ticks back, such as 990, without the
// unsigned value wrapping.
class TSession : public ISessionState {
 public:
  i32 GameMode() override { return mode; }
  u32 GameTick() override { return tick; }
  i32 mode = kGameModeSinglePlayer;
  u32 tick = 1000;
};

class MarkerSceneTest : public scene::ObjectSceneTest {
 protected:
  // The base scene comes first and is taken down last. A failed load stops here, before the
  // players are added, and the test body is then skipped.
  void SetUp() override {
    scene::ObjectSceneTest::SetUp();
    ClearParameterDatabase();
    SetParameterFileSource(&source);
    using namespace testing_support;
    ParRecord tank = VehicleRecord("Tank", kClassOwnedObject, {Seat(1), Seat(4), Seat(20)});
    // The icon is stored one higher than its number: icon 5 gives 6 << 24, and with 0x7F00 the
    // word is 0x06007F00.
    tank.fields[kValueRecordFlags] = Num(kTankFlags);
    ParRecord squad = VehicleRecord("Squad", kClassHumanSquad, std::vector<u32>(9, Seat(2)));
    squad.fields[kValueRecordFlags] = Num(0x7F00);
    ParFile file;
    file.groups.push_back(ParGroup{1, kClassOwnedObject, {tank, squad}});
    file.groups.push_back(ParGroup{1, kClassHuman, {HumanRecord("Soldier", 1, "", kSoldierHealth)}});
    file.groups.push_back(ParGroup{3, kClassHuman, {HumanRecord("Ranger", 1, "", kSoldierHealth)}});
    source.files[1] = WriteParFile(file);
    CInt4Array guids;
    guids.Add(TestGuid(1));
    ASSERT_EQ(LoadParameterSet(guids), 1);
    for (i32 p = 0; p < kPlayerSlotCount; ++p) savedSlots[p] = globalPlayers[p];
    // Local player and ally share the friend mask 0b11, so the friendship holds both ways; the
    // enemy (0x8) and the neutral slot (0x4000) have only themselves.
    AddSlot(kLocal, 2, 1, 1u << kLocal | 1u << kAlly);
    AddSlot(kAlly, 4, 3, 1u << kLocal | 1u << kAlly);
    AddSlot(kEnemy, 6, 2, 1u << kEnemy);
    AddSlot(kNeutral, 14, 0, 1u << kNeutral);
    // Player reads the global table, so this must follow the AddSlot calls.
    frame.local = Player(kLocal);
    // A fixed 1024 x 768 screen makes expected screen positions independent of what ran before.
    savedScreen = deviceScreen;
    deviceScreen.width = 1024;
    deviceScreen.height = 768;
    SelectionTexture.Attach(CTexture::Create(4, 4, 1, 0, nullptr, -1));
    UnitTypeTexture.Attach(CTexture::Create(4, 4, 1, 0, nullptr, -1));
  }
  void TearDown() override {
    SelectionTexture.Release();
    UnitTypeTexture.Release();
    deviceScreen = savedScreen;
    for (auto& object : units) object->flags &= ~kFlagInitialized;
    for (auto& human : humans) human->flags &= ~kFlagInitialized;
    // The units go before the humans, because their seats hold plain pointers to them.
    units.clear();
    humans.clear();
    // Slots and players refer to each other, so both directions are cleared before either list is
    // freed.
    for (auto& slot : slots)
      for (CPlayer*& world : slot->worldPlayers) world = nullptr;
    for (auto& player : players) player->globalPlayer = nullptr;
    players.clear();
    slots.clear();
    for (i32 p = 0; p < kPlayerSlotCount; ++p) globalPlayers[p] = savedSlots[p];
    // The source is a member, so the database must stop using it before the fixture is destroyed.
    SetParameterFileSource(nullptr);
    ClearParameterDatabase();
    scene::ObjectSceneTest::TearDown();
  }

  // Slots and players are allocated one by one because the global table and their mutual links
  // keep raw addresses, which a growing vector of values would move. Number 3 gives the bit 1 << 3
  // = 8.
  void AddSlot(i32 number, i32 colour, i32 race, u16 friends) {
    slots.push_back(std::make_unique<CGlobalPlayer>());
    players.push_back(std::make_unique<CPlayer>());
    CGlobalPlayer& slot = *slots.back();
    CPlayer& player = *players.back();
    slot.playerBit = u16(1u << number);
    slot.playerNumber = number;
    slot.friendMask = friends;
    slot.position = colour;
    slot.race = race;
    slot.worldPlayers[0] = &player;
    player.globalPlayer = &slot;
    player.iffNumber = u32(number);
    player.playerBit = slot.playerBit;
    player.playerNumber = number;
    player.friendMask = friends;
    player.worldIndex = 0;
    globalPlayers[number] = &slot;
  }
  // The number must have been given to AddSlot first; an empty table entry is not checked.
  static CPlayer* Player(i32 number) { return globalPlayers[number]->worldPlayers[0]; }

  // A name without an entry leaves the object with a null record, so a test can also make a unit
  // that has none.
  static void UseRecord(CGeneric& object, const char* name) {
    object.recordId = GetRecordIdByName(name);
    const CRecordEntry* entry = GetRecordEntry(object.recordId);
    object.record = entry ? entry->GetValues() : nullptr;
  }
  // An initialised unit of the record and player at cell (x, y), with a recording mesh.
  TUnit* NewUnit(const char* record, i32 owner, float x = 30.0f, float y = 30.0f) {
    units.push_back(CRefPtr<TUnit>());
    units.back().Attach(new TUnit);
    TUnit* unit = units.back().Get();
    unit->flags |= kFlagInitialized;
    UseRecord(*unit, record);
    // A negative owner makes a unit without a player.
    unit->player = owner >= 0 ? Player(owner) : nullptr;
    unit->position = {Cell(x), Cell(y), 0};
    unit->SetMesh(0, NewMesh());
    unit->hitPoints = 100;
    unit->maxHitPoints = 100;
    // Three matches the seats of the "Tank" record; a test of the nine-seat squad has to raise it
    // itself.
    unit->crewCapacity = 3;
    return unit;
  }
  // The human is in no seat yet: the test places it in a unit, while the humans list keeps it
  // alive.
  THuman* NewHuman(const char* record = "Soldier") {
    humans.push_back(CRefPtr<THuman>());
    humans.back().Attach(new THuman);
    THuman* human = humans.back().Get();
    human->flags |= kFlagInitialized;
    UseRecord(*human, record);
    return human;
  }

  testing_support::MemoryParameterSource source;
  TInterface frame;
  TSession session;
  // Both service guards follow the fakes they refer to, so they are destroyed before them.
  testing_support::ScopedService<IFrameInterface> frameService{frameInterface, frame};
  testing_support::ScopedService<ISessionState> sessionService{sessionState, session};
  std::vector<std::unique_ptr<CGlobalPlayer>> slots;
  std::vector<std::unique_ptr<CPlayer>> players;
  CGlobalPlayer* savedSlots[kPlayerSlotCount] = {};
  std::vector<CRefPtr<TUnit>> units;
  std::vector<CRefPtr<THuman>> humans;
  CDeviceScreen savedScreen;
};

}  // namespace marker_scene
