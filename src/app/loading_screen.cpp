// The loading screen's state, its dialog and the weights of its progress bar.
#include "app/loading_screen.h"

#include "app/game_session.h"
#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/trace_log.h"
#include "frontend/front_end_state.h"
#include "gamedata/level_files.h"
#include "gamedata/level_services.h"
#include "hud/background_screens.h"
#include "hud/interface_manager.h"
#include "render/render_engine.h"
#include "render_world/frame_render.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/progress_bar.h"

CLoadingScreenState loadingScreen;

namespace {

constexpr const char* kLoadingTemplateName = "#15531";

CRefPtr<CDialog>& LoadingDialog() {
  static CRefPtr<CDialog> dialog;
  return dialog;
}

// The full-screen picture under the dialog, when the screen has one of its own; the front end's
// background shows through otherwise.
CRefPtr<CDialog>& LoadingPicture() {
  static CRefPtr<CDialog> picture;
  return picture;
}

CProgressBar* LoadingBar() {
  return LoadingDialog() ? dynamic_cast<CProgressBar*>(LoadingDialog()->GetItem(kLoadingBarItem)) : nullptr;
}

void ShowLoadingText(const CWideString& text) {
  CControl* line = LoadingDialog() ? dynamic_cast<CControl*>(LoadingDialog()->GetItem(kLoadingTextItem)) : nullptr;
  if (line != nullptr) line->SetText(text);
}

void EndLoadingDialog() {
  EndAndRelease(LoadingDialog());
  EndAndRelease(LoadingPicture());
}

// The chosen picture over the whole screen, on the window stack below where the dialog goes; a
// picture the file system does not know shows nothing.
void OpenLoadingPicture() {
  const CNarrowString& file = loadingScreen.background;
  if (file.Length() == 0 || FileSystem().GetFileStamp(file.Text()) == 0) return;
  CRefPtr<CDialog> picture;
  picture.Attach(CreateFullScreenDialog(kBackgroundDialogStyle));
  if (!picture || !AddFullScreenPicture(picture.Get(), file) || picture->Run(&CDialog::DefaultProc, 0, 0, 0) != 1)
    return;
  LoadingPicture() = picture;
  WriteTraceLog("Loading screen over %s\n", file.Text());
}

// The picture, then the template's dialog, modal on the window stack above it; none when it
// cannot be made.
void OpenLoadingDialog(const CWideString& text) {
  EndLoadingDialog();
  OpenLoadingPicture();
  CRefPtr<CDialog> dialog;
  dialog.Attach(new CDialog);
  if (dialog->LoadFromResource(kLoadingTemplateName, nullptr) == 0 || dialog->Run(&CDialog::DefaultProc, 0, 1, 0) != 1) return;
  LoadingDialog() = dialog;
  if (CProgressBar* bar = LoadingBar()) bar->SetRange(0, 100);
  ShowLoadingText(text);
}

constexpr float kSaveWeights[kLoadingStepCount] = {1.0f, 1.5f, 0.7f, 1.0f, 1.8f, 0.4f,
                                                   1.0f, 0.8f, 1.0f, 0.7f, 0.5f, 0.9f};
constexpr float kStartWeights[kLoadingStepCount] = {0.0f, 1.5f, 0.7f, 1.0f, 1.8f, 0.0f,
                                                    0.0f, 0.8f, 1.0f, 0.7f, 0.5f, 0.9f};

// The enabled base weights scaled to sum to total.
void Scale(const float* base, const bool* enabled, float total, float* scaled) {
  float sum = 0.0f;
  for (i32 k = 0; k < kLoadingStepCount; ++k)
    if (enabled[k]) sum += base[k];
  for (i32 k = 0; k < kLoadingStepCount; ++k)
    scaled[k] = enabled[k] && sum > 0.0f ? total / sum * base[k] : 0.0f;
}

// The first draw of a screen opens the dialog frame over the last game image; later ones
// draw the dialog frame at once. The dialog itself comes with the interface.
void DialogRedraw() {
  ++loadingScreen.redraws;
  RenderFrameWithDialog(1, nullptr);
  loadingScreen.shown = 1;
}

void Redraw() {
  if (!loadingScreen.shown) {
    DialogRedraw();
    return;
  }
  ++loadingScreen.redraws;
  renderEngine->RenderFrame(0);
}

constexpr u32 kLoadingBackgroundKind = 37;
constexpr u32 kBackgroundFileString = 0x1609;  // Interface\Bkg%04x.tex

// The picture of the front-end screen's loading background, when the file system knows it.
bool FindScreenBackground(CNarrowString& picture) {
  const u32 screen = frontEndState.load() & 0xFF;
  MakeResourcePath(picture, kBackgroundFileString, nullptr,
                   unsigned((screen << 8) | kLoadingBackgroundKind));
  return FileSystem().Lookup(picture.Text()) != nullptr;
}

// Picks the opening screen's background (the requested picture, the screen's own, or the front
// end's) and sets from it whether the screen counts as shown and whether panels go after loading.
void ChooseBackground(u32 backgroundAlways) {
  CLoadingRequests& requests = GameSession().loading;
  const i32 mode = GameSession().gameMode.load();
  loadingScreen.background = CNarrowString();
  loadingScreen.frontEndBackground = 0;
  if (!((backgroundAlways || mode == kGameModeFrontEnd) && mode != kGameModeEditor)) {
    loadingScreen.shown = 1;
    return;
  }
  CNarrowString picture;
  if (requests.loadingBackgroundName.Length() > 0) {
    picture = requests.loadingBackgroundName;
  } else if (!FindScreenBackground(picture)) {
    if (mode != kGameModeFrontEnd) return;
    picture = CNarrowString();
    loadingScreen.frontEndBackground = 1;
  }
  loadingScreen.background = picture;
  requests.destroyPanelsAfterLoad = mode != kGameModeFrontEnd ? 1 : 0;
  if (!loadingScreen.frontEndBackground) loadingScreen.shown = 1;
}

}  // namespace

