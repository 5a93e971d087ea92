// The demo's intro as the video tests use it: data/demo/intro.txt, cut to its first 31
// pictures in the sanitized build (picture k depends on pictures 0 .. k only, so picture 30 is
// the same), which encodes at a fraction of the cost there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "demo_data/demo_intro.h"
#include "support/source_tree.h"

inline demo_data::IntroDescription DemoIntroForTests() {
  std::string error;
  demo_data::IntroDescription intro;
  EXPECT_TRUE(demo_data::ReadDemoIntro(testing_support::SourceTreePath("data/demo"), intro, error)) << error;
#ifdef ORVANTA_SANITIZED_TESTS
  intro.pictures = std::min(intro.pictures, 31u);
#endif
  return intro;
}

// The intro as the builder encodes it, encoded once per test process: most of each video test's
// time went into encoding the same pictures again.
inline const EncodedVideo& DemoIntroEncodedForTests() {
  static const EncodedVideo encoded = demo_data::EncodeIntro(DemoIntroForTests());
  return encoded;
}
