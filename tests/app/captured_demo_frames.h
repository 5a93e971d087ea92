// The game binary on the demo data, its own picture drawn by the GL device offscreen and taken by
// its frame capture: the frames of a run that a console script drives, for the goldens of what a
// person sees in the game.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/demo_data_install.h"
#include "app/installation_fixture.h"
#include "support/gl_device_fixture.h"
#include "support/golden_image.h"
#include "support/interface_fonts.h"
#include "data_writers/png_image.h"
#include "support/source_tree.h"
#include "support/wd_archive_writer.h"

namespace testing_support {

// A file put into the installation before the run, by its path below the installation's
// folder ("data/Save/x.sav" for a save the run loads as Save\x.sav).
struct CInstalledFile {
  std::string path;
  std::vector<u8> bytes;
};

// A 24-bit bitmap as the frame capture writes it (rows bottom-up, blue first), or an empty image.
inline RgbImage ReadCapturedFrame(const std::vector<u8>& file) {
  RgbImage image;
  auto word = [&](size_t at) {
    return u32(file[at]) | u32(file[at + 1]) << 8 | u32(file[at + 2]) << 16 | u32(file[at + 3]) << 24;
  };
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M' || (word(28) & 0xFFFF) != 24) return image;
  const u32 offset = word(10), width = word(18), height = word(22);
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  if (width == 0 || height == 0 || offset + stride * height > file.size()) return image;
  image.width = width;
  image.height = height;
  image.rgb.resize(size_t(width) * height * 3);
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) {
      const u8* from = file.data() + offset + (height - 1 - y) * stride + x * 3;
      u8* to = image.At(x, y);
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    }
  return image;
}

// The game's own picture, drawn by the GL device offscreen and taken by its frame capture, of a
// demo run with that console script, these further environment variables and these files put
// into the installation: the captured
// frames of those numbers; the trace log in trace. With videos the installation has the demo's
// videos too (the intro's, the menus', the cut-scene and the credits). Empty images when the run failed (an
// assertion says why) or no GL device could be made (skipped outside CI). The files of readBack,
// by their paths below the installation's folder, get the bytes the run left there. A run that
// captures no frame is read from its trace alone and plays on the null graphics device, which
// takes the same clicks through the same windows without drawing them.
inline std::vector<RgbImage> CapturedDemoFrames(const std::string& script, std::string& trace, bool& skip,
                                                const std::vector<u32>& frames,
                                                const std::vector<std::string>& environment = {},
                                                const std::vector<CInstalledFile>& files = {},
                                                std::vector<CInstalledFile>* readBack = nullptr,
                                                bool videos = false) {
  PinInstalledFonts();
  Installation installation;
  std::string error;
  EXPECT_TRUE(InstallDemoData(installation.folder.Host("data"), error, videos)) << error;
  installation.SkipIntro();
  installation.WriteDataFile("autoexec.con", script);
  for (const CInstalledFile& file : files)
    fixture::WriteHostFile(installation.folder.Host(file.path), file.bytes, fixture::FileTimeFromUnix(1600000000));
  const bool drawn = !frames.empty();
  std::vector<std::string> childEnvironment = {"ORVANTA_GFX=null"};
  if (drawn) childEnvironment = {"ORVANTA_GFX=gl", "LIBGL_ALWAYS_SOFTWARE=1"};
  childEnvironment.insert(childEnvironment.end(), environment.begin(), environment.end());
  const ChildRun run =
      RunChild(BuildTreePath(ORVANTA_GAME_BINARY), {}, childEnvironment, installation.folder.Host("output.txt"));
  trace = TempFolder::ReadText(installation.TracePath());
  EXPECT_TRUE(run.exited && run.exitCode == 0) << run.output << trace;
  skip = drawn && trace.find("Graphics device: gl,") == std::string::npos;
  if (skip && InCi()) ADD_FAILURE() << "no GL device in CI:\n" << trace;
  if (readBack != nullptr)
    for (CInstalledFile& file : *readBack) file.bytes = fixture::ReadHostFile(installation.folder.Host(file.path));
  std::vector<RgbImage> images;
  for (u32 frame : frames) {
    char name[32];
    std::snprintf(name, sizeof name, "out/AVI_0000_%04u.bmp", frame);
    images.push_back(ReadCapturedFrame(fixture::ReadHostFile(installation.folder.Host(name))));
  }
  return images;
}

// The one captured frame of that number.
inline RgbImage CapturedDemoFrame(const std::string& script, std::string& trace, bool& skip, u32 frame = 0,
                                  const std::vector<std::string>& environment = {},
                                  const std::vector<CInstalledFile>& files = {}) {
  return CapturedDemoFrames(script, trace, skip, {frame}, environment, files)[0];
}

// The duel from its start, the briefing closed and the view over North's tanks at the heading,
// captured at the size ("640\nCaptureHeight 480") for frames frames, with each step ("N line")
// run at frame N; pointer positions are the 1024 x 768 screen's pixels whatever the capture's size.
// South plays without its computer player's script, so the pointer finds its units where the
// mission and their own scripts take them.
inline std::string DuelWithPointer(const std::string& options, int heading, const std::vector<std::string>& steps,
                                   u32 frames, const char* size, const char* ticks = "70") {
  std::string script = options + "PauseGame 1\nStartGame DemoDuel -\nRunTicks " + ticks +
                       "\nPressKey 13\nSetCamera 44.5,45.5,40," + std::to_string(heading) + ",40\nCaptureWidth " +
                       size + "\nCaptureFrames " + std::to_string(frames) + "\nQuitAfterFrames " +
                       std::to_string(frames + 3) + "\n";
  for (const std::string& step : steps) script += "AtFrame " + step + "\n";
  return script;
}

// The duel captured at the full 1024 x 768 screen, the view at heading 0.
inline std::string FullScreenDuel(const std::vector<std::string>& steps, u32 frames) {
  return DuelWithPointer("", 0, steps, frames, "1024\nCaptureHeight 768");
}

// The number of objects of the record the trace's last game summary gives player 0; -1 without.
inline int PlayerObjectCount(const std::string& trace, const std::string& record) {
  const std::string line = "objects " + record + " player 0: ";
  const size_t at = trace.rfind(line);
  return at == std::string::npos ? -1 : std::atoi(trace.c_str() + at + line.size());
}

// A run's captured frames and its trace log; every text it showed is translated.
class DemoFramesTest : public ::testing::Test {
 protected:
  std::vector<RgbImage> Frames(const std::string& script, const std::vector<u32>& frames,
                               const std::vector<std::string>& environment = {}) {
    std::vector<RgbImage> images = CapturedDemoFrames(script, trace, skip, frames, environment, {}, nullptr, videos);
    EXPECT_EQ(trace.find("translate"), std::string::npos) << "every text shown is translated:\n" << trace;
    return images;
  }
  static testing::AssertionResult Matches(const char* golden, const RgbImage& frame) {
    return MatchesGolden(SourceTreePath(std::string("tests/app/goldens/") + golden), frame);
  }
  std::string trace;
  bool skip = false;
  bool videos = false;  // the installation gets the demo's videos
};

}  // namespace testing_support
