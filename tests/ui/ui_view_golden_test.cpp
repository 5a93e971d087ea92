// The interface viewer on the GL device (software rendering) with the demo data's skin set,
// texts: the program's message template idle and with OK pressed against goldens, a release on
// OK closing it; the viewer's sheet of button kinds checked and pressed, and Alt+O ending it;
// the message box "Quit?" with Yes and No answering Enter with No; the sample panel sliding in
// from the left edge and, ended, back out; the viewer's rich-text page part-way through its
// typing, and its frames at five sizes; the viewer's list of 200 rows with both bars and a row
// chosen by a click, and its track bar dragged to 30; the sheet of text entry with a
// selection, a tab page chosen by its mnemonic and a drop-down list open above its row; the
// game's menu strip with a check item marked, its Speed submenu open beside its item, and the
// thirty orders as a context menu near the bottom in two columns; a button's tooltip beside the
// pointer; the six-tile background under progress bars at 0, 25, 100 and 50 %.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "core/file_system.h"
#include "core/translation.h"
#include "platform/input_method.h"
#include "platform/window.h"
#include "data_writers/skin_set_writer.h"
#include "demo_data/demo_interface.h"
#include "demo_data/demo_intro.h"
#include "support/golden_image.h"
#include "support/interface_fonts.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"
#include "support/wd_archive_writer.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/ime_support.h"
#include "ui/input_system.h"
#include "ui/list_box.h"
#include "ui/popup_menu.h"
#include "ui/progress_bar.h"
#include "ui/scroll_bar.h"
#include "ui/tab_control.h"
#include "ui/tex_image.h"
#include "ui/text_element.h"
#include "ui/ui_clock.h"
#include "ui/ui_manager.h"
#include "ui/video.h"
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

u64 videoNow = 0;
u64 VideoNow() { return videoNow; }

std::string UiGolden(const char* name) { return testing_support::SourceTreePath("tests/ui/goldens/") + name; }

// The demo data's skin set, its textures and its texts in the folder.
void PutDemoInterface(const testing_support::TempFolder& data) {
  demo_data::DemoInterface interface;
  std::string error;
  ASSERT_TRUE(demo_data::BuildDemoInterface(ReadSource("data/demo/interface.txt"), interface, error)) << error;
  for (const auto& texture : interface.textures) PutFile(data, texture.name, texture.file, 0);
  PutFile(data, demo_data::kDemoSkinSet, data_writers::WriteSkinSetBody(interface.skinSet),
          data_writers::SkinSetTag(interface.skinSet.version));
  std::vector<u8> texts;
  ASSERT_TRUE(demo_data::BuildDemoInterfaceTexts(ReadSource("data/demo/interface_texts.txt"), texts, error)) << error;
  PutFile(data, demo_data::kDemoInterfaceTexts, texts, 0);
}

// The demo interface in a data folder, and the viewer showing a dialog of a script in it.
class UIViewGolden : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::PinInstalledFonts();
    ResetVirtualFileSystem();
    PutDemoInterface(data);
  }
  void TearDown() override {
    ClearTranslationTable();
    ResetVirtualFileSystem();
  }
  void Show(ui_view::CUIView& view, const char* script, const char* name) {
    ASSERT_TRUE(view.Start()) << view.FailureReason();
    ASSERT_TRUE(view.LoadInterface(data.Host(), demo_data::kDemoSkinSet)) << view.FailureReason();
    ASSERT_TRUE(view.ShowDialog(testing_support::SourceTreePath(script), name)) << view.FailureReason();
  }
  void ShowMenu(ui_view::CUIView& view, const char* name, u32 flags, i32 x = 0, i32 y = 0) {
    ASSERT_TRUE(view.Start()) << view.FailureReason();
    ASSERT_TRUE(view.LoadInterface(data.Host(), demo_data::kDemoSkinSet)) << view.FailureReason();
    ASSERT_TRUE(view.ShowMenu(testing_support::SourceTreePath("tools/ui_view/samples/menus.rc"), name, flags, x, y))
        << view.FailureReason();
  }
  static std::pair<i32, i32> Centre(const CUIElement* e) {
    return {(e->rect.left + e->rect.right) / 2, (e->rect.top + e->rect.bottom) / 2};
  }

  testing_support::TempFolder data;
};

