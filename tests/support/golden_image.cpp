// The golden image comparison of the graphics tests.
#include "support/golden_image.h"

#include <stdlib.h>

#include <cstring>

namespace testing_support {
namespace {

// Compares a drawn image with a stored PNG pixel by pixel, allowing a small error per channel and
// a small share of pixels beyond it. A masked comparison paints over its rectangles first and then
// takes the same path. On a mismatch the evidence is written to a new folder, which the failure
// message names.
constexpr int kChannelTolerance = 3;
constexpr double kPixelsBeyondShare = 0.002;

// mkdtemp fills in the X's in place, so the pattern has to be a writable array. If no folder can
// be made, the images go straight into /tmp.
std::string FailureFolder() {
  char pattern[] = "/tmp/orvanta_golden_XXXXXX";
  const char* made = mkdtemp(pattern);
  return made != nullptr ? made : "/tmp";
}

// The folder is cut off before the last dot is sought, so a dot in a folder name is not taken for
// an extension: "a.b/tank.png" gives "tank".
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

testing::AssertionResult MatchesGolden(const std::string& goldenPath, const RgbImage& actual) {
  const char* update = getenv("ORVANTA_UPDATE_GOLDENS");
  // Only the exact value 1 rewrites. This happens before the golden is read, so a missing one can
  // be created this way.
  if (update != nullptr && std::strcmp(update, "1") == 0) {
    if (!WritePngFile(goldenPath, actual)) return testing::AssertionFailure() << "cannot write " << goldenPath;
    return testing::AssertionSuccess() << "rewrote " << goldenPath;
  }
  RgbImage golden;
  const bool loaded = ReadPngFile(goldenPath, &golden);
  u32 beyond = 0;
  RgbImage diff{actual.width, actual.height, std::vector<u8>(actual.rgb.size(), 0)};
  // Pixels are compared only when the sizes agree, since the loops below index both images by the
  // drawn one's size.
  const bool sameSize = loaded && golden.width == actual.width && golden.height == actual.height;
  if (sameSize) {
    for (u32 y = 0; y < actual.height; ++y) {
      for (u32 x = 0; x < actual.width; ++x) {
        bool off = false;
        for (int c = 0; c < 3; ++c) {
          const int delta = std::abs(int{actual.At(x, y)[c]} - int{golden.At(x, y)[c]});
          // Scaled by 16 to make small errors visible: a delta of 4 shows as 64, and 16 or more is
          // capped at 255.
          diff.At(x, y)[c] = static_cast<u8>(std::min(255, delta * 16));
          off = off || delta > kChannelTolerance;
        }
        beyond += off ? 1 : 0;
      }
    }
    // At 640 x 480 the limit is 614.4, so 614 pixels beyond tolerance pass and 615 fail.
    if (beyond <= kPixelsBeyondShare * actual.width * actual.height) return testing::AssertionSuccess();
  }
  const std::string folder = FailureFolder();
  const std::string name = BaseName(goldenPath);
  WritePngFile(folder + "/" + name + "-actual.png", actual);
  if (sameSize) WritePngFile(folder + "/" + name + "-diff.png", diff);
  testing::AssertionResult failure = testing::AssertionFailure();
  if (!loaded) {
    failure << "no readable golden " << goldenPath;
  } else if (!sameSize) {
    failure << "golden is " << golden.width << "x" << golden.height << ", drawn " << actual.width << "x" << actual.height;
  } else {
    failure << beyond << " pixels differ by more than " << kChannelTolerance;
  }
  return failure << "; actual and diff in " << folder;
}

testing::AssertionResult MatchesGoldenMasked(const std::string& goldenPath, const RgbImage& actual,
                                             const std::vector<PixelRect>& masked) {
  // Magenta, which no frame of the game draws in large patches, so a mask reads as one.
  constexpr u8 kMaskColour[3] = {255, 0, 255};
  RgbImage covered = actual;
  for (const PixelRect& rect : masked) {
    for (u32 y = rect.top; y < rect.top + rect.height && y < covered.height; ++y) {
      for (u32 x = rect.left; x < rect.left + rect.width && x < covered.width; ++x)
        std::memcpy(covered.At(x, y), kMaskColour, 3);
    }
  }
  // The golden must have been written with the same rectangles, or the painted pixels count as
  // differences.
  return MatchesGolden(goldenPath, covered);
}

}  // namespace testing_support
