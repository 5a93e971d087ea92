// The weather: the clamps of its effects, cover laid and rebuilt, storms faded together, the
// wind, the bolts it throws, and a running weather through a save and a load.
#include <gtest/gtest.h>

#include <vector>

#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "core/random.h"
#include "gamedata/circle_spans.h"
#include "gamedata/level.h"
#include "gamedata/level_services.h"
#include "support/level_writer.h"
#include "support/scoped_service.h"
#include "support/stream_buffers.h"

using testing_support::OwnedBuffer;
using testing_support::ScopedService;

namespace {

// Runs weather on small levels tick by tick and checks effects, cover map, wind and the bolts and
// meteors it asks for. The level's calls add effects with clamped values; ticking ages them, and
// at their update ticks they lay cover or spawn something. Spawns go to a recording service that
// serves all the levels of a test, so its lists keep growing across them. The cover map is global
// as well and counts in blocks of four cells, while areas are given in cells. Saving and loading
// are checked last, including values that need clamping.
struct CRecordedBolt {
  i32 x = 0, y = 0, record = 0;
};

struct CRecordingWeather : IWeatherBehaviour {
  void SpawnLightning(CLevel&, const CMapPos& at, i32 record, CSerializable*) override {
    bolts.push_back({at.x >> 8, at.y >> 8, record});
  }
  void SpawnMeteor(CLevel&, const CMapPos& start, const CMapPos& target, i32 record,
                   CSerializable*) override {
    meteors.push_back({start, target, record});
  }
  struct CMeteor {
    CMapPos start, target;
    i32 record = 0;
  };
  std::vector<CRecordedBolt> bolts;
  std::vector<CMeteor> meteors;
};

class WeatherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildMathTables();
    BuildCircleSpanTable();
    // Bolts, gusts and meteor aims are drawn at random; resetting the bank starts every test from
    // the same state.
    ResetRandomBank();
    // The cover map is global and would otherwise carry cover over from an earlier test.
    for (u8& cover : cellMaps.cover) cover = 0;
    level.SetRectangle(0, 0, 128, 128);
  }
  void TearDown() override {
    for (u8& cover : cellMaps.cover) cover = 0;
  }
  void Ticks(i32 n) {
    for (i32 i = 0; i < n; ++i) level.weather.Tick(0);
  }
  // Takes block coordinates, a quarter of the cell coordinates: rain centred on cell 32, 32 is
  // read at block 8, 8.
  static u8 Cover(i32 bx, i32 by) { return cellMaps.cover[BlockIndex(bx, by)]; }

  CLevel level;
  // A reference into the level above, so the level has to be declared first.
  CWeather& weather = level.weather;
  CRecordingWeather recorder;
  ScopedService<IWeatherBehaviour> service{weatherBehaviour, recorder};
};

TEST_F(WeatherTest, AddedEffectsAreHeldToTheirRanges) {
  struct Case {
    const char* what;
    u8 type;
    i32 radius, strength, fadeIn;
    i32 wantRadius, wantStrength, wantFadeIn;
  } cases[] = {
      {"rain radius 2 is one block", kWeatherRain, 2, 5, 10, 1, 127, 10},
      {"rain radius 200 is 127 cells", kWeatherRain, 200, 5, 10, 31, 127, 10},
      {"rain strength 0 covers 25", kWeatherRain, 40, 0, 10, 10, 25, 10},
      {"rain strength 11 covers 255", kWeatherRain, 40, 11, 10, 10, 255, 10},
      {"snow fade-in 0 is one tick", kWeatherSnow, 40, 10, 0, 10, 255, 1},
      {"clouds radius 0 is one cell", kWeatherClouds, 0, 0, -5, 1, 1, 1},
      {"clouds radius 200 is 127 cells", kWeatherClouds, 200, 99, 3, 127, 10, 3},
  };
  for (const Case& c : cases) {
    // A fresh level per case keeps the effect under test at index 0.
    CLevel world;
    if (c.type == kWeatherRain) world.Rain(32, 32, c.radius, c.fadeIn, 10, 10, c.strength);
    if (c.type == kWeatherSnow) world.Snow(32, 32, c.radius, c.fadeIn, 10, 10, c.strength);
    if (c.type == kWeatherClouds) world.Clouds(32, 32, c.radius, c.fadeIn, 10, 10, c.strength, 0, nullptr);
    ASSERT_EQ(world.weather.effects.GetSize(), 1) << c.what;
    const CWeatherEffect& effect = world.weather.effects[0];
    // Rain and snow keep their radius in blocks, clouds in cells. A radius of 200 is first held to
    // 127 cells, which makes 127 / 4 = 31 blocks for rain.
    EXPECT_EQ(effect.radius, c.wantRadius) << c.what;
    // The strength is held to 1 to 10. For rain and snow it is then turned into cover as strength
    // * 255 / 10, so 5 gives 127 and 1 gives 25.
    EXPECT_EQ(effect.strength, c.wantStrength) << c.what;
    EXPECT_EQ(effect.fadeIn, c.wantFadeIn) << c.what;
    // The end is the sum of fade-in, duration and fade-out, taken after the clamp: a fade-in of -5
    // counts as 1 and gives 21.
    EXPECT_EQ(effect.end, c.wantFadeIn + 20) << c.what;
  }
}

