// The entry function's steps in their fixed order; every return path closes the settings key
// pairs opened so far (they are locals, closed in reverse order).
#include "app/game_main.h"

#include <cstdio>

#include "app/app_helpers.h"
#include "app/command_line.h"
#include "app/display_first_run.h"
#include "app/frame_loop.h"
#include "app/game_init.h"
#include "app/game_session.h"
#include "app/logic_thread.h"
#include "app/main_window.h"
#include "core/registry_settings.h"
#include "app/splash_screen.h"
#include "audio/sound_system.h"
#include "audio/wave_pack.h"
#include "core/console.h"
#include "core/processor.h"
#include "core/runtime_libraries.h"
#include "core/trace_log.h"
#include "core/translation.h"
#include "hud/interface_manager.h"
#include "mesh/camera.h"
#include "mesh/mesh_cache.h"
#include "net/net_session.h"
#include "platform/display_loss.h"
#include "platform/jpeg_module.h"
#include "platform/keyboard.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "render/display_device_list.h"
#include "render/display_setup.h"
#include "render/render_engine.h"
#include "render/intro_video.h"
#include "render/video_player.h"
#include "ui/font_list.h"
#include "ui/input_system.h"

namespace {

constexpr i32 kIntroVideoCount = 8;
constexpr const char* kBackEndsMissingText = "DirectX 8.1 required !";
constexpr const char* kNoDisplayDeviceText =
    "No display device can be used.\nCheck the display and start the program again.";

void ShowTranslatedMessage(const char* key, u32 style) {
  const CWideString text = Translate(key);
  const CWideString caption = Translate("translateMainWndTitle");
  platform::ShowMessageBoxWide(text.Text(), caption.Text(), style);
}

// The translated text, then what is stored and what is listed, so that the user knows what to
// change.
void ShowNoDisplayDeviceMessage() {
  const CWideString details = CNarrowString(("\n\n" + DescribeDisplaySettings()).c_str()).ToWide();
  const CWideString text = Translate(kNoDisplayDeviceText).Concat(details);
  const CWideString caption = Translate("translateMainWndTitle");
  platform::ShowMessageBoxWide(text.Text(), caption.Text(), platform::kMessageBoxIconError);
}

const char* BackEndName(platform::VideoBackEndKind kind) {
  switch (kind) {
    case platform::VideoBackEndKind::Headless:
      return "headless";
    case platform::VideoBackEndKind::Sdl:
      return "sdl";
    case platform::VideoBackEndKind::None:
      break;
  }
  return "none";
}

// In place of loading the graphics and network libraries: our own back ends must start.
bool CheckBackEnds() {
  bool ready = true;
  if (!platform::InitVideo()) {
    WriteTraceLog("Couldn't start the video back end\n");
    ready = false;
  } else {
    WriteTraceLog("Video back end: %s\n", BackEndName(platform::ActiveVideoBackEnd()));
  }
  if (!IsNetworkTransportAvailable()) {
    WriteTraceLog("Couldn't start the network transport\n");
    ready = false;
  }
  return ready;
}

void PlayIntroVideos() {
  for (i32 n = 0; n < kIntroVideoCount; ++n) {
    char video[32];
    char sound[32];
    std::snprintf(video, sizeof video, "video\\intro%d.kvq", n);
    std::snprintf(sound, sizeof sound, "video\\intro%d.ksq", n);
    if (!videoPlayer->OpenVideo(video, sound)) continue;
    while (videoPlayer->StepVideo() != 0 &&
           (platform::GetAsyncKeyState(platform::kVkEscape) & 0x8000) == 0) {
      PumpMessages();
    }
    videoPlayer->CloseVideo();
  }
  // Nothing draws the strips after the intro.
  ReleaseIntroVideoTexture();
}

void StartSound(u32 frequency, u32 soundType, u32 softwareSound) {
  // A game the start-up scripts began already runs its logic thread, whose passes update the
  // voices and the buffer cache that starting the engine resets.
  CFrameHold hold;
  soundStartupParameters[0] = 13;
  soundStartupParameters[1] = 15;
  soundStartupParameters[2] = 30;
  soundStartupParameters[3] = 900;
  soundSystem->InitSoundSystem(mainWindow, 2, frequency);
  soundSystem->SetStreamEnabled(1);
  if (soundType != 0) soundSystem->StartSoundOutput(frequency, 1);
  if (softwareSound != 0) {
    soundSystem->SetSoftwareSound();
  } else {
    soundSystem->SetHardwareSound();
  }
  soundGains[0] = 1.0f;
  soundGains[1] = 1.0f;
  soundSystem->SetMusicVolumeScale(2.0f);
  soundSystem->ResetMusicPlayer();
  soundSystem->ReleaseMusicStreamOnStop();
  soundSystem->StopMusicStream();
  // A game the start-up scripts began paused stands quiet in the engine that just came up.
  ApplyGamePauseToSound();
}

// The shutdown from the overlay textures on; the failed engine start joins it here.
void ReleaseEngineAndGame(u32 soundType) {
  // The device of a lost display is left as it is: the drawing library would finish its work on
  // buffers the display took with it.
  const bool displayLost = platform::DisplayLossReason() != nullptr;
  if (!displayLost) renderEngine->ReleaseOverlayTextures();
  if (soundType != 0) soundSystem->StopSoundOutput();
  if (!displayLost) {
    renderEngine->ReleaseEngineResources(1);
    displaySetup->ReleaseDirect3D();
  }
  platform::ShowCursor(true);
  platform::ShowCursor(true);
  renderEngine->ReleaseCurrentSceneObject();
  GameShutdown();
  lightTextures->ReleaseLightTextures();
  preloadedMeshes->ReleaseMeshList();
  wavePackCache->ReleaseAll();
  if (!displayLost) renderEngine->ReleaseAllTextures();
  fontList->ReleaseFontList();
  UnloadJpegLibrary();
  UnloadSocketLibrary();
  WriteTraceLog("Shutdown complete\n");
}

void RunInterfaceAndLoop(const char* playerName) {
  renderStateWords[0] = -1;
  renderStateWords[1] = -2;
  renderStateWords[2] = -1;
  renderStateWords[3] = -2;
  PumpMessages();
  inputSystem->Start();
  {
    // The profile's settings (volumes, autosave, the interface's layout) reach what a game the
    // start-up script began reads in its passes.
    CLinesFrameHold hold;
    ChoosePlayerProfile(playerName ? playerName : "");
  }
  {
    CInterfaceManager manager;
    {
      // A game the start-up script loaded already ticks on the logic thread, whose interface
      // tick reads the windows this build replaces.
      CFrameHold hold;
      interfaceService->BuildGameInterface(i32(GetScreenWidth()), i32(GetScreenHeight()), nullptr, 0);
    }
    inputSystem->SetInputActive(1);
    RunFrameLoop();
  }
  inputSystem->Stop();
}

}  // namespace

