// The front end's shared procedure: routing, the version line, locks, exit and screen switches.
#include "frontend_screens/main_menu.h"

#include <string>

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/trace_log.h"
#include "core/translation.h"
#include "frontend/front_end_state.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/background_screen.h"
#include "frontend_screens/campaign_lists.h"
#include "frontend_screens/front_end_boxes.h"
#include "frontend_screens/front_end_game.h"
#include "frontend_screens/game_setup_screen.h"
#include "frontend_screens/player_menu.h"
#include "frontend_screens/select_campaign_dialog.h"
#include "gamedata/session_state.h"
#include "hud/background_screens.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "hud/screen_switcher.h"
#include "hud/screen_video_items.h"
#include "lobby/lobby_front.h"
#include "lobby_selection/lobby_screen.h"
#include "lobby_selection/login_screen.h"
#include "lobby_selection/server_selection.h"
#include "net_setup_screens/provider_page.h"
#include "net_setup_screens/room_screens.h"
#include "net_setup_screens/session_page.h"
#include "net_setup_screens/setup_pages.h"
#include "ui/control.h"
#include "ui/message_box.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

// Handles the messages of the front end's windows and decides what follows when a screen ends. The
// current screen's own procedure runs first and can stop a message by returning 0; the shared
// rules then apply. A button's code holds the kind of target in its low byte and a page or race in
// the next: PressButton checks it and ends the dialog, and EndScreen acts on the code that comes
// with the destroy message. The current code is kept in the low 16 bits of frontEndState.
// ExitAnswer is -1 until the exit question is answered, and a timer message picks the answer up.
i32 ExitAnswer = -1;

