// The renderer's engine, video player, display setup and player colours recording their
// calls in the test call log, under the names the shell's tests expect, then doing what the
// defaults do (the engine's start and stop: what the engine resources do).
#pragma once

#include "support/call_log.h"
#include "render/display_setup.h"
#include "render/player_colours.h"
#include "render/render_engine.h"
#include "render/video_player.h"
#include "render_world/engine_resources.h"

namespace testing_support {

// Each override records its own name and then lets the ordinary work run, so a test sees the order
// of the calls along with their normal effects. The name goes in first, so a call that leads to
// further recorded calls stands ahead of them in the log. Base calls are qualified with the
// interface's name, which bypasses virtual dispatch; an unqualified call would come back to the
// override and recurse without end. Arguments are passed on but not recorded.
class RecordedRenderEngine : public IRenderEngine {
 public:
  bool LoadEngineResources(i32 deviceIndex, platform::WindowHandle mainWindow) override {
    calllog::Record("LoadEngineResources");
    // The leading :: picks the free function; without it the name would resolve to this override,
    // which would call itself. Any nonzero result becomes true.
    return ::LoadEngineResources(deviceIndex, mainWindow) != 0;
  }
  void ReleaseEngineResources(i32 flag) override {
    calllog::Record("ReleaseEngineResources");
    // StopEngineResources does the work, yet the log carries the override's name, so a test must
    // look for ReleaseEngineResources.
    StopEngineResources(flag);
  }
  void CreateOverlayFont() override {
    calllog::Record("CreateOverlayFont");
    IRenderEngine::CreateOverlayFont();
  }
  void ReleaseOverlayTextures() override {
    calllog::Record("ReleaseOverlayTextures");
    IRenderEngine::ReleaseOverlayTextures();
  }
  void ReleaseAllTextures() override {
    calllog::Record("ReleaseAllTextures");
    IRenderEngine::ReleaseAllTextures();
  }
  void ReleaseEngineTextureTable() override {
    calllog::Record("ReleaseEngineTextureTable");
    IRenderEngine::ReleaseEngineTextureTable();
  }
  void ReleaseCurrentSceneObject() override {
    calllog::Record("ReleaseCurrentSceneObject");
    IRenderEngine::ReleaseCurrentSceneObject();
  }
  bool RenderFrame(i32 flag) override {
    calllog::Record("RenderFrame");
    return IRenderEngine::RenderFrame(flag);
  }
};

// The results of OpenVideo and StepVideo go back unchanged, so a caller's playback loop takes the
// same branches as with the default player.
class RecordedVideoPlayer : public IVideoPlayer {
 public:
  i32 OpenVideo(const char* videoFile, const char* soundFile) override {
    calllog::Record("OpenVideo");
    return IVideoPlayer::OpenVideo(videoFile, soundFile);
  }
  i32 StepVideo() override {
    calllog::Record("StepVideo");
    return IVideoPlayer::StepVideo();
  }
  void CloseVideo() override {
    calllog::Record("CloseVideo");
    IVideoPlayer::CloseVideo();
  }
};

class RecordedDisplaySetup : public IDisplaySetup {
 public:
  void EnumerateMonitors() override {
    calllog::Record("EnumerateMonitors");
    IDisplaySetup::EnumerateMonitors();
  }
  i32 CheckDisplaySettings() override {
    calllog::Record("CheckDisplaySettings");
    return IDisplaySetup::CheckDisplaySettings();
  }
  bool CreateDirect3D() override {
    calllog::Record("CreateDirect3D");
    return IDisplaySetup::CreateDirect3D();
  }
  void EnumerateDisplayDevices() override {
    calllog::Record("EnumerateDisplayDevices");
    IDisplaySetup::EnumerateDisplayDevices();
  }
  void ReleaseDirect3D() override {
    calllog::Record("ReleaseDirect3D");
    IDisplaySetup::ReleaseDirect3D();
  }
  i32 ChooseDisplayDevice() override {
    calllog::Record("ChooseDisplayDevice");
    return IDisplaySetup::ChooseDisplayDevice();
  }
};

class RecordedPlayerColours : public IPlayerColours {
 public:
  // Since playerBit is not recorded, registering two different players leaves two identical
  // entries in the log.
  void RegisterPlayerColours(u16 playerBit) override {
    calllog::Record("RegisterPlayerColours");
    IPlayerColours::RegisterPlayerColours(playerBit);
  }
  void UnregisterPlayerColours(u16 playerBit) override {
    calllog::Record("UnregisterPlayerColours");
    IPlayerColours::UnregisterPlayerColours(playerBit);
  }
};

}  // namespace testing_support
