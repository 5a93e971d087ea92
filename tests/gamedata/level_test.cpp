// CLevel: defaults, the order of its tick over timed signs, deferred creations and running
// lists, the sign and start-point operations, display flags and the member streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_map_services.h"
#include "gamedata/cell_word.h"
#include "gamedata/level.h"
#include "gamedata/level_services.h"
#include "gamedata/mission_host.h"
#include "gamedata/session_state.h"
#include "gamedata/terrain_set.h"
#include "gamedata/worlds.h"
#include "support/level_writer.h"
#include "support/scoped_service.h"
#include "support/stream_buffers.h"

using testing_support::OwnedBuffer;
using testing_support::ScopedService;

namespace {

// One log for the host, the objects and the weather, so a single vector comparison checks the
// order of calls across separate objects. It outlives each test, which is why the tick fixture
// clears it in SetUp.
std::vector<std::string> events;

class CRecordingHost : public CMissionScriptHost {
 public:
  void Tick(u32) override { events.push_back("host"); }
};

// A single object stands behind both service interfaces, so object ticks, weather ticks and
// deferred creations land in the same log. A creation logs its record and x alone, for example
// "create 40 at 9".
struct CRecordingWorld : ILevelObjects, IWeatherBehaviour {
  void TickObjects(CLevel&, u32 flags) override { events.push_back("objects " + std::to_string(flags)); }
  void Tick(CLevel&, u32) override { events.push_back("weather"); }
  void CreateDeferredObject(i32 record, i32 x, i32, i32, u32, i32) override {
    events.push_back("create " + std::to_string(record) + " at " + std::to_string(x));
  }
};

// The world is declared before the two scoped services because they bind to it when constructed.
// Members are destroyed in reverse order, so the services let go of the world before it
// disappears.
class LevelTickTest : public ::testing::Test {
 protected:
  void SetUp() override { events.clear(); }
  CRecordingWorld world;
  ScopedService<ILevelObjects> objects{levelObjects, world};
  ScopedService<IWeatherBehaviour> weather{weatherBehaviour, world};
};

TEST(Level, Defaults) {
  CLevel level;
  EXPECT_EQ(level.GetClassId(), 0x4004u);
  // The two masks join to 0x804F1F3A.
  EXPECT_EQ(level.levelFlags, 0x004F0F02u | 0x80001038u);
  // Of the two bits shared with the game, bit 22 is set in 0x804F1F3A and bit 21 is clear, so the
  // shade texture bit alone is expected here.
  EXPECT_EQ(gameDisplayBits, kLevelShadeTexture);  // the game starts with the default's bits
  EXPECT_EQ(level.seaLevel, 2048);
  EXPECT_EQ(level.borderWidth, 16);
  EXPECT_EQ(level.sectorParameter, 16u);
  EXPECT_EQ(level.levelParameterC, 20u);
  EXPECT_EQ(level.info.recordFlags, 0u);
  for (u8 byte : level.info.levelId) EXPECT_EQ(byte, 0);
  EXPECT_EQ(level.weather.spare, -1);
}

TEST_F(LevelTickTest, OrderOverSignsAndDeferredCreations) {
  CLevel level;
  auto* host = new CRecordingHost;
  level.SetMissionHost(host);
  // The level holds a reference of its own, so the test can give up the one from creation. The
  // "host" entries logged below show that the host outlives this call.
  host->Release();
  level.AddWorldMapSign(1, 2, 3, 4, -1);  // never expires
  // A time of 2 lasts one full tick: the first tick lowers it to 1 and the second removes the
  // sign.
  level.AddWorldMapSign(5, 6, 7, 8, 2);
  // The last argument is the countdown. At 1, the first tick lowers it to 0 without creating
  // anything, and the second tick creates the object.
  level.AddDeferredCreation(40, 9, 9, 0, 0, 1, 1);
  level.Tick(6);
  // No "create" entry yet, since the countdown was still 1 when this tick looked at it. The flags
  // given to Tick reach the object tick unchanged.
  EXPECT_EQ(events, (std::vector<std::string>{"host", "objects 6", "weather"}));
  EXPECT_EQ(level.tickCounter, 1u);
  EXPECT_EQ(level.signs.GetSize(), 2);
  EXPECT_EQ(level.signs[1].time, 1);

  events.clear();
  level.Tick(0);  // countdown 0 now: carried out; the sign's time was 1: removed
  // The deferred creation comes after the objects and the weather, so a new object gets no object
  // tick in the tick that creates it.
  EXPECT_EQ(events, (std::vector<std::string>{"host", "objects 0", "weather", "create 40 at 9"}));
  EXPECT_EQ(level.deferredCreations.GetSize(), 0);
  ASSERT_EQ(level.signs.GetSize(), 1);
  // The sign left over is the one added first; its time of -1 is not counted down.
  EXPECT_EQ(level.signs[0].time, -1);

  for (i32 i = 0; i < 50; ++i) level.Tick(0);
  EXPECT_EQ(level.signs.GetSize(), 1);
  // Two ticks above and fifty here make 52.
  EXPECT_EQ(level.tickCounter, 52u);
}

TEST(Level, SignsAreRemovedFirstMatchOnly) {
  CLevel level;
  level.AddWorldMapSign(1, 2, 3, 10, 5);
  // Same position as the first sign but another kind, so the kind tells which of the two was
  // removed.
  level.AddWorldMapSign(1, 2, 3, 20, 5);
  level.RemoveWorldMapSign(1, 2, 3);
  ASSERT_EQ(level.signs.GetSize(), 1);
  EXPECT_EQ(level.signs[0].kind, 20);
  // Numbers are handed out from 0 in the order of adding. The second sign keeps its number 1 after
  // it moves to index 0.
  EXPECT_EQ(level.signs[0].number, 1u);
  // A position without a sign leaves the array as it is.
  level.RemoveWorldMapSign(9, 9, 9);
  EXPECT_EQ(level.signs.GetSize(), 1);
}

TEST(Level, StartPoints) {
  CLevelInfo info;
  // A coordinate of -1 means no start point: the start flag stays clear. The coordinates are still
  // stored, with -1 becoming 0xFF in its byte.
  SetPlayerStartPoint(info, 0, -1, 5);
  EXPECT_EQ(info.players[0].flags & kEntryStartSet, 0u);
  EXPECT_EQ(info.players[0].startX, 0xFF);
  EXPECT_EQ(info.players[0].startY, 5);
  SetPlayerStartPoint(info, 1, 3, 4);
  SetPlayerProductionPoint(info, 1, 7, 8);
  SetPlayerStartPoint(info, 16, 3, 4);  // no such entry
  // Entry 0 has coordinates but no start flag and index 16 was ignored, which leaves entry 1 as
  // the one counted.
  EXPECT_EQ(info.CountStartPoints(), 1);
  EXPECT_EQ(info.players[1].flags, kEntryStartSet | kEntryProductionSet);
}

TEST(Level, DisplayFlagsDeriveBitsOneAndTwo) {
  // Bit 21 turns bit 1 on unless bit 6 is also set, and bits 1 and 2 in the input are discarded
  // first. So the second case loses the 2 it was given because of bit 6, and an input of 6 comes
  // out as 0.
  struct Case {
    u32 in, out;
  } cases[] = {{1u << 21, (1u << 21) | 2}, {(1u << 21) | (1u << 6) | 2, (1u << 21) | (1u << 6)},
               {6, 0}, {0, 0}};
  CLevel level;
  for (const Case& c : cases) {
    level.SetDisplayFlags(c.in);
    EXPECT_EQ(level.levelFlags, c.out) << std::hex << c.in;
  }
}

// Two loaded worlds and the game's copy share bits 21 and 22; each derives its own bits 1 and 2.
class SharedDisplayFlagsTest : public ::testing::Test {
 protected:
  // Slots 0 and 2 are used and slot 1 is left alone, so spreading the bits must not stop at the
  // first gap in the table.
  void SetUp() override {
    worlds[0] = &first;
    worlds[2] = &second;
  }
  // The table points at members of this fixture, so it must be emptied before they are destroyed.
  // The game's bits are global too and go back to their earlier value for the tests that follow.
  void TearDown() override {
    worlds[0] = worlds[2] = nullptr;
    gameDisplayBits = before;
  }
  // Declared ahead of the levels, so it is read before they are constructed and before SetUp or a
  // test body can change the global.
  const u32 before = gameDisplayBits;
  CLevel first;
  CLevel second;
};

TEST_F(SharedDisplayFlagsTest, EveryWorldAndTheGameTakeBitsTwentyOneAndTwentyTwo) {
  constexpr u32 kBit21 = 1u << 21;
  constexpr u32 kBit6 = 1u << 6;
  // Written straight into the member, so nothing is shared yet. The world starts with bit 6 and a
  // leftover bit 1 that the next call has to clear.
  second.levelFlags = kBit6 | 2;
  first.SetDisplayFlags(kBit21 | kLevelShadeTexture);
  // Bit 6 is clear in this world, so bit 21 brings bit 1 with it.
  EXPECT_EQ(first.levelFlags, kBit21 | kLevelShadeTexture | 2);
  EXPECT_EQ(gameDisplayBits, kBit21 | kLevelShadeTexture);
  EXPECT_EQ(second.levelFlags, kBit6 | kBit21 | kLevelShadeTexture);  // bit 6 keeps bit 1 clear

  // Clearing spreads like setting: neither shared bit is in the new value, so the other world and
  // the game's copy lose both. Bit 6 is not shared; the second world has it from its own flags.
  first.SetDisplayFlags(kBit6);
  EXPECT_EQ(second.levelFlags, kBit6);
  EXPECT_EQ(gameDisplayBits, 0u);

  // The call may come from either world. The first one receives bit 21 here, and its own bit 6
  // keeps bit 1 clear, as the last check shows.
  second.SetDisplayFlags(kBit21);
  // This level is not in the worlds table, so it has to fetch the shared bits itself. The game's
  // copy holds bit 21 alone: the sync drops bit 22, discards the 4 and derives bit 1.
  CLevel later;
  later.levelFlags = kLevelShadeTexture | 4;
  later.SyncDisplayFlags();
  EXPECT_EQ(later.levelFlags, kBit21 | 2);
  EXPECT_EQ(first.levelFlags, kBit6 | kBit21);
}

struct CRecordingMiniMap : IMiniMapView {
  const CLevelMaps* shown = nullptr;
  i32 redraws = 0;
  // Compares addresses, so while shown is null no level counts as the one on display.
  bool ShowsLevel(const CLevelMaps& level) override { return &level == shown; }
  // Counts just the calls with x0 of -1 and mode 1, the form the level code uses in these tests; a
  // redraw with other arguments would go uncounted.
  void RedrawArea(i32 x0, i32, i32, i32, i32, i32 mode) override {
    if (x0 == -1 && mode == 1) ++redraws;
  }
};

// Records each shade texture build with the world current at the time; builds succeed.
struct CRecordingShading : ITerrainShading {
  std::vector<const CLevelMaps*> builds;
  bool BuildShadeTexture(CLevelMaps& level) override {
    builds.push_back(&level);
    // Whoever asks for a build must first make that level the current world, even when the flags
    // were set on a different level.
    EXPECT_EQ(currentWorld, &level);
    return true;
  }
};

// The mode is a plain member so that a test can switch between single player and the editor
// halfway through.
struct CModeSession : ISessionState {
  i32 mode = kGameModeSinglePlayer;
  i32 GameMode() override { return mode; }
};

TEST_F(SharedDisplayFlagsTest, BitTwentyTwoRebuildsEachWorldsShadeTextureOncePerTerrainSet) {
  CRecordingShading shading;
  CRecordingMiniMap miniMap;
  CModeSession session;
  ScopedService<ITerrainShading> shaded{terrainShading, shading};
  ScopedService<IMiniMapView> view{miniMapView, miniMap};
  ScopedService<ISessionState> state{sessionState, session};
  // The terrain set is global, so its id is put back at the end of the test. This local hides the
  // fixture's member of the same name, which TearDown still uses for the display bits.
  const CInt4 before = terrainSet.id;
  terrainSet.id = CInt4{{1, 2, 3, 4}};
  miniMap.shown = &second;
  // New levels have bit 22 set by default. Clearing it directly makes the next call a real change
  // from clear to set in both worlds, which is what triggers a build.
  first.levelFlags = second.levelFlags = 0;
  first.SetDisplayFlags(kLevelShadeTexture);
  // The other world is built first, and the world the flags were set on comes last.
  EXPECT_EQ(shading.builds, (std::vector<const CLevelMaps*>{&second, &first}));
  EXPECT_TRUE(first.hasShadeTexture && second.hasShadeTexture);
  EXPECT_EQ(miniMap.redraws, 1);  // the other world is the one shown

  // Off and on again for the same terrain set: both keep what they have.
  first.SetDisplayFlags(0);
  first.SetDisplayFlags(kLevelShadeTexture);
  EXPECT_EQ(shading.builds.size(), 2u);
  // Already set: nothing became set.
  second.SetDisplayFlags(kLevelShadeTexture);
  // The second world already received bit 22 through the first one's call, so setting it again
  // builds nothing.
  EXPECT_EQ(shading.builds.size(), 2u);

  // The editor rebuilds the world it sets even for the same terrain set, not the others.
  session.mode = kGameModeEditor;
  first.SetDisplayFlags(0);
  first.SetDisplayFlags(kLevelShadeTexture);
  // Only one entry is added. The second world also had the bit cleared and set again, but it keeps
  // its texture since the terrain set is unchanged.
  EXPECT_EQ(shading.builds, (std::vector<const CLevelMaps*>{&second, &first, &first}));

  // Another terrain set: both again.
  session.mode = kGameModeSinglePlayer;
  terrainSet.id = CInt4{{5, 6, 7, 8}};
  first.SetDisplayFlags(0);
  first.SetDisplayFlags(kLevelShadeTexture);
  // Three builds so far plus one for each world.
  EXPECT_EQ(shading.builds.size(), 5u);

  // UpdateShadeTexture: forced, it rebuilds and refreshes the mini-map showing the world.
  const i32 redraws = miniMap.redraws;
  // The first argument forces a build and the second asks for the mini-map refresh. Unforced and
  // with the terrain set unchanged, this call does nothing.
  second.UpdateShadeTexture(0, 1);
  EXPECT_EQ(shading.builds.size(), 5u);
  second.UpdateShadeTexture(1, 1);
  EXPECT_EQ(shading.builds.back(), &second);
  EXPECT_EQ(miniMap.redraws, redraws + 1);
  // Forced again but without the refresh: this is the seventh build, and the redraw count stays
  // where it was.
  second.UpdateShadeTexture(1, 0);
  EXPECT_EQ(miniMap.redraws, redraws + 1);
  // Cleared directly, so the first world keeps its bit 22. Without the bit even a forced update
  // builds nothing, and the count stays at 7.
  second.levelFlags &= ~kLevelShadeTexture;
  second.UpdateShadeTexture(1, 1);
  EXPECT_EQ(shading.builds.size(), 7u);

  // After the objects are placed, every world with bit 22 whose terrain set changed.
  terrainSet.id = CInt4{{9, 9, 9, 9}};
  // The first world was last built for {5, 6, 7, 8}, so the new id makes it due. The second world
  // no longer has bit 22 and is passed over, which gives one build instead of two.
  first.FinishObjectPlacement();
  EXPECT_EQ(shading.builds.size(), 8u);
  EXPECT_EQ(shading.builds.back(), &first);
  // The build above was for the present terrain set, so a second call finds nothing to do.
  first.FinishObjectPlacement();
  EXPECT_EQ(shading.builds.size(), 8u);
  terrainSet.id = before;
}

TEST(Level, MiniMapSettingsRedrawOnlyTheShownWorld) {
  CRecordingMiniMap miniMap;
  ScopedService<IMiniMapView> view{miniMapView, miniMap};
  CLevel shown;
  CLevel hidden;
  miniMap.shown = &shown;
  shown.SetLiquidKind(3);
  shown.SetSeaLevel(1500);
  hidden.SetSeaLevel(900);
  hidden.SetFlags(0x40);
  EXPECT_EQ(shown.info.liquidKind, 3);
  EXPECT_EQ(shown.seaLevel, 1500);
  EXPECT_EQ(hidden.seaLevel, 900);
  EXPECT_EQ(hidden.levelFlags, 0x40u);
  // One redraw for the liquid kind and one for the sea level of the shown world. The hidden
  // world's settings are stored without touching the mini-map.
  EXPECT_EQ(miniMap.redraws, 2);
}

TEST(Level, SignArrayAndDeferredCreationsRoundTrip) {
  CLevel level;
  level.AddWorldMapSign(1, 2, 3, 4, -1);
  level.AddDeferredCreation(7, 1, 2, 1, 0xABCD, 3, 9);
  OwnedBuffer buffer;
  {
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    // Both arrays go into one stream back to back with nothing between them to tell them apart, so
    // they must be loaded in the same order.
    level.signs.Save(out);
    level.deferredCreations.Save(out);
    out.Close();
  }
  CLevel loaded;
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  ASSERT_TRUE(loaded.signs.Load(in));
  ASSERT_TRUE(loaded.deferredCreations.Load(in));
  ASSERT_EQ(loaded.signs.GetSize(), 1);
  EXPECT_EQ(loaded.signs[0].time, -1);
  ASSERT_EQ(loaded.deferredCreations.GetSize(), 1);
  // Without the parameter database the record's name is empty and comes back absent.
  EXPECT_EQ(loaded.deferredCreations[0].recordId, -1);
  // The remaining fields do not depend on the record, so they come back even though the record id
  // is lost.
  EXPECT_EQ(loaded.deferredCreations[0].ownerValue, 0xABCDu);
  EXPECT_EQ(loaded.deferredCreations[0].countdown, 9);
}

}  // namespace

