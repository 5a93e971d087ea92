// The selection markers: which rule marks an object and with which frame arguments, the
// frame's parts as sprites (pips, digits, crew row, scale, disguise, colours), the owner badge,
// hostile values, and the captured vehicle's colour shared with the object pass.
#include "render_world/selection_markers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "marker_scene.h"
#include "render_world/engine_switches.h"
#include "render_world/object_passes.h"
#include "render_world/viewed_side.h"

namespace {

using marker_scene::kAlly;
using marker_scene::kEnemy;
using marker_scene::kLocal;
using marker_scene::kNeutral;
using marker_scene::THuman;
using marker_scene::TUnit;
using render_world_test::DrawnShape;

float Texel(float uv) { return uv * 256.0f; }

class SelectionMarkersTest : public marker_scene::MarkerSceneTest {
 protected:
  void TearDown() override {
    ResetEngineStartSwitches();
    DynamicSelection = 1;
    ShowEnemySelection = 0;
    marker_scene::MarkerSceneTest::TearDown();
  }
  CMarkerViewer Viewer() const {
    CMarkerViewer viewer;
    viewer.ownBit = 1u << kLocal;
    viewer.friends = frame.local->friendMask;
    viewer.hovered = frame.hovered;
    viewer.tick = session.tick;
    return viewer;
  }
  // The sprites of one full frame with every part shown.
  std::vector<DrawnShape> DrawFrame(TUnit& unit, i32 opaque = 1, i32 foe = 0, i32 disguised = 0, i32 altColour = -1,
                                    i32 altRace = -1) {
    render_world_test::DriverRecorder recorder;
    DrawSelectionFrame(unit, opaque, foe, disguised, 1, kMarkerSelectedFrame, kMarkerSelectedInfo, altColour,
                       altRace);
    return recorder.shapes;
  }
  static std::vector<DrawnShape> Where(const std::vector<DrawnShape>& shapes, float v0) {
    std::vector<DrawnShape> out;
    for (const DrawnShape& s : shapes)
      if (std::fabs(Texel(s.v[0]) - v0) < 0.01f && s.u[0] != s.u[1]) out.push_back(s);
    std::sort(out.begin(), out.end(), [](const DrawnShape& a, const DrawnShape& b) { return a.x[0] < b.x[0]; });
    return out;
  }
  static std::vector<DrawnShape> FrameBars(const std::vector<DrawnShape>& shapes) {
    std::vector<DrawnShape> out;
    for (const DrawnShape& s : shapes)
      if (s.u[0] == s.u[1]) out.push_back(s);
    return out;
  }
};

TEST_F(SelectionMarkersTest, TheFirstRuleThatAppliesChoosesTheFrame) {
  struct Case {
    const char* what;
    i32 owner;
    u32 flags;
    bool selected, hovered, picked;
    i32 dynamic, enemies;
    u32 hitAgo, serviceAgo;  // 0: never
    EMarkerRule rule;
    i32 opaque, foe, framed;
    u32 showFrame, showInfo;
  };
  constexpr u32 all = 0x7F00, never = 0;
  const Case cases[] = {
      {"selected", kLocal, all, true, false, false, 1, 0, never, never, EMarkerRule::kSelected, 1, 0, 1, 0x100, 0x200},
      {"selected, frame only", kLocal, 0x100, true, false, false, 1, 0, never, never, EMarkerRule::kSelected, 1, 0, 1,
       0x100, 0},
      {"selected without 0x100 and 0x200 falls through to the hit", kLocal, 0x7C00, true, false, false, 1, 0, 10,
       never, EMarkerRule::kHitOrServiced, 0, 0, 1, 0x400, 0x800},
      {"selected without them falls through to the badge", kLocal, 0x7C00, true, false, false, 1, 0, never, never,
       EMarkerRule::kOwnerBadge, 0, 0, 0, 0, 0},
      {"hovered", kLocal, all, false, true, false, 1, 0, never, never, EMarkerRule::kHovered, 0, 0, 1, 0x100, 0x200},
      {"picked", kEnemy, all, false, false, true, 1, 0, never, never, EMarkerRule::kHovered, 0, 1, 1, 0x100, 0x200},
      {"hovered without DynamicSelection", kLocal, all, false, true, false, 0, 0, never, never,
       EMarkerRule::kOwnerBadge, 0, 0, 0, 0, 0},
      {"hit 59 ticks ago", kEnemy, all, false, false, false, 1, 0, 59, never, EMarkerRule::kHitOrServiced, 0, 1, 1,
       0x400, 0x800},
      {"hit 60 ticks ago", kEnemy, all, false, false, false, 1, 0, 60, never, EMarkerRule::kNone, 0, 1, 0, 0, 0},
      {"serviced", kLocal, all, false, false, false, 1, 0, never, 19, EMarkerRule::kHitOrServiced, 0, 0, 1, 0x400,
       0x800},
      {"an enemy's service shows nothing", kEnemy, all, false, false, false, 1, 0, never, 19, EMarkerRule::kNone, 0,
       1, 0, 0, 0},
      {"enemy", kEnemy, all, false, false, false, 1, 1, never, never, EMarkerRule::kEnemy, 1, 1, 0, 0x1000, 0x2000},
      {"enemy without ShowEnemySelection", kEnemy, all, false, false, false, 1, 0, never, never, EMarkerRule::kNone,
       0, 1, 0, 0, 0},
      {"the neutral player is no foe", kNeutral, all, false, false, false, 1, 1, never, never, EMarkerRule::kNone, 0,
       0, 0, 0, 0},
      {"an ally gets no badge", kAlly, all, false, false, false, 1, 1, never, never, EMarkerRule::kNone, 0, 0, 0, 0,
       0},
      {"own without the badge flag", kLocal, 0x3F00, false, false, false, 1, 0, never, never, EMarkerRule::kNone, 0,
       0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TUnit* unit = NewUnit("Tank", c.owner);
    GetMutableRecordEntry(unit->recordId)->SetValue(kValueRecordFlags, c.flags);
    if (c.selected) unit->flags |= kFlagSelected;
    frame.hovered = c.hovered ? unit : nullptr;
    DynamicSelection = c.dynamic;
    ShowEnemySelection = c.enemies;
    if (c.hitAgo) unit->attackedTick = session.tick - c.hitAgo;
    if (c.serviceAgo) unit->workTick = session.tick - c.serviceAgo;
    const CMarkerChoice choice = ChooseMarker(*unit, c.picked ? unit : nullptr, Viewer());
    EXPECT_EQ(choice.rule, c.rule);
    if (c.rule == EMarkerRule::kNone || c.rule == EMarkerRule::kOwnerBadge) continue;
    EXPECT_EQ(choice.opaque, c.opaque);
    EXPECT_EQ(choice.foe, c.foe);
    EXPECT_EQ(choice.framed, c.framed);
    EXPECT_EQ(choice.showFrame, c.showFrame);
    EXPECT_EQ(choice.showInfo, c.showInfo);
    EXPECT_EQ(choice.disguised, 0);
    EXPECT_EQ(choice.altColour, -1);
  }
}

// An enemy vehicle that the local player's ally owned before: disguised, it shows no enemy
// frame; selected, its frame carries the ally's colour and race.
TEST_F(SelectionMarkersTest, ADisguisedEnemyShowsNoEnemyFrameButItsFormerOwnersSide) {
  TUnit* captured = NewUnit("Tank", kEnemy);
  captured->capturedFrom = kAlly;
  ShowEnemySelection = 1;
  EXPECT_EQ(ChooseMarker(*captured, nullptr, Viewer()).rule, EMarkerRule::kNone);
  captured->flags |= kFlagSelected;
  const CMarkerChoice choice = ChooseMarker(*captured, nullptr, Viewer());
  EXPECT_EQ(choice.rule, EMarkerRule::kSelected);
  EXPECT_EQ(choice.foe, 1);
  EXPECT_EQ(choice.disguised, 1);
  EXPECT_EQ(choice.altColour, 4);
  EXPECT_EQ(choice.altRace, 3);
  // Drawn: the ally's colour in the frame, the ammunition and experience parts of a friend and
  // the crew pips of the ally's race (3: u 203 for a seated human, 215 for an empty seat).
  captured->maxAmmo = 10, captured->ammo = 10;
  captured->experienceLevel = 2;
  captured->seats[0] = NewHuman();
  const auto disguised = DrawFrame(*captured, 1, 1, 1, choice.altColour, choice.altRace);
  const auto bars = FrameBars(disguised);
  ASSERT_EQ(bars.size(), 8u) << "no second frame for a foe";
  EXPECT_FLOAT_EQ(Texel(bars[0].u[0]), 4.5f);
  EXPECT_EQ(Where(disguised, 93).size(), 4u);
  EXPECT_EQ(Where(disguised, 129).size(), 1u);
  const auto pips = Where(disguised, 57);
  ASSERT_EQ(pips.size(), 3u);
  EXPECT_FLOAT_EQ(Texel(pips[0].u[0]), 203.0f);
  EXPECT_FLOAT_EQ(Texel(pips[1].u[0]), 215.0f);
  // Undisguised the same foe shows its own colour and race and nothing of a friend's parts.
  const auto plain = DrawFrame(*captured, 1, 1, 0, choice.altColour, choice.altRace);
  EXPECT_FLOAT_EQ(Texel(FrameBars(plain)[0].u[0]), 6.5f);
  EXPECT_TRUE(Where(plain, 93).empty());
  EXPECT_TRUE(Where(plain, 129).empty());
  EXPECT_FLOAT_EQ(Texel(Where(plain, 57)[1].u[0]), 179.0f);
  // A friend's vehicle with an alternate player gets the second frame in that player's colour.
  TUnit* own = NewUnit("Tank", kLocal);
  own->capturedFrom = kAlly;
  const auto twice = FrameBars(DrawFrame(*own, 1, 0, 0, 4, 3));
  ASSERT_EQ(twice.size(), 16u);
  EXPECT_FLOAT_EQ(Texel(twice[8].u[0]), 4.5f);
  EXPECT_LT(twice[8].x[0], twice[0].x[0]) << "widened";
}

TEST_F(SelectionMarkersTest, AmmunitionPipsRoundUpOverAtMostFourSegments) {
  struct Case {
    u16 ammo, maximum;
    size_t full, empty;
  };
  const Case cases[] = {{7, 10, 3, 1}, {1, 10, 1, 3}, {0, 10, 0, 4}, {10, 10, 4, 0}, {1, 2, 1, 1}, {5, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ammo << " of " << c.maximum);
    TUnit* unit = NewUnit("Tank", kLocal);
    unit->ammo = c.ammo, unit->maxAmmo = c.maximum;
    const auto pips = Where(DrawFrame(*unit), 93);
    size_t full = 0;
    for (const DrawnShape& p : pips) full += std::fabs(Texel(p.u[0]) - 103.0f) < 0.01f;
    EXPECT_EQ(full, c.full);
    EXPECT_EQ(pips.size() - full, c.empty);
    for (size_t i = 0; i < full; ++i) EXPECT_FLOAT_EQ(Texel(pips[i].u[0]), 103.0f) << "full pips come first";
  }
}

TEST_F(SelectionMarkersTest, GroupTwelveDrawsTheTwoRightOfTheOne) {
  TUnit* unit = NewUnit("Tank", kLocal);
  unit->groupNumber = 12;
  const auto digits = Where(DrawFrame(*unit), 71);
  ASSERT_EQ(digits.size(), 2u);
  EXPECT_FLOAT_EQ(Texel(digits[0].u[0]), 12.5f);  // the 1, left
  EXPECT_FLOAT_EQ(Texel(digits[1].u[0]), 24.5f);  // the 2, right
  EXPECT_FLOAT_EQ(digits[0].x[1], digits[1].x[0]) << "side by side";
  unit->groupNumber = 0xFF;
  EXPECT_TRUE(Where(DrawFrame(*unit), 71).empty());
}

// Five humans in seats 0, 2, 4, 6 and 8 of nine: five pips side by side, a free slot, and the
// four places left as empty pips; the squad's empty seats draw nothing of their own.
TEST_F(SelectionMarkersTest, ASquadOfFiveInNineShowsFivePipsAFreeSlotAndFourEmptyOnes) {
  TUnit* squad = NewUnit("Squad", kLocal);
  squad->classId = kClassHumanSquad;
  squad->crewCapacity = 9;
  for (i32 seat = 0; seat < 9; seat += 2) squad->seats[seat] = NewHuman();
  const auto pips = Where(DrawFrame(*squad), 57);
  ASSERT_EQ(pips.size(), 9u);
  const float p = pips[1].x[0] - pips[0].x[0];
  ASSERT_GT(p, 0.0f);
  for (size_t i = 0; i < pips.size(); ++i) {
    const i32 slot = i32(std::lround((pips[i].x[0] - pips[0].x[0]) / p));
    EXPECT_EQ(slot, i < 5 ? i32(i) : i32(i) + 1) << "pip " << i;
    EXPECT_FLOAT_EQ(Texel(pips[i].u[0]), i < 5 ? 131.0f : 143.0f) << "pip " << i;
  }
  // A vehicle draws its empty seats in place, then leaves the slot after them.
  TUnit* tank = NewUnit("Tank", kLocal);
  tank->seats[1] = NewHuman();
  const auto seats = Where(DrawFrame(*tank), 57);
  ASSERT_EQ(seats.size(), 3u);
  EXPECT_FLOAT_EQ(Texel(seats[0].u[0]), 143.0f);
  EXPECT_FLOAT_EQ(Texel(seats[1].u[0]), 131.0f);
  EXPECT_FLOAT_EQ(Texel(seats[2].u[0]), 143.0f);
}

TEST_F(SelectionMarkersTest, ColoursFollowOpacityAndAnInjuredHumansPipSplitsAtItsMissingHealth) {
  TUnit* tank = NewUnit("Tank", kLocal);
  THuman* injured = NewHuman();
  injured->health = marker_scene::kSoldierHealth / 2;
  tank->seats[0] = injured;
  for (const i32 opaque : {1, 0}) {
    SCOPED_TRACE(opaque);
    const auto shapes = DrawFrame(*tank, opaque);
    const u32 c = opaque ? 0xFFFFFFFFu : 0x80FFFFFFu, c2 = opaque ? 0xFF8080FFu : 0x808080FFu;
    for (const DrawnShape& bar : FrameBars(shapes)) EXPECT_EQ(bar.colour, c);
    const auto top = Where(shapes, 57);
    ASSERT_GE(top.size(), 1u);
    EXPECT_EQ(top[0].colour, c2);
    EXPECT_FLOAT_EQ(Texel(top[0].v[1]), 57.0f + 27.0f * 0.5f);
    const auto rest = Where(shapes, 57.0f + 27.0f * 0.5f);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].colour, c);
    EXPECT_FLOAT_EQ(Texel(rest[0].v[1]), 84.0f);
    EXPECT_FLOAT_EQ(rest[0].y[0], top[0].y[1]) << "the two parts meet";
    for (const DrawnShape& s : shapes) EXPECT_FLOAT_EQ(s.z, 0.001f);
  }
  // Races without atlas entries draw race 1's pips and badge.
  globalPlayers[kLocal]->race = 5;
  tank->seats[0] = nullptr;
  EXPECT_FLOAT_EQ(Texel(Where(DrawFrame(*tank), 57)[0].u[0]), 143.0f);
  render_world_test::DriverRecorder recorder;
  DrawOwnUnitBadge(*tank, 0);
  ASSERT_EQ(recorder.shapes.size(), 1u);
  EXPECT_FLOAT_EQ(Texel(recorder.shapes[0].u[0]), 137.0f);
}

