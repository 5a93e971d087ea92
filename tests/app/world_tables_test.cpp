// World and player tables: AddWorld's checks, the union and what it tells players, views and
// the mini-map, world placement, cell lookup, removal of worlds with the player slots that go
// with them, the mission script hosts' player tables, colours and presentPlayersMask.
#include "app/world_tables.h"

#include <gtest/gtest.h>

#include "support/recorded_subsystems.h"

#include <string>
#include <vector>

#include "app/game_init.h"
#include "app/game_modes.h"
#include "app/game_session.h"
#include "support/call_log.h"
#include "gamedata/level.h"
#include "gamedata/level_services.h"
#include "gamedata/mission_host.h"
#include "hud/game_interface.h"
#include "hud/minimap.h"
#include "objects/generic.h"
#include "objects/world_links.h"
#include "core/object_list.h"
#include "players/global_player.h"
#include "players/player.h"
#include "render/player_colours.h"
#include "render_world/player_banners.h"
#include "support/scoped_service.h"

namespace {

CLevel* MakeLevel(i32 x0, i32 y0, i32 x1, i32 y1) {
  auto* level = new CLevel;
  level->SetRectangle(x0, y0, x1, y1);
  return level;
}

using Log = std::vector<std::string>;
Log hostLog;

class RecordingHost : public CMissionScriptHost {
 public:
  explicit RecordingHost(const char* name) : name(name) {}
  void BindWorldPlayers(CLevel*) override { hostLog.push_back(name + " bind"); }
  void OnPlayerAdded(CGlobalPlayer* player) override {
    hostLog.push_back(name + " add " + std::to_string(player->GetNumber()));
  }
  void OnPlayerRemoved(CGlobalPlayer* player) override {
    hostLog.push_back(name + " remove " + std::to_string(player->GetNumber()));
  }
  void Forward(i32 value) override { hostLog.push_back(name + " forward " + std::to_string(value)); }
  std::string name;
};

CLevel* MakeHostedLevel(i32 x0, i32 y0, i32 x1, i32 y1, const char* hostName) {
  CLevel* level = MakeLevel(x0, y0, x1, y1);
  auto* host = new RecordingHost(hostName);
  level->SetMissionHost(host);
  host->Release();
  return level;
}

struct CRecordedLinks : ILevelObjects {
  void ReleaseLinksToWorld(CLevel& level, CLevel* world) override {
    hostLog.push_back("release links of " + std::to_string(level.rect.x0) + " to " +
                      std::to_string(world->rect.x0));
  }
};

// An object of a player that holds another, as a weapon holds its target, and lets go of it as
// owned objects do when the other's world goes.
struct CHoldingObject : CGeneric {
  CHoldingObject(CObjectOwner* owner, bool* gone) : owner(owner), gone(gone) {}
  ~CHoldingObject() override { *gone = true; }
  CObjectOwner* GetPlayer() override { return owner; }
  void ReleaseLinksToWorld(CLevel* world) override {
    if (BelongsToWorld(held.Get(), world)) held.Reset(nullptr);
  }
  CObjectOwner* owner;
  bool* gone;
  CRefPtr<CGeneric> held;
};

class WorldTablesTest : public ::testing::Test {
 protected:
  testing_support::RecordedSubsystems recorded;
  void SetUp() override {
    GameSession().gameMode = kGameModeFrontEnd;
    gameTearDown->TearDownGame();
    hostLog.clear();
  }
  void TearDown() override {
    calllog::Enable(false);
    CMapView::editorForm = false;
    CMapView::ClearWorld();
    CMapView::ClearViewer();
    GameSession().gameMode = kGameModeFrontEnd;
    gameTearDown->TearDownGame();
  }
};

TEST_F(WorldTablesTest, AddWorldChecksSlotAndRectangle) {
  struct Case {
    i32 index, x0, y0, x1, y1;
    i32 result;
  } cases[] = {
      {0, 0, 0, 96, 96, 1},    {1, 0, 0, 100, 96, 0},   {1, 192, 0, 272, 80, 0},
      {1, 96, 0, 160, 80, 1},  {1, 160, 0, 224, 80, 0},  // slot 1 is taken now
      {4, 160, 0, 224, 80, 0}, {-1, 160, 0, 224, 80, 0}, {2, 64, 64, 128, 128, 0},  // overlaps
      {2, 0, 160, 64, 240, 1},
  };
  for (const Case& c : cases) {
    CLevel* level = MakeLevel(c.x0, c.y0, c.x1, c.y1);
    i32 added = AddWorld(level, c.index, 0);
    EXPECT_EQ(added, c.result) << c.index << " " << c.x0 << "," << c.y0 << "," << c.x1;
    if (!added) {
      delete level;
    } else {
      EXPECT_EQ(currentWorld, level);
      EXPECT_EQ(worlds[c.index], level);
    }
  }
  EXPECT_EQ(GameSession().worldsUnion[0], 0);
  EXPECT_EQ(GameSession().worldsUnion[1], 0);
  EXPECT_EQ(GameSession().worldsUnion[2], 160);
  EXPECT_EQ(GameSession().worldsUnion[3], 240);
  EXPECT_EQ(GameSession().mapRepaintRequest, 1u);
}

TEST_F(WorldTablesTest, Placement) {
  struct Case {
    i32 index, width, height;
    u32 sideWorlds;
    bool placed;
    i32 x, y;
  } cases[] = {
      {0, 256, 256, 0, true, 0, 0},   {0, 192, 160, 0x2, true, 64, 0}, {0, 200, 160, 0x2, false, 0, 0},
      {1, 64, 80, 0, true, 0, 0},     {2, 64, 80, 0, true, 0, 80},     {3, 64, 80, 0, true, 0, 160},
      {2, 64, 96, 0, false, 0, 0},    {4, 64, 80, 0, false, 0, 0},     {-1, 64, 80, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    i32 x = -1;
    i32 y = -1;
    EXPECT_EQ(PlaceWorld(c.index, c.width, c.height, c.sideWorlds, &x, &y), c.placed)
        << c.index << " " << c.width;
    if (c.placed) {
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
    }
  }
}

TEST_F(WorldTablesTest, FindLevelAtUsesExclusiveEnds) {
  CLevel* main = MakeLevel(64, 0, 256, 160);
  CLevel* side = MakeLevel(0, 80, 64, 160);
  ASSERT_EQ(AddWorld(main, 0, 0), 1);
  ASSERT_EQ(AddWorld(side, 2, 0), 1);
  EXPECT_EQ(FindLevelAt(64, 0), main);
  EXPECT_EQ(FindLevelAt(63, 80), side);
  EXPECT_EQ(FindLevelAt(63, 79), nullptr);
  EXPECT_EQ(FindLevelAt(100, 160), nullptr);
  EXPECT_EQ(FindLevelAt(255, 159), main);
}

TEST_F(WorldTablesTest, PlayerSlotsGoWithTheirLastWorldExceptTheNeutralOne) {
  CLevel* a = MakeLevel(0, 0, 64, 80);
  CLevel* b = MakeLevel(64, 0, 128, 80);
  CGlobalPlayer* both = CreateGlobalPlayer(0, 0, 0, 1, 0, 0, u"");
  CGlobalPlayer* onlyA = CreateGlobalPlayer(3, 1, 0, 16, 0, 0, u"");
  CGlobalPlayer* neutral = CreateGlobalPlayer(kNeutralPlayer, 2, 0, 16, 0, 0, u"");
  ASSERT_TRUE(both && onlyA && neutral);
  ASSERT_EQ(AddWorld(a, 0, 0), 1);
  ASSERT_EQ(AddWorld(b, 1, 0), 1);
  EXPECT_EQ(GameSession().presentPlayersMask, 1u);  // only the human player
  onlyA->RemoveWorldPlayer(b, 0);
  neutral->RemoveWorldPlayer(b, 0);
  currentWorld = a;
  EXPECT_EQ(RemoveWorld(a, 1), 1);
  EXPECT_EQ(currentWorld, b);
  EXPECT_EQ(globalPlayers[0], both);
  EXPECT_EQ(both->worldPartCount, 1);
  EXPECT_EQ(globalPlayers[3], nullptr);
  EXPECT_EQ(globalPlayers[kNeutralPlayer], neutral);
  EXPECT_EQ(RemoveWorld(nullptr, 1), 1);
  EXPECT_EQ(currentWorld, nullptr);
  EXPECT_EQ(globalPlayers[0], nullptr);
  EXPECT_EQ(CreateGlobalPlayer(16, 0, 0, 1, 0, 0, u""), nullptr);
}

// A world that takes the removed one's place keeps the slots it names: they get their part in
// it; the others whose only world went are gone.
TEST_F(WorldTablesTest, KeptSlotsOutliveTheirLastWorldAndJoinTheNextOne) {
  CLevel* old = MakeLevel(0, 0, 64, 80);
  ASSERT_EQ(AddWorld(old, 0, -1), 1);
  CGlobalPlayer* kept = CreateGlobalPlayer(1, 1, 0, 1, 0, 0, u"");
  CGlobalPlayer* left = CreateGlobalPlayer(2, 2, 0, 16, 0, 0, u"");
  ASSERT_TRUE(kept && left);
  ASSERT_EQ(kept->worldPartCount, 1);
  EXPECT_EQ(RemoveWorld(old, 1, u16(1u << 1)), 1);
  EXPECT_EQ(globalPlayers[1], kept);
  EXPECT_EQ(kept->worldPartCount, 0);
  EXPECT_EQ(globalPlayers[2], nullptr);
  ASSERT_EQ(AddWorld(MakeLevel(0, 0, 64, 80), 0, -1), 1);
  EXPECT_EQ(kept->worldPartCount, 1);
  EXPECT_NE(kept->GetWorldPlayer(0), nullptr);
  EXPECT_EQ(RemoveWorld(nullptr, 1), 1);
  EXPECT_EQ(globalPlayers[1], nullptr);
}

// Every slot gets its player in a new world, a new slot none in the worlds loaded already;
// the binding flag is 0 for world 0 and for a negative player argument.
TEST_F(WorldTablesTest, SlotsGetTheirPlayerInEveryWorldAddedAfterThem) {
  CGlobalPlayer* early = CreateGlobalPlayer(2, 0, 0, 1, 0, 7, u"");
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(early->value, 7u);
  EXPECT_EQ(early->worldPartCount, 0);
  struct Case {
    i32 index, x0, y0, x1, y1, argument, flag;
  } cases[] = {{0, 64, 0, 256, 160, -1, 0}, {1, 0, 0, 64, 80, 0, 1}, {2, 0, 80, 64, 160, -1, 0}};
  i32 parts = 0;
  for (const Case& c : cases) {
    CLevel* level = MakeLevel(c.x0, c.y0, c.x1, c.y1);
    ASSERT_EQ(AddWorld(level, c.index, c.argument), 1);
    CPlayer* part = early->GetWorldPlayer(c.index);
    ASSERT_NE(part, nullptr) << c.index;
    EXPECT_EQ(part->world, level);
    EXPECT_EQ(part->globalPlayer, early);
    EXPECT_EQ(part->iffNumber, 2u);
    EXPECT_EQ(part->friendMask, early->friendMask);
    EXPECT_EQ(part->worldFlag, c.flag) << c.index;
    EXPECT_EQ(early->worldPartCount, ++parts);
  }
  // A slot created after the worlds gets its player in each of them, bound with flag 0.
  CGlobalPlayer* late = CreateGlobalPlayer(5, 1, 0, 16, 0, 0, u"");
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->worldPartCount, 3);
  for (i32 w = 0; w < kWorldCount; ++w) {
    const CPlayer* part = late->GetWorldPlayer(w);
    ASSERT_EQ(part != nullptr, worlds[w] != nullptr) << w;
    if (part) {
      EXPECT_EQ(part->worldFlag, 0) << w;
    }
  }
  // Removing a world the slot has no player in leaves its count alone.
  early->RemoveWorldPlayer(worlds[1], 0);
  early->RemoveWorldPlayer(worlds[1], 0);
  EXPECT_EQ(early->worldPartCount, 2);
  // So a world's removal destroys only the slots whose last part went with it.
  ASSERT_EQ(RemoveWorld(worlds[2], 1), 1);
  EXPECT_EQ(globalPlayers[5], late);
  EXPECT_EQ(globalPlayers[2], early);
  EXPECT_EQ(early->worldPartCount, 1);
}

// AddWorld and RemoveWorld reach the interface, views, mini-map, mission host and the other
// worlds in the order the shell needs.
TEST_F(WorldTablesTest, AddingAndRemovingAWorldTellsTheOthers) {
  CRecordedLinks links;
  testing_support::ScopedService<ILevelObjects> served(levelObjects, links);
  CLevel* main = MakeHostedLevel(64, 0, 256, 160, "main");
  CLevel* side = MakeHostedLevel(0, 0, 64, 80, "side");
  ASSERT_EQ(AddWorld(main, 0, 0), 1);
  EXPECT_EQ(CMapView::GetWorld(), main);
  auto* gameInterface = new testing_support::RecordedGameInterface;
  GameSession().localGameInterface = gameInterface;
  calllog::Enable(true);
  ASSERT_EQ(AddWorld(side, 1, 0), 1);
  EXPECT_EQ(calllog::Take(),
            (Log{"CStatistics::Reset", "CGameInterface::OnWorldCreated", "AddWorldToViews"}));
  EXPECT_EQ(CMapView::GetWorld(), main);  // the shown world stays
  CGlobalPlayer* player = CreateGlobalPlayer(1, 0, 0, 1, 0, 0, u"");
  ASSERT_NE(player, nullptr);
  for (CLevel* world : {main, side}) player->AddWorldPlayer(world, 0);  // as a start would
  gameInterface->player = player->GetWorldPlayer(1);
  calllog::Take();
  hostLog.clear();

  ASSERT_EQ(RemoveWorld(side, 3), 1);
  EXPECT_EQ(hostLog, (Log{"side forward 3", "release links of 64 to 0"}));
  EXPECT_EQ(calllog::Take(), (Log{"RemoveWorldFromViews", "CCamera::OnWorldRemoved",
                                  "StopAllSounds", "CGameInterface::OnWorldRemoved"}));
  EXPECT_EQ(gameInterface->player, nullptr);  // its part went with the world

  calllog::Take();
  hostLog.clear();
  ASSERT_EQ(RemoveWorld(main, 0), 1);
  calllog::Take();
  EXPECT_EQ(CMapView::GetWorld(), nullptr);
  // The slot lost its last world part and left the host of the world still in the table.
  EXPECT_EQ(hostLog, (Log{"main forward 0", "main remove 1"}));
  EXPECT_EQ(globalPlayers[1], nullptr);
}

TEST_F(WorldTablesTest, EditorMapKeepsWorldsAndPlayersOut) {
  CMapView::editorForm = true;
  ASSERT_EQ(AddWorld(MakeLevel(0, 0, 64, 64), 0, 0), 1);
  ASSERT_NE(CreateGlobalPlayer(0, 0, 0, 1, 0, 0, u""), nullptr);
  EXPECT_EQ(CMapView::GetWorld(), nullptr);
  EXPECT_EQ(CMapView::GetViewer(), nullptr);
}

// Slots enter every world's mission host, the colour table and the mini-map, and leave them
// again when destroyed; a new world's host binds its players.
TEST_F(WorldTablesTest, PlayerTablesFollowTheSlots) {
  ASSERT_EQ(AddWorld(MakeHostedLevel(64, 0, 256, 160, "main"), 0, 0), 1);
  EXPECT_EQ(hostLog, (Log{"main bind"}));
  CGlobalPlayer* human = CreateGlobalPlayer(0, 0, 0, 1, 0, 0, u"");
  CGlobalPlayer* computer = CreateGlobalPlayer(9, 1, 0, 16, 0, 0, u"");
  ASSERT_EQ(AddWorld(MakeHostedLevel(0, 0, 64, 80, "side"), 1, 0), 1);
  EXPECT_EQ(hostLog, (Log{"main bind", "main add 0", "main add 9", "side bind"}));
  EXPECT_EQ(GetRegisteredPlayerColours(), 0x201u);
  EXPECT_EQ(GameSession().presentPlayersMask, 1u);
  EXPECT_EQ(CMapView::GetViewer(), computer);

  hostLog.clear();
  EXPECT_EQ(DestroyGlobalPlayer(computer), 1);
  EXPECT_EQ(hostLog, (Log{"main remove 9", "side remove 9"}));
  EXPECT_EQ(CMapView::GetViewer(), nullptr);
  EXPECT_EQ(GetRegisteredPlayerColours(), 0x1u);
  CGlobalPlayer stray;
  ASSERT_EQ(stray.Init(1u << 0, 0, 0, kPlayerHuman, 0, u""), 1);
  EXPECT_EQ(DestroyGlobalPlayer(&stray), 0);  // not the one stored under its number
  EXPECT_EQ(globalPlayers[0], human);
  EXPECT_EQ(DestroyGlobalPlayer(nullptr), 1);
  EXPECT_EQ(GetRegisteredPlayerColours(), 0u);
  EXPECT_EQ(GameSession().presentPlayersMask, 0u);
}

}  // namespace