i32 OpenLoadingScreen(const CWideString& text, u32 textFixed, u32 backgroundAlways) {
  ChooseBackground(backgroundAlways);
  GameSession().loading.loadingBackgroundName = CNarrowString();
  loadingScreen.dialogOpen = true;
  loadingScreen.textFixed = textFixed;
  loadingScreen.backgroundAlways = backgroundAlways;
  loadingScreen.text = text;
  loadingScreen.bar = 0;
  OpenLoadingDialog(text);
  if (loadingScreen.shown) DialogRedraw();
  loadingScreen.progress = 0.0f;
  return 1;
}

void SetLoadingText(const CWideString& text) {
  if (!loadingScreen.dialogOpen) return;
  if (!loadingScreen.textFixed) {
    loadingScreen.text = text;
    ShowLoadingText(text);
    Redraw();
  } else if (!loadingScreen.shown) {
    DialogRedraw();
  }
}

void SetLoadingBackground(const char* name) {
  const CNarrowString picture(name ? name : "");
  if (!loadingScreen.dialogOpen) {
    GameSession().loading.loadingBackgroundName = picture;
    return;
  }
  if (GameSession().gameMode.load() != kGameModeFrontEnd || !loadingScreen.backgroundAlways)
    return;
  loadingScreen.background = picture;
  loadingScreen.frontEndBackground = 0;
  // The new picture must lie under the dialog: both are made again, the bar where it stood.
  OpenLoadingDialog(loadingScreen.text);
  SetLoadingProgressBar(loadingScreen.bar);
  Redraw();
}

void CloseLoadingScreen() {
  if (!loadingScreen.dialogOpen) return;
  RenderFrameWithDialog(0, nullptr);
  EndLoadingDialog();
  loadingScreen.dialogOpen = false;
  loadingScreen.textFixed = 0;
  loadingScreen.backgroundAlways = 0;
  loadingScreen.progress = 0.0f;
  loadingScreen.weightsDone = 0;
  loadingScreen.shown = 0;
  loadingScreen.startCount = 1;
  // The screens' closing clears the panel flag; what the opening asked still holds.
  const u32 destroyPanels = GameSession().loading.destroyPanelsAfterLoad;
  CloseScreens(0);
  if (destroyPanels) interfaceService->DestroyGamePanels();
}

void CloseScreens(i32 force) {
  CLoadingRequests& requests = GameSession().loading;
  if (!requests.closeScreensAfterLoad && force == 0) return;
  requests.closeScreensAfterLoad = 0;
  requests.destroyPanelsAfterLoad = 0;
  frontEndScreens->CloseStatisticsScreen(force);
  frontEndScreens->CloseMissionScreen(force);
  frontEndScreens->CloseCutscene(1, force);
}

void SetLoadingStartCount(i32 count) {
  loadingScreen.weightsDone = 0;
  loadingScreen.startCount = count;
}

