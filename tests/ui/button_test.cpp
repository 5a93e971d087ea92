// Buttons of every kind in a running dialog: the check box's toggle and its caption beside it,
// the radio group's single mark and the reclick message, the group frame that is never hit,
// and the keys: mnemonics, Enter for the default push button alone, the click on release.
#include "ui/button.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/interface_fonts.h"
#include "support/scoped_service.h"
#include "ui/dialog.h"
#include "ui/input_system.h"
#include "ui/interface_sounds.h"
#include "ui/ui_manager.h"
#include "ui_fixture.h"

namespace {

struct Command {
  u32 message, id;
  bool operator==(const Command&) const = default;
};
std::vector<Command>& Commands() {
  static std::vector<Command> commands;
  return commands;
}
i32 CommandProc(CDialog*, u32 message, u32 wParam, u32) {
  if (message == kDialogCommand || message == kMessageRadioReclicked) Commands().push_back({message, wParam});
  return 1;
}

struct SoundLog : IInterfaceSounds {
  void PlayInterfaceSound(i32 number, const CNarrowString&) override { played.push_back(number); }
  std::vector<i32> played;
};

constexpr u32 kButtonShownStyle = 0x10000000, kButtonGroupStyle = 0x00020000;
constexpr i32 kCaptionSkin = 8;

class ButtonTest : public testing::Test {
 protected:
  void SetUp() override {
    Commands().clear();
    for (i32 number : {0, 2, kCaptionSkin, 9, 10, 11}) ui.Skin(number, {0, 4, 8, 12});
    // Group frames: caption, top line and corners in skins 8 to 11.
    ui.Skin(7, {0}, {0x00020004, u32(kCaptionSkin), 9, 10, 11});
    ui.Skin(3, {0, 4}, {}, 0, 0, 6);
    // Check boxes and radio buttons: a 12 x 12 box, their text in skin 8 beside it.
    for (i32 number : {4, 5}) ui.Skin(number, {0, 4, 8, 12}, {0x00020001, u32(kCaptionSkin)}, 12, 12, 6);
    dialog = new CDialog;
    ASSERT_EQ(dialog->Create(kButtonShownStyle, {0, 0, 300, 200}, nullptr), 1);
    ASSERT_EQ(dialog->Run(CommandProc, 0, 0, 0), 1);
    dialog->Release();  // the window stack holds it
  }
  CButton* Add(const char* text, u32 style, i32 id, const UIRect& rect) {
    CButton* button = new CButton;  // the dialog adopts it
    EXPECT_EQ(button->CreateNarrow(text, style | kButtonShownStyle | kButtonStylePixels, rect, dialog, id, nullptr), 1);
    return button;
  }
  static void ClickAt(i32 x, i32 y) {
    CUIManager::OnLButtonDown(x, y, 0);
    CUIManager::OnLButtonUp(x, y, 0);
  }
  static void Click(CUIElement* element) {
    ClickAt((element->rect.left + element->rect.right) / 2, (element->rect.top + element->rect.bottom) / 2);
  }
  // A key as the input system words it: the character in bits 8-15.
  void Key(u32 virtualKey, u32 character, u32 extra = 0) {
    dialog->OnKeyDown(virtualKey | (character << 8) | extra, 0);
    dialog->OnKeyUp(virtualKey | (character << 8) | extra, 0);
  }

