// Comparing a drawn image with its golden PNG: each channel within 3, at most 0.2% of the
// pixels beyond. ORVANTA_UPDATE_GOLDENS=1 rewrites the golden instead; a failure writes the
// actual and a diff image into a fresh temporary folder and names them. Rectangles that hold
// what changes from run to run (measured figures) can be masked: filled with one colour in
// both the compared image and the golden written.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_writers/png_image.h"

namespace testing_support {

testing::AssertionResult MatchesGolden(const std::string& goldenPath, const RgbImage& actual);

// Pixels left to left + width - 1 and top to top + height - 1, clipped to the image.
struct PixelRect {
  u32 left = 0, top = 0, width = 0, height = 0;
};
// MatchesGolden with the pixels of the masked rectangles left out of the comparison.
testing::AssertionResult MatchesGoldenMasked(const std::string& goldenPath, const RgbImage& actual,
                                             const std::vector<PixelRect>& masked);

}  // namespace testing_support