// k = 14 / d: twice as far, half the size; the badge keeps its size beyond 14 cells. The tank
// stands at the camera's target, so its eye distance follows the camera's distance.
TEST_F(SelectionMarkersTest, TheFrameShrinksWithDistanceAndTheBadgeStopsAtFourteenCells) {
  TUnit* tank = NewUnit("Tank", kLocal);
  tank->position.z = Cell(CurrentCamera.height);
  const auto widthAt = [&](float distance, bool badge) {
    CurrentCamera.distance = distance;
    render_world_test::DriverRecorder recorder;
    if (badge) {
      DrawOwnUnitBadge(*tank, 0);
    } else {
      DrawSelectionFrame(*tank, 1, 0, 0, 1, kMarkerSelectedFrame, 0, -1, -1);
    }
    float left = 1e9f, right = -1e9f;
    for (const DrawnShape& s : recorder.shapes) left = std::min(left, s.x[0]), right = std::max(right, s.x[1]);
    return right - left;
  };
  EXPECT_NEAR(widthAt(4.0f, false) / widthAt(8.0f, false), 2.0f, 0.05f);
  EXPECT_NEAR(widthAt(30.0f, true), widthAt(60.0f, true), 0.01f);
  EXPECT_NEAR(widthAt(3.0f, true) / widthAt(6.0f, true), 2.0f, 0.01f);
  EXPECT_GT(widthAt(6.0f, true), widthAt(30.0f, true));
}

