// The options dialog: the pages each game mode gets, OK on an untouched dialog, the linked
// gamma sliders and the timer that applies them, the autosave arrows' limits, the relayout that
// only a changed bar position asks for, and Cancel, which takes back the previewed volumes;
// the profile is saved on either way out.
#include "frontend_screens/options_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "audio/playing_sounds.h"
#include "front_end_fixture.h"
#include "frontend/front_end_state.h"
#include "frontend/front_end_text.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/in_game_menu.h"
#include "frontend_screens/options_state.h"
#include "gamedata/session_state.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "mesh/camera.h"
#include "platform/gfx_null.h"
#include "render/display_gamma.h"
#include "render/render_device.h"
#include "ui/button.h"
#include "ui/tab_control.h"

namespace options_dialog_test {

// Runs the options dialog through the messages its controls would send and checks the live
// settings behind it. Opening it fills a record, seen through EditedOptions, and the pages that
// the session's game mode allows. Command 1 is OK and applies the record, while command 2 is
// Cancel and puts previewed values back. Doubles of the session, profile, interface and screen
// services choose the mode and record what the dialog asks of them. Volumes, gamma and interface
// bits are global, so the fixture and the tests save or set the ones they depend on.
class TModeSession : public ISessionState {
 public:
  i32 GameMode() override { return mode; }
  i32 mode = kGameModeSinglePlayer;
};

class TSavedProfiles : public IPlayerProfiles {
 public:
  i32 SavePlayerProfile() override { return ++saves; }
  i32 saves = 0;
};

class OptionsDialogTest : public front_end_test::FrontEndTest {
 protected:
  OptionsDialogTest() {
    UseTabSkins();
    for (i32 category = 0; category < 10; ++category) keptVolumes[category] = GetSoundVolume(category);
  }
  // The dialog ends before the volumes and gamma are put back, so nothing its closing does to them
  // lasts into the next test.
  ~OptionsDialogTest() override {
    if (dialog && dialog->IsOpen()) dialog->EndDialog(-1);
    for (i32 category = 0; category < 10; ++category) SetSoundVolume(category, keptVolumes[category]);
    GammaR = GammaG = GammaB = 1.0f;
  }
  CDialog* Open() {
    dialog.Reset(OpenOptionsDialog());
    return dialog.Get();
  }
  static CTabControl* Tabs(CDialog* d) { return dynamic_cast<CTabControl*>(d->GetItem(kOptionsTabs)); }
  // The page must exist in the current game mode: OptionsPageWindow gives null for the sound page
  // in the editor, for example, and the result is used at once.
  static CButton* Button(i32 page, i32 id) { return dynamic_cast<CButton*>(OptionsPageWindow(page)->GetItem(id)); }
  static CTrackBar* Slider(i32 page, i32 id) { return dynamic_cast<CTrackBar*>(OptionsPageWindow(page)->GetItem(id)); }
  // A slider dragged to position: the bar shows it and the dialog hears it.
  void Drag(i32 page, i32 id, i32 position) {
    Slider(page, id)->SetPos(position);
    dialog->SendMessage(kMessageScrolling, u32(id), u32(position));
  }

