// Screenshots and frame capture into files of the output folder: the bitmap's bytes against
// the field table's builder, the resampling window, refused sizes, the screenshot's first free
// name and the capture's sequence and frame numbering with its catch-up switch.
#include "render/frame_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/memory_stream.h"
#include "render/bitmap_file.h"
#include "render/engine_console.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render/render_engine.h"
#include "data_writers/bitmap_file_writer.h"
#include "support/scoped_service.h"
#include "support/stream_buffers.h"
#include "support/wd_archive_writer.h"

namespace {

// SetUp gives DataPath and OutputDir under this key, and does so before it starts the file system.
constexpr const char* kKey = "Software\\Carrowmede\\Kestrelbane\\BaseGame\\FileSystem";
// Width and height differ, so a capture that swapped them could not match the expected bitmap.
constexpr i32 kScreenWidth = 4, kScreenHeight = 2;

// Pixel (x, y) of the fake back buffer: red x, green y, blue 7.
u32 ScreenPixel(i32 x, i32 y) { return u32(x) | u32(y) << 8 | 7u << 16; }

// Runs WriteBitmap into a memory stream and returns the bytes. pixels must hold width x height
// values, as only its data pointer is passed on. The buffer is declared before the stream that
// points into it, and the stream is closed before the bytes are read.
std::vector<u8> Written(const std::vector<u32>& pixels, i32 width, i32 height, i32 outWidth, i32 outHeight) {
  testing_support::OwnedBuffer buffer;
  CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
  EXPECT_TRUE(WriteBitmap(out, pixels.data(), width, height, outWidth, outHeight));
  out.Close();
  return buffer.Bytes();
}

TEST(BitmapFile, SameSizeRowsGoBottomUpAsBlueGreenRedPaddedToFour) {
  const i32 width = 101, height = 3;  // 303-byte rows padded to 304
  std::vector<u32> pixels(size_t(width) * height);
  // The multiplication scatters the values so that neighbouring pixels differ in each channel, and
  // the mask keeps the top byte zero. Pixel 1 becomes 0x3779B1: red 0xB1, green 0x79, blue 0x37.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = u32(i * 2654435761u) & 0xFFFFFF;
  const std::vector<u8> bytes = Written(pixels, width, height, width, height);
  // A bitmap's file header takes 14 bytes and its info header 40, so the file has 54 + 912 = 966
  // bytes.
  EXPECT_EQ(bytes.size(), 54u + 304u * 3u);
  EXPECT_EQ(bytes, testing_support::BuildBitmapFile(width, height, pixels));
}

TEST(BitmapFile, AnotherSizeTakesTheWindowAroundEachSourcePixelWithTheCentreWeightedFive) {
  // 4 x 2 red values; the 2 x 1 output's pixels come from (0, 0) and (2, 0).
  const std::vector<u32> pixels = {10, 20, 30, 40, 50, 60, 70, 80};
  // The weights are 5 + 1 + 1 + 1 = 8, as only three neighbours lie inside the picture. The sum is
  // 180, and integer division makes 22 of 22.5.
  const u32 first = (5 * 10 + 20 + 50 + 60) / 8;                 // cut at the corner
  // Five neighbours are inside here, so the divisor is 5 + 5 = 10 and the result 420 / 10 = 42.
  const u32 second = (5 * 30 + 20 + 40 + 60 + 70 + 80) / 10;     // cut at the bottom edge
  EXPECT_EQ(Written(pixels, 4, 2, 2, 1), testing_support::BuildBitmapFile(2, 1, {first, second}));
}

TEST(BitmapFile, SizesOutsideTheRangeWriteNothing) {
  const std::vector<u32> pixels(4, 0);
  // The source stays a valid 2 x 2, so the refusal can come only from the output size. The cases
  // are zero on either side, one above the largest side, and a negative width.
  for (const auto& size : std::vector<std::pair<i32, i32>>{{0, 1}, {1, 0}, {kLargestBitmapSide + 1, 1}, {-1, 1}}) {
    testing_support::OwnedBuffer buffer;
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    EXPECT_FALSE(WriteBitmap(out, pixels.data(), 2, 2, size.first, size.second));
    out.Close();
    // Checked after Close, so that bytes held back by the stream would show up too: a refused size
    // must not leave even a header.
    EXPECT_EQ(buffer.size, 0u);
  }
}

// Keeps the switch values in the order they came, so a test sees both that catch-up was disabled
// and that it was enabled again.
class RecordingFrameEvents : public IFrameEvents {
 public:
  void SetCatchUpDisabled(bool disabled) override { calls.push_back(disabled); }
  std::vector<bool> calls;
};

// Runs the capture code over a temporary folder, a made-up back buffer and recorded events. The
// driver table, screen size, capture state and settings are globals, so TearDown must put them
// back or later tests would draw on the fake ones.
class FrameCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The output folder is also the data folder, so that a new file system finds what is there.
    config.emplace(std::vector<fixture::RegValue>{{kKey, "DataPath", out.Game() + "/>"}, {kKey, "OutputDir", out.Game()}},
                   std::vector<fixture::RegValue>{});
    // Has to follow the configuration above, so that the paths are in place when the file system
    // starts.
    StartFileSystem();
    savedDriver = RenderDriver;
    savedScreen = deviceScreen;
    deviceScreen.width = kScreenWidth;
    deviceScreen.height = kScreenHeight;
    // The loops include right and bottom, so the whole 4 x 2 screen is (0, 0) to (3, 1) and yields
    // 8 pixels. They are written row after row with no gap between rows.
    RenderDriver.RenderCaptureBackBuffer = [](i32 left, i32 top, i32 right, i32 bottom, u32* pixels) {
      for (i32 y = top; y <= bottom; ++y)
        for (i32 x = left; x <= right; ++x) *pixels++ = ScreenPixel(x, y);
    };
    frameCaptureState = CFrameCaptureState();
    frameCaptureSettings = CFrameCaptureSettings();
  }
  void TearDown() override {
    RenderDriver = savedDriver;
    deviceScreen = savedScreen;
    frameCaptureState = CFrameCaptureState();
    frameCaptureSettings = CFrameCaptureSettings();
    ResetVirtualFileSystem();
    config.reset();
  }
  // Resets first, so a test can call it again midway to have the folder read anew.
  static void StartFileSystem() {
    ResetVirtualFileSystem();
    StartVirtualFileSystem("orvanta.exe", "Orvanta", "00000000-0000-0000-0000-000000000009", 0x01004F52);
  }
  // A stamp of 0 counts as no such file. The question goes to the file system and not to the host
  // folder, so a file removed behind its back needs a new StartFileSystem.
  bool Exists(const std::string& name) const { return FileSystem().GetFileStamp(name.c_str()) != 0; }
  // The first call after the start writes nothing, the next ones write a frame each, and one more
  // ends the capture. A capture of n frames thus takes n + 2 calls: Capture(1, 3) is complete,
  // Capture(3, 4) is still running.
  void Capture(i32 frames, i32 calls) {
    StartFrameCapture(frames);
    for (i32 i = 0; i < calls; ++i) CaptureAviFrame();
  }

  fixture::TempFolder out;
  std::optional<fixture::TempConfig> config;
  CRenderDriver savedDriver;
  CDeviceScreen savedScreen;
  RecordingFrameEvents events;
  // Declared after events and therefore destroyed before it, so the slot goes while the recorder
  // still exists.
  testing_support::ScopedService<IFrameEvents> eventsSlot{frameEvents, events};
};

