// The world map in a campaign game on the front end's 640 x 480 screen: the meshes of the
// picture number, which missions get a marker and a row, the rows a description wraps into, the
// ring's and the camera's moves after a selection, and what the closing hands to the campaign.
#include "frontend_screens/world_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front_end_fixture.h"
#include "frontend_screens/description_wrap.h"
#include "frontend_screens/world_map_campaign.h"
#include "screens_fixture.h"
#include "support/scoped_service.h"
#include "ui/anim_button.h"
#include "ui/combo_box.h"
#include "ui/input_system.h"
#include "ui/interface_meshes.h"
#include "ui/list_box.h"

namespace world_map_test {

// Drives the world map window through the messages a player's actions would send, and checks the
// globals and stubs it leaves behind. The first three tests call the naming, marker and wrapping
// functions directly. The others use a fixture that puts stubs in the campaign, session and shell
// slots: Open raises the request flag and runs the scene update, Select picks a row, and Tick
// sends the timer message that carries a selection or drag out. Results are read from
// MissionSceneFlags, WorldMapMotion, the yaw and pitch, and the choices the campaign stub records.
constexpr float kPi = 3.14159265f;
// Both switches together offer a mission by themselves; switch A alone does so only while
// WorldMapShowAll is set.
constexpr u32 kOffered = kWorldMapSwitchA | kWorldMapSwitchB;

// The tests fill this by position, so the order of the fields matters: state, longitude, latitude,
// description, title.
struct TMission {
  u32 state = kOffered;
  // In whole degrees; the window turns them into radians.
  i32 longitude = 0, latitude = 0;
  std::u16string description;
  std::string title;
};

// The campaign as a plain table that tests edit between openings.
class TCampaign : public IWorldMapCampaign {
 public:
  bool WorldMapRequested() override { return requested; }
  i32 Difficulty() override { return difficulty; }
  void SetDifficulty(i32 d) override { difficulty = d; }
  u32 PictureNumber() override { return picture; }
  i32 MissionCount() override { return i32(missions.size()); }
  bool GetMission(i32 index, CWorldMapEntry& entry) override {
    // An index outside the table leaves the entry untouched and returns false.
    if (index < 0 || index >= MissionCount()) return false;
    const TMission& m = missions[size_t(index)];
    entry.state = m.state;
    entry.longitude = m.longitude, entry.latitude = m.latitude;
    entry.description = CWideString(m.description.c_str());
    entry.titleKey = CNarrowString(m.title.c_str());
    return true;
  }
  // Appending keeps a missing call distinct from a wrong one: an empty list means that nothing was
  // handed over. The index is the mission's place in the table, not its row.
  void ChooseMission(i32 index) override { chosen.push_back(index); }

  bool requested = true;
  i32 difficulty = 0;
  u32 picture = 0;
  std::vector<TMission> missions;
  std::vector<i32> chosen;
};

class TPausedSession : public screens_test::CModeSession {
 public:
  bool IsGamePaused() override { return paused; }
  bool paused = false;
};

// Every pause and resume, which the session then answers.
class TPausingShell : public front_end_test::TShell {
 public:
  // Keeps only a reference, so the session has to outlive the shell; the fixture declares it first
  // for that reason.
  explicit TPausingShell(TPausedSession& session) : session(session) {}
  bool SetLogicPaused(bool pause) override {
    pauses.push_back(pause);
    // Passed on to the session so that the next IsGamePaused agrees with the pause just made.
    session.paused = pause;
    return true;
  }
  TPausedSession& session;
  std::vector<bool> pauses;
};

class WorldMapTest : public front_end_test::FrontEndTest {
 protected:
  WorldMapTest() {
    // Outside a campaign the request opens nothing, so each window test depends on this mode.
    session.mode = kGameModeCampaign;
    // These are globals that outlive a test, so every test begins by putting them back to a known
    // state.
    MissionSceneFlags = 0;
    ChosenMission = PreviousMission = -1;
    WorldMapYaw = WorldMapPitch = 0.0f;
    WorldMapShowAll = 0;
    WorldMapMotion = CWorldMapMotion{};
    SetInterfaceMeshFrames(0);
  }
  ~WorldMapTest() override {
    // A test that stops at a failed assertion can leave the window open. It is closed here, in the
    // destructor's body, because the stubs and their slots still exist at this point.
    if (CDialog* map = WorldMapWindow()) map->EndDialog(-1);
    MissionSceneFlags = 0;
    WorldMapShowAll = 0;
  }