TEST_F(UIViewGolden, TheDemoMessageDialogIdleAndPressed) {
  ui_view::CUIView view;
  ASSERT_NO_FATAL_FAILURE(Show(view, "resources/dialogs.rc", "IDD_MESSAGE"));
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(UiGolden("ui_view_message.png"), view.Capture()));

  CUIElement* ok = view.Dialog()->GetItem(1);
  ASSERT_NE(ok, nullptr);
  const auto [x, y] = Centre(ok);
  CUIManager::OnLButtonDown(x, y, 0);
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(UiGolden("ui_view_message_pressed.png"), view.Capture()));
  CUIManager::OnLButtonUp(x, y, 0);
  EXPECT_FALSE(view.DialogOpen());
  EXPECT_EQ(CUIManager::GetWindowCount(), 0);
}

// The sheet of button kinds: a radio button and a check box checked by clicks, a radio button
// held pressed, a disabled check box, the group frame; then Alt+O ends the sheet with OK's id.
TEST_F(UIViewGolden, TheDemoButtonSheetCheckedPressedAndDisabled) {
  ui_view::CUIView view;
  ASSERT_NO_FATAL_FAILURE(Show(view, "tools/ui_view/samples/buttons.rc", "IDD_BUTTONS"));
  CDialog* sheet = view.Dialog();
  ASSERT_EQ(sheet->GetChildCount(), 7);
  for (i32 index : {2, 3}) {  // South, then Loud
    const auto [x, y] = Centre(sheet->GetChild(index));
    CUIManager::OnLButtonDown(x, y, 0);
    CUIManager::OnLButtonUp(x, y, 0);
  }
  const auto [x, y] = Centre(sheet->GetChild(1));
  CUIManager::OnLButtonDown(x, y, 0);  // North held
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(UiGolden("ui_view_buttons.png"), view.Capture()));
  CUIManager::OnLButtonUp(640, 480, 0);
  EXPECT_TRUE(view.DialogOpen()) << "the boxes do not end the sheet";
  const u32 altO = 'O' | (u32('o') << 8) | kKeyWordAlt;
  CUIManager::OnKeyDown(altO, 0);
  CUIManager::OnKeyUp(altO, 0);
  EXPECT_FALSE(view.DialogOpen());
}

TEST_F(UIViewGolden, TheQuitBoxWithNoTheDefaultAnswersEnterWithSeven) {
  ui_view::CUIView view;
  ASSERT_TRUE(view.Start()) << view.FailureReason();
  ASSERT_TRUE(view.LoadInterface(data.Host(), demo_data::kDemoSkinSet)) << view.FailureReason();
  ASSERT_TRUE(view.ShowMessageBox("translateDemoQuit", 0x104)) << view.FailureReason();
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(UiGolden("ui_view_quit_box.png"), view.Capture()));
  EXPECT_EQ(view.BoxResult(), -1);
  const u32 enter = 0x0D | (13u << 8);
  CUIManager::OnKeyDown(enter, 0);
  CUIManager::OnKeyUp(enter, 0);
  EXPECT_EQ(view.BoxResult(), 7);
  EXPECT_FALSE(view.DialogOpen());
}