TEST_F(WeatherTest, MeteorRainDrawsOrClampsItsAim) {
  // An aim of -1 asks for a random one, and a power of 0 is raised to 1.
  level.MeteorRain(10, 10, 5, 1, 1, 1, 5, 0, -1, -1, nullptr);
  level.MeteorRain(10, 10, 5, 1, 1, 1, 5, 20, 0x1C0, 99, nullptr);
  const CWeatherEffect& drawn = weather.effects[0];
  EXPECT_GE(drawn.angle, 48);
  EXPECT_LE(drawn.angle, 64);
  EXPECT_EQ(drawn.power, 1);
  const CWeatherEffect& given = weather.effects[1];
  // Only the low eight bits of the direction are kept, so 0x1C0 wraps to 0xC0, while the angle and
  // the power are clamped.
  EXPECT_EQ(given.direction, 0xC0);
  EXPECT_EQ(given.angle, 64);
  EXPECT_EQ(given.power, 10);
}

TEST_F(WeatherTest, RainCoverFadesInAndStaysWithinItsRange) {
  level.Rain(32, 32, 12, 80, 1000, 10, 0);  // three blocks, strength 1: cover 25
  Ticks(40);
  // Cover grows in proportion to age: 25 * 40 / 80 = 12.5, cut to 12.
  EXPECT_EQ(Cover(8, 8), 12);  // half-way through the fade-in
  Ticks(40);
  EXPECT_EQ(Cover(8, 8), 25);
  EXPECT_EQ(Cover(10, 8), 18);  // the rim: 75 percent
  EXPECT_EQ(Cover(8, 11), 12);  // outside the rim: 50 percent
  EXPECT_EQ(Cover(8, 12), 0);
  EXPECT_TRUE(level.GetWeatherState());
  // Cover of 25 is too thin to count as rain on the cell, although the weather state is already
  // set; the full 255 further down does count.
  EXPECT_FALSE(level.IsRainCoveredCell(32, 32, 0));

  level.Rain(100, 100, 12, 1, 1000, 10, 10);  // a second area far off, at full strength
  Ticks(40);
  EXPECT_EQ(Cover(25, 25), 255);
  EXPECT_TRUE(level.IsRainCoveredCell(100, 100, 0));
  EXPECT_FALSE(level.IsRainCoveredCell(100, 100, 1));
}

TEST_F(WeatherTest, OverlappingAreasAreRebuiltEvery41Ticks) {
  // The centres lie two blocks apart and both radii are three blocks, so the areas share blocks.
  // Areas that overlap cannot keep their own blocks separately, so the whole map is cleared and
  // summed anew.
  level.Rain(32, 32, 12, 1, 1000, 10, 10);
  level.Rain(40, 32, 12, 1, 1000, 10, 10);
  EXPECT_EQ(weather.overlap, 1);
  EXPECT_EQ(weather.effects[0].overlapping, 1);
  const i32 stray = BlockIndex(1, 1);  // no area reaches it; a rebuild clears it
  cellMaps.cover[stray] = 77;
  Ticks(40);
  EXPECT_EQ(cellMaps.cover[stray], 77);
  Ticks(1);
  EXPECT_EQ(cellMaps.cover[stray], 0);
  EXPECT_EQ(Cover(9, 8), 255);  // both areas summed, clamped
  // The mark is set again to show that the rebuild repeats: the first comes at tick 41, the next
  // at tick 82.
  cellMaps.cover[stray] = 77;
  Ticks(40);
  EXPECT_EQ(cellMaps.cover[stray], 77);
  Ticks(1);
  EXPECT_EQ(cellMaps.cover[stray], 0);
}

