/*
 * Plays one video by decoding a picture per call, holding it to the clock and drawing it as three
 * textured strips. StartIntroVideo opens the stream, ties each strip image to the decoder and
 * starts the clock; RenderIntroVideoFrame then decodes, waits or skips, and draws; StopIntroVideo
 * deletes the decoder and cuts the images loose from it. The pixels reach the texture through
 * FillVideoStripImage, which reads the decoder's current picture, so decoding has to come before
 * drawing. IntroVideoFrames against the time since IntroVideoStart decides whether playback is
 * early or late.
 */
#include "render/intro_video.h"

#include "video/mpeg_video_decoder.h"
#include "core/cpu_clock.h"
#include "core/trace_log.h"
#include "core/virtual_file.h"
#include "platform/threads.h"
#include "render/engine_settings.h"
#include "render/frame_capture.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render/render_engine.h"
#include "render/texture_cache.h"

CServiceSlot<IVideoSoundTrack> videoSoundTrack("video sound track");

CVirtualFile* IntroVideoStream = nullptr;
CMpegVideoDecoder* IntroVideoDecoder = nullptr;
CTexture* IntroVideoTexture = nullptr;
u64 IntroVideoStart = 0;
u64 IntroVideoFrames = 0;

namespace {

void YieldOnce() { platform::Sleep(0); }

struct StripLayout {
  u32 sourceColumn = 0;
  i32 width = 0;
  float screenLeft = 0.0f;   // at 640 pixels across
  float screenRight = 0.0f;
  float uRight = 0.0f;       // before the offset
};
// Neighbouring strips share 4 source columns: 0 to 256, 252 to 508 and 504 to 632. The last fills
// half of its texture, hence 0.5, and its 128 columns are stretched over 136 screen units to reach
// 640.
constexpr StripLayout kStrips[kIntroStripCount] = {
    {0, 256, 0.0f, 256.0f, 1.0f}, {252, 256, 252.0f, 508.0f, 1.0f}, {504, 128, 504.0f, 640.0f, 0.5f}};
constexpr float kLetterboxTop = 80.0f;
constexpr float kLetterboxBottom = 400.0f;
constexpr u32 kStripTextureSide = 256;
constexpr u32 kLinearFilter = 1;

u64 DuePicture(u32 rate, u32 clock) {
  const u64 elapsed = introVideoClock.readCounter() - IntroVideoStart;
  // The rate is pictures per second in 16.16 fixed point and the clock is ticks per millisecond.
  // At 25 pictures per second, 2 seconds give 2000 * 25 * 65536 / 1000 >> 16 = 50.
  return ((elapsed * rate / clock / 1000) >> 16);
}

// Late pictures are passed over by their headers, at most three a call.
void CatchUp(u64 due) {
  const u64 count = IntroVideoFrames;
  u32 skip = 0;
  // With 10 pictures consumed, a due number of 12 or 13 skips one, 14 to 16 skips two, and 17 or
  // more skips three. Being one behind is tolerated.
  if (due > count + 6) {
    skip = 3;
  } else if (due > count + 3) {
    skip = 2;
  } else if (due > count + 1) {
    skip = 1;
  }
  for (u32 i = 0; i < skip; ++i) IntroVideoDecoder->ReadPictureHeader();
  IntroVideoFrames += skip;
}

void DrawPicture() {
  // The layout is written for 640 x 480 and scaled to the real screen; at 480 lines the picture
  // fills 80 to 400.
  const float sx = GetScreenWidth() / 640.0f;
  const float sy = GetScreenHeight() / 480.0f;
  const float ox1 = textureAdjust.xyLeft[kLinearFilter];
  const float ox2 = textureAdjust.xyRight[kLinearFilter];
  const float ou1 = textureAdjust.uvLeft[kLinearFilter] / 8.0f;
  const float ou2 = textureAdjust.uvRight[kLinearFilter] / 8.0f;
  RenderDriver.RenderSetTextureAddress(0);
  for (u32 s = 0; s < kIntroStripCount; ++s) {
    const StripLayout& strip = kStrips[s];
    IntroVideoTexture->Bind(s, kFullTextureQuality, 0);
    RenderDriver.RenderDrawSprite((ox1 + strip.screenLeft) * sx, (ox2 + strip.screenRight) * sx, kLetterboxTop * sy,
                                  kLetterboxBottom * sy, ou1, ou2 + strip.uRight, ou1, ou2 + 1.0f, 0xFFFFFFFF,
                                  0.001f);
  }
  RenderDriver.RenderSetTextureAddress(1);
}

}  // namespace

IntroVideoClock DefaultIntroVideoClock() { return {ReadTimeStampCounter, GetCpuClock, YieldOnce}; }
IntroVideoClock introVideoClock = DefaultIntroVideoClock();

