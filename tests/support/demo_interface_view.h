// A UI view of the demo data's interface, as the game loads it: the installed fonts pinned, the
// file system emptied, the demo data set copied into the test's folder and its skin set, fonts
// and texts loaded.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/file_system.h"
#include "demo_data/demo_interface.h"
#include "support/demo_data_install.h"
#include "support/interface_fonts.h"
#include "ui_view/ui_view_scene.h"

namespace testing_support {

inline ::testing::AssertionResult StartDemoInterface(ui_view::CUIView& view, const std::string& folder) {
  PinInstalledFonts();
  ResetVirtualFileSystem();
  std::string error;
  if (!InstallDemoData(folder, error)) return ::testing::AssertionFailure() << error;
  if (!view.Start()) return ::testing::AssertionFailure() << view.FailureReason();
  if (!view.LoadInterface(folder, demo_data::kDemoSkinSet)) return ::testing::AssertionFailure() << view.FailureReason();
  return ::testing::AssertionSuccess();
}

}  // namespace testing_support