TEST_F(WeatherTest, AfterTheOverlapEndsTheRemainingAreaIsLaidOnceMore) {
  level.Rain(32, 32, 12, 1, 1000, 10, 10);
  // The effect's time is over at 1 + 60 + 1 = 62, but while areas overlap it is dropped only at
  // the next rebuild.
  level.Rain(48, 32, 12, 1, 60, 1, 10);  // ends at the rebuild of tick 82
  Ticks(82);
  EXPECT_EQ(weather.effects.GetSize(), 1);
  EXPECT_EQ(weather.overlap, 0);
  // The flag asks for one more full rebuild, because the map still holds the cover of the area
  // that ended.
  EXPECT_EQ(weather.rebuildPending, 1);
  Ticks(41);
  EXPECT_EQ(weather.rebuildPending, 0);
  EXPECT_EQ(Cover(8, 8), 255);
  EXPECT_EQ(Cover(13, 8), 0);  // only the area that ended reached it
  Ticks(40);  // from here on the area keeps its own blocks
  EXPECT_EQ(Cover(8, 8), 255);
}

TEST_F(WeatherTest, TheLastAreaEndingClearsTheCover) {
  level.Rain(32, 32, 12, 1, 60, 1, 10);
  Ticks(40);
  EXPECT_EQ(Cover(8, 8), 255);
  // A mark outside the area shows that the end of the last area clears the whole map and not just
  // the area's own blocks.
  cellMaps.cover[BlockIndex(1, 1)] = 9;
  // The area's time ends at 62, between two updates, so it is removed at the update of tick 80.
  Ticks(40);
  EXPECT_EQ(weather.effects.GetSize(), 0);
  EXPECT_EQ(weather.typeCounts[kWeatherRain], 0);
  EXPECT_EQ(Cover(8, 8), 0);
  EXPECT_EQ(Cover(1, 1), 0);
}

TEST_F(WeatherTest, RemovingACloudFadesBothHalvesOfAStorm) {
  level.Rain(200, 200, 8, 10, 500, 100, 5);  // elsewhere: untouched
  level.Storm(32, 32, 20, 10, 500, 100, 5, 5, 3, nullptr);
  ASSERT_EQ(weather.effects.GetSize(), 3);
  // A storm is a pair of effects under one id, which is how removing the cloud also finds the rain
  // that belongs to it.
  EXPECT_EQ(weather.effects[1].id, weather.effects[2].id);
  level.RemoveCloud(30, 30);
  for (i32 i : {1, 2}) {
    // Removal jumps the age to the start of the fade-out, 10 + 500 = 510, so the storm fades away
    // instead of vanishing at once.
    EXPECT_EQ(weather.effects[i].age, 510) << i;
    EXPECT_EQ(weather.effects[i].nextUpdate, 511) << i;
  }
  EXPECT_EQ(weather.effects[0].age, 0);
  level.RemoveCloud(32, 32);  // now half of the fade-out left
  // The end is at 610, so 100 ticks were left at age 510; half of them are skipped, giving 560.
  EXPECT_EQ(weather.effects[1].age, 560);
  EXPECT_EQ(weather.effects[2].age, 560);
}

TEST_F(WeatherTest, WindSumsItsEffectsAndGustsVaryIt) {
  level.Wind(1, 1000, 1, 10, 64);  // towards +x
  Ticks(91);
  EXPECT_EQ(level.wind[0], 15);
  EXPECT_EQ(level.wind[1], 0);
  EXPECT_EQ(level.wind[2], 15);
  for (i32 i = 0; i < 200; ++i) {
    weather.Tick(0);
    // Element 3 is the gusting form of element 0 and stays within 4 of it: for a wind of 15 that
    // is 11 to 19.
    EXPECT_LE(level.wind[3] - level.wind[0], 4);
    EXPECT_GE(level.wind[3] - level.wind[0], -4);
  }
}