  testing_support::ScopedFixedGlyphs glyphs;
  ui_fixture::ScopedQuadLog quads;
  ui_fixture::ScopedInterface ui;
  CDialog* dialog = nullptr;
};

TEST_F(ButtonTest, AnAutomaticCheckBoxTogglesOnAReleaseOverItOrItsCaptionAndNotOutside) {
  SoundLog sounds;
  testing_support::ScopedService<IInterfaceSounds> served(interfaceSounds, sounds);
  CButton* box = Add("Loud", 3, 40, {20, 20, 200, 32});
  ASSERT_NE(box->GetCaptionElement(), nullptr) << "the default skin's companion shows the text";
  EXPECT_STREQ(box->GetTextChars().ToNarrow().Text(), "Loud");
  EXPECT_EQ(box->caption.Length(), 0) << "the box itself draws no text";
  EXPECT_LE(box->rect.Width(), 12);
  EXPECT_GT(box->GetCaptionElement()->rect.left, box->rect.right - 1);

  Click(box);
  EXPECT_NE(box->GetCheck(), 0);
  EXPECT_NE(box->GetCaptionElement()->controlState & kButtonChecked, 0u) << "the caption shows the mark too";
  Click(box->GetCaptionElement());
  EXPECT_EQ(box->GetCheck(), 0) << "the caption is part of the button";
  CUIManager::OnLButtonDown(box->rect.left + 2, box->rect.top + 2, 0);
  EXPECT_NE(box->controlState & kButtonPressed, 0u);
  CUIManager::OnLButtonUp(290, 190, 0);
  EXPECT_EQ(box->GetCheck(), 0);
  EXPECT_EQ(box->controlState & kButtonPressed, 0u);
  EXPECT_EQ(Commands(), (std::vector<Command>{{kDialogCommand, 40}, {kDialogCommand, 40}}));
  EXPECT_FALSE(sounds.played.empty()) << "the part's sound plays";
}

TEST_F(ButtonTest, ARadioGroupKeepsOneMarkAndAReclickSendsItsOwnMessage) {
  SoundLog sounds;
  testing_support::ScopedService<IInterfaceSounds> served(interfaceSounds, sounds);
  CButton* first = Add("North", 9 | kButtonGroupStyle, 1, {20, 20, 200, 32});
  CButton* second = Add("South", 9, 2, {20, 40, 200, 52});
  CButton* third = Add("East", 9, 3, {20, 60, 200, 72});
  CButton* other = Add("Fast", 9 | kButtonGroupStyle, 4, {20, 80, 200, 92});
  Click(other);
  Click(first);
  Click(second);
  EXPECT_EQ(first->GetCheck(), 0);
  EXPECT_NE(second->GetCheck(), 0);
  EXPECT_EQ(third->GetCheck(), 0);
  EXPECT_NE(other->GetCheck(), 0) << "the next group keeps its own mark";
  Commands().clear();
  const size_t played = sounds.played.size();
  CUIManager::OnLButtonDown(second->rect.left + 2, second->rect.top + 2, 0);
  sounds.played.resize(played);  // the press has its own sound
  CUIManager::OnLButtonUp(second->rect.left + 2, second->rect.top + 2, 0);
  EXPECT_NE(second->GetCheck(), 0);
  EXPECT_EQ(Commands(), (std::vector<Command>{{kMessageRadioReclicked, 2}}));
  EXPECT_EQ(sounds.played.size(), played) << "the reclick is silent";
  i32 start = -1;
  EXPECT_EQ(dialog->FindGroupStart(third, &start), first);
  EXPECT_EQ(start, 0);
}

// Two clicks on each kind of check box: what it shows and what its dialog hears.
TEST_F(ButtonTest, ACheckBoxTogglesOnlyWhenAutomaticAndSpeaksOnlyWithAnId) {
  struct Case {
    u32 style;
    i32 id;
    bool start, afterOne, afterTwo;
    size_t commands;
  } const cases[] = {
      {3, 40, false, true, false, 2},  // automatic: message 0 each time
      {3, -1, false, true, false, 0},  // automatic without an id: toggles, says nothing
      {2, 41, true, true, true, 2},    // plain: the dialog decides its mark
  };
  for (const Case& c : cases) {
    Commands().clear();
    CButton* box = Add("Box", c.style, c.id, {20, 20, 200, 32});
    box->SetCheck(c.start ? 1 : 0);
    Click(box);
    EXPECT_EQ(box->GetCheck() != 0, c.afterOne) << "style " << c.style << ", id " << c.id;
    Click(box);
    EXPECT_EQ(box->GetCheck() != 0, c.afterTwo) << "style " << c.style << ", id " << c.id;
    EXPECT_EQ(Commands().size(), c.commands);
    box->Close();
  }
}

TEST_F(ButtonTest, TheMnemonicIsTheLowerCasedCharacterAfterTheFirstAmpersand) {
  const struct {
    const char* caption;
    i32 mnemonic;
  } cases[] = {{"&OK", 'o'}, {"E&xit", 'x'}, {"Save&", -1}, {"&", -1}, {"Plain", -1}, {"&Yes &No", 'y'}};
  for (const auto& c : cases) {
    CButton* button = Add(c.caption, 0, 5, {20, 20, 100, 40});
    EXPECT_EQ(button->mnemonic, c.mnemonic) << c.caption;
    button->Close();
  }
}

// The caption element stands beside the box, one pixel off; an item with no room beside the
// box gets none.
TEST_F(ButtonTest, ACheckBoxCaptionStandsOnePixelBesideTheBoxOrIsNotMade) {
  CButton* right = Add("Loud", 3, 40, {20, 20, 200, 32});
  CButton* left = Add("Loud", 3 | kButtonStyleLeftText, 41, {20, 40, 200, 52});
  CButton* narrow = Add("Loud", 3, 42, {20, 60, 32, 72});
  ASSERT_NE(right->GetCaptionElement(), nullptr);
  ASSERT_NE(left->GetCaptionElement(), nullptr);
  EXPECT_EQ(right->rect.left, 20) << "the box at the item's left";
  EXPECT_EQ(right->GetCaptionElement()->rect.left, right->rect.right + 1);
  EXPECT_EQ(right->GetCaptionElement()->rect.right, 200);
  EXPECT_EQ(left->rect.right, 200) << "the box at the item's right";
  EXPECT_EQ(left->GetCaptionElement()->rect.right, left->rect.left - 1);
  EXPECT_EQ(left->GetCaptionElement()->rect.left, 20);
  EXPECT_EQ(narrow->GetCaptionElement(), nullptr) << "the box fills the item";
}

TEST_F(ButtonTest, AGroupFrameDrawsItsCaptionAndIsNeverHit) {
  CButton* frame = Add("Sound", 7, 9, {10, 10, 250, 150});
  CButton* inside = Add("Loud", 3, 40, {20, 40, 200, 52});
  EXPECT_EQ(frame->Kind(), u32(kButtonGroupFrame));
  EXPECT_EQ(frame->HitTest(12, 100), 0);
  EXPECT_NE(dialog->ChildFromPoint(12, 100), frame);
  EXPECT_NE(frame->GetChild(0), nullptr) << "its caption and frame pieces";
  Click(inside);
  EXPECT_NE(inside->GetCheck(), 0);
  EXPECT_EQ(Commands(), (std::vector<Command>{{kDialogCommand, 40}}));
}

TEST_F(ButtonTest, MnemonicsAndEnterPressOnTheKeyAndClickOnItsRelease) {
  Add("&Save", 0, 5, {20, 20, 100, 40});
  Add("OK", 1, 1, {20, 50, 100, 70});
  CButton* loud = Add("&Loud", 3, 40, {20, 80, 200, 92});
  Key('S', 'S');  // folded: S and s are one mnemonic
  Key('L', 'l', kKeyWordAlt);
  Key(0x0D, 13);
  Key('Q', 'q');
  EXPECT_EQ(Commands(), (std::vector<Command>{{kDialogCommand, 5}, {kDialogCommand, 40}, {kDialogCommand, 1}}));
  EXPECT_NE(loud->GetCheck(), 0);
}

// Disabling a held button lets its capture go; a new text brings its own mnemonic and, for a
// check box, lands in the caption element.
TEST_F(ButtonTest, EnableReleasesAHeldButtonAndSetTextMovesTheMnemonic) {
  CButton* save = Add("&Save", 0, 5, {20, 20, 100, 40});
  CButton* loud = Add("&Loud", 3, 40, {20, 80, 200, 92});
  CUIManager::OnLButtonDown(save->rect.left + 2, save->rect.top + 2, 0);
  i32 capture = 0;
  ASSERT_EQ(dialog->GetFocusedChild(&capture), save);
  ASSERT_NE(capture, 0);
  EXPECT_EQ(save->Enable(0), 0) << "was enabled";
  EXPECT_EQ(dialog->GetFocusedChild(nullptr), nullptr) << "the capture is let go";
  EXPECT_EQ(save->controlState & (u32(kButtonPressed) | kControlDisabled), u32(kControlDisabled));
  EXPECT_EQ(save->HitTest(save->rect.left + 2, save->rect.top + 2), 0);
  CUIManager::OnLButtonUp(save->rect.left + 2, save->rect.top + 2, 0);
  EXPECT_NE(save->Enable(1), 0) << "was disabled";
  EXPECT_TRUE(Commands().empty());

  loud->Enable(0);
  EXPECT_NE(loud->GetCaptionElement()->controlState & kControlDisabled, 0u) << "the caption greys with it";
  loud->Enable(1);
  loud->SetText(CWideString(u"&Quiet"));
  EXPECT_EQ(loud->mnemonic, 'q');
  EXPECT_STREQ(loud->GetCaptionElement()->caption.ToNarrow().Text(), "&Quiet");
  EXPECT_EQ(loud->caption.Length(), 0);
  save->SetText(CWideString(u"Store"));
  EXPECT_EQ(save->mnemonic, -1);
  Key('S', 's');
  Key('Q', 'q');
  EXPECT_EQ(Commands(), (std::vector<Command>{{kDialogCommand, 40}}));
}

// The check box's kind shares the default push button's bit: Enter must not toggle it.
TEST_F(ButtonTest, EnterLeavesACheckBoxAloneAndADisabledButtonIgnoresItsMnemonic) {
  CButton* loud = Add("Loud", 3, 40, {20, 80, 200, 92});
  CButton* save = Add("&Save", 0, 5, {20, 20, 100, 40});
  save->Enable(0);
  Key(0x0D, 13);
  Key('S', 's');
  EXPECT_EQ(loud->GetCheck(), 0);
  EXPECT_TRUE(Commands().empty());
}

}  // namespace
