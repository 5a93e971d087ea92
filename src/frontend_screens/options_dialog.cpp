// The options dialog: building its pages from the record, the live previews, OK and Cancel.
#include "frontend_screens/options_dialog.h"

#include <memory>

#include "audio/playing_sounds.h"
#include "core/trace_log.h"
#include "core/translation.h"
#include "frontend/front_end_text.h"
#include "frontend/front_end_state.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/options_state.h"
#include "gamedata/session_state.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "hud/interface_options.h"
#include "hud/keyboard_tab.h"
#include "hud/panel/dialog_area.h"
#include "hud/shortcuts.h"
#include "net/net_session.h"
#include "mesh/camera.h"
#include "render/display_gamma.h"
#include "render/render_device.h"
#include "ui/button.h"
#include "ui/input_system.h"
#include "ui/list_box.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/tab_control.h"
#include "ui/tab_page.h"

namespace {

// Edits a private copy of the game's options in a tabbed dialog and applies it only after OK.
// Opening fills the record, and the create message builds the pages from it. While the dialog is
// up, volume, sensitivity and gamma sliders act on the live game at once, whereas the other
// controls are just read on OK. Cancel puts the previewed values back from the record, which the
// sliders never write. Either way the destroy message runs CloseOptions, which applies the record
// if OK marked it, saves the profile, frees the state and lifts the dialog's own pause.
constexpr const char* kOptionsTemplate = "#15520";
// Indexed by page constant, like the captions, and not by tab position.
constexpr const char* kPageTemplates[kOptionsPageCount] = {"#15541", "#15521", "#15529", "#15524", "#15523"};
constexpr const char* kPageCaptions[kOptionsPageCount] = {"translateSettingsTabGeneral", "translateSettingsTabInterface",
                                                          "translateSettingsTabKeyboard", "translateSettingsTabSound",
                                                          "translateSettingsTabNetwork"};
constexpr u32 kArrowsStyle = 0x90000001;
constexpr u32 kArrowsReleased = 0x202;
constexpr i32 kArrowsGap = 10;
constexpr i32 kMeasuredMinutes = 88;
constexpr i32 kMinAutosaveMinutes = 1, kMaxAutosaveMinutes = 20;
// Slider positions are gamma in steps of 0.04: 25 is 1.0, and the ends 5 and 100 are 0.2 and 4.0.
constexpr i32 kGammaMin = 5, kGammaMax = 100, kGammaOne = 25;
constexpr float kGammaStep = 0.04f;
constexpr i32 kGameSpeedMin = 5, kGameSpeedMax = 50, kGameSpeedStep = 5;
constexpr i32 kVolumeMax = 255;
constexpr i32 kCommandsList = 0x537, kKeysList = 0x51B, kResetKeysButton = 0x538;
constexpr u32 kListScrolled = 0x115;
constexpr i32 kGammaSliders[3] = {kGammaRedSlider, kGammaGreenSlider, kGammaBlueSlider};
constexpr u32 kGammaOffsets[3] = {kOptGammaRed, kOptGammaGreen, kOptGammaBlue};
// The Sound page's sliders and the volume categories they set, in the record's order.
constexpr struct {
  // The index in this table is the slot in the record, while category is the sound system's
  // number: the units slider has index 2, offset 8 and category 5.
  i32 slider, category;
} kVolumeSliders[] = {{kMusicSlider, 1},          {kEffectsSlider, 4},        {kUnitsSlider, 5},
                      {kBuildingsSlider, 6},      {kInterfaceSoundSlider, 7}, {kSurroundingsSlider, 9}};
constexpr i32 kTrackCategory = 1;

// One dialog at a time: its state lives from the opening to the close message.
struct COpenOptions {
  // Non-null exactly while a dialog is being opened or is open, which is how a second opening is
  // refused.
  std::unique_ptr<OptionsState> block;
  CTabPage* pages[kOptionsPageCount] = {};  // held by the tab control
  // Set by OK alone, so a dialog closed in some other way applies nothing.
  u32 applied = 0;
  // Remembers that this dialog started the pause, so closing does not resume a game that was
  // paused before.
  u32 pausedByDialog = 0;
  // Last known slider positions, not gamma values; a linked move measures its distance from them.
  i32 gamma[3] = {};
  u32 gammaChanged = 0;
  // Key changes collect here and reach the record only on OK.
  CShortcutWorkingCopy keys;
};
COpenOptions openOptions;

// Null when the page was not added, the id is not on it or the item has another type. The Sound
// page is absent in the editor and the Network page outside multiplayer, so callers rely on this.
template <class T>
T* PageItem(i32 page, i32 id) {
  return openOptions.pages[page] != nullptr ? dynamic_cast<T*>(openOptions.pages[page]->GetItem(id)) : nullptr;
}
CTrackBar* PageSlider(i32 page, i32 id) { return PageItem<CTrackBar>(page, id); }
CButton* PageButton(i32 page, i32 id) { return PageItem<CButton>(page, id); }

bool IsChecked(i32 page, i32 id) {
  CButton* button = PageButton(page, id);
  return button != nullptr && button->GetCheck() != 0;
}
void SetChecked(i32 page, i32 id, bool on) {
  if (CButton* button = PageButton(page, id)) button->SetCheck(on ? 1 : 0);
}
// A missing slider reads as 0, just as a missing check box reads as off. Code that stores the
// result must first know that the page exists.
i32 SliderPosition(i32 page, i32 id) {
  CTrackBar* slider = PageSlider(page, id);
  return slider != nullptr ? slider->GetPos() : 0;
}
void SetupSlider(i32 page, i32 id, i32 minimum, i32 maximum, i32 position) {
  CTrackBar* slider = PageSlider(page, id);
  if (slider == nullptr) return;
  // The range goes in first, so that the position is set under the new limits.
  slider->SetRange(minimum, maximum, 1);
  slider->SetPos(position);
}
void DisableItem(i32 page, i32 id) {
  if (CControl* control = PageItem<CControl>(page, id)) control->Enable(0);
}

bool InEditorMode() { return sessionState->GameMode() == kGameModeEditor; }

CWideString AutosaveText(i32 minutes) {
  CWideString text;
  FormatTranslated(text, "translateOptionsAutosaveFormat", minutes);
  return text;
}

// Right of the box's text as wide as two digits can be, centred on the box.
void PlaceAutosaveArrows() {
  CButton* box = PageButton(kGeneralPage, kAutosaveCheck);
  CSkin* skin = GetSkin(kVerticalScrollBarSkin);
  if (box == nullptr || skin == nullptr) return;
  CUIFont* font = box->skin != nullptr ? box->skin->GetPartFont(0) : nullptr;
  // Measured with a fixed number instead of the current one, so the arrows keep their place as the
  // minutes change.
  const i32 textWidth = MeasureRichText(AutosaveText(kMeasuredMinutes), 0, font, -1, nullptr).width;
  // The skin's width can be negative; only its size matters here.
  const i32 width = skin->fixedWidth < 0 ? -skin->fixedWidth : skin->fixedWidth;
  const i32 height = 2 * width;
  // The box's text begins after its square, as wide as the box's skin.
  const i32 square = box->skin != nullptr ? (box->skin->fixedWidth < 0 ? -box->skin->fixedWidth : box->skin->fixedWidth) : 0;
  // With the box at 20, a square of 16 and a text of 140, the arrows start at 20 + 16 + 140 + 10 =
  // 186.
  const i32 left = box->rect.left + square + textWidth + kArrowsGap;
  // Centres the arrows even when they are taller than the box: a box from 100 to 120 and a height
  // of 32 give a top of 94.
  const i32 top = (box->rect.top + box->rect.bottom - height) / 2;
  auto* arrows = new CAutosaveArrows;  // the page holds it
  if (!arrows->Create(kArrowsStyle, UIRect{left, top, left + width, top + height}, openOptions.pages[kGeneralPage],
                      kAutosaveArrows, nullptr))
    arrows->Release();
}

// The page constant picks template, caption and array slot; index is just the tab's position. The
// slot is filled only on success, so a failed page stays null.
CTabPage* AddPage(CTabControl* tabs, i32 page, i32 index) {
  auto* made = new CTabPage(kPageTemplates[page], nullptr);
  const CWideString caption = Translate(kPageCaptions[page]);
  if (!tabs->InsertTab(index, made, &caption, nullptr)) {
    made->Release();
    return nullptr;
  }
  // The tab control holds the page from here on, and the plain pointer stored below depends on
  // that.
  made->Release();
  openOptions.pages[page] = made;
  return made;
}

void FillGeneralPage(const OptionsState& block) {
  // The detail choice is locked but still shown below, because OK reads the buttons back and would
  // otherwise change the level.
  for (i32 id : {kDetailsLowRadio, kDetailsMediumRadio, kDetailsHighRadio, kDetailsGroup}) DisableItem(kGeneralPage, id);
  const u32 general = block.GetU32(kOptGeneralFlags);
  WriteTraceLog("Options shown: general switches 0x%X\n", general);
  SetChecked(kGeneralPage, kMusicOnCheck, general & kOptMusicOn);
  SetChecked(kGeneralPage, kLockedCameraCheck, general & kOptRotationLocked);
  SetChecked(kGeneralPage, kAutoZoomCheck, general & kOptAutoZoom);
  SetChecked(kGeneralPage, kAutosaveCheck, general & kOptAutosaveOn);
  if (CButton* box = PageButton(kGeneralPage, kAutosaveCheck)) box->SetText(AutosaveText(block.GetI32(kOptAutosaveTime)));
  PlaceAutosaveArrows();
  SetupSlider(kGeneralPage, kGeneralVolumeSlider, 0, kVolumeMax, block.GetI32(kOptGeneralVolume));
  const i32 details = block.GetI32(kOptDetailsLevel);
  // Levels other than 0 and 1 show as high.
  SetChecked(kGeneralPage, details == 0 ? kDetailsLowRadio : details == 1 ? kDetailsMediumRadio : kDetailsHighRadio, true);
  // Without a render device the gamma sliders stay unset; ReadControls skips them under the same
  // condition, so the record keeps its values.
  if (renderDevice == nullptr) {
    for (i32 id : {kGammaGroup, kGammaRedSlider, kGammaGreenSlider, kGammaBlueSlider, kGammaLinkCheck, kGammaDefaultButton})
      DisableItem(kGeneralPage, id);
  } else {
    // Linking is not part of the record: it is switched on at each opening.
    SetChecked(kGeneralPage, kGammaLinkCheck, true);
    for (i32 i = 0; i < 3; ++i) {
      // A recorded gamma of 2.0 gives position 50.
      openOptions.gamma[i] = i32(block.GetFloat(kGammaOffsets[i]) * float(kGammaOne));
      SetupSlider(kGeneralPage, kGammaSliders[i], kGammaMin, kGammaMax, openOptions.gamma[i]);
    }
  }
  // Disabled during a net session, yet still given its position below, since OK stores whatever
  // the slider holds.
  if (IsNetSessionActive()) {
    DisableItem(kGeneralPage, kGameSpeedSlider);
    DisableItem(kGeneralPage, kGameSpeedLabel);
  }
  SetupSlider(kGeneralPage, kGameSpeedSlider, kGameSpeedMin, kGameSpeedMax, block.GetI32(kOptGameSpeed));
  // The two further properties of the speed slider are its steps.
  if (CTrackBar* speed = PageSlider(kGeneralPage, kGameSpeedSlider)) speed->page = kGameSpeedStep;
}

void FillInterfacePage(const OptionsState& block) {
  const u32 flags = block.GetU32(kOptInterfaceFlags);
  SetChecked(kInterfacePage, (flags & kOptBarAtBottom) ? kBarBottomRadio : kBarTopRadio, true);
  SetChecked(kInterfacePage, (flags & kOptSquareMarks) ? kSquareMarksRadio : kGroundMarksRadio, true);
  SetChecked(kInterfacePage, kReverseMouseCheck, flags & kOptMouseReversed);
  SetChecked(kInterfacePage, kTurnMapCheck, flags & kOptTurningMap);
  SetChecked(kInterfacePage, kEnemySelectionCheck, flags & kOptEnemySelection);
  // The slider counts hundredths, and adding 0.5 before the cut rounds to the nearest: a speed of
  // 1.2 gives 120.
  SetupSlider(kInterfacePage, kMouseScrollSlider, 58, 240, i32(block.GetFloat(kOptMouseScroll) * 100.0f + 0.5f));
  // Counts quarters, so a speed of 2.0 gives 8.
  SetupSlider(kInterfacePage, kKeyScrollSlider, 1, 16, i32(block.GetFloat(kOptKbdScroll) * 4.0f + 0.5f));
  SetupSlider(kInterfacePage, kSensitivitySlider, 1, 100, i32(block.GetFloat(kOptSensitive) * 26.6f - 5.6f));
}

void FillKeyboardPage(const OptionsState& block) {
  for (i32 i = 0; i < kShortcutRows; ++i) {
    // Each row takes eight bytes, the key first and the modifier four bytes later: row 3 lies at
    // offsets 24 and 28.
    openOptions.keys.bindings[i].key = block.GetU32(kOptKeyBindings + u32(i) * 8);
    openOptions.keys.bindings[i].modifier = block.GetU32(kOptKeyBindings + u32(i) * 8 + 4);
  }
  openOptions.keys.changed = 0;
  FillShortcutLists(openOptions.pages[kKeyboardPage], openOptions.keys);
}

void FillSoundPage(const OptionsState& block) {
  SetChecked(kSoundPage, kSwapChannelsCheck, block.GetU32(kOptSoundFlags) & 1);
  for (u32 i = 0; i < 6; ++i)
    SetupSlider(kSoundPage, kVolumeSliders[i].slider, 0, kVolumeMax, block.GetI32(kOptVolumes + i * 4));
}

// Returns 0 when the tab control, the record or a page is missing; the opening then fails. The
// pause comes last, so a failed build has not paused the game.
i32 BuildOptionsPages(CDialog* dialog) {
  if (!InEditorMode()) RefreshTabBar(0);
  auto* tabs = dynamic_cast<CTabControl*>(dialog->GetItem(kOptionsTabs));
  if (tabs == nullptr || openOptions.block == nullptr) return 0;
  const OptionsState& block = *openOptions.block;
  const bool sound = !InEditorMode(), network = sessionState->GameMode() == kGameModeMultiplayer;
  // Tabs are added from left to right and the first failure stops the chain. The network tab goes
  // behind whatever tabs exist by then.
  if (!AddPage(tabs, kGeneralPage, 0) || !AddPage(tabs, kInterfacePage, 1) || !AddPage(tabs, kKeyboardPage, 2) ||
      (sound && !AddPage(tabs, kSoundPage, 3)) || (network && !AddPage(tabs, kNetworkPage, tabs->GetTabCount())))
    return 0;
  FillGeneralPage(block);
  FillInterfacePage(block);
  FillKeyboardPage(block);
  if (sound) FillSoundPage(block);
  if (network) SetChecked(kNetworkPage, kNetVoiceCheck, block.GetU32(kOptNetworkFlags) & 1);
  tabs->SetCurSel(0);
  if (!sessionState->IsGamePaused()) {
    PauseGame(1);
    openOptions.pausedByDialog = 1;
  }
  return 1;
}

u32 FlagIf(bool on, u32 bit) { return on ? bit : 0; }

// Needs a record, which the command handler checks. The record is only written here; it takes
// effect in CloseOptions.
void ReadControls(CDialog* dialog) {
  OptionsState& block = *openOptions.block;
  openOptions.applied = 1;
  block.SetU32(kOptGeneralFlags, FlagIf(IsChecked(kGeneralPage, kMusicOnCheck), kOptMusicOn) |
                                     FlagIf(IsChecked(kGeneralPage, kLockedCameraCheck), kOptRotationLocked) |
                                     FlagIf(IsChecked(kGeneralPage, kAutoZoomCheck), kOptAutoZoom) |
                                     FlagIf(IsChecked(kGeneralPage, kAutosaveCheck), kOptAutosaveOn));
  WriteTraceLog("Options taken: general switches 0x%X\n", block.GetU32(kOptGeneralFlags));
  block.SetI32(kOptGeneralVolume, SliderPosition(kGeneralPage, kGeneralVolumeSlider));
  // Neither low nor medium checked counts as high, matching how the page was filled.
  block.SetI32(kOptDetailsLevel, IsChecked(kGeneralPage, kDetailsLowRadio) ? 0 : IsChecked(kGeneralPage, kDetailsMediumRadio) ? 1 : 2);
  if (renderDevice != nullptr)
    for (i32 i = 0; i < 3; ++i) block.SetFloat(kGammaOffsets[i], float(SliderPosition(kGeneralPage, kGammaSliders[i])) * kGammaStep);
  block.SetI32(kOptGameSpeed, SliderPosition(kGeneralPage, kGameSpeedSlider));
  const u32 old = block.GetU32(kOptInterfaceFlags);
  u32 flags = FlagIf(IsChecked(kInterfacePage, kBarBottomRadio), kOptBarAtBottom);
  // The flags are built up from zero, so a relayout is asked for only when the bar changed sides
  // in this dialog.
  if ((flags & kOptBarAtBottom) != (old & kOptBarAtBottom)) flags |= kOptRelayout;
  // Options A and B have no control in this dialog; they are copied from their live values, or
  // rebuilding the flags would switch them off.
  flags |= FlagIf(IsChecked(kInterfacePage, kSquareMarksRadio), kOptSquareMarks) |
           FlagIf(IsChecked(kInterfacePage, kReverseMouseCheck), kOptMouseReversed) |
           FlagIf(IsChecked(kInterfacePage, kTurnMapCheck), kOptTurningMap) |
           FlagIf(IsChecked(kInterfacePage, kEnemySelectionCheck), kOptEnemySelection) |
           FlagIf(GetInterfaceOptionA() != 0, kOptInterfaceA) | FlagIf(GetInterfaceOptionB() != 0, kOptInterfaceB);
  block.SetU32(kOptInterfaceFlags, flags);
  block.SetFloat(kOptMouseScroll, float(SliderPosition(kInterfacePage, kMouseScrollSlider)) * 0.01f);
  block.SetFloat(kOptKbdScroll, float(SliderPosition(kInterfacePage, kKeyScrollSlider)) * 0.25f);
  // Position 1 gives 0.25 and position 100 gives 3.9625. SliderMoved uses the same formula, so the
  // stored value equals the one previewed.
  block.SetFloat(kOptSensitive, float(SliderPosition(kInterfacePage, kSensitivitySlider)) * 0.0375f + 0.2125f);
  WriteTraceLog("Options taken: mouse scroll speed %.2f\n", double(block.GetFloat(kOptMouseScroll)));
  for (i32 i = 0; i < kShortcutRows; ++i) {
    block.SetU32(kOptKeyBindings + u32(i) * 8, openOptions.keys.bindings[i].key);
    block.SetU32(kOptKeyBindings + u32(i) * 8 + 4, openOptions.keys.bindings[i].modifier);
  }
  // In the editor the Sound page does not exist and its sliders would read as 0, so writing them
  // would set all six volumes to zero.
  if (!InEditorMode()) {
    block.SetU32(kOptSoundFlags, FlagIf(IsChecked(kSoundPage, kSwapChannelsCheck), 1));
    for (u32 i = 0; i < 6; ++i) block.SetI32(kOptVolumes + i * 4, SliderPosition(kSoundPage, kVolumeSliders[i].slider));
  }
  if (sessionState->GameMode() == kGameModeMultiplayer)
    block.SetU32(kOptNetworkFlags, FlagIf(IsChecked(kNetworkPage, kNetVoiceCheck), 1));
  // Must stay last: closing frees the record that block refers to.
  dialog->EndDialog(-1);
}

// Everything the sliders previewed goes back to the record: the six volumes, sensitivity and
// gamma, so that the profile saved after Cancel keeps the old options.
void RestorePreviews(CDialog* dialog) {
  const OptionsState& block = *openOptions.block;
  openOptions.applied = 0;
  const float r = block.GetFloat(kOptGammaRed), g = block.GetFloat(kOptGammaGreen), b = block.GetFloat(kOptGammaBlue);
  // If any channel in the record is below 0.1, all three are left alone and the live gamma stays
  // as it is.
  if (r >= 0.1f && g >= 0.1f && b >= 0.1f) {
    GammaR = r, GammaG = g, GammaB = b;
    ApplyDisplayGamma();
  }
  MouseSensitivity = block.GetFloat(kOptSensitive);
  SetSoundVolume(0, block.GetI32(kOptGeneralVolume));
  for (u32 i = 0; i < 6; ++i) SetSoundVolume(kVolumeSliders[i].category, block.GetI32(kOptVolumes + i * 4));
  dialog->EndDialog(-1);
}

void DefaultGamma() {
  for (i32 i = 0; i < 3; ++i) {
    // The remembered positions move with the sliders, so the next linked move starts from 25. The
    // gamma itself is applied directly, without waiting for the timer.
    openOptions.gamma[i] = kGammaOne;
    if (CTrackBar* slider = PageSlider(kGeneralPage, kGammaSliders[i])) slider->SetPos(kGammaOne);
  }
  GammaR = GammaG = GammaB = 1.0f;
  ApplyDisplayGamma();
}

i32 ClampGamma(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// Linked sliders move by the same distance, each held within its range. If red goes from 25 to 40,
// blue goes from 30 to 45, but green at 90 stops at 100. Moving red back to 25 then leaves green
// at 85, so the stop changes their spacing.
void MoveGamma(i32 moved, i32 position) {
  if (IsChecked(kGeneralPage, kGammaLinkCheck)) {
    const i32 delta = position - openOptions.gamma[moved];
    for (i32 i = 0; i < 3; ++i) {
      if (i == moved) continue;
      openOptions.gamma[i] = ClampGamma(openOptions.gamma[i] + delta, kGammaMin, kGammaMax);
      if (CTrackBar* slider = PageSlider(kGeneralPage, kGammaSliders[i])) slider->SetPos(openOptions.gamma[i]);
    }
  }
  // Updated only now, because the distance above is measured from the old position.
  openOptions.gamma[moved] = position;
  openOptions.gammaChanged = 1;
}

// A slider moved; only those that act at once do anything here. Of the ids that two pages
// share only one page holds a slider.
void SliderMoved(u32 id, i32 position) {
  if (id == u32(kGeneralVolumeSlider)) {
    SetSoundVolume(0, position);
    return;
  }
  if (id == u32(kSensitivitySlider)) {
    MouseSensitivity = float(position) * 0.0375f + 0.2125f;
    return;
  }
  // An id that matches a gamma slider is taken only if that slider and a render device exist;
  // otherwise the search goes on to the volumes.
  for (i32 i = 0; i < 3; ++i)
    if (id == u32(kGammaSliders[i]) && PageSlider(kGeneralPage, kGammaSliders[i]) != nullptr && renderDevice != nullptr) {
      MoveGamma(i, position);
      return;
    }
  for (const auto& volume : kVolumeSliders)
    if (id == u32(volume.slider) && PageSlider(kSoundPage, volume.slider) != nullptr) {
      // An unchanged volume is neither set nor logged again when a message repeats the position.
      if (GetSoundVolume(volume.category) == position) return;
      SetSoundVolume(volume.category, position);
      WriteTraceLog("Options: volume %d at %d\n", volume.category, position);
      return;
    }
}

// Applies gamma at most once per timer message, however many slider moves came in between.
void GammaTimer() {
  if (!openOptions.gammaChanged) return;
  GammaB = float(openOptions.gamma[2]) * kGammaStep;
  GammaG = float(openOptions.gamma[1]) * kGammaStep;
  GammaR = float(openOptions.gamma[0]) * kGammaStep;
  ApplyDisplayGamma();
  openOptions.gammaChanged = 0;
}

// The upper half of the arrows adds a minute and the lower half takes one off, within 1 to 20.
// With arrows from 94 to 126 the middle is 110: a release at 109 turns 5 into 6, one at 110 turns
// it into 4.
void ArrowsReleased(CDialog* dialog, u32 point) {
  auto* tabs = dynamic_cast<CTabControl*>(dialog->GetItem(kOptionsTabs));
  auto* arrows = PageItem<CAutosaveArrows>(kGeneralPage, kAutosaveArrows);
  if (tabs == nullptr || tabs->GetCurSel() != kGeneralPage || arrows == nullptr) return;
  // Read as a signed 16-bit value, so a release above the origin stays negative.
  const i32 y = i32(i16(point >> 16));
  OptionsState& block = *openOptions.block;
  i32 minutes = block.GetI32(kOptAutosaveTime);
  if (y < (arrows->rect.top + arrows->rect.bottom) / 2) {
    if (minutes < kMaxAutosaveMinutes) ++minutes;
  } else if (minutes > kMinAutosaveMinutes) {
    --minutes;
  }
  // Unlike the sliders, the arrows write the record at once. After Cancel that does no harm,
  // because the record is dropped unapplied.
  block.SetI32(kOptAutosaveTime, minutes);
  if (CButton* box = PageButton(kGeneralPage, kAutosaveCheck)) box->SetText(AutosaveText(minutes));
}

// Keeps the command and key columns on the same row: the list that sent the message leads and the
// other takes over its top line or its selection.
void SyncKeyLists(u32 id, bool scrolled) {
  auto* names = PageItem<CListBox>(kKeyboardPage, kCommandsList);
  auto* keys = PageItem<CListBox>(kKeyboardPage, kKeysList);
  if (names == nullptr || keys == nullptr) return;
  CListBox* from = id == u32(kCommandsList) ? names : keys;
  CListBox* to = from == names ? keys : names;
  if (scrolled) to->SetTopIndex(from->GetTopIndex());
  else to->SetCurSel(from->GetCurSel());
}

void CloseOptions() {
  if (!InEditorMode()) RefreshTabBar(1);
  if (openOptions.applied && openOptions.block != nullptr) {
    // Comes before the rebuild, so that the new panels are built with the new keys.
    ApplyOptionsState(*openOptions.block);
    // The panels show the bound keys on their buttons and read them when built.
    if (openOptions.keys.changed && sessionState->GameMode() < kGameModeFrontEnd)
      interfaceService->BuildGameInterface(UIScreenWidth(), UIScreenHeight(), GetInterfaceSchemeName(-1), 0);
    // The bar may have changed sides, so the mission button is placed again; without a view it is
    // told world 0.
    const CGameView* shown = GetGameView(CurrentViewIndex);
    frontEndScreens->UpdateMissionButtonOverlay(CurrentViewIndex == 0 ? 1 : 0, shown != nullptr ? shown->currentWorld : 0);
  }
  // From here on a new dialog may be opened.
  openOptions.block.reset();
  // Runs after Cancel too, which is why the previews must have been put back by then.
  playerProfiles->SavePlayerProfile();
  openOptions.keys.changed = 0;
  // The pages belong to the closing dialog's tab control, so pointers to them must not be kept.
  for (CTabPage*& page : openOptions.pages) page = nullptr;
  if (openOptions.pausedByDialog) {
    openOptions.pausedByDialog = 0;
    PauseGame(0);
  }
}

}  // namespace

i32 CAutosaveArrows::OnLButtonUp(i32 x, i32 y, u32 keyState) {
  CScrollBar::OnLButtonUp(x, y, keyState);
  // Packs x into the low and y into the high 16 bits, the layout ArrowsReleased unpacks; the cast
  // to u16 keeps the bits of a negative y.
  if (parent != nullptr) parent->SendMessage(kArrowsReleased, u32(controlId), (u32(u16(y)) << 16) | u16(x));
  return 1;
}

CDialog* OpenOptionsDialog() {
  // Also protects the open dialog's state, which the reset below would wipe out.
  if (openOptions.block != nullptr) return nullptr;
  CRefPtr<CDialog> dialog;
  dialog.Attach(new CDialog);
  if (dialog->LoadFromResource(kOptionsTemplate, nullptr) == 0) {
    WriteTraceLog("Options dialog: no template %s\n", kOptionsTemplate);
    return nullptr;
  }
  openOptions = COpenOptions{};
  openOptions.block = std::make_unique<OptionsState>();
  // The record must be complete before Run, since the create message fills the pages from it.
  FillOptionsState(*openOptions.block, 0);
  if (dialog->Run(&OptionsDialogProc, 0, 1, 0) != 1) {
    WriteTraceLog("Options dialog: its pages cannot be made\n");
    openOptions = COpenOptions{};
    return nullptr;
  }
  // Shown once, centred in what the interface's panels leave of the screen.
  UIRect area{};
  GetDialogArea(area);
  // An area that begins at 100 and is 800 wide places a dialog of width 400 at 300.
  dialog->SetPosition(area.left + (area.Width() - dialog->rect.Width()) / 2,
                      area.top + (area.Height() - dialog->rect.Height()) / 2, -1);
  dialog->Show(5);
  // The local reference ends here, so the caller gets a plain pointer and has nothing to release.
  return dialog.Get();
}

// Null when no dialog is open; the pointer is good only until the dialog closes, as CloseOptions
// frees the record.
OptionsState* EditedOptions() { return openOptions.block.get(); }

CDialog* OptionsPageWindow(i32 page) { return page >= 0 && page < kOptionsPageCount ? openOptions.pages[page] : nullptr; }

i32 OptionsDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  switch (message) {
    case kDialogCreate:
      // Returning 0 without the default handling reports the failure to OpenOptionsDialog, which
      // then drops the state.
      if (!BuildOptionsPages(dialog)) return 0;
      break;
    case kDialogDestroy:
      CloseOptions();
      break;
    case kDialogCommand:
      // Both OK and Cancel read the record without a check of their own.
      if (openOptions.block == nullptr) break;
      if (wParam == 1) ReadControls(dialog);
      else if (wParam == 2) RestorePreviews(dialog);
      else if (wParam == u32(kGammaDefaultButton)) DefaultGamma();
      else if (wParam == u32(kResetKeysButton)) ResetShortcutsToDefaults(openOptions.pages[kKeyboardPage], openOptions.keys);
      break;
    case kListMessageChosen:
      if (wParam == u32(kCommandsList) || wParam == u32(kKeysList)) SyncKeyLists(wParam, false);
      break;
    case kListScrolled:
      // Lists and sliders share this message, so the two key lists are sorted out first and their
      // ids never reach SliderMoved.
      if (wParam == u32(kCommandsList) || wParam == u32(kKeysList)) {
        SyncKeyLists(wParam, true);
        break;
      }
      SliderMoved(wParam, i32(lParam));
      break;
    case kMessageScrolling:
      SliderMoved(wParam, i32(lParam));
      break;
    case kListMessageActivated:
      // A second capture cannot start while one is running, and an empty selection starts none.
      if ((wParam == u32(kCommandsList) || wParam == u32(kKeysList)) && !IsCapturingShortcut()) {
        auto* names = PageItem<CListBox>(kKeyboardPage, kCommandsList);
        auto* keys = PageItem<CListBox>(kKeyboardPage, kKeysList);
        if (names != nullptr && keys != nullptr && names->GetCurSel() >= 0) BeginKeyCapture(names, keys, names->GetCurSel());
      }
      break;
    case kDialogKeyUp: {
      auto* tabs = dynamic_cast<CTabControl*>(dialog->GetItem(kOptionsTabs));
      // Keys go to the bindings only while the Keyboard tab is in front, so a key pressed on
      // another page changes no shortcut.
      if (tabs != nullptr && tabs->GetCurSel() == kKeyboardPage && openOptions.pages[kKeyboardPage] != nullptr)
        OnKeyboardTabKey(openOptions.pages[kKeyboardPage], openOptions.keys, lParam, lParam);
      break;
    }
    case kDialogTimer:
      GammaTimer();
      break;
    case kArrowsReleased:
      if (wParam == u32(kAutosaveArrows) && openOptions.block != nullptr) ArrowsReleased(dialog, lParam);
      break;
    default:
      break;
  }
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}