TEST_F(FrameCaptureTest, AScreenshotTakesTheFirstFreeNameAndHoldsTheBackBuffer) {
  ASSERT_EQ(SaveScreenshot(), 1);
  ASSERT_EQ(SaveScreenshot(), 1);
  ASSERT_EQ(SaveScreenshot(), 1);
  EXPECT_TRUE(Exists("SShot000.bmp") && Exists("SShot001.bmp") && Exists("SShot002.bmp"));
  std::vector<u32> screen;
  for (i32 y = 0; y < kScreenHeight; ++y)
    for (i32 x = 0; x < kScreenWidth; ++x) screen.push_back(ScreenPixel(x, y));
  EXPECT_EQ(fixture::ReadHostFile(out.HostOf("SShot001.bmp")),
            testing_support::BuildBitmapFile(kScreenWidth, kScreenHeight, screen));
  // Removes the file on the host directly, without telling the running file system.
  std::remove(out.HostOf("SShot001.bmp").c_str());
  StartFileSystem();  // the gap is seen by a file system that reads the folder afresh
  // 000 and 002 are still there, so the fourth shot fills the gap at 001 and does not go on to
  // 003.
  ASSERT_EQ(SaveScreenshot(), 1);
  EXPECT_TRUE(Exists("SShot001.bmp"));
  EXPECT_FALSE(Exists("SShot003.bmp"));
}