// The demo's sliding skin: four steps in, one to settle; Enter presses Close, and the panel
// slides out the same way before it closes.
TEST_F(UIViewGolden, TheSamplePanelSlidesInFromTheLeftAndBackOutWhenClosed) {
  ui_view::CUIView view;
  ASSERT_TRUE(view.Start()) << view.FailureReason();
  ASSERT_TRUE(view.LoadInterface(data.Host(), demo_data::kDemoSkinSet)) << view.FailureReason();
  UITickCount = 2000;
  ASSERT_TRUE(
      view.ShowDialog(testing_support::SourceTreePath("tools/ui_view/samples/sliding.rc"), "IDD_SLIDING", 36))
      << view.FailureReason();
  CDialog* panel = view.Dialog();
  const UIRect placed = panel->GetPlacementRect();
  ASSERT_GT(placed.left, 0);
  ASSERT_EQ(panel->rect.right, 0) << "just off the left edge, the nearest";
  const i32 w = placed.Width();
  const auto at = [&](i32 percent) { return -w + (placed.left + w) * percent / 100; };
  std::vector<i32> lefts;
  for (i32 tick = 1; tick <= 5; ++tick) {
    UITickCount = 2000 + u32(tick);
    view.DrawFrame(tick == 2);
    if (tick == 2) {
      EXPECT_TRUE(testing_support::MatchesGolden(UiGolden("ui_view_sliding.png"), view.Capture())) << "half way";
    }
    lefts.push_back(panel->rect.left);
  }
  EXPECT_EQ(lefts, (std::vector<i32>{at(25), at(50), at(75), placed.left, placed.left}));
  EXPECT_EQ(panel->GetAnimationCounter(), 0);

  const u32 enter = 0x0D | (13u << 8);
  CUIManager::OnKeyDown(enter, 0);
  CUIManager::OnKeyUp(enter, 0);
  EXPECT_TRUE(view.DialogOpen()) << "sliding out first";
  lefts.clear();
  for (i32 tick = 6; tick <= 10 && view.DialogOpen(); ++tick) {
    UITickCount = 2000 + u32(tick);
    view.DrawFrame(false);
    lefts.push_back(panel->rect.left);
  }
  EXPECT_EQ(lefts, (std::vector<i32>{at(75), at(50), at(25), -w, -w}));
  EXPECT_FALSE(view.DialogOpen());
  UITickCount = 0;
}

TEST_F(UIViewGolden, TheRichTextPageAndTheFramesAtFiveSizes) {
  const std::string pages = testing_support::SourceTreePath("tools/ui_view/demo_pages.rc");
  {
    ui_view::CUIView view;
    ASSERT_TRUE(view.Start()) << view.FailureReason();
    ASSERT_TRUE(view.LoadInterface(data.Host(), demo_data::kDemoSkinSet)) << view.FailureReason();
    // Typing starts at tick 1000; at 1030 fifteen letters show and the blinking word is lit.
    UITickCount = 1000;
    ASSERT_TRUE(view.ShowDialog(pages, "IDD_RICH_TEXT")) << view.FailureReason();
    UITickCount = 1030;
    view.DrawFrame();
    EXPECT_TRUE(testing_support::MatchesGolden(UiGolden("ui_view_rich_text.png"), view.Capture()));
    view.Dialog()->EndDialog(1);
    ASSERT_TRUE(view.ShowDialog(pages, "IDD_FRAMES")) << view.FailureReason();
    view.DrawFrame();
    EXPECT_TRUE(testing_support::MatchesGolden(UiGolden("ui_view_frames.png"), view.Capture()));
    UITickCount = 0;
  }
  ClearTranslationTable();
  ResetVirtualFileSystem();
}

// The sheet of scrolling controls: row 3 chosen by a click, the track bar's thumb dragged to 30
// by the mouse, its value beside it; then OK ends the sheet.
TEST_F(UIViewGolden, TheDemoListOfTwoHundredRowsAndTheTrackBarAtThirty) {
  ui_view::CUIView view;
  ASSERT_NO_FATAL_FAILURE(Show(view, "tools/ui_view/samples/lists.rc", "IDD_LISTS"));
  CListBox* list = dynamic_cast<CListBox*>(view.Dialog()->GetItem(301));
  CTrackBar* track = dynamic_cast<CTrackBar*>(view.Dialog()->GetItem(302));
  ASSERT_NE(list, nullptr);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(list->GetCount(), 200);
  EXPECT_NE(list->GetVerticalBar(), nullptr);
  EXPECT_NE(list->GetHorizontalBar(), nullptr) << "the report row is wider than the list";
  EXPECT_NE(list->GetCorner(), nullptr);
  EXPECT_GE(list->GetRowElementCount(), 20);
  const auto [x, y] = Centre(list->GetRowElement(3));
  CUIManager::OnLButtonDown(x, y, 0);
  CUIManager::OnLButtonUp(x, y, 0);
  EXPECT_EQ(list->GetCurSel(), 3);
  // Drag the thumb: its leading edge lands at 30 % of the travel.
  const i32 travel = track->GetTrackLength(), start = track->GetTrackStart();
  const i32 middle = (track->rect.top + track->rect.bottom) / 2;
  CUIManager::OnLButtonDown(start + track->GetThumbLength() / 2, middle, 0);
  const i32 to = start + travel * 30 / 100 + track->rect.Height() / 2;
  CUIManager::QueryCursor(to, middle, 1);
  CUIManager::OnLButtonUp(to, middle, 0);
  EXPECT_EQ(track->GetPos(), 30);
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(UiGolden("ui_view_lists.png"), view.Capture()));
  const auto [okX, okY] = Centre(view.Dialog()->GetItem(1));
  CUIManager::OnLButtonDown(okX, okY, 0);
  CUIManager::OnLButtonUp(okX, okY, 0);
  EXPECT_FALSE(view.DialogOpen());
}