namespace {

TEST(Level, MembersRoundTripThroughTheArchiveStream) {
  CLevel level;
  level.name = "Alpha";
  level.displayName = u"Alpha!";
  level.tickCounter = 77;
  // The values differ from the defaults (12 against 16 here, 1999 against 2048 for the sea level),
  // so a member left out of the load would show up.
  level.borderWidth = 12;
  level.seaLevel = 1999;
  level.wind[4] = -3;
  level.AddWorldMapSign(1, 2, 3, 4, 50);
  // Stores a packed word straight into the table, bypassing the level's own packing of
  // coordinates. The stream has to return it bit for bit.
  level.markPoints.Set(4, 0x12345);
  level.weather.level = nullptr;  // written before the level itself in a real save
  level.weather.gustX = -4;
  CWeatherEffect effect;
  effect.type = kWeatherSnow;
  effect.radius = 6;
  effect.driftY = 99;
  level.weather.effects.Add(effect);

  level.SetMissionHost(nullptr);  // the host has its own stream-form tests
  testing_support::OwnedBuffer buffer;
  {
    // The inner memory stream is handed over to the archive stream, and the test keeps no pointer
    // to it.
    CArchiveStream out(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
    ASSERT_TRUE(level.SaveMembers(out));
    out.Close();
  }
  CLevel loaded;
  CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
  ASSERT_TRUE(loaded.LoadMembers(in));
  EXPECT_TRUE(loaded.name == "Alpha");
  EXPECT_TRUE(loaded.displayName == u"Alpha!");
  EXPECT_EQ(loaded.tickCounter, 77u);
  EXPECT_EQ(loaded.borderWidth, 12);
  EXPECT_EQ(loaded.seaLevel, 1999);
  EXPECT_EQ(loaded.wind[4], -3);
  EXPECT_EQ(loaded.signs.GetSize(), 1);
  u32 packed = 0;
  EXPECT_TRUE(loaded.markPoints.Get(4, packed));
  EXPECT_EQ(packed, 0x12345u);
  EXPECT_EQ(loaded.weather.gustX, -4);
  ASSERT_EQ(loaded.weather.effects.GetSize(), 1);
  EXPECT_EQ(loaded.weather.effects[0].driftY, 99);
  // Not set above, so the default of 20 must survive the trip as well.
  EXPECT_EQ(loaded.levelParameterC, 20u);
}

// Expected bytes of the members' save order and member forms, laid out by the test
// support's own builder; every member has a value of its own.
TEST(Level, MembersStreamFormFollowsTheSaveOrder) {
  CLevel level;
  level.name = "Alpha";
  // The last letter lies outside ASCII, so a save that narrowed the characters would not match.
  level.displayName = u"Al\u00e9";
  level.spareWord = 0x51;
  level.centreColumn = 0x52;
  level.centreRow = 0x53;
  level.levelFlags = 0x80541002;
  // The signs take numbers 0 and 1 from the counter as they are added. The counter must therefore
  // be overwritten after them, or the numbers in the expected form would not fit.
  level.AddWorldMapSign(1, 2, 3, 4, 50);
  level.AddWorldMapSign(5, 6, 7, 8, -1);
  level.nextSignNumber = 0x61;
  level.seaLevel = 0x0762;
  level.sectorParameter = 0x63;
  level.borderWidth = 0x64;
  level.minimumArea = 0x65;
  level.neighbourhoodWindow = 0x66;
  level.tickCounter = 0x71;
  level.terrainChanged = 1;
  // Six different negative values, -1 to -6, so that a swapped order or a lost sign shows in the
  // bytes.
  for (i32 n = 0; n < 6; ++n) level.wind[n] = -1 - n;
  level.weather.flags = 0x81;
  level.weather.level = nullptr;  // written before the level itself in a real save
  CWeatherEffect effect;
  effect.type = kWeatherClouds;
  effect.id = 0x101;
  effect.x = 0x102;
  effect.y = 0x103;
  effect.radius = 0x104;
  effect.fadeIn = 0x105;
  effect.duration = 0x106;
  effect.fadeOut = 0x107;
  effect.strength = 0x108;
  effect.power = 0x109;
  effect.direction = 0x10A;
  effect.angle = 0x10B;
  effect.fullEnd = 0x10C;
  effect.end = 0x10D;
  effect.phase = 2;
  effect.lastUpdate = 0x10E;
  effect.age = 0x10F;
  effect.nextUpdate = 0x110;
  effect.currentStrength = 0x111;
  effect.overlapping = 0x112;
  effect.driftX = 0x113;
  effect.driftY = -0x114;
  level.weather.effects.Add(effect);
  level.weather.nextEffectId = 0x201;
  // Gives 0x202 to 0x206, between 0x201 before and 0x207 after. The weather values from
  // nextEffectId to spare thus form one unbroken run up to 0x210, in save order.
  for (i32 n = 0; n < 5; ++n) level.weather.typeCounts[n] = 0x202 + n;
  level.weather.overlap = 0x207;
  level.weather.rebuildPending = 0x208;
  level.weather.overlapCountdown = 0x209;
  level.weather.snowOnObjects = 0x20A;
  level.weather.snowOnObjectsCountdown = 0x20B;
  level.weather.windCountdown = 0x20C;
  level.weather.gustX = 0x20D;
  level.weather.gustY = 0x20E;
  level.weather.gustCountdown = 0x20F;
  level.weather.spare = 0x210;
  // Keys of different buckets (key >> 4), so that table order is bucket order.
  level.markPoints.Set(0x25, 0x301);
  level.markPoints.Set(0x13, 0x302);
  level.productionPoints.Set(0x47, 0x303);
  level.productionPointsPlaced = 0x304;
  // A record id of -1 has no name, and the stream carries the name in place of the id. That is why
  // the expected form has an empty string in this position.
  level.AddDeferredCreation(-1, 0x401, 0x402, 1, 0x403, 5, 0x404);
  level.levelParameterC = 0x501;
  level.levelParameterD = 0x502;
  level.layer1FloorFlag = 0x503;

  // The form is filled from literals instead of from the level, so a value changed on its way into
  // the level would also be noticed.
  testing_support::LevelMembersForm form;
  form.name = "Alpha";
  form.displayName = u"Al\u00e9";
  form.spareWord = 0x51;
  form.centreColumn = 0x52;
  form.centreRow = 0x53;
  form.displayFlags = 0x80541002;
  // The last number in each entry is the sign's own number, given out in the order of adding.
  form.signs = {{1, 2, 3, 4, 50, 0}, {5, 6, 7, 8, -1, 1}};
  form.nextSignNumber = 0x61;
  form.seaLevel = 0x0762;
  form.sectorParameter = 0x63;
  form.border = 0x64;
  form.parameterA = 0x65;
  form.parameterB = 0x66;
  form.tickCounter = 0x71;
  form.terrainChanged = 1;
  for (i32 n = 0; n < 6; ++n) form.wind[n] = -1 - n;
  form.weatherFlags = 0x81;
  testing_support::WeatherEffectForm effectForm;
  effectForm.type = kWeatherClouds;
  effectForm.id = 0x101;
  effectForm.x = 0x102;
  effectForm.y = 0x103;
  effectForm.radius = 0x104;
  effectForm.fadeIn = 0x105;
  effectForm.duration = 0x106;
  effectForm.fadeOut = 0x107;
  effectForm.strength = 0x108;
  effectForm.power = 0x109;
  effectForm.direction = 0x10A;
  effectForm.angle = 0x10B;
  effectForm.fullEnd = 0x10C;
  effectForm.end = 0x10D;
  effectForm.phase = 2;
  effectForm.lastUpdate = 0x10E;
  effectForm.age = 0x10F;
  effectForm.nextUpdate = 0x110;
  effectForm.currentStrength = 0x111;
  effectForm.overlapping = 0x112;
  effectForm.driftX = 0x113;
  effectForm.driftY = -0x114;
  form.effects = {effectForm};
  // Sixteen values, 0x201 to 0x210, cover the weather members after the effects list in one go. A
  // new weather member in the save would break this run and needs a place here.
  for (i32 n = 0; n < 16; ++n) form.weatherValues[n] = 0x201 + n;
  // Key 0x25 was set first, but it lies in bucket 2 and 0x13 in bucket 1. The expected order is
  // the table's, not the order of setting.
  form.markPoints = {{0x13, 0x302}, {0x25, 0x301}};
  form.productionPoints = {{0x47, 0x303}};
  form.productionPointsPlaced = 0x304;
  form.deferred = {{"", 0x401, 0x402, 1, 0x403, 5, 0x404}};
  form.parameterC = 0x501;
  form.parameterD = 0x502;
  form.layer1FloorFlag = 0x503;

  level.SetMissionHost(nullptr);  // the host has its own stream-form tests
  OwnedBuffer buffer;
  {
    CArchiveStream out(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
    ASSERT_TRUE(level.SaveMembers(out));
    out.Close();
  }
  // Compares the complete buffer, so missing, extra or swapped bytes fail as well as wrong values.
  EXPECT_EQ(buffer.Bytes(), testing_support::BuildLevelMembers(form));
}

TEST(Level, MembersNeedTheArchiveStream) {
  CLevel level;
  testing_support::OwnedBuffer buffer;
  CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
  // The tests above wrap the same kind of memory stream in an archive stream and get true;
  // unwrapped, the save has to report false.
  EXPECT_FALSE(level.SaveMembers(out));
}

}  // namespace

namespace {

TEST(Level, UninitializeEmptiesItsRectangleOnly) {
  CLevel level;
  // The right and bottom edges do not belong to the rectangle: cells 16 to 47 are inside. The cell
  // at column 50 and block 12, which begins at column 48, are both outside.
  level.SetRectangle(16, 16, 48, 48);
  i32 inside = CellIndex(20, 20);
  i32 outside = CellIndex(50, 20);
  cellMaps.cellWords[inside] |= kCellLayer1Floor;
  cellMaps.cellWords[outside] |= kCellLayer1Floor;
  // Differs from 2560, the value Uninitialize puts back for this floor, so the check below proves
  // a write.
  cellMaps.floor[1][inside] = 2048;
  cellMaps.regions[2][inside] = 9;
  // Blocks are four cells wide, so block 5 begins at cell 20, inside the rectangle. The test never
  // deletes this array itself; that slot is left to Uninitialize.
  blockGrid[BlockIndex(5, 5)] = new CClassedObjectArray;
  blockGrid[BlockIndex(12, 5)] = new CClassedObjectArray;  // column 48: another world's
  level.Uninitialize();
  EXPECT_EQ(cellMaps.cellWords[inside] & kCellLayer1Floor, 0u);
  EXPECT_EQ(cellMaps.floor[1][inside], 2560);
  EXPECT_EQ(cellMaps.regions[2][inside], 0);
  EXPECT_NE(cellMaps.cellWords[outside] & kCellLayer1Floor, 0u);
  EXPECT_EQ(blockGrid[BlockIndex(5, 5)], nullptr);
  EXPECT_NE(blockGrid[BlockIndex(12, 5)], nullptr);
  // The cell maps and the block grid are global. What Uninitialize rightly left alone outside the
  // rectangle has to be undone by hand, or later tests would find it.
  cellMaps.cellWords[outside] &= ~kCellLayer1Floor;
  delete blockGrid[BlockIndex(12, 5)];
  blockGrid[BlockIndex(12, 5)] = nullptr;
}

}  // namespace