TEST_F(WeatherTest, BaseWindDriftsRain) {
  level.wind[0] = 15;
  level.Rain(32, 32, 4, 1, 10000, 1, 10);
  // Eight updates move the area by 8 * 150 = 1200 parts of 1024, which is one whole block, from 8
  // to 9.
  Ticks(40 * 8);  // 150 / 1024 block per update
  EXPECT_EQ(weather.effects[0].x, 9);
  // One block of radius: its centre is the rim, 75 percent; the blocks around it 50.
  EXPECT_EQ(Cover(9, 8), 191);
  EXPECT_EQ(Cover(10, 8), 127);
  EXPECT_EQ(Cover(7, 8), 0);  // the old place gave its cover back
}

TEST_F(WeatherTest, BoltsComeFromCloudsWithStrengthInsideTheLevel) {
  weather.lightningRecord = 0x00070000;
  weather.lightningRecordCount = 11;
  level.Clouds(32, 32, 4, 100, 100, 10, 10, 10, nullptr);
  Ticks(20);  // the first look comes at age 20, when the fade-in still has strength 2
  ASSERT_EQ(recorder.bolts.size(), 1u);
  EXPECT_EQ(recorder.bolts[0].record >> 16, 7);
  // The high half of a record names the group and the low half the entry; with 11 records the
  // entry runs from 0 to 10.
  EXPECT_LE(recorder.bolts[0].record & 0xFFFF, 10);

  CLevel edge;
  edge.SetRectangle(0, 0, 16, 16);
  edge.weather.lightningRecord = 0x00070000;
  edge.weather.lightningRecordCount = 11;
  // The level is 16 cells wide, so a bolt at x 20 is dropped; only the one at 3, 3 reaches the
  // recorder.
  edge.Lighting(20, 3, 10, nullptr);  // off the level
  edge.Lighting(3, 3, 10, nullptr);
  ASSERT_EQ(recorder.bolts.size(), 2u);
  EXPECT_EQ(recorder.bolts[1].x, 3);
  EXPECT_EQ(recorder.bolts[1].record, 0x0007000A);

  CLevel calm;
  calm.SetRectangle(0, 0, 64, 64);
  calm.weather.lightningRecord = 0x00070000;
  // Strength 1 over a fade-in of 1000 is cut to 0 until the fade-in is complete, and a cloud with
  // strength 0 throws no bolt.
  calm.Clouds(32, 32, 4, 1000, 100, 10, 1, 1, nullptr);  // strength 0 during the first 1000
  for (i32 i = 0; i < 60; ++i) calm.weather.Tick(0);
  EXPECT_EQ(recorder.bolts.size(), 2u);
  // A look that throws nothing still sets the time of the next one.
  EXPECT_EQ(calm.weather.effects[0].nextUpdate, 80);
}

TEST_F(WeatherTest, MeteorsFallFromHighAboveTheSurfaceInsideTheLevel) {
  weather.meteorRecord = 0x00090000;
  weather.meteorRecordCount = 3;
  const i32 cell = CellIndex(5, 6);
  cellMaps.altitude[cell] = 1000;
  cellMaps.heightLayer[cell] = 1200;  // water above the ground
  level.Meteor(5, 6, 10, nullptr);
  cellMaps.altitude[cell] = 5000;
  cellMaps.heightLayer[cell] = 0;
  level.Meteor(5, 6, -4, nullptr);  // a power below 0 takes the group's first record
  level.Meteor(200, 6, 10, nullptr);
  ASSERT_EQ(recorder.meteors.size(), 2u);
  // The target is the centre of the cell, at the higher of ground and water: 1200 over 1000.
  EXPECT_EQ(recorder.meteors[0].target, (CMapPos{5 * 256 + 128, 6 * 256 + 128, 1200}));
  EXPECT_EQ(recorder.meteors[0].start.z, 1200 + 4096);
  // The power picks the record but is held to the last of the three, so 10 gives entry 2.
  EXPECT_EQ(recorder.meteors[0].record, 0x00090002);
  // 5000 + 4096 = 9096 would be too high, so the start is held to 7936.
  EXPECT_EQ(recorder.meteors[1].start.z, 7936);
  EXPECT_EQ(recorder.meteors[1].record, 0x00090000);
  // The altitude map is global; the height is taken back so that later tests find flat ground
  // here.
  cellMaps.altitude[cell] = 0;

  level.MeteorRain(64, 64, 20, 1, 400, 1, 10, 10, 32, 56, nullptr);
  Ticks(100);
  ASSERT_GT(recorder.meteors.size(), 2u);
  // The first two entries come from the single meteors above, so the checks start after them.
  for (size_t i = 2; i < recorder.meteors.size(); ++i) {
    const auto& m = recorder.meteors[i];
    EXPECT_LE(m.start.x, 127 * 256);  // held inside the level
    EXPECT_LT(m.start.y, m.target.y);  // direction 32 comes from above and to the right
    EXPECT_GT(m.start.x, m.target.x);
  }
}

