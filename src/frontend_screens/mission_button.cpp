// The mission button's window, its procedure, and the requests that open and close it.
#include "frontend_screens/mission_button.h"

#include "core/translation.h"
#include "frontend_screens/world_map.h"
#include "frontend_screens/world_map_campaign.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "hud/interface_bar.h"
#include "hud/interface_manager.h"
#include "hud/tabs/tab_bar.h"
#include "hud/view_layout.h"
#include "ui/anim_button.h"
#include "ui/message_box.h"
#include "ui/skin_set.h"
#include "ui/text_element.h"
#include "ui/ui_manager.h"

// Runs the on-screen mission button from two action bits in MissionSceneFlags and one window
// reference. Polling sets the bit of the wanted action and opens the window, and the window's
// procedure reads the bit to choose its face, its tooltip and what a click does. The destroy
// message turns a bit that is still set into its effect, the world map or the mission's end. So
// code that wants the window gone without an effect must clear both bits before ending it.
CRefPtr<CDialog> MissionButtonWindow;
// Filled in by the Yes/No box and read on the button's timer, so the question and the closing
// happen in different messages.
i32 EndMissionAnswer = -1;

namespace {

constexpr float kPi = 3.14159265f;
constexpr u32 kButtonWindowStyle = 0x10400101;
constexpr u32 kBackgroundStyle = 0x90000000;
constexpr u32 kFaceStyle = 0x90006000;
constexpr float kButtonDistance = 3.2f;
constexpr u32 kTooltipStyle = 1;
constexpr u32 kYesNoButtons = 4;
constexpr u32 kActions = kSceneChooseMission | kSceneEndMission;

CRefPtr<CTextElement> faceTip;

// The full-screen flag counts only when a local interface exists; without one there is always
// room.
bool ScreenLeavesRoom() { return LocalInterface() == nullptr || FullScreenScreenOpen == 0; }

// No view gives world -1, which fails the range check, so a missing view, world or mission host
// all mean not enabled.
bool EndMissionEnabled() {
  CGameView* view = GetGameView(-1);
  const i32 w = view != nullptr ? view->currentWorld : -1;
  const CLevel* world = w >= 0 && w < kWorldCount ? worlds[w] : nullptr;
  return world != nullptr && world->missionHost != nullptr &&
         (world->missionHost->interfaceSwitches & kEndMissionButton) != 0;
}

// The square at the top right of view 0; the compass, when shown, keeps it and the button
// goes below.
CScreenRect ButtonRect() {
  CScreenRect r = WorldIndicatorRect;
  if (InterfaceState & kStateShowCompass) {
    // The height is taken before top moves: a square from 10 to 74 becomes 74 to 138, the same
    // size directly below.
    const i32 height = r.bottom - r.top;
    r.top = r.bottom;
    r.bottom += height;
  }
  return r;
}

void OpenButtonWindow(const CScreenRect& r) {
  CRefPtr<CDialog> window;
  window.Attach(new CDialog);
  window->templateName = kMissionButtonName;
  if (!window->Create(kButtonWindowStyle, {r.left, r.top, r.right, r.bottom}, GetSkin(kMissionSceneSkin))) return;
  // Stored only once the window exists, so a failed creation leaves no reference to a window that
  // cannot be used.
  MissionButtonWindow = window;
  window->Run(&MissionButtonProc, 0, 0, 0);
  CUIManager::InsertAtBottom(window.Get());
}

void EndButtonWindow() {
  // The local reference keeps the dialog alive while the shared one is cleared first; the destroy
  // handler then finds nothing of its own left to release.
  CRefPtr<CDialog> window = MissionButtonWindow;
  MissionButtonWindow.Release();
  if (window && window->IsOpen()) window->EndDialog(-1);
}

CAnimButton* MakeButton(CDialog* dialog, u32 style, const UIRect& r, i32 id, const char* meshName) {
  return MakeSceneButton(dialog, style, r, id, meshName, kButtonDistance, 0.0f, 0.0f, kPi / 2);
}

// Background and face fill the same client rectangle, but only the face carries the id the command
// handler answers. With both bits set the choose action would win, the same precedence as in the
// procedure.
void BuildButton(CDialog* dialog) {
  UIRect r{};
  dialog->GetClientRect(&r);
  const CWorldMapMeshNames names = WorldMapMeshNames(worldMapCampaign->PictureNumber());
  const bool choose = (MissionSceneFlags & kSceneChooseMission) != 0;
  if (CAnimButton* background = MakeButton(dialog, kBackgroundStyle, r, 0, names.buttonBackground.Text()))
    background->SetRotation(-0.1f, 0.0f, 0.0f);
  CAnimButton* face =
      MakeButton(dialog, kFaceStyle, r, kMissionButtonFace, choose ? names.chooseFace.Text() : names.endFace.Text());
  // Dropped before the early return, so without a new tooltip no reference to an earlier window's
  // tip remains.
  faceTip.Release();
  if (face == nullptr || !TooltipsEnabled) return;
  auto* tip = new CTextElement;  // the face holds it; faceTip keeps a second reference
  const CWideString text = Translate(choose ? "translateChooseMission" : "translateEndMission");
  if (!tip->AttachToControl(text, face, kTooltipStyle, nullptr, nullptr)) {
    tip->Release();
    return;
  }
  faceTip = CRefPtr<CTextElement>(tip);
}

const CWideString& EndQuestion() {
  // Translated on the first call and kept, so the returned reference stays valid for as long as
  // the box is open.
  static const CWideString question = Translate("translateEndMissionQuestion");
  return question;
}

}  // namespace