i32 StartIntroVideo(const char* videoName, const char* soundName) {
  if (soundName) videoSoundTrack->PlaySoundTrack(soundName);
  auto* stream = new CVirtualFile;
  if (videoName == nullptr || !stream->Open(videoName, 1) || !stream->IsReadable() || !stream->IsGood()) {
    // No decoder has taken the stream over yet, so it is deleted here.
    delete stream;
    IntroVideoStream = nullptr;
    IntroVideoDecoder = nullptr;
  } else {
    IntroVideoStream = stream;
    IntroVideoDecoder = new CMpegVideoDecoder;
    IntroVideoDecoder->Open(stream);
    WriteTraceLog("Intro video %s: %u x %u\n", videoName, IntroVideoDecoder->width, IntroVideoDecoder->height);
  }
  ReleaseIntroVideoTexture();
  // Made even when the video did not open; the images then carry a null decoder and the fill
  // callback returns without writing.
  IntroVideoTexture = CTexture::Create(kStripTextureSide, kStripTextureSide, 4, 0, nullptr, 2);
  for (u32 s = 0; s < kIntroStripCount; ++s) {
    CTextureImage* image = IntroVideoTexture->images[i32(s)];
    image->userObject = IntroVideoDecoder;
    // Numbered from 1; the callback rejects 0 and subtracts 1 to find the layout.
    image->userValue = s + 1;
    image->fill = FillVideoStripImage;
    image->flags |= kImageFilledByCallback;
  }
  // The clock starts after the files are opened and the texture is made, so that time does not
  // count as lateness.
  IntroVideoStart = introVideoClock.readCounter();
  IntroVideoFrames = 0;
  return IntroVideoDecoder ? 1 : 0;
}

i32 RenderIntroVideoFrame() {
  if (IntroVideoDecoder == nullptr) return 0;
  const i32 decoded = IntroVideoDecoder->DecodePicture();
  ++IntroVideoFrames;
  if (decoded == 0) return 0;
  const u32 rate = IntroVideoDecoder->pictureRate;
  // With a rate of 0 the due picture would stay 0 and the wait below would never end.
  if (rate == 0) return 0;
  if (IntroVideoDecoder->width > kIntroMaxWidth || IntroVideoDecoder->height > kIntroMaxHeight) return 0;
  const u32 clock = introVideoClock.ticksPerMs();
  u64 due = DuePicture(rate, clock);
  if (due < IntroVideoFrames) {
    // The picture just decoded is already counted, so at 25 pictures per second the first one is
    // held until 40 ms after the start.
    while (due < IntroVideoFrames) {
      introVideoClock.yield();
      due = DuePicture(rate, clock);
    }
  } else {
    CatchUp(due);
  }
  ++RenderFrameNumber;
  const CColor black{0.0f, 0.0f, 0.0f, 1.0f};
  // A refused frame loses this picture but returns 1, so the video goes on.
  if (RenderDriver.RenderBeginFrame == nullptr || RenderDriver.RenderBeginFrame(&black, 1) == 0) return 1;
  DrawPicture();
  RenderDriver.RenderEndFrame(1);
  RenderDriver.RenderClearBatchCache();
  CaptureAviFrame();
  return 1;
}

i32 StopIntroVideo() {
  if (IntroVideoDecoder) {
    WriteTraceLog("Intro video ended after %llu pictures\n", static_cast<unsigned long long>(IntroVideoFrames));
    IntroVideoDecoder->Close();
    delete IntroVideoDecoder;
  }
  IntroVideoDecoder = nullptr;
  // Not deleted here: the decoder owns an opened stream, and after a failed opening
  // StartIntroVideo has already deleted it.
  IntroVideoStream = nullptr;
  if (IntroVideoTexture) {
    // The texture outlives the decoder, so the images must let go of it, or a later fill would
    // read a deleted object.
    for (u32 s = 0; s < kIntroStripCount; ++s) IntroVideoTexture->images[i32(s)]->userObject = nullptr;
  }
  videoSoundTrack->StopSoundTrack();
  return 1;
}

void FillVideoStripImage(CTextureImage* image, u32 formatCode, void* pixels, i32 pitch) {
  const auto* decoder = static_cast<const CMpegVideoDecoder*>(image->userObject);
  const u32 strip = image->userValue;
  if (decoder == nullptr || strip < 1 || strip > kIntroStripCount || formatCode < 1 || formatCode > 5) return;
  const StripLayout& layout = kStrips[strip - 1];
  // Formats 1 and 5 take 4 bytes a pixel, 2 to 4 take 2. The converter wants its pitch in pixels:
  // 1024 bytes are 256 pixels at 4 bytes each.
  const i32 bytes = formatCode == 1 || formatCode == 5 ? 4 : 2;
  const i32 pitchPixels = pitch / bytes;
  u8* rows = static_cast<u8*>(pixels);
  const i32 x0 = i32(layout.sourceColumn);
  // The three calls share one source start and differ in their target: row 0, row 1, then 254 rows
  // from row 2 on, which together fill the 256 rows.
  decoder->ConvertYuvToRgb(formatCode, rows, x0, 0, layout.width, 1, pitchPixels);
  decoder->ConvertYuvToRgb(formatCode, rows + pitch, x0, 0, layout.width, 1, pitchPixels);
  decoder->ConvertYuvToRgb(formatCode, rows + 2 * pitch, x0, 0, layout.width, i32(kStripTextureSide) - 2,
                           pitchPixels);
}

void ReleaseIntroVideoTexture() {
  if (IntroVideoTexture) IntroVideoTexture->Release();
  IntroVideoTexture = nullptr;
}
