// Textures on the GL device, each figure beside a reference measured in the same run:
// - a resident Bind (goal at most 50 ns) beside the device's own SetTexture;
// - a cache hit among 2,000 names (goal at most 1 us) beside the bare lookup;
// - RenderCreateTexture of 1024 x 1024 with all levels, per device format (goal at most
//   8 ms) beside copying the same bytes and beside the device making and filling the same
//   texture alone, after one untimed creation;
// - reading a .tex holding a 512 x 512 JPEG (goal at most 5 ms) beside one holding the raw
//   pixels;
// - 10,000 sprites of 8 x 16 and a full overlay a frame (goal at most 2 ms CPU) beside 10,000
//   bare user-pointer draws of the same rectangles, each after one untimed frame, frames
//   presented and paced; the unpaced figure beside them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/runtime_libraries.h"
#include "drawn_frame.h"
#include "gl_render_device.h"
#include "platform/jpeg_module.h"
#include "render/debug_text.h"
#include "render/driver_texture.h"
#include "render/render_driver.h"
#include "render/screen_vertex.h"
#include "render/texture_cache.h"
#include "render/texture_file.h"
#include "render/texture_formats.h"
#include "render/texture_residency.h"
#include "data_writers/tex_file_writer.h"

namespace {

using namespace platform::gfx;
using bench_support::GlRenderDevice;
using bench_support::NsPerCall;
using bench_support::ThreadMs;

bool NoDevice(benchmark::State& state, const GlRenderDevice& gl) {
  if (gl.created) return false;
  state.SkipWithError(("no GL device: " + GlUnavailableReason()).c_str());
  return true;
}

void Report(benchmark::State& state, const char* unit, double value, double reference) {
  state.counters[unit] = value;
  state.counters[std::string("reference_") + unit] = reference;
  state.counters["ratio"] = value / (reference > 0 ? reference : 1e-9);
}

void BM_ResidentBind(benchmark::State& state) {
  GlRenderDevice gl;
  if (NoDevice(state, gl)) return;
  CTexture* texture = CTexture::Create(64, 64, 1, 0, "Bench", -1);
  texture->Bind(0);
  IGfxTexture* made = texture->images[0]->deviceTexture;
  const double reference = NsPerCall([&] { benchmark::DoNotOptimize(renderDevice->SetTexture(0, made)); }, 1000000);
  double ns = 0;
  for (auto _ : state) ns = NsPerCall([&] { texture->Bind(0); }, 1000000);
  Report(state, "ns_per_call", ns, reference);
  texture->Release();
}

void BM_CacheHitAmong2000(benchmark::State& state) {
  std::vector<CTexture*> textures;
  char name[64];
  for (int i = 0; i < 2000; ++i) {
    std::snprintf(name, sizeof name, "Textures\\Bench%04d.tex", i);
    textures.push_back(CTexture::Create(1, 1, 1, 0, name, 0));
  }
  const char* wanted = "TEXTURES\\BENCH1234.TEX";
  const double reference = NsPerCall([&] { benchmark::DoNotOptimize(TextureCache.Find(wanted)); }, 200000);
  double ns = 0;
  for (auto _ : state) {
    ns = NsPerCall([&] { CTexture::GetByName(wanted, 0)->Release(); }, 200000);
  }
  Report(state, "ns_per_call", ns, reference);
  for (CTexture* texture : textures) texture->Release();
}

void BM_CreateTexture1024(benchmark::State& state) {
  GlRenderDevice gl;
  if (NoDevice(state, gl)) return;
  const u32 flags = u32(state.range(0));
  CTexture* texture = CTexture::Create(1024, 1024, 1, 0, "Big", 0);
  CTextureImage* image = texture->images[0];
  image->flags = flags;
  image->levels = 11;
  u32 total = 0;
  for (u32 t = 1024 * 1024, level = 0; level < 11; ++level, t /= 4) total += t;
  image->pixelCount = total;
  image->pixels.assign(std::size_t(total) * 4, 0x5A);
  std::vector<u8> copy(image->pixels.size());
  const double referenceStart = ThreadMs();
  for (int i = 0; i < 10; ++i) {
    std::memcpy(copy.data(), image->pixels.data(), copy.size());
    benchmark::ClobberMemory();
  }
  const double reference = (ThreadMs() - referenceStart) / 10;
  auto create = [&] {
    ReleaseImageDeviceTexture(image);
    image->requestedQuality = kFullTextureQuality;
    if (RenderCreateTexture(image) == 0) state.SkipWithError("creation refused");
  };
  // The first creation on a fresh device also grows the heaps of the process and the driver.
  const double firstStart = ThreadMs();
  create();
  const double firstMs = ThreadMs() - firstStart;
  double ms = 0;
  for (auto _ : state) {
    const double start = ThreadMs();
    for (int i = 0; i < 5; ++i) create();
    ms = (ThreadMs() - start) / 5;
  }
  state.counters["first_ms"] = firstMs;
  // The device alone: the same texture made and each level copied in, no conversion.
  const u32 format = DriverFormatFor(flags);
  const double deviceStart = ThreadMs();
  for (int i = 0; i < 5; ++i) {
    IGfxTexture* made = nullptr;
    if (renderDevice->CreateTexture(1024, 1024, 11, 0, format, kPoolManaged, &made) != kGfxOk) break;
    for (u32 level = 0, side = 1024; level < 11; ++level, side /= 2) {
      GfxLockedRect locked;
      if (made->LockRect(level, &locked, nullptr, 0) != kGfxOk) break;
      for (u32 y = 0; y < side; ++y) {
        std::memcpy(static_cast<u8*>(locked.bits) + std::size_t(y) * std::size_t(locked.pitch), image->pixels.data(),
                    std::size_t(side) * (GetFormatBitsPerPixel(format) / 8));
      }
      made->UnlockRect(level);
    }
    made->Release();
  }
  state.counters["device_alone_ms"] = (ThreadMs() - deviceStart) / 5;
  state.SetLabel(flags & 0x60 ? "smooth alpha" : flags & 0x10 ? "one-bit alpha" : flags & 0x8000 ? "16-bit" : "opaque");
  state.counters["format"] = DriverFormatFor(flags);
  Report(state, "ms", ms, reference);
  texture->Release();
}

std::vector<u8> Tex512(bool jpeg) {
  testing_support::TexImageParts image;
  image.flags = 0x03000002;
  image.width = 512;
  image.height = 512;
  if (jpeg) {
    image.format = 0x20000888;
    image.data = testing_support::SolidJpeg(512, 512, 90, 120, 200);
  } else {
    image.data.assign(512 * 512 * 4, 0x33);
  }
  testing_support::TexFileParts file;
  file.flags = image.flags;
  file.images.push_back(image);
  return testing_support::WriteTexFile(file);
}

double MsPerRead(const std::vector<u8>& file, int reads) {
  const double start = ThreadMs();
  for (int i = 0; i < reads; ++i) {
    CTextureImageArray images;
    TextureCounts counts;
    TextureBytes bytes{file.data(), file.size(), 0};
    benchmark::DoNotOptimize(ReadTextureFileBytes(images, bytes, counts));
  }
  return (ThreadMs() - start) / reads;
}

void BM_ReadJpegTex512(benchmark::State& state) {
  platform::RegisterJpegModule();
  LoadJpegLibrary(kJpegLibraryName);
  const std::vector<u8> jpeg = Tex512(true);
  const std::vector<u8> raw = Tex512(false);
  const double reference = MsPerRead(raw, 20);
  double ms = 0;
  for (auto _ : state) ms = MsPerRead(jpeg, 20);
  Report(state, "ms", ms, reference);
  UnloadJpegLibrary();
}

void BM_SpritesAndOverlayFrame(benchmark::State& state) {
  GlRenderDevice gl;
  if (NoDevice(state, gl)) return;
  InitDebugText();
  for (i32 row = 0; row < 30; ++row) DebugTextPrintAt(0, row, "%s", std::string(80, char('A' + row % 26)).c_str());
  debugTextVisible = 1;
  CTexture* sprite = CTexture::Create(64, 64, 1, 0, "Sprite", -1);
  const CColor black;
  static const u16 kQuad[6] = {2, 1, 0, 3, 1, 2};
  // The sprites tile the screen as a frame's do, the bare draws the same rectangles.
  auto spriteX = [](int i) { return float(i % 80 * 8); };
  auto spriteY = [](int i) { return float(i / 80 % 30 * 16); };
  std::vector<ScreenVertex> bareCorners(std::size_t(10000) * 4);
  for (int i = 0; i < 10000; ++i) {
    const float xs[4] = {spriteX(i), spriteX(i) + 8, spriteX(i), spriteX(i) + 8};
    const float ys[4] = {spriteY(i), spriteY(i), spriteY(i) + 16, spriteY(i) + 16};
    for (int k = 0; k < 4; ++k) {
      ScreenVertex& corner = bareCorners[std::size_t(i) * 4 + std::size_t(k)];
      corner.x = xs[k];
      corner.y = ys[k];
      corner.z = 0.5f;
      corner.diffuse = 0xFFFFFFFF;
    }
  }
  double endFrameMs = 0;
  auto frame = [&](bool bare, bool paced) {
    RenderDriver.RenderBeginFrame(&black, 1);
    sprite->Bind(0);
    for (int i = 0; i < 10000; ++i) {
      if (bare) {
        renderDevice->DrawIndexedPrimitiveUP(kPrimitiveTriangleList, 0, 4, 2, kQuad, kFormatIndex16,
                                             &bareCorners[std::size_t(i) * 4], sizeof(ScreenVertex));
      } else {
        RenderDriver.RenderDrawSprite(spriteX(i), spriteX(i) + 8, spriteY(i), spriteY(i) + 16, 0, 1, 0, 1, 0xFFFFFFFF,
                                      0.5f);
      }
    }
    // The overlay's texture change draws the sprites' merged batch, its filter change its own.
    if (!bare) DrawDebugText();
    const double ending = ThreadMs();
    RenderDriver.RenderEndFrame(paced ? 1 : 0);
    endFrameMs = ThreadMs() - ending;
  };
  // Paced: each frame presented and drawn to the end before the next, outside the timing, as a
  // game's frames are. Unpaced: back to back, a figure that swings with the machine's load.
  auto msPerFrame = [&](bool bare, bool paced) {
    double endFrames = 0, frames = 0;
    for (int i = 0; i < 5; ++i) {
      const double start = ThreadMs();
      frame(bare, paced);
      frames += ThreadMs() - start;
      endFrames += endFrameMs;
      if (paced) bench_support::WaitForDrawnFrame(renderDevice);
    }
    endFrameMs = endFrames / 5;
    return frames / 5;
  };
  // Untimed: the driver builds its programs for a state set on the first draw with it, and its
  // heap grows to what a frame of sprites and overlay needs (bare frames alone give pages back
  // and fault them in again every frame).
  for (bool bare : {false, true}) {
    msPerFrame(bare, true);
  }
  const double reference = msPerFrame(true, true);
  const double referenceEndFrameMs = endFrameMs;
  double ms = 0;
  for (auto _ : state) ms = msPerFrame(false, true);
  const double pacedEndFrameMs = endFrameMs;
  Report(state, "ms_cpu_per_frame", ms, reference);
  state.counters["of_which_end_frame_ms"] = pacedEndFrameMs;
  state.counters["reference_end_frame_ms"] = referenceEndFrameMs;
  bench_support::WaitForDrawnFrame(renderDevice);
  state.counters["unpaced_ms_cpu_per_frame"] = msPerFrame(false, false);
  debugTextVisible = 0;
  sprite->Release();
  ReleaseDebugTextFont();
}

BENCHMARK(BM_ResidentBind)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CacheHitAmong2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CreateTexture1024)->Arg(0)->Arg(0x8000)->Arg(0x10)->Arg(0x20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadJpegTex512)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SpritesAndOverlayFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