TEST_F(WeatherTest, LoadedAreasLayTheirCoverAgain) {
  level.Rain(32, 32, 12, 1, 1000, 10, 10);
  Ticks(40);
  for (u8& cover : cellMaps.cover) cover = 0;  // the cover map is not saved
  cellMaps.cover[BlockIndex(20, 20)] = 50;
  // The rebuild starts from an empty map, so the stray 50 goes while the area returns at its full
  // 255.
  weather.RebuildCover();
  EXPECT_EQ(Cover(8, 8), 255);
  EXPECT_EQ(Cover(20, 20), 0);
}

TEST_F(WeatherTest, RunningWeatherSurvivesSaveAndLoadByteForByte) {
  level.Storm(32, 32, 20, 10, 500, 100, 5, 5, 3, nullptr);
  level.Snow(40, 40, 16, 10, 500, 100, 7);
  level.Wind(5, 400, 5, 6, 30);
  level.MeteorRain(10, 10, 5, 1, 300, 1, 5, 4, -1, -1, nullptr);
  // Running on for 130 ticks puts ages, update times and positions in mid-course, so a field lost
  // in saving would show up as different bytes.
  Ticks(130);
  weather.level = nullptr;  // a real save has written the level before
  auto save = [](CWeather& w) {
    OwnedBuffer buffer;
    CArchiveStream out(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
    EXPECT_TRUE(w.Save(out));
    out.Close();
    return buffer.Bytes();
  };
  const std::vector<u8> first = save(weather);
  CWeather loaded;
  {
    OwnedBuffer buffer(first);
    CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_TRUE(in.IsGood());
  }
  EXPECT_EQ(save(loaded), first);
}

TEST_F(WeatherTest, LoadedEffectsGoThroughTheClamps) {
  testing_support::LevelMembersForm form;
  testing_support::WeatherEffectForm rain;
  // Rain turns its radius into blocks and divides by its fade-in, so loaded effects must pass the
  // same limits as added ones.
  rain.type = kWeatherRain;  // radius 0 and fade-in 0 would divide by zero
  testing_support::WeatherEffectForm clouds;
  clouds.type = kWeatherClouds;
  clouds.power = 99;  // off the power table
  clouds.radius = -3;
  form.effects = {rain, clouds};
  OwnedBuffer buffer(testing_support::BuildLevelMembers(form));
  CLevel loaded;
  {
    CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
    ASSERT_TRUE(loaded.LoadMembers(in));
  }
  ASSERT_EQ(loaded.weather.effects.GetSize(), 2);
  const CWeatherEffect& r = loaded.weather.effects[0];
  EXPECT_EQ(r.radius, 1);
  EXPECT_EQ(r.fadeIn, 1);
  EXPECT_EQ(r.fadeOut, 1);
  EXPECT_EQ(r.strength, 25);
  // The two fades of one tick each leave one tick between them: 1 + 1 + 1 = 3.
  EXPECT_EQ(r.end, 3);
  EXPECT_EQ(loaded.weather.effects[1].power, 10);
  EXPECT_EQ(loaded.weather.effects[1].radius, 1);

  testing_support::WeatherEffectForm unknown;
  unknown.type = 9;
  form.effects = {unknown};
  OwnedBuffer hostile(testing_support::BuildLevelMembers(form));
  CLevel refused;
  CArchiveStream in(new CMemoryStream(&hostile.data, &hostile.size, kModeRead));
  // A type outside the known ones makes the load of all the level's members fail; the effect is
  // not just skipped.
  EXPECT_FALSE(refused.LoadMembers(in));
}

}  // namespace