TEST_F(SelectionMarkersTest, TheBadgeShowsTheRaceOrTheCrewDigitWithTheUnitTypeIcon) {
  TUnit* tank = NewUnit("Tank", kLocal);
  tank->crewCount = 13;
  render_world_test::DriverRecorder recorder;
  DrawOwnUnitBadge(*tank, 1);
  ASSERT_EQ(recorder.shapes.size(), 2u);
  EXPECT_FLOAT_EQ(Texel(recorder.shapes[0].u[0]), 12.0f * 3 + 0.5f);
  EXPECT_NE(recorder.shapes[1].image, recorder.shapes[0].image) << "icon 5 of the unit-type atlas";
  EXPECT_NE(recorder.shapes[1].image, nullptr);
  EXPECT_FLOAT_EQ(recorder.shapes[1].u[0], 0.25f);
  EXPECT_FLOAT_EQ(recorder.shapes[1].v[0], 1.0f / 6.0f);
  EXPECT_FLOAT_EQ(recorder.shapes[1].x[0], recorder.shapes[0].x[1]);
}

// Hostile values: no mesh, no anchor slots, a weapon in a seat, zero maxima, an anchor behind
// the eye. Nothing divides by zero and nothing leaves the screen's reach.
TEST_F(SelectionMarkersTest, DegenerateObjectsDrawFiniteSpritesOrNothing) {
  TUnit* bare = NewUnit("Tank", kLocal);
  bare->SetMesh(0, nullptr);
  bare->maxHitPoints = 0, bare->maxAmmo = 0, bare->ammo = 3;
  bare->seats[0] = NewUnit("Tank", kLocal);  // not a human: an empty seat
  THuman* ghost = NewHuman();
  ghost->record = nullptr;  // no record, no maximum health
  bare->seats[1] = ghost;
  const auto shapes = DrawFrame(*bare);
  EXPECT_FALSE(shapes.empty());
  for (const DrawnShape& s : shapes)
    for (const float value : {s.x[0], s.x[1], s.y[0], s.y[1], s.u[0], s.u[1], s.v[0], s.v[1]})
      EXPECT_TRUE(std::isfinite(value));
  EXPECT_TRUE(Where(shapes, 114).empty()) << "no health bar without a maximum";
  EXPECT_TRUE(Where(shapes, 93).empty()) << "no ammunition without a maximum";
  TUnit* behind = NewUnit("Tank", kLocal, 30.0f, 50.0f);  // the eye looks towards -y
  CCamera::SetPosition(CurrentCamera, 30.0f, 30.0f, 10.0f, 0.0f, 1.2f, 1);
  EXPECT_TRUE(DrawFrame(*behind).empty());
  render_world_test::DriverRecorder recorder;
  DrawOwnUnitBadge(*behind, 0);
  EXPECT_TRUE(recorder.shapes.empty());
}