namespace {

constexpr u32 kMissionSearchString = 0x1302;  // Levels\%s.mis
constexpr u32 kEndScreenFlag = 0x100000;
constexpr u32 kVersionLineStyle = 0x9080000C;
constexpr i32 kDefaultTextSkin = 2;
constexpr u32 kQuitForFrontEnd = 0x400000;
// Code 0x0217 splits into kind 0x17 here and page 2 below.
u32 Kind(u32 code) { return code & 0xFF; }
u32 Page(u32 code) { return (code >> 8) & 0xFF; }

void StoreScreenCode(u32 code) {
  const u32 state = frontEndState.load();
  // Keeps bits 16 to 23 of the state, replaces the low 16 and clears the top byte: state
  // 0x01050003 with code 0x0212 becomes 0x00050212.
  frontEndState.store((state & 0xFF0000u) | (code & 0xFFFFu));
}

void ShowMainMenu() {
  StoreScreenCode(kScreenMainMenu);
  ShowFrontEndScreen(kScreenMainMenu);
}

// The screen procedure of a kind, or null: the screens without one share the rules alone.
DialogProc ScreenProcedure(u32 kind) {
  switch (kind) {
    case kScreenPlayerMenu:
      return &PlayerMenuDialogProc;
    case kScreenGameSetup:
      return &GameSetupDialogProc;
    case kScreenTimedPicture:
      return &SlideScreenProc;
    case kProviderScreen:
      return &ProviderPageProc;
    case kSessionScreen:
      return &SessionPageProc;
    case kHostRoomScreen:
      return &HostRoomProc;
    case kJoinRoomScreen:
      return &JoinRoomProc;
    case kLobbyScreenServerSelection:
      return &ServerSelectDialogProc;
    case kLobbyScreenConnecting:
      return &lobby_screens::ConnectingDialogProc;
    case kLobbyScreenLogin:
      return &LoginDialogProc;
    case kLobbyScreenLobby:
      return &LobbyDialogProc;
    default:
      return nullptr;
  }
}

bool AnyPlayableMission() {
  CNarrowString pattern, name;
  MakeResourcePath(pattern, kMissionSearchString, nullptr, "*");
  CFileSystem& files = FileSystem();
  const i32 handle = files.FindFirst(pattern.Text(), &name);
  if (handle < 0) return false;
  bool found = false;
  // FindNext returns 0 while there are more files, and FindFirst has already supplied the first
  // name. A name containing '!' does not count as playable, so the search goes on until one
  // without it turns up.
  for (i32 more = 0; more == 0 && !found; more = files.FindNext(handle, &name)) found = name.FindChar('!') < 0;
  files.FindClose(handle);
  return found;
}

// The version line stands on the screen's bottom-left corner.
UIRect VersionLineRect(i32 width, i32 height) {
  const i32 bottom = GetDisplayModeHeight();
  // With a display height of 600, a text of 80 by 12 gets the rectangle 0, 588, 80, 600.
  return UIRect{0, bottom - height, width, bottom};
}

// Back on its anchor for the screen's current size; the background screens never slide, so
// their children have no slide offset to keep.
void PlaceVersionLine(CDialog* background) {
  CUIElement* line = background->GetItem(kVersionLineId);
  if (line == nullptr) return;
  const UIRect place = VersionLineRect(line->rect.Width(), line->rect.Height());
  // Move takes a distance, not a position. A line whose top is at 588 and belongs at 756 is moved
  // down by 168.
  line->Move(place.left - line->rect.left, place.top - line->rect.top);
}

void BuildVersionLine(CDialog* background) {
  std::string version;
  // An existing line is left alone, so returning to the main menu does not stack a second one.
  if (!frontEndGame->GetVersionText(&version) || background->GetItem(kVersionLineId) != nullptr) return;
  CWideString text;
  if (!GetTranslation(text, "translateVersionPrefix")) text = CNarrowString("ver ").ToWide();
  text += CNarrowString(version.c_str()).ToWide();
  CWideString internal;
  if (GetTranslation(internal, "translateVersionTypeInternal")) text += internal;
  CSkin* skin = GetSkin(kDefaultTextSkin);
  // The text is measured before the control exists, because the size determines the rectangle it
  // is created with.
  const RichTextSize size = MeasureRichText(text, 0, skin != nullptr ? skin->GetPartFont(0) : nullptr, 0, nullptr);
  // The background window holds the creation reference.
  CStatic* line = new CStatic;
  if (!line->CreateAligned(text, kVersionLineStyle, VersionLineRect(size.width, size.height), background,
                           kVersionLineId, skin))
    line->Release();
}

// Decides what a pressed button does. Targets with nothing to play are ignored silently, locked
// ones show a box, and the rest may end the dialog with the button's code. The order keeps a
// locked target from ever reaching EndDialog.
i32 PressButton(CDialog* dialog, u32 id) {
  const u32 k = Kind(id);
  if (k == kScreenCredits && !ScreenVideoExists("credits")) return 1;
  if (k == kScreenSlideText && GetWatchedVideos().GetSize() == 0) return 1;
  if (IsFrontEndTargetLocked(id)) {
    ShowFrontEndBox("translateLockedOption", kOkButtonSet, nullptr);
    return 1;
  }
  if (k == 0x15 || k == 0x16) {
    // Kind 0x15 asks first while no answer is pending; kind 0x16 leaves at once without a
    // question.
    if (ExitAnswer == -1 && k != 0x16) {
      ShowFrontEndBox("translateExitQuestion", kYesNoButtonSet, &ExitAnswer);
      return 1;
    }
    dialog->EndDialog(i32(id));
    return 1;
  }
  CControl* item = dynamic_cast<CControl*>(dialog->GetItem(i32(id)));
  // A code without a control in this dialog ends the screen, as does a control carrying the flag.
  // Other controls stay on the page.
  if (item == nullptr || (item->controlState & kEndScreenFlag)) dialog->EndDialog(i32(id));
  return 1;
}

// Starts a race's campaign directly when there is nothing to choose and otherwise opens the
// selection dialog. An invalid race, an empty list or a failed start leads back to the main menu.
void StartCampaigns(u32 code) {
  const i32 race = i32(Page(code));
  if (!IsValidRace(race)) {
    ShowMainMenu();
    return;
  }
  CCampaignLists& lists = CampaignListsOf(race);
  // The state names the campaign screen of this race, for example 0x0212 for race 2, before
  // anything is shown.
  StoreScreenCode((u32(race) << 8) | 0x12);
  if (lists.names.GetSize() == 0) {
    ShowMainMenu();
  } else if (lists.names.GetSize() == 1 && [&] {
               CWideStringArray difficulties;
               i32 defaultDifficulty = 0;
               frontEndGame->ListCampaignMissions(lists.names[0].Text(), difficulties, &defaultDifficulty);
               // With two or more difficulties the false leads on to the dialog branch. Otherwise
               // the campaign is started here, and the true selects the empty branch, so no dialog
               // opens.
               if (difficulties.GetSize() >= 2) return false;
               if (!frontEndGame->StartCampaign(lists.names[0].Text(), defaultDifficulty)) ShowMainMenu();
               return true;
             }()) {
  } else {
    CloseFrontEndWindows();
    CRefPtr<CBackgroundScreen> background;
    background.Attach(new CBackgroundScreen);
    const UIRect rect{0, 0, GetDisplayModeWidth(), GetDisplayModeHeight()};
    background->Create(rect, i32((u32(race) << 8) | 0x12), i32(frontEndState.load() & 0xFFFFu), 0);
    CDialog* dialog = ShowSelectCampaignDialog(lists, Kind(code) == 0x17 ? 1 : 0, background.Get());
    BackgroundScreenWindow.Attach(dialog);
    CreateVideoItems(dialog, (u32(race) << 8) | 0x12, 1);
  }
  // Cleared last, because the names are still in use by the start and the dialog above.
  lists.Clear();
}

// Kinds below 0x15 are screens to show; the higher ones quit, start campaigns or open the editor.
// An unlisted kind shows nothing, such as 0xFF, the low byte of the -1 with which the game setup
// page ends itself.
i32 EndScreen(u32 code) {
  if (InterfaceState & kQuitForFrontEnd) interfaceShell->RequestQuit();
  const u32 k = Kind(code);
  if (k < 0x15) {
    StoreScreenCode(code);
    ShowFrontEndScreen(i32(code & 0xFFFFu));
  } else if (k == 0x15 || k == 0x16) {
    interfaceShell->RequestQuit();
  } else if (k == 0x17 || k == 0x18) {
    StartCampaigns(code);
  } else if (k == 0x19) {
    const i32 started = frontEndGame->StartEditor();
    WriteTraceLog("Level editor started from the menu: %d\n", started);
    // A failed start must bring a screen back, since the one that held the button has ended.
    if (!started) ShowMainMenu();
  }
  return 1;
}

}  // namespace