void RequestCloseScreensAfterLoad() { GameSession().loading.closeScreensAfterLoad = 1; }
bool IsCloseScreensAfterLoadRequested() { return GameSession().loading.closeScreensAfterLoad != 0; }

void ComputeLoadingWeights(const u8 terrainSetId[16], i32 worldCount, const i32 (*rects)[4],
                           i32 playerCount) {
  i64 blocks = 0;
  for (i32 i = 0; i < worldCount; ++i)
    blocks += i64((rects[i][2] - rects[i][0]) / 4) * ((rects[i][3] - rects[i][1]) / 4);
  if (blocks <= 0 || playerCount <= 0 || worldCount <= 0) return;
  bool enabled[kLoadingStepCount];
  for (bool& on : enabled) on = true;
  if (GameSession().gameMode == kGameModeFrontEnd) enabled[0] = false;
  if (IsCurrentTerrainSet(terrainSetId)) enabled[1] = false;
  float scaled[kLoadingStepCount];
  Scale(kSaveWeights, enabled, 100.0f, scaled);
  float t = 1.0f / float(worldCount);
  float* w = loadingScreen.weights;
  w[0] = scaled[0];
  w[1] = scaled[1];
  for (i32 k : {2, 3, 7, 10, 11}) w[k] = scaled[k] * t;
  w[4] = scaled[4] / float(blocks);
  w[5] = scaled[5] / float(playerCount);
  w[6] = scaled[6] / float(blocks) * 0.5f;
  for (i32 k : {8, 9}) w[k] = scaled[k] * t * 0.5f;
  loadingScreen.progress = 0.0f;
}

void BeginLoadingProgress(const u8 terrainSetId[16]) {
  if (loadingScreen.weightsDone) return;
  loadingScreen.weightsDone = 1;
  i32 starts = loadingScreen.startCount > 1 ? loadingScreen.startCount : 1;
  bool newTerrain = !IsCurrentTerrainSet(terrainSetId);
  bool enabled[kLoadingStepCount];
  for (i32 k = 0; k < kLoadingStepCount; ++k) enabled[k] = k != 0 && k != 5 && k != 6;
  enabled[1] = newTerrain;
  float scaled[kLoadingStepCount];
  Scale(kStartWeights, enabled, 100.0f - float(starts), scaled);
  i32 loaded = 0;
  for (CLevel* world : worlds) loaded += world ? 1 : 0;
  float n = float((newTerrain ? loaded : 0) + 2 * starts);
  float* w = loadingScreen.weights;
  for (float& weight : loadingScreen.weights) weight = 0.0f;
  w[1] = scaled[1];
  for (i32 k : {2, 3, 4, 7}) w[k] = scaled[k] / float(starts);
  for (i32 k : {8, 9}) w[k] = scaled[k] / (2.0f * n);
  for (i32 k : {10, 11}) w[k] = scaled[k] / n;
  loadingScreen.progress = 0.0f;
}

void SetLoadingProgressBar(i32 percent) {
  loadingScreen.bar = percent;
  if (CProgressBar* bar = LoadingBar()) bar->SetPos(percent);
}

CDialog* GetLoadingDialog() { return LoadingDialog().Get(); }
CDialog* GetLoadingPicture() { return LoadingPicture().Get(); }

void AdvanceLoadingProgress(i32 step) {
  if (step < 0 || step >= kLoadingStepCount) return;
  i32 before = i32(loadingScreen.progress);
  loadingScreen.progress += loadingScreen.weights[step];
  i32 after = i32(loadingScreen.progress);
  // The level loaders report their stages also when no screen is open (the editor opening a
  // level file, terrain changes in a game): a redraw then would enter the dialog frame that
  // only closing a screen leaves, and the views would stay undrawn.
  if (after == before || !loadingScreen.dialogOpen) return;
  SetLoadingProgressBar(after < 100 ? after : 100);
  Redraw();
}

namespace {

class CLoadingScreenProgress final : public ILoadingProgress {
 public:
  void SetLoadingText(const CWideString& text) override { ::SetLoadingText(text); }
  void BeginLoadingProgress(const u8 terrainSetId[16]) override { ::BeginLoadingProgress(terrainSetId); }
  void AdvanceLoadingProgress(i32 step) override { ::AdvanceLoadingProgress(step); }
};

CLoadingScreenProgress loadingScreenProgress;

}  // namespace

void RegisterLoadingScreenServices() { loadingProgress.Install(&loadingScreenProgress); }