// A bit that is already set is not wanted again, which keeps an open button from being requested
// each frame. The end test comes second and overwrites wanted, so it wins when both actions are
// new.
void PollMissionButtonRequests() {
  u32 wanted = 0;
  if (!worldMapCampaign->WorldMapRequested()) MissionSceneFlags &= ~u32(kSceneChooseMission);
  else if (!(MissionSceneFlags & kSceneChooseMission) && ScreenLeavesRoom()) wanted = kSceneChooseMission;
  if (!EndMissionEnabled()) MissionSceneFlags &= ~u32(kSceneEndMission);
  else if (!(MissionSceneFlags & kSceneEndMission) && ScreenLeavesRoom()) wanted = kSceneEndMission;
  if (wanted == 0) return;
  CGameView* current = GetGameView(-1);
  if (current == nullptr || current != GetGameView(0)) return;
  // One window shows one action: the other waits until it closes.
  if (MissionButtonWindow && MissionButtonWindow->IsOpen()) return;
  // Must come before the opening, because BuildButton picks face and tooltip from these bits.
  MissionSceneFlags |= wanted;
  OpenButtonWindow(ButtonRect());
}

i32 MissionButtonProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  switch (message) {
    case kDialogCreate:
      BuildButton(dialog);
      break;
    case kDialogCommand:
      if (wParam != u32(kMissionButtonFace)) break;
      if (MissionSceneFlags & kSceneChooseMission) {
        dialog->EndDialog(-1);
      } else if (MissionSceneFlags & kSceneEndMission) {
        // Cleared before asking, so the answer to an earlier question cannot end the mission.
        EndMissionAnswer = -1;
        ShowMessageBox(EndQuestion(), kYesNoButtons, &MessageBoxProc, &EndMissionAnswer, nullptr, nullptr, 0);
      }
      break;
    case kDialogTimer:
      // The bit is checked again because the permission may be withdrawn while the question is
      // open; with neither bit left, the branch below just closes the window.
      if (EndMissionAnswer == kBoxYes && (MissionSceneFlags & kSceneEndMission)) {
        EndMissionAnswer = -1;
        dialog->EndDialog(-1);
      } else if (!(MissionSceneFlags & kActions)) {
        dialog->EndDialog(-1);
      }
      break;
    case kDialogDestroy: {
      // Each bit is cleared as it is used, so one closing has one effect. With both bits clear,
      // the window goes without any.
      if (MissionSceneFlags & kSceneChooseMission) {
        MissionSceneFlags &= ~u32(kSceneChooseMission);
        MissionSceneFlags |= kSceneWorldMapWanted;
      } else if (MissionSceneFlags & kSceneEndMission) {
        MissionSceneFlags &= ~u32(kSceneEndMission);
        sessionState->RequestMissionEnd();
      }
      SetInterfaceMeshFrames(0);
      if (faceTip) {
        faceTip->Close();
        faceTip.Release();
      }
      // Compared first, so a window that goes late does not drop the reference to its successor.
      if (MissionButtonWindow.Get() == dialog) MissionButtonWindow.Release();
      break;
    }
    default:
      break;
  }
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

void UpdateMissionButtonOverlay(i32 isMainView, i32 worldIndex) {
  if (!MissionButtonWindow || !MissionButtonWindow->IsOpen()) return;
  // The end action belongs to world 0 and the choice to the other worlds: in world 2 an end button
  // goes, while a choose button stays.
  const bool stays = isMainView == 1 && (!(MissionSceneFlags & kSceneEndMission) || worldIndex == 0) &&
                     (!(MissionSceneFlags & kSceneChooseMission) || worldIndex != 0);
  if (!stays) {
    MissionSceneFlags &= ~kActions;
    EndButtonWindow();
    return;
  }
  const CScreenRect square = WorldIndicatorRect;
  const CScreenRect r = ButtonRect();
  if (MissionButtonWindow->GetPlacementRect().Width() != square.right - square.left) {
    // The bits are cleared while the old window ends, or its destroy message would act as if the
    // button had been pressed. They are restored before the new window opens, which needs them for
    // its face.
    const u32 saved = MissionSceneFlags;
    MissionSceneFlags &= ~kActions;
    EndButtonWindow();
    MissionSceneFlags = saved;
    OpenButtonWindow(r);
    return;
  }
  MissionButtonWindow->SetPosition(r.left, r.top, 0);
}

void CloseMissionButton() {
  // Cleared first so that the destroy message starts neither the world map nor the mission's end.
  MissionSceneFlags &= ~kActions;
  EndButtonWindow();
}

void ResetMissionButtonRequests() { MissionSceneFlags &= ~kActions; }