  // The request as the mission button leaves it, then the frame that opens the window.
  CDialog* Open() {
    // Added to the flags already there, so that state left by an earlier window in the same test
    // stays visible.
    MissionSceneFlags |= kSceneWorldMapWanted;
    EXPECT_EQ(UpdateMissionScenes(), 1);
    return WorldMapWindow();
  }
  template <class T>
  static T* Item(i32 id) {
    // Needs an open window. The cast gives null when the control is of another type or absent.
    return dynamic_cast<T*>(WorldMapWindow()->GetItem(id));
  }
  static void Select(i32 row) {
    // The row is set before the message is sent, so that the list and the message name the same
    // row.
    Item<CListBox>(kWorldMapMissionList)->SetCurSel(row);
    WorldMapWindow()->SendMessage(kListMessageChosen, kWorldMapMissionList, u32(row));
  }
  // One step of the map's motion; what a selection starts is checked only after a tick.
  static void Tick() { WorldMapWindow()->SendMessage(kDialogTimer, 0, 0); }

  // The order of these members matters: the stubs come before the slots that refer to them, so the
  // slots are destroyed first.
  TCampaign campaign;
  TPausedSession session;
  TPausingShell pausing{session};
  testing_support::ScopedService<IWorldMapCampaign> campaignSlot{worldMapCampaign, campaign};
  testing_support::ScopedService<ISessionState> sessionSlot{sessionState, session};
  testing_support::ScopedService<IInterfaceShell> pausingSlot{interfaceShell, pausing};
};

TEST(WorldMapMeshes, ThePictureNumberChoosesTheSetAndTheGlobe) {
  struct Case {
    u32 picture;
    const char *globe, *glow, *space, *background, *choose, *end;
  };
  // Two choices with different fallbacks: 9 and 255 go back to globe and glow 1, yet keep the
  // space and button meshes of picture 8.
  const Case cases[] = {
      {0, "NEXEARTH1", "NEXGLOW1", "NEXSPACE1", "NEXSTART", "NEXSTARTG", "NEXEND"},
      {5, "NEXEARTH5", "NEXGLOW5", "NEXSPACE1", "NEXSTART", "NEXSTARTG", "NEXEND"},
      {8, "NEXEARTH8", "NEXGLOW8", "NEXSPACE2", "NEXSTART8", "NEXSTARTG8", "NEXEND8"},
      {9, "NEXEARTH1", "NEXGLOW1", "NEXSPACE2", "NEXSTART8", "NEXSTARTG8", "NEXEND8"},
      {255, "NEXEARTH1", "NEXGLOW1", "NEXSPACE2", "NEXSTART8", "NEXSTARTG8", "NEXEND8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    const CWorldMapMeshNames names = WorldMapMeshNames(c.picture);
    EXPECT_STREQ(names.globe.Text(), c.globe);
    EXPECT_STREQ(names.glow.Text(), c.glow);
    EXPECT_STREQ(names.space.Text(), c.space);
    EXPECT_STREQ(names.buttonBackground.Text(), c.background);
    EXPECT_STREQ(names.chooseFace.Text(), c.choose);
    EXPECT_STREQ(names.endFace.Text(), c.end);
  }
}

TEST(WorldMapMarkers, TheStateAndTheSwitchesChooseTheMarker) {
  struct Case {
    u32 state;
    i32 showAll;
    const char* marker;  // null: none, and no row
  };
  // The low values outrank the switches: 1 with both switches gets its own marker, and 4 with both
  // gets none. 2 and 3 need no switch to be marked.
  const Case cases[] = {
      {kOffered, 0, "NEXMISSION1"},        {kWorldMapSwitchA, 0, nullptr},   {kWorldMapSwitchA, 1, "NEXMISSION1"},
      {1 | kOffered, 0, "NEXMISSION5"},    {2, 0, "NEXMISSION3"},            {3, 0, "NEXMISSION4"},
      {4 | kOffered, 0, nullptr},          {15, 1, "NEXMISSION1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " show-all " << c.showAll);
    WorldMapShowAll = c.showAll;
    const char* marker = MissionMarkerMesh(c.state);
    if (c.marker == nullptr) EXPECT_EQ(marker, nullptr);
    else EXPECT_STREQ(marker, c.marker);
    // A marker alone does not make a mission selectable: only NEXMISSION1 goes with an offered
    // one. The null test must come first, as a std::string cannot be built from null.
    EXPECT_EQ(IsMissionOffered(c.state), c.marker != nullptr && std::string(c.marker) == "NEXMISSION1");
  }
  // This test has no fixture to restore the global for the tests that follow.
  WorldMapShowAll = 0;
}

TEST(WorldMapDescription, LineFeedsAndWidthsMakeTheRows) {
  // Ten pixels a character, rows 45 pixels wide: four characters fit.
  const TextMeasure measure = [](const char16_t*, i32 length) { return 10 * length; };
  struct Case {
    std::u16string text;
    i32 width;
    std::vector<std::u16string> rows;
  };
  // An empty line makes an empty row, but a line feed at the very end adds none. "ab cd" would
  // measure 50 pixels against 45, so it breaks at the space, which is dropped.
  const Case cases[] = {
      {u"A\n\nB", 45, {u"A", u"", u"B"}},
      {u"A\n", 45, {u"A"}},
      {u"\nA", 45, {u"", u"A"}},
      {u"ab cd ef", 45, {u"ab", u"cd", u"ef"}},
      {u"abcdefghij", 45, {u"abcd", u"efgh", u"ij"}},  // a word wider than the row is cut
      {u"abc", 0, {u"a", u"b", u"c"}},                 // no width: a character a row
      {u"", 45, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    std::vector<std::u16string> rows;
    for (const CWideString& row : WrapDescription(CWideString(c.text.c_str()), c.width, measure))
      rows.emplace_back(row.Text());
    EXPECT_EQ(rows, c.rows);
  }
  // A font that measures nothing still ends.
  EXPECT_EQ(WrapDescription(CWideString(u"a b"), 45, [](const char16_t*, i32) { return 0; }).size(), 1u);
}

TEST_F(WorldMapTest, OnlyOfferedMissionsGetARowAndShowAllOffersEvery) {
  // The second mission has switch A only, so it joins the list and the globe on the second pass
  // alone.
  campaign.missions = {{kOffered, 10, 20, u"", "translateDialogButtonCancel"}, {kWorldMapSwitchA, 30, 40, u"", ""}};
  for (i32 showAll : {0, 1}) {
    SCOPED_TRACE(showAll);
    WorldMapShowAll = showAll;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Item<CListBox>(kWorldMapMissionList)->GetCount(), showAll ? 2 : 1);
    // Nothing is selected yet, so the globe holds the markers without a ring.
    EXPECT_EQ(Item<CAnimButton>(kWorldMapGlobe)->GetAnimationCount(), showAll ? 2 : 1);
    WorldMapWindow()->SendMessage(kDialogKeyDown, 0, 0x1B);
    EXPECT_EQ(WorldMapWindow(), nullptr);
  }
  EXPECT_TRUE(campaign.chosen.empty()) << "Esc hands nothing to the campaign";
}

TEST_F(WorldMapTest, TheFirstSelectionPlacesTheRingAndLaterOnesMoveIt) {
  campaign.missions = {{kOffered, 90, 0, u"A\n\nB", ""}, {kOffered, 0, 20, u"C", ""}};
  ASSERT_NE(Open(), nullptr);
  Select(0);
  EXPECT_EQ(Item<CListBox>(kWorldMapDescription)->GetCount(), 3);
  Tick();
  // Longitudes run backwards from a full turn: 90 degrees becomes 2 pi - pi/2, about 4.712.
  const float first = 2 * kPi - kPi / 2;
  EXPECT_FLOAT_EQ(WorldMapMotion.ringLongitude, first);
  // With no earlier place to come from, the ring is set straight on its target and neither motion
  // flag is raised.
  EXPECT_EQ(MissionSceneFlags & (kSceneRingLongitude | kSceneRingLatitude), 0u);
  EXPECT_NE(MissionSceneFlags & kSceneMeshFrames, 0u);
  EXPECT_EQ(MeshFrameCounter, 1);
  EXPECT_EQ(Item<CAnimButton>(kWorldMapGlobe)->GetAnimationCount(), 3) << "two markers and the ring";
  // The frames then play up to 12 and come to rest on 0.
  for (i32 frame = 2; frame <= 12; ++frame) {
    UpdateMissionScenes();
    EXPECT_EQ(InterfaceMeshFrames[3], frame);
  }
  UpdateMissionScenes();
  EXPECT_EQ(MeshFrameCounter, 0);
  EXPECT_EQ(MissionSceneFlags & kSceneMeshFrames, 0u);

  Select(1);
  Tick();
  // From 3/2 pi to 0 (2 pi) the shorter way is up by a half turn: a tenth of it a step.
  EXPECT_NEAR(WorldMapMotion.ringLongitudeStep, 0.1f * (kPi / 2), 1e-5);
  // The tick that starts the move also makes its first step: 4.712 + 0.157 = 4.869.
  EXPECT_NEAR(WorldMapMotion.ringLongitude, first + 0.1f * (kPi / 2), 1e-5);
  EXPECT_NE(MissionSceneFlags & kSceneRingLongitude, 0u);
  // The frames wait while the ring is still on its way.
  EXPECT_EQ(MissionSceneFlags & kSceneMeshFrames, 0u);
  // The bound makes a ring that never arrives fail the checks below instead of looping forever;
  // ten steps of a tenth cover the way.
  for (i32 i = 0; i < 20 && (MissionSceneFlags & (kSceneRingLongitude | kSceneRingLatitude)); ++i) Tick();
  // The ring travels up to 2 pi, and the arrival is stored as the equal angle 0.
  EXPECT_FLOAT_EQ(WorldMapMotion.ringLongitude, 0.0f);
  EXPECT_NE(MissionSceneFlags & kSceneMeshFrames, 0u) << "the frames start when the ring arrives";
  // Selecting the chosen row again changes nothing.
  Select(1);
  EXPECT_EQ(MissionSceneFlags & kSceneNewSelection, 0u);
}

TEST_F(WorldMapTest, ACloseTargetTurnsNoCamera) {
  // The mission at longitude 0 puts the yaw target at pi; latitude 30 degrees the pitch at pi/6.
  struct Case {
    float yaw, pitch;
    i32 latitude;
    bool turnsYaw, turnsPitch;
  };
  // Yaw and pitch have different limits. A yaw 0.7 away stays put, while a pitch pi/6, about
  // 0.524, away turns; from 0.4 only 0.124 is left, and it stays.
  const Case cases[] = {
      {kPi - 0.5f, 0.0f, 0, false, false},
      {kPi + 0.7f, 0.0f, 0, false, false},
      {0.0f, 0.0f, 0, true, false},
      {kPi, 0.0f, 30, false, true},
      {kPi, 0.4f, 30, false, false},
  };
  campaign.missions = {{kOffered, 0, 0, u"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.yaw << " " << c.pitch << " " << c.latitude);
    campaign.missions[0].latitude = c.latitude;
    WorldMapYaw = c.yaw, WorldMapPitch = c.pitch;
    ASSERT_NE(Open(), nullptr);
    Select(0);
    Tick();
    EXPECT_EQ((MissionSceneFlags & kSceneCameraYaw) != 0, c.turnsYaw);
    EXPECT_EQ((MissionSceneFlags & kSceneCameraPitch) != 0, c.turnsPitch);
    // The third case leaves a yaw turn under way and the fourth expects none, so a turn must not
    // survive closing and reopening.
    WorldMapWindow()->EndDialog(-1);
  }
}

TEST_F(WorldMapTest, ChooseHandsTheOfferedMissionAndTheDifficulty) {
  // The first mission is not offered, which makes row and table index differ: row 0 is mission 1.
  campaign.missions = {{kWorldMapSwitchA, 0, 0, u"", ""}, {kOffered, 0, 0, u"", ""}};
  struct Case {
    i32 difficulty, shownRow, pickedRow;
  };
  // A difficulty of 5 shows as row 2, while -1 shows no row. A box left without a row hands back
  // -1.
  for (const Case& c : {Case{5, 2, 1}, Case{-1, -1, 1}, Case{0, 0, -1}}) {
    SCOPED_TRACE(c.difficulty);
    campaign.difficulty = c.difficulty;
    campaign.chosen.clear();
    ASSERT_NE(Open(), nullptr);
    CComboBox* box = Item<CComboBox>(kWorldMapDifficulty);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetList()->GetCurSel(), c.shownRow);
    WorldMapWindow()->SendMessage(kDialogCommand, kWorldMapChoose, 0);
    ASSERT_NE(WorldMapWindow(), nullptr) << "no row chosen: the button does nothing";
    Select(0);
    box->SetCurSel(c.pickedRow);
    WorldMapWindow()->SendMessage(kDialogCommand, kWorldMapChoose, 0);
    EXPECT_EQ(WorldMapWindow(), nullptr);
    EXPECT_EQ(campaign.chosen, std::vector<i32>{1}) << "row 0 is the second mission of the table";
    EXPECT_EQ(campaign.difficulty, c.pickedRow);
    // With the request flag still set, the next scene update would open the map again.
    EXPECT_EQ(MissionSceneFlags & (kSceneWorldMapWanted | kSceneWorldMapWindow), 0u);
  }
}

TEST_F(WorldMapTest, ItResumesOnlyAGameItPaused) {
  campaign.missions = {{kOffered, 0, 0, u"", ""}};
  for (bool pausedBefore : {false, true}) {
    SCOPED_TRACE(pausedBefore);
    session.paused = pausedBefore;
    pausing.pauses.clear();
    ASSERT_NE(Open(), nullptr);
    WorldMapWindow()->SendMessage(kDialogCommand, kWorldMapCancel, 0);
    EXPECT_EQ(WorldMapWindow(), nullptr);
    EXPECT_EQ(session.paused, pausedBefore);
    // The calls are compared as well as the final state, since a needless pause and resume would
    // end in the same state.
    EXPECT_EQ(pausing.pauses, (pausedBefore ? std::vector<bool>{} : std::vector<bool>{true, false}));
  }
  EXPECT_TRUE(campaign.chosen.empty());
}

// A right drag over the globe turns the camera by the cursor's move and holds the cursor still;
// outside the globe, or without the button, nothing turns.
TEST_F(WorldMapTest, ARightDragOverTheGlobeTurnsTheCamera) {
  ASSERT_NE(Open(), nullptr);
  const UIRect globe = Item<CAnimButton>(kWorldMapGlobe)->rect;
  const i32 cx = (globe.left + globe.right) / 2, cy = (globe.top + globe.bottom) / 2;
  struct Case {
    u8 buttons;
    i32 fromX, fromY, dx, dy;
    float yaw, pitch;
  };
  // A drag of 600 pixels is worth pi, so 60 pixels turn the yaw by about 0.314. In the second case
  // -0.314 becomes 5.969, and a pitch of -pi/2 is cut to -pi/4.
  const Case cases[] = {
      {kInputRightButton, cx, cy, 60, 30, 60 * kPi / 600, 30 * kPi / 600},
      // The yaw comes round into 0..2 pi, the pitch is held at -pi/4.
      {kInputRightButton, cx, globe.bottom - 5, -60, -300, 2 * kPi - 60 * kPi / 600, -kPi / 4},
      {0, cx, cy, 60, 30, 0.0f, 0.0f},
      {kInputRightButton, globe.right + 5, cy, 60, 30, 0.0f, 0.0f},
  };
  const CInputCursorPos saved = InputCursorPos;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy << " buttons " << int(c.buttons));
    WorldMapYaw = WorldMapPitch = 0.0f;
    InputKeyState = 0;
    // The cursor position is kept in eighths of a pixel, hence the factor 8.
    InputCursorPos = CInputCursorPos{c.fromX * 8, c.fromY * 8, 0};
    // This tick, with no button down, lets the map see the starting position; the next one
    // measures the move from it.
    Tick();
    InputKeyState = c.buttons;
    InputCursorPos = CInputCursorPos{(c.fromX + c.dx) * 8, (c.fromY + c.dy) * 8, 0};
    Tick();
    EXPECT_NEAR(WorldMapYaw, c.yaw, 1e-5);
    EXPECT_NEAR(WorldMapPitch, c.pitch, 1e-5);
    if (c.yaw != 0.0f) {
      EXPECT_EQ(InputCursorPos.x, c.fromX * 8) << "the cursor stays where the drag began";
    }
  }
  InputKeyState = 0;
  InputCursorPos = saved;
}

// The renderer's answer for each marker it draws: under the cursor when its longitude is hit's.
class THitMeshes : public IInterfaceMeshes {
 public:
  bool BeginInterfaceMeshes() override { return true; }
  u32 DrawInterfaceAnimation(CRefCounted*, const float p[kInterfaceAnimationParameters]) override {
    // The first parameter is the marker's longitude in radians; the tolerance absorbs rounding
    // between the test's conversion and the window's.
    return p[0] > hit - 1e-4f && p[0] < hit + 1e-4f ? 1 : 0;
  }
  float hit = -1.0f;
};

// A click on the glow selects the offered mission whose marker the globe last drew under the
// cursor, counted among the offered ones; a hit on a mission not offered, or none, selects
// nothing.
TEST_F(WorldMapTest, AClickOnTheGlowSelectsTheMarkerUnderTheCursor) {
  // The mission ahead of the offered ones has no marker, so longitude 50 is row 1 but mission 2.
  campaign.missions = {{kWorldMapSwitchA, 10, 0, u"", ""}, {kOffered, 30, 0, u"", ""}, {kOffered, 50, 0, u"", ""}};
  THitMeshes meshes;
  testing_support::ScopedService<IInterfaceMeshes> meshSlot{interfaceMeshes, meshes};
  struct Case {
    i32 hitLongitude;  // -1: none
    i32 row, chosen;
  };
  for (const Case& c : {Case{50, 1, 2}, Case{30, 0, 1}, Case{10, -1, -1}, Case{-1, -1, -1}}) {
    SCOPED_TRACE(c.hitLongitude);
    ASSERT_NE(Open(), nullptr);
    // Marker angles lie within a full turn, so -100 matches none of them. Longitude 50 becomes
    // about 5.411.
    meshes.hit = c.hitLongitude < 0 ? -100.0f : 2 * kPi - float(c.hitLongitude) * kPi / 180;
    // The hit is noted while the globe is drawn, so drawing has to come before the click.
    Item<CAnimButton>(kWorldMapGlobe)->Render(0);
    WorldMapWindow()->SendMessage(kDialogCommand, kWorldMapGlow, 0);
    EXPECT_EQ(Item<CListBox>(kWorldMapMissionList)->GetCurSel(), c.row);
    // The last two cases follow successful choices, so -1 here also shows that the earlier choice
    // was not carried into the new window.
    EXPECT_EQ(ChosenMission, c.chosen);
    WorldMapWindow()->EndDialog(-1);
    campaign.chosen.clear();
  }
}

TEST_F(WorldMapTest, OutsideACampaignNothingOpens) {
  session.mode = kGameModeSinglePlayer;
  // Raised by hand because Open expects the update to return 1, whereas here it must return 0.
  MissionSceneFlags |= kSceneWorldMapWanted;
  EXPECT_EQ(UpdateMissionScenes(), 0);
  EXPECT_EQ(WorldMapWindow(), nullptr);
}

}  // namespace world_map_test
