// Scans without the seen-object hook pass over blocks whose owned objects their side has all
// seen; in worlds drawn at random they must mark, announce and show on the mini-map exactly
// what the full walks do, as objects move, periods start and masks are cut in between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/cell_word.h"
#include "sight_fixture.h"

namespace {

using namespace testing_support;

constexpr i32 kArea = 48;       // cells on a side where everything stands
constexpr i32 kObjects = 160;
constexpr i32 kCrates = 12;
constexpr i32 kTunnelRow = 20;  // a tunnel of the upper layer along this row
constexpr u32 kPeriodTicks[] = {100 << 6, 100 << 6, 0, 0, 150 << 6, 10 << 6, 90 << 6};

// A small generator of its own, so both walks of a seed draw the same world.
class Draw {
 public:
  explicit Draw(u32 seed) : state(seed * 2654435761u + 1) {}
  u32 Below(u32 bound) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state % bound;
  }
  bool OneIn(u32 n) { return Below(n) == 0; }

 private:
  u32 state;
};

// What the world shows after each period: per object its masks, voices and mark events.
struct Snapshot {
  std::vector<u16> visible;
  std::vector<std::string> voices;
  std::vector<i32> markEvents;
  i32 enemiesSeen = 0;
  i32 enemiesUnseen = 0;
  bool operator==(const Snapshot&) const = default;
};

class QuietSightTest : public SightTest {
 protected:
  QuietSightTest() {
    LoadRecords(0x101, {SightRecord("Scout", 2), SightRecord("Lookout", 5),
                        SightRecord("Sneak", 1, kRecordStealthy), SightRecord("Crate", 1)});
    greenSide.enemyMask = u16(~greenSide.GetPlayerBit());
    fakeOwners.owners[3] = &greenSide;
    viewerMarks.viewer = redSide.GetPlayerBit();
  }
  ~QuietSightTest() override {
    fakeOwners.owners[3] = nullptr;
    for (i32 x = 0; x < kArea; ++x) cellMaps.cellWords[CellIndex(x, kTunnelRow)] = 0;
  }

  std::vector<Snapshot> Run(u32 seed, bool reports) {
    Draw draw(seed);
    BuildTerrain(draw);
    std::vector<Watcher*> watchers;
    for (i32 n = 0; n < kObjects; ++n) watchers.push_back(PlaceRandom(draw, reports));
    std::vector<TCrate*> crates;
    for (i32 n = 0; n < kCrates; ++n) {
      auto* crate = Make<TCrate>("Crate");
      crate->PlaceAtCell(i32(draw.Below(kArea)), i32(draw.Below(kArea)), 0, 0, 1);
      crate->SetVisibleMask(0);
      crates.push_back(crate);
    }
    std::vector<Snapshot> snapshots;
    for (u32 tick : kPeriodTicks) {
      StartPeriod(tick);
      for (Watcher* scanner : watchers) {
        Disturb(draw, watchers);
        scanner->UpdateSight();
      }
      snapshots.push_back(Take(watchers));
    }
    for (TCrate* crate : crates) {
      crate->SetPosition(crate->position, crate->angles, 2);
      crate->Release();
    }
    for (COwnedObject* object : placed) {
      object->SetPosition(object->position, object->angles, 2);
      object->Release();
    }
    placed.clear();
    return snapshots;
  }

 private:
  // Flat ground broken by hills in 3 x 3 patches, and the tunnel row.
  static void BuildTerrain(Draw& draw) {
    for (i32 y = 0; y < kArea; y += 3)
      for (i32 x = 0; x < kArea; x += 3) {
        const u16 height = draw.OneIn(4) ? u16(300 + draw.Below(3000)) : 0;
        for (i32 cy = y; cy < y + 3; ++cy)
          for (i32 cx = x; cx < x + 3; ++cx) cellMaps.altitude[CellIndex(cx, cy)] = height;
      }
    for (i32 x = 0; x < kArea; ++x) cellMaps.cellWords[CellIndex(x, kTunnelRow)] = kCellLayer1Floor;
  }

  Watcher* PlaceRandom(Draw& draw, bool reports) {
    SightOwner* sides[] = {&redSide, &blueSide, &greenSide};
    const char* records[] = {"Scout", "Scout", "Lookout", "Sneak"};
    const bool below = draw.OneIn(8);
    const i32 x = i32(draw.Below(kArea));
    const i32 y = below ? kTunnelRow : i32(draw.Below(kArea));
    Watcher* watcher = Place(records[draw.Below(4)], sides[draw.Below(3)], x, y, below ? 1 : 0);
    watcher->reports = reports;
    if (draw.OneIn(6)) watcher->flags |= kFlagHidden;
    if (draw.OneIn(4)) watcher->SetLightsMode(0);
    if (draw.OneIn(5)) watcher->SetLights(0);
    if (draw.OneIn(7)) watcher->crewFlags |= kCrewDark;
    return watcher;
  }

  // Between two scans: now and then an object moves, its mask is cut, it starts a period of
  // its own, or an area effect exposes it.
  static void Disturb(Draw& draw, const std::vector<Watcher*>& watchers) {
    Watcher* object = watchers[draw.Below(u32(watchers.size()))];
    switch (draw.Below(16)) {
      case 0: {
        if (object->GetLevel() != 0) break;
        const CMapPos to{u16(draw.Below(kArea) << 8 | 128), u16(draw.Below(kArea) << 8 | 128), 0};
        object->SetPosition(to, object->angles, 3);
        break;
      }
      case 1: object->SetVisibleMask(u16(object->visibleMask & draw.Below(0x10000))); break;
      case 2: object->UpdateVisibility(0); break;
      case 3: object->AddExposedTo(u16(1u << (1 + draw.Below(3)))); break;
      default: break;
    }
  }

  Snapshot Take(std::vector<Watcher*>& watchers) const {
    Snapshot snapshot;
    for (Watcher* watcher : watchers) {
      snapshot.visible.push_back(watcher->visibleMask);
      for (const std::string& voice : watcher->voices) snapshot.voices.push_back(voice);
      snapshot.voices.push_back("|");
      for (i32 event : watcher->markEvents) snapshot.markEvents.push_back(event);
      snapshot.markEvents.push_back(-1);
      watcher->voices.clear();
      watcher->markEvents.clear();
      const u16 others = u16(~watcher->player->friendMask) & 0x000E;
      for (u16 bit = 2; bit <= 8; bit = u16(bit << 1))
        if (others & bit) ++(watcher->IsFullyVisibleTo(bit) ? snapshot.enemiesSeen : snapshot.enemiesUnseen);
    }
    return snapshot;
  }
};

TEST_F(QuietSightTest, QuietScansMarkWhatFullWalksMark) {
  for (u32 seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<Snapshot> full = Run(seed, true);
    const std::vector<Snapshot> quiet = Run(seed, false);
    ASSERT_EQ(full.size(), quiet.size());
    for (size_t period = 0; period < full.size(); ++period) {
      SCOPED_TRACE("period " + std::to_string(period));
      EXPECT_EQ(full[period].visible, quiet[period].visible);
      EXPECT_EQ(full[period].voices, quiet[period].voices);
      EXPECT_EQ(full[period].markEvents, quiet[period].markEvents);
      // A world worth comparing: some enemies found, some not.
      EXPECT_GT(full[period].enemiesSeen, 0);
      EXPECT_GT(full[period].enemiesUnseen, 0);
    }
  }
}

}  // namespace