// The sheet of text entry: "Orvanta" typed into the name field with its last three letters
// selected by Shift+Left and the caret lit, a password typed as stars, and the Sound page
// chosen by Alt+O; then the list of sides, which has no room below, opened above its row.
TEST_F(UIViewGolden, TheFieldSheetWithASelectionTheSoundPageAndTheOpenList) {
  ui_view::CUIView view;
  UITickCount = 2000;
  ASSERT_NO_FATAL_FAILURE(Show(view, "tools/ui_view/samples/fields.rc", "IDD_FIELDS"));
  CEdit* name = dynamic_cast<CEdit*>(view.Dialog()->GetItem(402));
  CComboBox* side = dynamic_cast<CComboBox*>(view.Dialog()->GetItem(408));
  CTabControl* tabs = dynamic_cast<CTabControl*>(view.Dialog()->GetItem(410));
  ASSERT_NE(name, nullptr);
  ASSERT_NE(side, nullptr);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetTabCount(), 3);
  EXPECT_EQ(side->GetList()->GetCount(), 4);
  auto type = [](CUIElement* field, const char* text) {
    const auto [x, y] = Centre(field);
    CUIManager::OnLButtonDown(x, y, 0);
    CUIManager::OnLButtonUp(x, y, 0);
    for (const char* c = text; *c != 0; ++c) {
      const u32 upper = (*c >= 'a' && *c <= 'z') ? u32(*c - 32) : u32(u8(*c));
      CUIManager::OnKeyDown(upper | u32(u8(*c)) << 8, 0);
    }
  };
  type(view.Dialog()->GetItem(406), "secret");
  type(name, "Orvanta");
  for (i32 i = 0; i < 3; ++i) CUIManager::OnKeyDown(0x25, kEditShift);
  EXPECT_EQ(name->selectionStart, 4);
  EXPECT_EQ(name->selectionEnd, 7);
  CUIManager::OnKeyDown('O' | u32('o') << 8 | kKeyWordAlt, 0);
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_EQ(view.Dialog()->GetFocusedChild(nullptr), name) << "a tab switch leaves the field its focus";
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(UiGolden("ui_view_fields.png"), view.Capture()));

  const auto [bx, by] = Centre(side->GetButton());
  CUIManager::OnLButtonDown(bx, by, 0);
  CUIManager::OnLButtonUp(bx, by, 0);
  ASSERT_TRUE(side->IsListOpen());
  EXPECT_LT(side->GetList()->rect.bottom, side->GetEdit()->rect.bottom) << "opened above";
  CUIManager::OnKeyDown(0x28, 0);  // Down: the second side, the list still open
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(UiGolden("ui_view_fields_open_list.png"), view.Capture()));
  UITickCount = 0;
}

