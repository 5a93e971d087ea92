// The background screen, its picture choice and its procedure.
#include "frontend_screens/background_screen.h"

#include "core/file_system.h"
#include "frontend_screens/front_end_game.h"
#include "gamedata/session_state.h"
#include "hud/background_files.h"
#include "hud/background_screens.h"
#include "hud/status_text.h"
#include "ui/skin_set.h"
#include "ui/tex_image.h"

namespace {

// Shows a picture behind other screens and ends a campaign game from its timer message. Both ways
// of creating the screen first create and run the dialog, then add the picture, which needs the
// dialog as its parent. Only the choice of file differs: by number, or through
// ChooseNamedBackgroundPicture, which tries the linked file, then the name itself, then picture 0.
bool FileExists(const CNarrowString& name) { return FileSystem().GetFileStamp(name.Text()) != 0; }

void AddPicture(CDialog* dialog, const UIRect& rect, const CNarrowString& file) {
  // The screen holds the creation reference.
  CTexImage* picture = new CTexImage;
  // When creation fails no screen holds the reference, so it is released here.
  if (!picture->CreateFromFile(file, kBackgroundPictureStyle, 0, rect, dialog, kBackgroundPictureId)) picture->Release();
}

void CreateAndRun(CDialog* dialog, const UIRect& rect, i32 hideGameViews) {
  dialog->Create(kBackgroundDialogStyle, rect, GetSkin(kBackgroundSkin));
  dialog->Run(&BackgroundScreenProc, 0, 1, hideGameViews);
}

}  // namespace

CNarrowString ChooseNamedBackgroundPicture(const char* pictureName) {
  CNarrowString linked;
  if (pictureName != nullptr && LoadBackground(pictureName, linked) && FileExists(linked)) return linked;
  if (pictureName != nullptr && *pictureName && FileExists(CNarrowString(pictureName))) return CNarrowString(pictureName);
  return BackgroundPath(0);
}

i32 CBackgroundScreen::Create(const UIRect& rect, i32 pictureNumber, i32 fallbackNumber, i32 hideGameViews) {
  CreateAndRun(this, rect, hideGameViews);
  AddPicture(this, rect, ResolveBackgroundPicture(u32(pictureNumber), fallbackNumber));
  return 1;
}

i32 CBackgroundScreen::CreateNamed(const UIRect& rect, const char* pictureName, i32 hideGameViews) {
  CreateAndRun(this, rect, hideGameViews);
  AddPicture(this, rect, ChooseNamedBackgroundPicture(pictureName));
  return 1;
}

i32 BackgroundScreenProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (message == kDialogTimer && sessionState->GameMode() == kGameModeCampaign) {
    const i32 request = GetMissionResultState();
    if (request == kMissionEndedWithoutMessage || request == 1) {
      // Cleared before the teardown, so that a later timer message does not find the same request
      // and start it again.
      SetMissionResultState(-1);
      frontEndGame->ReturnToFrontEnd();
      return 1;
    }
  }
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}