TEST_F(FrameCaptureTest, ACaptureSkipsItsOwnFrameWritesItsFramesAndEndsAtTheCallAfter) {
  // Call 1 is the skipped frame and calls 2 to 4 write frames 0 to 2. Writing the last frame does
  // not end the capture, so the state is still 1 here.
  Capture(3, 4);
  EXPECT_EQ(frameCaptureState.capturing, 1u);
  EXPECT_TRUE(Exists("AVI_0000_0000.bmp") && Exists("AVI_0000_0001.bmp") && Exists("AVI_0000_0002.bmp"));
  EXPECT_FALSE(Exists("AVI_0000_0003.bmp"));
  CaptureAviFrame();
  EXPECT_EQ(frameCaptureState.capturing, 0u);
  // Catch-up is disabled once at the start and enabled once at the end, not once per frame.
  EXPECT_EQ(events.calls, (std::vector<bool>{true, false}));
  CaptureAviFrame();  // idle: nothing
  EXPECT_FALSE(Exists("AVI_0000_0003.bmp"));
}

TEST_F(FrameCaptureTest, SequencesAndFirstFramesFollowTheSettings) {
  Capture(1, 3);
  Capture(1, 3);  // frame 0 of sequence 0 is there: a new sequence
  EXPECT_TRUE(Exists("AVI_0001_0000.bmp"));
  frameCaptureSettings.continueSequence = 1;
  // Frame 0 of sequence 1 exists from the capture before, so the two new frames get numbers 1 and
  // 2.
  Capture(2, 4);  // goes on with sequence 1
  EXPECT_TRUE(Exists("AVI_0001_0001.bmp") && Exists("AVI_0001_0002.bmp"));
  frameCaptureSettings.continueSequence = 0;
  frameCaptureSettings.sequence = 7;
  frameCaptureSettings.firstFrame = 100;
  frameCaptureSettings.width = 2;
  frameCaptureSettings.height = 1;
  Capture(1, 3);
  EXPECT_TRUE(Exists("AVI_0007_0100.bmp"));
  // A sequence and first frame set by hand serve one capture: both are back at -1 afterwards.
  EXPECT_EQ(frameCaptureSettings.sequence, -1);
  EXPECT_EQ(frameCaptureSettings.firstFrame, -1);
  // The 2 x 1 output has one row of 6 bytes, padded to 8.
  EXPECT_EQ(fixture::ReadHostFile(out.HostOf("AVI_0007_0100.bmp")).size(), 54u + 8u);
}

TEST_F(FrameCaptureTest, NoFramesWritesNothingAndEndsAtTheSecondCall) {
  // The rule of n + 2 calls holds for zero frames as well: one skipped call and one that ends it.
  StartFrameCapture(0);
  CaptureAviFrame();
  EXPECT_EQ(frameCaptureState.capturing, 1u);
  CaptureAviFrame();
  EXPECT_EQ(frameCaptureState.capturing, 0u);
  EXPECT_FALSE(Exists("AVI_0000_0000.bmp"));
}

}  // namespace