i32 GameMain(const char* playerName, i32 showCommand) {
  KeepSystemAwake(kKeepSystemAndDisplayAwake);
  platform::RegisterJpegModule();
  LoadJpegLibrary(kJpegLibraryName);
  LoadSocketLibrary(kSocketLibraryName);
  PreInitGameTables();
  Console().SetOutputListener(ShowGameMessage, nullptr);
  LoadLanguageFiles();

  CRegistryKeyPair processorPair("Processor");
  if (processorPair.ReadDword("CheckMMX", 1) != 0 && processorInfo.mmx == 0) {
    CloseSplash(splashScreen);
    ShowTranslatedMessage("translateMMXProcessorRequired", platform::kMessageBoxOk);
    return 0;
  }
  if (!CheckBackEnds()) {
    CloseSplash(splashScreen);
    ShowTranslatedMessage(kBackEndsMissingText, platform::kMessageBoxIconError);
    return 0;
  }

  lightTextures->PreloadLightTextures();
  RegisterMainWindowClass();
  displaySetup->EnumerateMonitors();
  GameInit();
  platform::ShowCursor(false);
  platform::ShowCursor(false);
  SuppressMouseInput();
  GameSession().ResetForStartup();
  CreateMainWindow(kMainWindowWidth, kMainWindowHeight);
  ShowMainWindow(showCommand);
  CloseSplash(splashScreen);
  renderEngine->CreateOverlayFont();

  CRegistryKeyPair enumerationPair("Graphics\\Enumeration");
  const i32 deviceIndex = ChooseDisplayWithFirstRun();
  if (deviceIndex == -1) {
    ShowNoDisplayDeviceMessage();
    renderEngine->ReleaseCurrentSceneObject();
    GameShutdown();
    return 0;
  }
  MakeMainWindowWindowed();

  CRegistryKeyPair soundPair("Sound");
  const u32 frequency = soundPair.ReadDword("Frequency", 22050);
  const u32 soundType = soundPair.ReadDword("SoundType", 2);
  soundPair.ReadDword("HardwareChannels", 16);
  soundPair.ReadDword("SoftwareChannels", 16);
  const u32 softwareSound = soundPair.ReadDword("SoftwareSound", 0);

  const CDisplayDevice* chosenDevice =
      deviceIndex < displayDeviceList.GetSize() ? displayDeviceList[deviceIndex].Get() : nullptr;
  const CDisplayMode* chosenMode = chosenDevice ? chosenDevice->chosenMode.Get() : nullptr;
  interfaceService->SetDisplayModeSize(chosenMode ? i32(chosenMode->width) : 0,
                                       chosenMode ? i32(chosenMode->height) : 0);
  fontList->LoadFontList();
  if (!renderEngine->LoadEngineResources(deviceIndex, mainWindow)) {
    AllowMouseInput();
    ReleaseEngineAndGame(soundType);
    return 0;
  }

  soundSystem->ResetSoundVolumes();
  // Before the console scripts, not after them: a game or a load they start keeps the views
  // and cameras it built, and the logic thread that steps those cameras only ever starts with
  // such a game, so the tables are never emptied under it.
  cameraSystem->ResetCameraState();
  {
    // A game the scripts start ticks only once they are done, as their later lines set what its
    // passes read.
    CLinesFrameHold hold;
    ConsoleExecuteLine("@autoexecEx.con", false);
    ConsoleExecuteLine("@autoexec.con", false);
  }
  u32 showOnStart = 0;
  {
    CRegistryKeyPair introPair("Intro");
    showOnStart = introPair.ReadDword("ShowOnStart", 1);
    StartSound(frequency, soundType, softwareSound);
    if (showOnStart != 0) PlayIntroVideos();
    AllowMouseInput();
    RunInterfaceAndLoop(playerName);
  }
  ReleaseEngineAndGame(soundType);
  return 0;
}