// Tells whether a target lacks the files it needs: the editor its parameter file, network play and
// the targets without a race a playable mission, and a race's targets a campaign. PressButton asks
// this before it ends a screen.
bool IsFrontEndTargetLocked(u32 id) {
  const u32 k = Kind(id), r = Page(id);
  if (k == 0x19) return FileSystem().GetFileStamp("parameters\\editordef.txt") == 0;
  if (k == kScreenNetwork || ((k == 3 || k == 0x17 || k == 0x18) && r == 0)) return !AnyPlayableMission();
  if (k == 3 || k == 0x17 || k == 0x18) {
    if (!IsValidRace(i32(r))) return true;
    CCampaignLists& lists = CampaignListsOf(i32(r));
    // Taken before the lists are cleared, after which the count would be of no use.
    const bool none = lists.names.GetSize() == 0;
    lists.Clear();
    return none;
  }
  return false;
}

namespace {

// The in-game windows' branch, as far as the editor needs it: End goes to the editor first,
// which answers 0 while its own question on unsaved changes decides; only when it lets End go
// on does the menu ask whether to end, and Yes ends the editor at the next timer message.
i32 InGameProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (GetInterfaceMode() == kGameModeEditor) {
    if (message == kDialogCommand && wParam == kMenuEndCommand) {
      if (frontEndGame->PassWindowCommand(kMenuEndCommand) == 0) return 0;
      ShowMessageBox(Translate("translateMenuEndEditorQuestion"), kYesNoButtonSet, nullptr, &EndGameAnswer, nullptr,
                     nullptr, 0);
      return 1;
    }
    if (message == kDialogTimer && EndGameAnswer != -1) {
      const bool end = EndGameAnswer == kBoxYes;
      // Reset before the request, so the answer is carried out once; a No is simply forgotten.
      EndGameAnswer = -1;
      if (end) frontEndGame->RequestEditorEnd();
    }
  }
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

}  // namespace

i32 MainMenuDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (GetInterfaceMode() < kGameModeFrontEnd) return InGameProc(dialog, message, wParam, lParam);
  const u32 kind = Kind(frontEndState.load());
  // The screen's own procedure belongs to the current dialog alone; messages of other windows go
  // straight to the shared rules, apart from the timed picture's background window.
  if (dialog == CurrentScreenDialog.Get()) {
    if (DialogProc own = ScreenProcedure(kind)) {
      if (own(dialog, message, wParam, lParam) == 0) return 0;
    }
  } else if (kind == kScreenTimedPicture && dialog == BackgroundScreenWindow.Get()) {
    if (SlideScreenProc(dialog, message, wParam, lParam) == 0) return 0;
  }
  if (CDialog* background = BackgroundScreenWindow.Get()) {
    if (message == kDialogCreate && kind == kScreenMainMenu) BuildVersionLine(background);
    // The line is put back in its corner when the main menu goes, as the display size may have
    // changed since it was built.
    if (message == kDialogDestroy && kind == kScreenMainMenu) PlaceVersionLine(background);
    // Comes after the screen's own procedure, so a setup page that could not open still gets its
    // chance to go back on this message.
    if (message == kDialogShown) return CDialog::DefaultProc(dialog, message, wParam, lParam);
  }
  if (message == kDialogCommand) return PressButton(dialog, wParam);
  if (message == kDialogDestroy) {
    // The default handling of the destroyed dialog is finished before EndScreen puts up the next
    // screen.
    CDialog::DefaultProc(dialog, message, wParam, lParam);
    return EndScreen(lParam);
  }
  if (message == kDialogTimer && ExitAnswer != -1) {
    // Yes leads to the end credits instead of quitting on the spot; any answer is then cleared, so
    // the question can be asked again.
    if (ExitAnswer == kBoxYes) ShowEndCredits(CurrentScreenDialog.Get(), i32(wParam), 1);
    ExitAnswer = -1;
  }
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}
