// gfx_probe: lists the graphics adapters, their modes and the device capabilities, then draws
// the test pattern in a window (offscreen under headless video) for a few frames.
//   gfx_probe [--frames N] [--capture FILE.ppm]
// --capture writes the last frame's back buffer as a binary PPM. Exit status 0 when the
// device was made and every frame drawn.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gfx_pattern/test_pattern.h"
#include "platform/gfx_device.h"
#include "platform/window.h"

namespace {

using namespace platform;
using namespace platform::gfx;

void ListAdapters(IGfxSystem* system) {
  const u32 adapters = system->GetAdapterCount();
  for (u32 adapter = 0; adapter < adapters; ++adapter) {
    GfxAdapterIdentifier identifier;
    GfxDisplayMode desktop;
    system->GetAdapterIdentifier(adapter, 0, &identifier);
    system->GetAdapterDisplayMode(adapter, &desktop);
    std::printf("adapter %u: %s, desktop %ux%u format %u\n", adapter, identifier.description.c_str(), desktop.width,
                desktop.height, desktop.format);
    const u32 modes = system->GetAdapterModeCount(adapter);
    for (u32 mode = 0; mode < modes; ++mode) {
      GfxDisplayMode shown;
      system->EnumAdapterModes(adapter, mode, &shown);
      std::printf("  mode %ux%u %u bits %u Hz\n", shown.width, shown.height, GetFormatBitsPerPixel(shown.format),
                  shown.refreshRate);
    }
    GfxCaps caps;
    // The capability lines appear only for an adapter that answers for the hardware device type;
    // the others are listed with their modes alone.
    if (system->GetDeviceCaps(adapter, kDeviceHal, &caps) == kGfxOk) {
      std::printf("  caps: devCaps 0x%X rasterCaps 0x%X destBlendCaps 0x%X zCmpCaps 0x%X textureOpCaps 0x%X caps2 0x%X\n",
                  caps.devCaps, caps.rasterCaps, caps.destBlendCaps, caps.zCmpCaps, caps.textureOpCaps, caps.caps2);
      std::printf("  vertex shaders 0x%08X, pixel shaders 0x%08X, textures up to %ux%u, %u stages\n",
                  caps.vertexShaderVersion, caps.pixelShaderVersion, caps.maxTextureWidth, caps.maxTextureHeight,
                  caps.maxTextureBlendStages);
    }
  }
}

bool WritePpm(const char* path, const std::vector<u8>& rgb, u32 width, u32 height) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  // A binary PPM is this short text header followed directly by three bytes for each pixel, so a
  // 128 x 96 frame adds 36,864 bytes. The file is opened in binary mode so that no pixel byte is
  // changed as a line ending.
  std::fprintf(file, "P6\n%u %u\n255\n", width, height);
  const bool written = std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
  // fclose stands first so that the file is closed even after a short write. It also writes out
  // what is still buffered, so its own failure counts as a failed write.
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 3;
  const char* capture = nullptr;
  for (int i = 1; i < argc; ++i) {
    // An option that comes last without its value fails the i + 1 test and ends in the usage
    // message, like an unknown one.
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      // atoi answers 0 for text that is no number, and the lower bound turns that and negative
      // counts into 1, so at least one frame is attempted before a capture.
      frames = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--capture") == 0 && i + 1 < argc) {
      capture = argv[++i];
    } else {
      std::fprintf(stderr, "usage: gfx_probe [--frames N] [--capture FILE.ppm]\n");
      return 2;
    }
  }
  // Video comes up before the graphics system and the window. Each exit after this point has to
  // call ShutdownVideo, and the early return below does so itself.
  if (!InitVideo()) {
    std::fprintf(stderr, "gfx_probe: no video back end\n");
    return 1;
  }
  const GfxKind kind = ChosenGfxKind();
  std::printf("graphics back end: %s\n", kind == GfxKind::Gl ? "gl" : "null");
  IGfxSystem* system = CreateGfxSystem(kind);
  if (system == nullptr) {
    std::fprintf(stderr, "gfx_probe: no graphics system: %s\n", GlUnavailableReason().c_str());
    ShutdownVideo();
    return 1;
  }
  ListAdapters(system);

  WindowCreateInfo info;
  info.title = "Orvanta graphics probe";
  info.style = kStyleCaption;
  info.x = 10, info.y = 10;
  info.width = gfx_pattern::kPatternWidth;
  // The caption takes its rows from the window's height, so its height is added to leave the
  // pattern its 96 rows.
  info.height = gfx_pattern::kPatternHeight + CaptionHeight();
  const WindowHandle window = CreateWindow(info);
  ShowWindow(window, kShowNormal);
  GfxPresentParameters parameters;
  parameters.backBufferWidth = gfx_pattern::kPatternWidth;
  parameters.backBufferHeight = gfx_pattern::kPatternHeight;
  // This is one of the two formats CaptureRgb accepts; with another one --capture would fail.
  parameters.backBufferFormat = kFormatX8R8G8B8;
  parameters.deviceWindow = window;
  // The pattern clears the depth buffer and relies on the depth test for its overlapping quads, so
  // the device has to be made with one.
  parameters.enableAutoDepthStencil = true;
  parameters.autoDepthStencilFormat = kFormatD24S8;
  // CaptureRgb locks the back buffer to read it, which a device allows only when it was created
  // with this flag.
  parameters.flags = kPresentFlagLockableBackBuffer;
  IGfxDevice* device = nullptr;
  const GfxResult created = system->CreateDevice(0, kDeviceHal, window, kCreateHardwareVertexProcessing, &parameters, &device);
  int status = 0;
  if (created != kGfxOk) {
    std::fprintf(stderr, "gfx_probe: CreateDevice answers 0x%08X: %s\n", created, GlUnavailableReason().c_str());
    status = 1;
  } else {
    for (int frame = 0; frame < frames && status == 0; ++frame) {
      // Waiting window messages are taken out and dispatched before each frame, so the window
      // keeps responding while the frames are drawn.
      WindowMessage message;
      while (PeekMessage(&message, true)) DispatchMessage(message);
      // A failed frame is still presented, and then the loop condition ends the run; the status
      // also holds back the capture.
      if (!gfx_pattern::DrawTestPattern(device)) status = 1;
      device->Present(nullptr, nullptr, window, nullptr);
      PresentWindow(window);
    }
    std::printf("drew %d frames: %s\n", frames, status == 0 ? "ok" : "failed");
    if (capture != nullptr && status == 0) {
      std::vector<u8> rgb;
      u32 width = 0, height = 0;
      // The tests run in order, so the file is not created unless the pixels were read.
      if (!gfx_pattern::CaptureRgb(device, &rgb, &width, &height) || !WritePpm(capture, rgb, width, height)) {
        std::fprintf(stderr, "gfx_probe: cannot capture into %s\n", capture);
        status = 1;
      }
    }
    // Things are released in the reverse order of their making: the device before the system that
    // created it, then the window it presents into, and the video layer last. A failed
    // CreateDevice skips only this step.
    device->Release();
  }
  system->Release();
  DestroyWindow(window);
  ShutdownVideo();
  return status;
}
