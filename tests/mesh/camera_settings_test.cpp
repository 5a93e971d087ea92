// Camera settings files, the camera commands and scripted moves.
#include "mesh/camera_settings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "camera_fixture.h"
#include "core/console.h"
#include "core/trace_log.h"
#include "mesh/camera_console.h"
#include "mesh/camera_motion.h"
#include "objects/map_object.h"
#include "platform/host_info.h"
#include "support/mesh_files.h"
#include "support/scoped_service.h"
#include "support/temp_folder.h"

namespace {

using CameraSettingsTest = CameraWorldTest;
using testing_support::TempFolder;

constexpr const char* kSettingsName = "Interface\\Camera.dat";

// The archive is gone when this returns, so the loader must have taken everything it needs into
// the settings table during the call. The result is the loader's success flag, not a number of
// records.
i32 LoadSettingsText(const std::string& text) {
  fixture::MeshArchive archive;
  archive.Put(kSettingsName, text).Mount();
  return LoadCameraSettings(kSettingsName);
}

// Key names match whatever their case ("forceh" sets ForceH), a whole-number setting drops its
// fraction (1.7 becomes 1), and a word after "Camera" in a header is accepted. The first section
// goes into the live variables on loading; later ones wait in the table until they are applied by
// index.
TEST_F(CameraSettingsTest, SectionsBecomeRecordsAndRecordZeroApplies) {
  const std::string text =
      "// camera settings\nCamera\n{\nFriction 0.5\nFrictionH 0.3\nforceh 0.09\nForce 0.2\n"
      "ViewAngleAuto 1.7\n}\n\nCamera auto\n{\nZoomMax 44\n}\nend\n";
  ASSERT_EQ(LoadSettingsText(text), 1);
  ASSERT_EQ(CameraSettingsTable.GetSize(), 2);
  EXPECT_FLOAT_EQ(Friction, 0.5f);
  EXPECT_FLOAT_EQ(FrictionH, 0.3f);
  EXPECT_FLOAT_EQ(ForceH, 0.09f);
  EXPECT_FLOAT_EQ(Force, 0.2f);
  EXPECT_EQ(ViewAngleAuto, 1);
  // Keys a section leaves out come from the variables as they were, not from section 0.
  EXPECT_FLOAT_EQ(CameraSettingsTable[1].friction, 0.4f);
  EXPECT_FLOAT_EQ(CameraSettingsTable[1].zoomMax, 44.0f);
  EXPECT_EQ(ApplyCameraSettings(1), 1);
  EXPECT_FLOAT_EQ(ZoomMax, 44.0f);
  // The table holds records 0 and 1, so 2 is the first index past the end. A refused index reports
  // 0.
  EXPECT_EQ(ApplyCameraSettings(2), 0);
  EXPECT_EQ(ApplyCameraSettings(-1), 0);
}

// Sections that were complete before the error stay in the table, but record 0 is applied only
// when the whole file has been read well. That is why the first row leaves one record and still
// expects the old Friction. An unfinished section leaves no record.
TEST_F(CameraSettingsTest, BrokenFilesApplyNothing) {
  struct Case {
    const char* what;
    const char* text;
    i32 want, records;
  } cases[] = {
      {"a bad line inside a section", "Camera\n{\nFriction 0.9\n}\nCamera\n{\nWobble 3\n}\n", 0, 1},
      {"a section without its end", "Camera\n{\nFriction 0.9\n", 0, 0},
      {"no header", "Kamera\n{\nFriction 0.9\n}\n", 0, 0},
      {"no brace, then no section", "Camera\nFriction 0.9\n}\n", 0, 0},
  };
  for (const Case& c : cases) {
    // Friction goes back to its starting 0.4, so a row that wrongly applied its 0.9 could not hide
    // behind an earlier row.
    ResetCameraVariables();
    EXPECT_EQ(LoadSettingsText(c.text), c.want) << c.what;
    EXPECT_EQ(CameraSettingsTable.GetSize(), c.records) << c.what;
    EXPECT_FLOAT_EQ(Friction, 0.4f) << c.what;
  }
  EXPECT_EQ(LoadCameraSettings("Interface\\Missing.dat"), 0);
}

TEST_F(CameraSettingsTest, SetCameraCommandConvertsFineUnitsAndBytes) {
  CCamera& camera = NewCamera();
  const i32 rect[4] = {0, 0, 1024, 768};
  // The command reaches the camera through the current view, so a view that names camera 0 has to
  // exist and be current.
  ViewTable.SetSize(1);
  CCamera::SetViewRectByIndex(0, rect, 0);
  CurrentViewIndex = 0;
  // Positions are in 1/256 cell and angles in 1/256 turn: 2560 is cell 10, 1280 is cell 5, 64 is a
  // quarter turn (1.5708) and 32 an eighth (0.7854). The distance is in whole cells.
  EXPECT_EQ(SetCurrentCameraCommand("2560,1280,10,64,32"), 1);
  EXPECT_FLOAT_EQ(camera.x, 17.0f);  // cell 10 lies in the border
  // Without the border the lowest allowed cell drops from 17 to 1, so the same command now reaches
  // 10 and 5.
  world->borderWidth = 0;
  EXPECT_EQ(SetCurrentCameraCommand("2560,1280,10,64,32"), 1);
  EXPECT_FLOAT_EQ(camera.x, 10.0f);
  EXPECT_FLOAT_EQ(camera.y, 5.0f);
  EXPECT_FLOAT_EQ(camera.distance, 10.0f);
  EXPECT_NEAR(camera.yaw, 64 * 3.1415925f / 128, 1e-6);
  EXPECT_NEAR(camera.requestedPitch, 32 * 3.1415925f / 128, 1e-6);
  // Too few numbers, a separator other than a comma, empty text and a field that is no number all
  // refuse the command.
  for (const char* bad : {"1,2,3,4", "1;2;3;4;5", "", "a,2,3,4,5"})
    EXPECT_EQ(SetCurrentCameraCommand(bad), 0) << bad;
  SetCurrentPerspective("  3.5");
  EXPECT_FLOAT_EQ(camera.perspective, 3.5f);
  // Text that is no number counts as 0 here and replaces the 3.5; unlike the position command,
  // nothing is refused.
  SetCurrentPerspective("none");
  EXPECT_FLOAT_EQ(camera.perspective, 0.0f);
}

// From yaw 6.0 to 0.5 direction 1 goes up through the full turn, 0.5 + 6.28318 - 6.0 = 0.78318,
// and direction 0 goes down by 5.5. The move is cut into equal steps: x from 30 to 20 in 10 steps
// is -1 per step. A -1 target keeps that value, as in SetPosition.
TEST_F(CameraSettingsTest, MovesTurnTheAskedWayAndArrive) {
  struct Case {
    i32 direction;
    float turn;
  } cases[] = {{1, 0.78318f}, {0, -5.5f}};
  for (const Case& c : cases) {
    CameraTable.RemoveAll();
    CCamera& camera = NewCamera();
    CCamera::SetPosition(camera, -1.0f, -1.0f, -1.0f, 6.0f, -1.0f, 1);
    CCamera::StartMove(camera, 10, 20.0f, -1.0f, 15.0f, 0.5f, -1.0f, c.direction);
    EXPECT_NEAR(camera.moveStep[3] * 10.0f, c.turn, 1e-4) << c.direction;
    EXPECT_NEAR(camera.moveStep[0], -1.0f, 1e-5);
    // Ten steps use up the move exactly. The upward turn passes 6.28318 on the way and must be
    // wrapped to end at 0.5.
    for (i32 i = 0; i < 10; ++i) CCamera::StepAll();
    EXPECT_EQ(camera.moving, 0) << c.direction;
    EXPECT_FLOAT_EQ(camera.x, 20.0f);
    EXPECT_FLOAT_EQ(camera.distance, 15.0f);
    EXPECT_NEAR(camera.yaw, 0.5f, 1e-4) << c.direction;
  }
}

// A flight's end is logged once, at the step that lands it, with where it landed; a jump of no
// steps is no flight and logs nothing.
TEST_F(CameraSettingsTest, TheTraceLogTellsWhereAFlightEndedOnce) {
  TempFolder folder;
  // Any log already open is closed before the folder changes, so that the lines of this test go to
  // the temporary folder.
  CloseTraceLog();
  SetTraceLogFolder(folder.Game().c_str());
  CCamera& camera = NewCamera();
  CCamera::StartMove(camera, 0, 12.0f, 14.0f, -1.0f, -1.0f, -1.0f, 1);
  CCamera::StartMove(camera, 4, 20.0f, 25.0f, 15.0f, -1.0f, -1.0f, 1);
  // Three of the four steps are done, so the flight must still be under way. The next loop lands
  // it with its first step and runs two more, which must not log the landing again.
  for (i32 i = 0; i < 3; ++i) CCamera::StepAll();
  EXPECT_EQ(camera.moving, 1);
  for (i32 i = 0; i < 3; ++i) CCamera::StepAll();
  // The log is closed before the file is read, and the folder setting is dropped before the
  // temporary folder goes away.
  CloseTraceLog();
  SetTraceLogFolder(nullptr);
  EXPECT_EQ(TempFolder::ReadText(folder.Host(platform::ComputerName() + "-Trace.txt")),
            "Camera flight ended at 20.00, 25.00, distance 15.00\r\n");
}

TEST_F(CameraSettingsTest, AZeroStepMoveJumpsWithoutMoveState) {
  CCamera& camera = NewCamera();
  ViewTable.SetSize(1);
  ViewTable[0].camera = 0;
  CurrentViewIndex = 0;
  // A step count of 0 or less jumps at once. 5120 and 6400 are cells 20 and 25.
  for (i32 steps : {0, -3}) {
    EXPECT_EQ(MoveCurrentCameraCommand(("5120,6400,20,0,0," + std::to_string(steps) + ",1").c_str()), 1);
    EXPECT_EQ(camera.moving, 0);
    EXPECT_EQ(camera.stepsLeft, 0);
    EXPECT_FLOAT_EQ(camera.x, 20.0f);
    EXPECT_FLOAT_EQ(camera.y, 25.0f);
    // Dividing the way to go by a count of 0 would leave NaN in the steps; the second pass starts
    // at the target, where the way itself is 0 as well.
    for (float step : camera.moveStep) EXPECT_FALSE(std::isnan(step));
  }
  // The move command needs seven numbers, the last being the direction; six are refused.
  EXPECT_EQ(MoveCurrentCameraCommand("1,2,3,4,5,6"), 0);
}

// The arguments are a frame's clock count and the clock's counts per second. There are 20 ticks to
// a second, so half a second gives 10. Two seconds would give 40 but are held at 20, which keeps a
// long pause from throwing the camera far away.
TEST_F(CameraSettingsTest, SmoothingScrollsByTheFrameTimeInTicks) {
  EXPECT_FLOAT_EQ(CameraFrameTicks(2'000'000'000, 1'000'000'000), 20.0f);
  EXPECT_FLOAT_EQ(CameraFrameTicks(500'000'000, 1'000'000'000), 10.0f);
  EXPECT_FLOAT_EQ(CameraFrameTicks(0, 1'000'000'000), 0.0f);
  CCamera& camera = NewCamera();
  ViewTable.SetSize(1);
  ViewTable[0].camera = 0;
  CCamera::PushView(0, 1.0f, 0.0f);
  EXPECT_FLOAT_EQ(camera.scrollVelocityRight, 0.12f);
  SmoothCameras(10.0f);
  // The velocity is cells per tick: 0.12 over 10 ticks moves x from 30 to 31.2.
  EXPECT_NEAR(camera.x, 31.2f, 1e-5);  // yaw 0: right is +x
  // A push of 0 lets the scrolling run out: the velocity drops to 0.6 of itself per call. Once it
  // is tiny, as 0.0006 is here, it is set to exactly 0, so the exact comparison below holds.
  CCamera::PushView(0, 0.0f, 0.0f);
  EXPECT_NEAR(camera.scrollVelocityRight, 0.12f * 0.6f, 1e-6);
  camera.scrollVelocityRight = 0.001f;
  CCamera::PushView(0, 0.0f, 0.0f);
  EXPECT_EQ(camera.scrollVelocityRight, 0.0f);
}

// The local player sees what its mask says and has one object selected.
class SelectingPlayer : public ICameraPlayer {
 public:
  u16 LocalVisionMask() override { return mask; }
  CGeneric* TakeSelectionLead() override { return lead; }
  u16 mask = 1;
  CGeneric* lead = nullptr;
};

// Following takes over the target: the SetPosition calls below ask to keep everything, yet the
// camera goes to the unit at 20, 25. The turning form also takes the unit's direction, 64 of 256
// steps, a quarter turn.
TEST_F(CameraSettingsTest, FollowingTheSelectionMovesTurnsAndLetsGo) {
  SelectingPlayer player;
  testing_support::ScopedService<ICameraPlayer> served(cameraPlayer, player);
  CCamera& camera = NewCamera();
  ViewTable.SetSize(1);
  ViewTable[0].camera = 0;
  CurrentViewIndex = 0;
  EXPECT_EQ(FollowSelection(), 0);  // nothing selected
  auto* unit = new CMapObject;
  unit->flags |= 2 | 4;
  // The unit is seen while its mask shares a bit with the player's. Both start at 1; setting the
  // player's to 2 below leaves no common bit, and the next SetPosition drops the object.
  unit->visibleMask = 1;
  unit->position = {u16(20 * 256), u16(25 * 256), u16(0xE000 | 1024)};
  unit->angles.values[0] = 64;
  player.lead = unit;
  EXPECT_EQ(FollowSelectionTurning(), 1);
  // The snap brings the height to the unit's in one call: the top three bits of its z are ignored,
  // and 1024 / 256 is 4.
  camera.snapHeight = 1;
  CCamera::SetPosition(camera, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, 1);
  EXPECT_FLOAT_EQ(camera.x, 20.0f);
  EXPECT_FLOAT_EQ(camera.y, 25.0f);
  EXPECT_NEAR(camera.yaw, 1.5708f, 1e-4);
  EXPECT_FLOAT_EQ(camera.height, 4.0f);  // the object's 13-bit height
  player.mask = 2;  // no longer seen: let go
  CCamera::SetPosition(camera, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, 1);
  EXPECT_EQ(camera.followedObject.Get(), nullptr);
  // This gives back the reference from creating the unit; the camera has let go of its own by now.
  unit->Release();
}

TEST_F(CameraSettingsTest, AllTwentyFiveEntriesRegisterInOrder) {
  ResetConsole();
  EXPECT_EQ(RegisterCameraConsoleEntries(), kCameraConsoleEntryCount);
  EXPECT_EQ(cameraConsoleRegistered, 1);
  EXPECT_EQ(Console().GetEntryCount(), kCameraConsoleEntryCount);
  EXPECT_EQ(Console().GetEntry(24)->GetKind(), Console().FindEntry("SetCameraPerspective")->GetKind());
  // The entries are still there from the first call, so registering again fails, and the failure
  // also clears the registered flag.
  EXPECT_EQ(RegisterCameraConsoleEntries(), 0);
  EXPECT_EQ(cameraConsoleRegistered, 0);
  // The console is shared by the whole program, so it is emptied again for the tests that follow.
  ResetConsole();
}

}  // namespace
