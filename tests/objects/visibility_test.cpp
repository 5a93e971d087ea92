// Who sees an owned object: the period rebuild of the masks, stealth, shots, the night and
// the hidden-object rules as an enemy scan meets them, the spotted effect and the mini-map.
#include <gtest/gtest.h>

#include "objects/owned_object_sight.h"
#include "sight_fixture.h"

namespace {

using namespace testing_support;

// The time of day is tickCounter >> 6 within the day: 0 is midnight, 100 broad daylight.
constexpr u32 kNightTick = 0;
// 100 << 6 is 6400, and the ticks up to 6463 still give 100 after the shift. Tests can therefore
// add up to 63 ticks, three periods of 21, without changing the time of day.
constexpr u32 kDayTick = 100 << 6;

// A red target and a blue scanner on row 10; the scanner at cell 10, the target cells to
// the east.
struct SightCase {
  const char* name = "";
  u32 targetFlags = 0;        // record value 37
  bool lightsOff = false;
  u8 lightsMode = 1;
  bool hidden = false;        // flags bit 10
  bool exposed = false;       // exposed to the scanner's side by an area effect
  bool neutralScanner = false;
  u32 scannerRange = 4;       // blocks
  i32 cellsApart = 2;
  u32 tick = kDayTick;
  u8 scannerCover = 0;
  bool ridge = false;         // a wall of high ground halfway
  bool shotAt100 = false;     // the target fired at blue at tick 100 for 10 ticks
  bool seen = false;
};

// Each target rule and scan range has a record of its own, loaded once here. A test picks its
// behaviour through the record name it places.
class VisibilityTest : public SightTest {
 protected:
  VisibilityTest() {
    LoadRecords(0x101, {SightRecord("Target", 2), SightRecord("AllSee", 2, kRecordVisibleToAll),
                        SightRecord("Stealthy", 2, kRecordStealthy), SightRecord("Range1", 1),
                        SightRecord("Range3", 3), SightRecord("Range4", 4),
                        SightRecord("Range8", 8), SightRecord("Range200", 200),
                        SightRecord("RangeNegative", 0xFFFFFFFF), Marked()});
  }
  // Record values are four bytes wide and numbered from one, hence the offset 4 * (number - 1).
  // The value holds the name of another record, here "Target", which the spotted effect test
  // expects back as a record id.
  static ParRecord Marked() {
    ParRecord marked = SightRecord("Marked", 2);
    SetNameField(marked, 4 * (kValueSpottedEffect - 1), "Target");
    return marked;
  }
  // Visible-to-all is tested first and would win over stealth if a case set both bits.
  static const char* TargetRecord(u32 flags) {
    if (flags & kRecordVisibleToAll) return "AllSee";
    return (flags & kRecordStealthy) ? "Stealthy" : "Target";
  }
  // An unlisted range falls back to "Range4" without complaint. A new range in the table needs a
  // record in the constructor and a case here, or it is scanned as 4.
  static const char* RangeRecord(u32 range) {
    switch (range) {
      case 1: return "Range1";
      case 3: return "Range3";
      case 8: return "Range8";
      case 200: return "Range200";
      case 0xFFFFFFFF: return "RangeNegative";
      default: return "Range4";
    }
  }
};

// Distances are in cells but ranges in blocks of four cells, so the block borders decide. The
// scanner's cell 10 lies in block 2. A target 12 cells away is in cell 22, block 5, three blocks
// off: inside range 4, but outside its night half of 2. At 7 cells it is in cell 17, block 4, just
// inside that half.
TEST_F(VisibilityTest, AnEnemyScanSeesWhatTheRulesLetItSee) {
  // The ranges are probed from both sides of the limit. With range 200, 120 cells lead to cell
  // 130, block 32, which is 30 blocks away and seen; 132 cells lead to block 35, 33 blocks away
  // and past the cap of 31. Cover 203 and 204 likewise enclose the point where weather shortens a
  // range of 3.
  const SightCase cases[] = {
      {.name = "plain, near", .seen = true},
      {.name = "plain, out of the circle", .cellsApart = 40, .seen = false},
      {.name = "visible to all, far away", .targetFlags = kRecordVisibleToAll, .cellsApart = 120,
       .seen = true},
      {.name = "stealthy with lights off, inside four cells", .targetFlags = kRecordStealthy,
       .lightsOff = true, .seen = false},
      {.name = "stealthy with lights on", .targetFlags = kRecordStealthy, .seen = true},
      {.name = "shot within duration + 21", .cellsApart = 100, .tick = 131, .shotAt100 = true,
       .seen = true},
      {.name = "shot, one tick later", .cellsApart = 100, .tick = 132, .shotAt100 = true,
       .seen = false},
      {.name = "night, lights mode 0, within half range", .lightsMode = 0, .cellsApart = 7,
       .tick = kNightTick, .seen = true},
      {.name = "night, lights mode 0, beyond half range", .lightsMode = 0, .cellsApart = 12,
       .tick = kNightTick, .seen = false},
      {.name = "night, lights mode 0, beyond half range but exposed", .lightsMode = 0,
       .exposed = true, .cellsApart = 12, .tick = kNightTick, .seen = true},
      {.name = "day, lights mode 0, beyond half range", .lightsMode = 0, .cellsApart = 12,
       .seen = true},
      {.name = "night, automatic lights, beyond half range", .cellsApart = 12, .tick = kNightTick,
       .seen = true},
      {.name = "hidden, four cells", .hidden = true, .cellsApart = 4, .seen = true},
      {.name = "hidden, five cells", .hidden = true, .cellsApart = 5, .seen = false},
      {.name = "hidden, five cells, exposed", .hidden = true, .exposed = true, .cellsApart = 5,
       .seen = true},
      {.name = "neutral player's scan", .neutralScanner = true, .seen = false},
      {.name = "behind a ridge", .cellsApart = 6, .ridge = true, .seen = false},
      {.name = "range 3, third block", .scannerRange = 3, .cellsApart = 12, .seen = true},
      {.name = "range 3 in heavy weather, third block", .scannerRange = 3, .cellsApart = 12,
       .scannerCover = 204, .seen = false},
      {.name = "range 3 in light weather, third block", .scannerRange = 3, .cellsApart = 12,
       .scannerCover = 203, .seen = true},
      {.name = "range 200 scans as 31", .scannerRange = 200, .cellsApart = 120, .seen = true},
      {.name = "range 200 scans as 31, beyond", .scannerRange = 200, .cellsApart = 132,
       .seen = false},
      {.name = "a negative range scans the own block", .scannerRange = 0xFFFFFFFF, .cellsApart = 1,
       .seen = true},
      {.name = "a negative range, next block", .scannerRange = 0xFFFFFFFF, .cellsApart = 6,
       .seen = false},
      {.name = "range 1 in heavy weather, next block", .scannerRange = 1, .cellsApart = 4,
       .scannerCover = 255, .seen = true},
  };
  for (const SightCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* target = Place(TargetRecord(c.targetFlags), &redSide, 10 + c.cellsApart, 10);
    // The cast gives both arms of the conditional the same base pointer type.
    CObjectOwner* scannerOwner =
        c.neutralScanner ? static_cast<CObjectOwner*>(&neutralSide) : &blueSide;
    auto* scanner = Place(RangeRecord(c.scannerRange), scannerOwner, 10, 10);
    // This is the bit of whoever owns the scanner, so in the neutral case it is not blue's.
    const u16 blue = scannerOwner->GetPlayerBit();
    target->SetLights(c.lightsOff ? 0 : 255);
    target->SetLightsMode(c.lightsMode);
    if (c.hidden) target->flags |= kFlagHidden;
    if (c.shotAt100) {
      // MarkShotReveal is given a side and a duration but no start, so the clock has to stand at
      // 100 before the call. The reveal then covers tick 100 + 10 + 21 = 131 and is over at 132.
      FakeTick() = 100;
      target->MarkShotReveal(blue, 10);
    }
    // Column 13 is midway between the scanner at 10 and the target at 16. The wall runs the whole
    // height of the map, so no line of sight passes beside it.
    if (c.ridge)
      for (i32 y = 0; y < kMapSize; ++y) cellMaps.altitude[CellIndex(13, y)] = 4000;
    // Block (2, 2) holds the scanner's cell (10, 10). It is written in every round, so the cover
    // of one case does not reach the next.
    cellMaps.cover[BlockIndex(2, 2)] = c.scannerCover;
    StartPeriod(c.tick);
    // This has to follow StartPeriod, which moves the exposure mask into the previous one and
    // clears it.
    if (c.exposed) target->AddExposedTo(blue);
    scanner->UpdateSight();
    EXPECT_EQ(target->IsFullyVisibleTo(blue), c.seen);
    // A shot reveal and the visible-to-all flag make the target visible without the scan finding
    // it: those targets stand 100 and 120 cells away, far beyond range 4. The scanner's own list
    // must then leave them out.
    EXPECT_EQ(scanner->Saw(target),
              c.seen && !c.shotAt100 && !(c.targetFlags & kRecordVisibleToAll));
    // The ridge and the placed objects would otherwise still be there in the next case, which uses
    // the same row.
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    for (COwnedObject* object : placed) {
      object->SetPosition(object->position, object->angles, 2);
      object->Release();
    }
    // The objects have just been released, so their pointers must not stay in the list.
    placed.clear();
  }
}

// One scan is followed through three period starts. Full visibility needs a sighting in the
// current period, while IsVisibleTo also accepts the previous one and returns the matching bits,
// not a bool.
TEST_F(VisibilityTest, WhatAScanFoundLastsUntilTheEndOfTheNextPeriod) {
  auto* target = Place("Target", &redSide, 12, 10);
  auto* scanner = Place("Range4", &blueSide, 10, 10);
  const u16 blue = blueSide.GetPlayerBit();
  StartPeriod(kDayTick);
  scanner->UpdateSight();
  EXPECT_TRUE(target->IsFullyVisibleTo(blue));
  StartPeriod(kDayTick + 21);  // no scan in this period
  EXPECT_FALSE(target->IsFullyVisibleTo(blue));
  EXPECT_EQ(target->IsVisibleTo(blue), blue);
  StartPeriod(kDayTick + 42);
  EXPECT_EQ(target->IsVisibleTo(blue), 0);
}

// Lights only count when a period starts, and the hidden mask of the previous period still blocks
// a scan. Going dark thus works from the next start, while lighting up takes two.
TEST_F(VisibilityTest, StealthHidesFromTheNextPeriodAndLightsEndItAPeriodLater) {
  auto* target = Place("Stealthy", &redSide, 12, 10);
  auto* scanner = Place("Range4", &blueSide, 10, 10);
  const u16 blue = blueSide.GetPlayerBit();
  target->SetLights(0);
  EXPECT_EQ(target->IsHiddenFrom(blue), 0) << "not before the period starts";
  StartPeriod(kDayTick);
  // The cast is needed because ~ promotes to int: a friend mask of 0x0002 would give 0xFFFFFFFD,
  // which never equals the 16-bit 0xFFFD.
  EXPECT_EQ(target->IsHiddenFrom(0xFFFF), u16(~redSide.friendMask));
  EXPECT_TRUE(target->IsHiddenOnlyFromOthers(redSide.friendMask));
  target->SetLights(255);
  StartPeriod(kDayTick + 21);
  scanner->UpdateSight();
  EXPECT_FALSE(target->IsFullyVisibleTo(blue)) << "still hidden by the previous period";
  StartPeriod(kDayTick + 42);
  scanner->UpdateSight();
  EXPECT_TRUE(target->IsFullyVisibleTo(blue));
}

TEST_F(VisibilityTest, ThePeriodStartsFromTheOwnersSideAndTheFormerOwners) {
  struct Case {
    const char* name;
    u16 sharedView;
    i8 abandonedBy;
    i8 capturedFrom;
    u16 base;
  };
  // Player n has bit 1 << n and -1 means nobody. Red's own 0x0002 with former owner 5 gives 0x0002
  // | 0x0020 = 0x0022. In the last row player 6's 0x0040 must be missing.
  const Case cases[] = {
      {"own side", 0, -1, -1, 0x0002},
      {"with the spies", 0x0030, -1, -1, 0x0032},
      {"abandoned by 5", 0, 5, -1, 0x0022},
      {"captured from 6", 0, -1, 6, 0x0042},
      {"abandoned wins over captured", 0, 5, 6, 0x0022},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    redSide.sharedViewMask = c.sharedView;
    auto* target = Place("Target", &redSide, 12, 10);
    target->abandonedBy = c.abandonedBy;
    target->capturedFrom = c.capturedFrom;
    // Each mask gets a different bit, so a value that ends up in the wrong previous mask shows at
    // once.
    target->hiddenFromMask = 0x0100;
    target->exposedToMask = 0x0200;
    target->statusFlags = 0x0005;
    target->visibleMask = 0x0400;
    StartPeriod(kDayTick);
    EXPECT_EQ(target->visibleMask, c.base);
    EXPECT_EQ(target->previousVisibleMask, 0x0400);
    EXPECT_EQ(target->previousHiddenFromMask, 0x0100);
    EXPECT_EQ(target->hiddenFromMask, 0);
    EXPECT_EQ(target->previousExposedToMask, 0x0200);
    EXPECT_EQ(target->exposedToMask, 0);
    // The low byte moves up into the high byte and is left empty for the new period: 0x0005
    // becomes 0x0500.
    EXPECT_EQ(target->statusFlags, 0x0500);
  }
}

// Three objects come into view but one voice is expected. The building is no unit and green is not
// in blue's enemy mask, so both are seen in silence.
TEST_F(VisibilityTest, TheFirstSightOfAnEnemyUnitIsAnnouncedOnce) {
  auto* unit = Place("Target", &redSide, 12, 10);
  auto* building = Place<WatcherBuilding>("Target", &redSide, 10, 12);
  SightOwner& green = greenSide;
  auto* stranger = Place("Target", &green, 8, 10);
  auto* scanner = Place("Range4", &blueSide, 10, 10);
  blueSide.enemyMask = redSide.GetPlayerBit();
  StartPeriod(kDayTick);
  scanner->UpdateSight();
  EXPECT_EQ(scanner->voices, std::vector<std::string>{"4 at 12,10"});
  EXPECT_TRUE(scanner->Saw(building));
  EXPECT_TRUE(scanner->Saw(stranger));
  scanner->voices.clear();
  StartPeriod(kDayTick + 21);
  scanner->UpdateSight();
  EXPECT_TRUE(scanner->voices.empty()) << "still visible from the previous period";
  EXPECT_TRUE(unit->IsFullyVisibleTo(blueSide.GetPlayerBit()));
}

// MarkSeenBy is called directly, without a scan, so each case controls the exact mask. A human
// among the new viewers triggers the effect, which then goes to the computer viewers in the mask
// as well: 0x0024 stays 0x0024.
TEST_F(VisibilityTest, ASpottedEffectShowsOnlyToHumansWhoSeeTheObjectAnew) {
  SpottedEffects spotted;
  // Declared after the recorder, so it is destroyed first and the slot never outlives what it
  // points to.
  ScopedService<IObjectEffects> spottedSlot{objectEffects, spotted};
  SightOwner& green = greenSide;
  // Slot 3 lets capturedFrom = 3 lead to green. Its friend mask 0x0018 is taken out of the
  // viewers, so 0x0018 leaves nobody and 0x001C leaves 0x0004.
  fakeOwners.owners[3] = &green;
  green.friendMask = 0x0008 | 0x0010;
  blueSide.kind = kOwnerHuman;
  green.kind = kOwnerHuman;
  struct Case {
    const char* name;
    u16 mask;
    i8 capturedFrom;
    u16 alreadyVisible;
    u16 shownTo;  // 0: no effect
  };
  const Case cases[] = {
      {"a human sees it", 0x0004, -1, 0, 0x0004},
      {"a computer sees it", 0x0020, -1, 0, 0},
      {"human and computer", 0x0024, -1, 0, 0x0024},
      {"the human saw it last period", 0x0004, -1, 0x0004, 0},
      {"the side it was captured from", 0x0018, 3, 0, 0},
      {"captured from one, seen by another too", 0x001C, 3, 0, 0x0004},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* target = Place("Marked", &redSide, 12, 10);
    // Without this flag the cases that expect no effect would pass for the wrong reason.
    ASSERT_TRUE(target->crewFlags & kCrewSpottedEffect);
    target->capturedFrom = c.capturedFrom;
    target->previousVisibleMask = c.alreadyVisible;
    target->MarkSeenBy(c.mask);
    if (c.shownTo) {
      ASSERT_EQ(spotted.spawned.size(), 1u);
      EXPECT_EQ(spotted.spawned[0].record, GetRecordIdByName("Target"));
      EXPECT_EQ(spotted.spawned[0].mask, c.shownTo);
      EXPECT_EQ(spotted.spawned[0].spotted, target);
    } else {
      EXPECT_TRUE(spotted.spawned.empty());
    }
    // The sighting itself counts even when the effect is withheld.
    EXPECT_EQ(target->visibleMask & c.mask, c.mask);
    spotted.spawned.clear();
  }
}

TEST_F(VisibilityTest, TheMiniMapMarkFollowsTheLocalViewer) {
  viewerMarks.viewer = blueSide.GetPlayerBit();
  auto* target = Place("Target", &redSide, 12, 10);
  auto* scanner = Place("Range4", &blueSide, 10, 10);
  StartPeriod(kDayTick);
  scanner->UpdateSight();
  EXPECT_EQ(target->markEvents, std::vector<i32>{1});
  StartPeriod(kDayTick + 21);
  scanner->UpdateSight();
  EXPECT_EQ(target->markEvents, std::vector<i32>{1}) << "seen in the previous period";
  // The scan at +21 still counts through the period that starts here, so a second start is needed
  // before the mark goes.
  StartPeriod(kDayTick + 42);
  StartPeriod(kDayTick + 63);
  EXPECT_EQ(target->markEvents, (std::vector<i32>{1, 0}));
}
}  // namespace