  TModeSession session;
  testing_support::ScopedService<ISessionState> sessionSlot{sessionState, session};
  TSavedProfiles profiles;
  testing_support::ScopedService<IPlayerProfiles> profilesSlot{playerProfiles, profiles};
  CRefPtr<CDialog> dialog;
  i32 keptVolumes[10] = {};
};

TEST_F(OptionsDialogTest, TheGameModeDecidesThePages) {
  // Three pages are common to the modes here, and sound and network add one each: 3 + 1 = 4 in
  // single player, 3 in the editor and 3 + 1 + 1 = 5 in multiplayer.
  const struct {
    i32 mode;
    i32 tabs;
    bool sound, network;
  } cases[] = {
      {kGameModeSinglePlayer, 4, true, false},
      {kGameModeEditor, 3, false, false},
      {kGameModeMultiplayer, 5, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    session.mode = c.mode;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Tabs(dialog.Get())->GetTabCount(), c.tabs);
    EXPECT_EQ(OptionsPageWindow(kSoundPage) != nullptr, c.sound);
    EXPECT_EQ(OptionsPageWindow(kNetworkPage) != nullptr, c.network);
    if (c.network) {
      EXPECT_EQ(Tabs(dialog.Get())->GetPage(4), OptionsPageWindow(kNetworkPage));
    }
    EXPECT_EQ(Tabs(dialog.Get())->GetCurSel(), 0);
    // Cancel closes the dialog so that the next mode builds its pages afresh.
    dialog->SendMessage(kDialogCommand, 2, 0);
    EXPECT_FALSE(dialog->IsOpen());
  }
}

TEST_F(OptionsDialogTest, OkUntouchedAppliesTheFilledRecordWithTheHighDetailsShownFixed) {
  // Category 4 is the one the effects slider shows. The value 120 must come through filling, the
  // slider and OK unchanged.
  SetSoundVolume(4, 120);
  ASSERT_NE(Open(), nullptr);
  CButton* high = Button(kGeneralPage, kDetailsHighRadio);
  ASSERT_NE(high, nullptr);
  EXPECT_NE(high->GetCheck(), 0);
  for (i32 id : {kDetailsLowRadio, kDetailsMediumRadio, kDetailsHighRadio})
    EXPECT_EQ(Button(kGeneralPage, id)->controlState & kControlDisabled, kControlDisabled) << id;
  EXPECT_EQ(Slider(kSoundPage, kEffectsSlider)->GetPos(), 120);
  const u32 barBefore = InterfaceState & kStateBarAtBottom;
  dialog->SendMessage(kDialogCommand, 1, 0);
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_EQ(GetSoundVolume(4), 120);
  EXPECT_EQ(InterfaceState & kStateBarAtBottom, barBefore) << "no relayout asked for";
  EXPECT_EQ(profiles.saves, 1);
  // The record lives no longer than the dialog, so after OK there is nothing left to edit.
  EXPECT_EQ(EditedOptions(), nullptr);
}

TEST_F(OptionsDialogTest, OnlyAChangedBarPositionLaysTheInterfaceOutAgain) {
  InterfaceState &= ~u32(kStateBarAtBottom);
  ASSERT_NE(Open(), nullptr);
  // Both radios are set, as a pair, so that the page never holds two checked positions when OK
  // reads it. The bit was cleared above, so finding it set shows that the new layout was made.
  Button(kInterfacePage, kBarTopRadio)->SetCheck(0);
  Button(kInterfacePage, kBarBottomRadio)->SetCheck(1);
  dialog->SendMessage(kDialogCommand, 1, 0);
  EXPECT_EQ(InterfaceState & kStateBarAtBottom, u32(kStateBarAtBottom));
}

// Counts the builds without making any panels, so a case can tell one rebuild from none.
class TBuildWatch : public IInterfaceManager {
 public:
  void BuildGameInterface(i32, i32, const char*, i32) override { ++builds; }
  i32 builds = 0;
};

class TOverlayWatch : public IFrontEndScreens {
 public:
  void UpdateMissionButtonOverlay(i32 isMainView, i32 worldIndex) override {
    calls.push_back({isMainView, worldIndex});
  }
  std::vector<std::pair<i32, i32>> calls;
};

// The panels show the bound keys, so an OK after a key change in a game builds them again; the
// mission button follows the view either way.
TEST_F(OptionsDialogTest, OkAfterChangedKeysRebuildsTheGamesInterfaceAndPlacesTheMissionButton) {
  TBuildWatch builds;
  testing_support::ScopedService<IInterfaceManager> buildSlot{interfaceService, builds};
  TOverlayWatch overlay;
  testing_support::ScopedService<IFrontEndScreens> overlaySlot{frontEndScreens, overlay};
  const i32 keptView = CurrentViewIndex;
  // View 0 is the main view, which is why the overlay call below is expected to carry 1 as its
  // first value.
  CurrentViewIndex = 0;
  // A build needs all three: a game mode, changed keys and OK. The overlay call needs OK alone, so
  // the front end row still expects one overlay but no build.
  const struct {
    i32 mode;
    bool changeKeys;
    u32 command;
    i32 builds;
    size_t overlays;
  } cases[] = {
      {kGameModeSinglePlayer, true, 1, 1, 1},
      {kGameModeSinglePlayer, false, 1, 0, 1},
      {kGameModeSinglePlayer, true, 2, 0, 0},  // Cancel keeps the old keys
      {kGameModeFrontEnd, true, 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " keys " << c.changeKeys << " command " << c.command);
    session.mode = c.mode;
    builds.builds = 0;
    overlay.calls.clear();
    ASSERT_NE(Open(), nullptr);
    // This command is what changes the keys. Without it the second row presses OK on the same
    // bindings and expects no build.
    if (c.changeKeys) dialog->SendMessage(kDialogCommand, 0x538, 0);
    dialog->SendMessage(kDialogCommand, c.command, 0);
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_EQ(builds.builds, c.builds);
    // The size is asserted before calls[0] is read, since an empty list has no first entry.
    ASSERT_EQ(overlay.calls.size(), c.overlays);
    if (c.overlays) {
      EXPECT_EQ(overlay.calls[0].first, 1) << "the current view is the main one";
    }
  }
  CurrentViewIndex = keptView;
}

TEST_F(OptionsDialogTest, TheAutosaveArrowsStopAtOneAndTwentyAndTheTextFollows) {
  ASSERT_NE(Open(), nullptr);
  CUIElement* arrows = OptionsPageWindow(kGeneralPage)->GetItem(kAutosaveArrows);
  ASSERT_NE(arrows, nullptr);
  const i32 x = (arrows->rect.left + arrows->rect.right) / 2;
  // The point is packed with y in the high 16 bits and x in the low 16. One pixel inside the top
  // edge hits the up arrow and one inside the bottom edge hits the down arrow.
  const u32 up = (u32(arrows->rect.top + 1) << 16) | u32(x), down = (u32(arrows->rect.bottom - 1) << 16) | u32(x);
  auto press = [&](u32 point, i32 times) {
    for (i32 i = 0; i < times; ++i) dialog->SendMessage(0x202, kAutosaveArrows, point);
  };
  // From 1 to 20 takes 19 steps, so 30 presses reach the limit from any valid start and then push
  // against it. The single press at the end must give 2, which shows that the surplus presses were
  // not stored up.
  press(up, 30);
  EXPECT_EQ(EditedOptions()->GetI32(kOptAutosaveTime), 20);
  CWideString twenty;
  FormatTranslated(twenty, "translateOptionsAutosaveFormat", 20);
  EXPECT_EQ(*Button(kGeneralPage, kAutosaveCheck)->GetText(), twenty);
  press(down, 30);
  EXPECT_EQ(EditedOptions()->GetI32(kOptAutosaveTime), 1);
  press(up, 1);
  EXPECT_EQ(EditedOptions()->GetI32(kOptAutosaveTime), 2);
}

TEST_F(OptionsDialogTest, LinkedGammaMovesTheOtherTwoByTheSameStepWithinTheirLimits) {
  using namespace platform::gfx;
  // Gamma is applied while renderDevice is set, here to a small device of the null graphics system
  // that needs no real display.
  IGfxSystem* system = CreateNullGfxSystem(DefaultNullFixture());
  GfxPresentParameters parameters;
  parameters.backBufferWidth = 8;
  parameters.backBufferHeight = 4;
  parameters.backBufferFormat = kFormatX8R8G8B8;
  ASSERT_EQ(system->CreateDevice(0, kDeviceHal, 0, kCreateHardwareVertexProcessing, &parameters, &renderDevice), kGfxOk);
  // A slider position is the gamma times 25, so 3.6 stands at 90 and the upper end, 100, is 4.0.
  GammaR = 1.0f, GammaG = 3.6f, GammaB = 0.4f;  // positions 25, 90 and 10
  ASSERT_NE(Open(), nullptr);
  Drag(kGeneralPage, kGammaRedSlider, 40);
  EXPECT_EQ(Slider(kGeneralPage, kGammaGreenSlider)->GetPos(), 100) << "90 + 15, held to 100";
  EXPECT_EQ(Slider(kGeneralPage, kGammaBlueSlider)->GetPos(), 25);
  EXPECT_FLOAT_EQ(GammaR, 1.0f) << "the timer applies gamma";
  // The timer turns positions back into gamma: 40 / 25 = 1.6, 100 / 25 = 4.0 and 25 / 25 = 1.0.
  dialog->SendMessage(kDialogTimer, 0, 0);
  EXPECT_FLOAT_EQ(GammaR, 1.6f);
  EXPECT_FLOAT_EQ(GammaG, 4.0f);
  EXPECT_FLOAT_EQ(GammaB, 1.0f);
  // Blue goes from 25 to 5, a step of -20. Red follows from 40 to 20, and green from its held 100,
  // not from 105, to 80.
  Drag(kGeneralPage, kGammaBlueSlider, 5);
  EXPECT_EQ(Slider(kGeneralPage, kGammaRedSlider)->GetPos(), 20);
  EXPECT_EQ(Slider(kGeneralPage, kGammaGreenSlider)->GetPos(), 80);
  // Cancel comes before the device is released, so the gamma is restored and the dialog closed
  // while renderDevice is still valid.
  dialog->SendMessage(kDialogCommand, 2, 0);
  EXPECT_FLOAT_EQ(GammaG, 3.6f) << "Cancel restores the record's gamma";
  renderDevice->Release();
  renderDevice = nullptr;
  system->Release();
}

TEST_F(OptionsDialogTest, CancelTakesBackTheMusicAndTheEffectsTheSlidersPlayed) {
  SetSoundVolume(1, 100);
  SetSoundVolume(4, 110);
  // The dialog has to open after the volumes are set, because 100 and 110 are what Cancel must
  // bring back.
  ASSERT_NE(Open(), nullptr);
  Drag(kSoundPage, kMusicSlider, 200);
  EXPECT_EQ(GetSoundVolume(1), 200) << "the music follows the slider at once";
  Drag(kSoundPage, kEffectsSlider, 30);
  EXPECT_EQ(GetSoundVolume(4), 30);
  dialog->SendMessage(kDialogCommand, 2, 0);
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_EQ(GetSoundVolume(1), 100);
  EXPECT_EQ(GetSoundVolume(4), 110);
  EXPECT_EQ(profiles.saves, 1) << "saved after Cancel too";
}

TEST_F(OptionsDialogTest, TheInGameMenusOptionsOpensTheDialog) {
  EXPECT_EQ(frontEndScreens->InGameMenuProc(nullptr, kMenuCommandMessage, kMenuOptionsCommand, 0), 1);
  ASSERT_NE(EditedOptions(), nullptr);
  // The menu does not hand back the dialog, so it is taken as the last window in the manager's
  // list. Keeping it in the fixture's field lets the destructor close it if a check fails.
  dialog.Reset(dynamic_cast<CDialog*>(CUIManager::GetWindow(CUIManager::GetWindowCount() - 1)));
  ASSERT_TRUE(dialog);
  dialog->SendMessage(kDialogCommand, 1, 0);
  EXPECT_EQ(EditedOptions(), nullptr);
}

}  // namespace options_dialog_test