// Typing through an input method into the sheet's name field: the composition stands at the
// caret in the dialog's composition window, white with the clause being converted in yellow.
TEST_F(UIViewGolden, AnInputMethodsCompositionAtTheNameFieldsCaret) {
  ui_view::CUIView view;
  UITickCount = 2000;
  ASSERT_NO_FATAL_FAILURE(Show(view, "tools/ui_view/samples/fields.rc", "IDD_FIELDS"));
  // The main window whose messages the input method posts; the picture is drawn offscreen.
  platform::ResetInputMethod();
  ResetImeSupport();
  platform::WindowCreateInfo info;
  info.title = "input";
  info.width = 64, info.height = 64;
  info.proc = &platform::DefWindowProc;
  const platform::WindowHandle window = platform::CreateWindow(info);
  ASSERT_NE(window, 0u);
  InstallImeWindowProc(window);
  auto pump = [] {
    platform::WindowMessage message;
    while (platform::PeekMessage(&message, true)) platform::DispatchMessage(message);
  };
  CEdit* name = dynamic_cast<CEdit*>(view.Dialog()->GetItem(402));
  ASSERT_NE(name, nullptr);
  const auto [x, y] = Centre(name);
  CUIManager::OnLButtonDown(x, y, 0);
  CUIManager::OnLButtonUp(x, y, 0);
  for (char c : std::string("Or")) CUIManager::OnKeyDown(u32(c >= 'a' ? c - 32 : c) | u32(u8(c)) << 8, 0);
  platform::SimulateImeOpen(window, true);
  const u8 attributes[] = {0, 0, platform::kAttrTargetConverted, platform::kAttrTargetConverted, 0};
  platform::SimulateImeComposition(window, u"vanta", attributes);
  pump();
  ASSERT_NE(ActiveImeSupport(), nullptr);
  ASSERT_EQ(ActiveImeSupport()->edit, name);
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(UiGolden("ui_view_ime_composition.png"), view.Capture()));

  platform::SimulateImeResult(window, u"vanta");
  pump();
  EXPECT_EQ(std::u16string(name->text.Text(), size_t(name->text.Length())), u"Orvanta");
  ResetImeSupport();
  platform::DestroyWindow(window);
  platform::ResetInputMethod();
  UITickCount = 0;
}

// The strip: Game opened by a click, Show the grid checked by a click, then Game again with the
// pointer on Normal in the Speed submenu beside its item.
TEST_F(UIViewGolden, TheGameMenuStripWithItsSpeedSubmenuOpen) {
  ui_view::CUIView view;
  ASSERT_NO_FATAL_FAILURE(ShowMenu(view, "GameMenu", 0));
  CPopupMenu* game = static_cast<CPopupMenu*>(view.Menu()->GetItem(0));
  ASSERT_EQ(game->GetItemCount(), 8);
  const auto click = [](const CUIElement* item) {
    const auto [x, y] = Centre(item);
    CUIManager::OnLButtonDown(x, y, 0);
    CUIManager::OnLButtonUp(x, y, 0);
  };
  click(game);
  click(game->GetItem(1));
  EXPECT_TRUE(game->GetItem(1)->menuState & kMenuChecked);
  EXPECT_FALSE(view.Showing()) << "a choice ends the viewer's menu";
  click(game);
  CPopupMenu* speed = static_cast<CPopupMenu*>(game->GetItem(5));
  const auto [sx, sy] = Centre(speed);
  CUIManager::QueryCursor(sx, sy, 0);
  const auto [nx, ny] = Centre(speed->GetItem(1));
  CUIManager::QueryCursor(nx, ny, 0);
  EXPECT_EQ(speed->GetItem(1)->rect.left, speed->rect.right) << "beside its item";
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(UiGolden("ui_view_menu_strip.png"), view.Capture()));
}

// Opened at (440, 400) of 640 x 480: upwards, and leftwards since two columns do not fit to the
// right; the pointer on Scout.
TEST_F(UIViewGolden, TheThirtyOrdersOpenUpwardInTwoColumnsNearTheBottom) {
  ui_view::CUIView view;
  ASSERT_NO_FATAL_FAILURE(ShowMenu(view, "OrdersMenu", kShowContext, 440, 400));
  CPopupMenu* orders = view.Menu();
  ASSERT_EQ(orders->GetItemCount(), 30);
  EXPECT_EQ(orders->GetItem(24)->rect.bottom, 400);
  EXPECT_EQ(orders->GetItem(29)->rect.bottom, 400);
  EXPECT_EQ(orders->GetItem(0)->rect.right, 440);
  EXPECT_EQ(orders->GetItem(25)->rect.right, orders->GetItem(0)->rect.left);
  const auto [x, y] = Centre(orders->GetItem(21));
  CUIManager::QueryCursor(x, y, 0);
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(UiGolden("ui_view_context_menu.png"), view.Capture()));
  CUIManager::OnLButtonDown(x, y, 0);
  CUIManager::OnLButtonUp(x, y, 0);
  EXPECT_FALSE(view.Showing());
}

