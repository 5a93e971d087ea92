// Comparing a drawn image with its golden PNG: each channel within 3, at most 0.2% of the
// pixels beyond. ORVANTA_UPDATE_GOLDENS=1 rewrites the golden instead; a failure writes the
// actual and a diff image into a fresh temporary folder and names them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/png_image.h"

namespace testing_support {

testing::AssertionResult MatchesGolden(const std::string& goldenPath, const RgbImage& actual);

}  // namespace testing_support