namespace {

TEST_F(WorldTablesTest, ASlotThatGoesLeavesItsBannerImageClear) {
  CreatePlayerBannerTexture();
  CTexture& banner = *PlayerBannerTexture;
  for (i32 n : {3, 4}) banner.images[n]->Pixels32()[0] = 0xFFFFFFFFu;
  CLevel* a = MakeLevel(0, 0, 64, 80);
  ASSERT_NE(CreateGlobalPlayer(3, 0, 0, 16, 0, 0, u""), nullptr);
  ASSERT_EQ(AddWorld(a, 0, 0), 1);
  EXPECT_EQ(RemoveWorld(nullptr, 1), 1);
  EXPECT_EQ(banner.images[3]->Pixels32()[0], 0u);
  EXPECT_EQ(banner.images[4]->Pixels32()[0], 0xFFFFFFFFu);
  PlayerBannerTexture.Release();
}

// Two players' objects that hold each other (rival weapons aiming at each other) go with
// their world: they let go of each other while both owners still stand.
TEST_F(WorldTablesTest, ObjectsHoldingEachOtherGoWithTheirWorld) {
  CLevel* level = MakeLevel(0, 0, 64, 64);
  ASSERT_EQ(AddWorld(level, 0, 0), 1);
  CGlobalPlayer* slots[2] = {CreateGlobalPlayer(0, 0, 0, 16, 0, 0, u""),
                             CreateGlobalPlayer(1, 1, 0, 16, 0, 0, u"")};
  bool gone[2] = {};
  CHoldingObject* objects[2] = {};
  for (i32 n = 0; n < 2; ++n) {
    ASSERT_NE(slots[n], nullptr);
    CPlayer* player = slots[n]->GetWorldPlayer(0);
    ASSERT_NE(player, nullptr);
    objects[n] = new CHoldingObject(player, &gone[n]);
    objects[n]->Initialize();
    AddToObjectList(*player->GetUnits(), objects[n]);
  }
  objects[0]->held.Reset(objects[1]);
  objects[1]->held.Reset(objects[0]);
  for (CHoldingObject* object : objects) object->Release();  // the lists hold them now
  ASSERT_EQ(RemoveWorld(level, 1), 1);
  EXPECT_TRUE(gone[0]);
  EXPECT_TRUE(gone[1]);
}

}  // namespace
