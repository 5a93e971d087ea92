// The interface viewer on the GL device (software rendering) with the demo data's skin set,
// texts and the program's message template: the dialog idle and with OK pressed against
// goldens, and a release on OK closing it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/file_system.h"
#include "core/translation.h"
#include "data_writers/skin_set_writer.h"
#include "demo_data/demo_interface.h"
#include "support/golden_image.h"
#include "support/interface_fonts.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"
#include "support/wd_archive_writer.h"
#include "ui/dialog.h"
#include "ui/ui_manager.h"
#include "ui_view/ui_view_scene.h"

namespace {

std::string ReadSource(const std::string& relative) {
  std::ifstream in(testing_support::SourceTreePath(relative), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void PutFile(const testing_support::TempFolder& folder, const std::string& name, const std::vector<u8>& bytes,
             u32 tag) {
  std::string host = name;
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  const size_t slash = host.find('/');
  mkdir(folder.Host(host.substr(0, slash)).c_str(), 0700);
  fixture::HeaderParts header;
  header.name = name;
  header.tag = tag;
  fixture::WriteHostFile(folder.Host(host), tag != 0 ? fixture::LooseFile(header, bytes) : bytes,
                         fixture::FileTimeFromUnix(1600000000));
}

std::string UiGolden(const char* name) { return testing_support::SourceTreePath("tests/ui/goldens/") + name; }

TEST(UIViewGolden, TheDemoMessageDialogIdleAndPressed) {
  testing_support::PinInstalledFonts();
  ResetVirtualFileSystem();
  testing_support::TempFolder data;
  demo_data::DemoInterface interface;
  std::string error;
  ASSERT_TRUE(demo_data::BuildDemoInterface(ReadSource("data/demo/interface.txt"), interface, error)) << error;
  for (const auto& texture : interface.textures) PutFile(data, texture.name, texture.file, 0);
  PutFile(data, demo_data::kDemoSkinSet, data_writers::WriteSkinSetBody(interface.skinSet),
          data_writers::SkinSetTag(interface.skinSet.version));
  std::vector<u8> texts;
  ASSERT_TRUE(demo_data::BuildDemoInterfaceTexts(ReadSource("data/demo/interface_texts.txt"), texts, error)) << error;
  PutFile(data, demo_data::kDemoInterfaceTexts, texts, 0);
  {
    ui_view::CUIView view;
    ASSERT_TRUE(view.Start()) << view.FailureReason();
    ASSERT_TRUE(view.LoadInterface(data.Host(), demo_data::kDemoSkinSet)) << view.FailureReason();
    ASSERT_TRUE(view.ShowDialog(testing_support::SourceTreePath("resources/dialogs.rc"), "IDD_MESSAGE"))
        << view.FailureReason();
    view.DrawFrame();
    EXPECT_TRUE(testing_support::MatchesGolden(UiGolden("ui_view_message.png"), view.Capture()));

    CUIElement* ok = view.Dialog()->GetItem(1);
    ASSERT_NE(ok, nullptr);
    const i32 x = (ok->rect.left + ok->rect.right) / 2, y = (ok->rect.top + ok->rect.bottom) / 2;
    CUIManager::OnLButtonDown(x, y, 0);
    view.DrawFrame();
    EXPECT_TRUE(testing_support::MatchesGolden(UiGolden("ui_view_message_pressed.png"), view.Capture()));
    CUIManager::OnLButtonUp(x, y, 0);
    EXPECT_FALSE(view.DialogOpen());
    EXPECT_EQ(CUIManager::GetWindowCount(), 0);
  }
  ClearTranslationTable();
  ResetVirtualFileSystem();
}

}  // namespace