// The pointer rests on OK: at the next UI tick its tooltip shows beside the pointer.
TEST_F(UIViewGolden, TheOkButtonsTooltipBesideThePointer) {
  ui_view::CUIView view;
  ASSERT_NO_FATAL_FAILURE(Show(view, "tools/ui_view/samples/buttons.rc", "IDD_BUTTONS"));
  CControl* ok = static_cast<CControl*>(view.Dialog()->GetItem(1));
  ASSERT_TRUE(ok->attachedText);
  const auto [x, y] = Centre(ok);
  InputCursorPos.x = (x + 10) * 8, InputCursorPos.y = y * 8;
  UITickCount = 500;
  view.DrawFrame(false);
  EXPECT_FALSE(ok->attachedText->IsShown());
  UITickCount = 501;
  view.DrawFrame();
  EXPECT_TRUE(ok->attachedText->IsShown());
  EXPECT_EQ(ok->attachedText->rect.left, x + 10);
  EXPECT_TRUE(testing_support::MatchesGolden(UiGolden("ui_view_tooltip.png"), view.Capture()));
  InputCursorPos = {};
  UITickCount = 0;
}

TEST_F(UIViewGolden, TheSixTileBackgroundUnderBarsAtNoneAQuarterAllAndHalf) {
  ui_view::CUIView view;
  ASSERT_TRUE(view.Start()) << view.FailureReason();
  ASSERT_TRUE(view.LoadInterface(data.Host(), demo_data::kDemoSkinSet)) << view.FailureReason();
  ASSERT_TRUE(view.ShowDialog(testing_support::SourceTreePath("tools/ui_view/samples/pictures.rc"), "IDD_PICTURE", 2))
      << view.FailureReason();
  const auto* background = dynamic_cast<CTexImage*>(view.Dialog()->GetItem(400));
  ASSERT_NE(background, nullptr);
  ASSERT_NE(background->GetTexture(), nullptr);
  EXPECT_EQ(background->GetTexture()->images.GetSize(), 6);
  EXPECT_EQ(background->rect, (UIRect{0, 0, 640, 480}));
  const i32 positions[] = {0, 25, 100, 50};
  const i32 ids[] = {401, 402, 403, 409};
  for (i32 i = 0; i < 4; ++i) {
    const auto* bar = dynamic_cast<CProgressBar*>(view.Dialog()->GetItem(ids[i]));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetPos(), positions[i]);
  }
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(UiGolden("ui_view_pictures.png"), view.Capture()));
}

// The demo's video sheet: the first picture of Video\Demo.kvq in its dialog, paced by a test
// clock; two seconds later the video has ended and told the viewer, which ends the sheet.
TEST_F(UIViewGolden, TheDemosVideoPlaysInItsDialogAndTellsItWhenItEnds) {
  std::vector<demo_data::DemoFile> files;
  std::string error;
  ASSERT_TRUE(demo_data::BuildDialogVideo(testing_support::SourceTreePath("data/demo"), files, error)) << error;
  ASSERT_EQ(files.size(), 1u);
  PutFile(data, files[0].path, files[0].bytes, 0);
  VideoClock = {VideoNow, 1'000'000};
  videoNow = 1'000'000;
  ui_view::CUIView view;
  ASSERT_NO_FATAL_FAILURE(Show(view, "tools/ui_view/samples/video.rc", "IDD_VIDEO"));
  const auto* video = dynamic_cast<CVideo*>(view.Dialog()->GetItem(501));
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->GetDecoder().width, 320u);
  view.DrawFrame();
  EXPECT_EQ(video->GetPicturesShown(), 1u);
  EXPECT_TRUE(testing_support::MatchesGolden(UiGolden("ui_view_video.png"), view.Capture()));
  // 50 pictures at 25 a second; a frame every 40 ms shows one each.
  for (i32 frame = 0; frame < 60 && view.DialogOpen(); ++frame) {
    videoNow += 40'000;
    view.DrawFrame(false);
  }
  EXPECT_FALSE(view.DialogOpen()) << "the end of the video ends the sheet";
  VideoClock = DefaultVideoClock();
}

}  // namespace