// The captured vehicle: its model and its frame in the former owner's colour for that owner's
// friends, in the new owner's for everyone else.
TEST_F(SelectionMarkersTest, ACapturedVehicleShowsItsFormerOwnersColourToThatOwnersFriendsOnly) {
  TUnit* captured = NewUnit("Tank", kEnemy);
  captured->capturedFrom = kAlly;
  captured->flags |= kFlagSelected;
  struct Case {
    i32 viewer;
    u16 friends;
    u32 colour;
  } cases[] = {{kLocal, 1u << kLocal | 1u << kAlly, 4}, {kAlly, 1u << kLocal | 1u << kAlly, 4},
               {kEnemy, 1u << kEnemy, 6}, {5, 1u << 5, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.viewer);
    frame.local = c.viewer == 5 ? nullptr : Player(c.viewer);
    if (c.viewer == 5) AddSlot(5, 8, 1, c.friends), frame.local = Player(5);
    VisibleObjects.SetSize(0);
    VisibleObjects.Add(captured);
    scene::Drawn().clear();
    CRefPtr<CGeneric> pick;
    DrawVisibleObjects(&pick);
    ASSERT_EQ(scene::Drawn().size(), 1u);
    EXPECT_EQ(scene::Drawn()[0].frameCode >> 12 & 0xFFF, c.colour) << "the model";
    render_world_test::DriverRecorder recorder;
    DrawSelectionMarkers(nullptr);
    const auto bars = FrameBars(recorder.shapes);
    ASSERT_FALSE(bars.empty());
    EXPECT_FLOAT_EQ(Texel(bars[0].u[0]), float(c.colour) + 0.5f) << "the frame";
  }
  VisibleObjects.SetSize(0);
}

}  // namespace
