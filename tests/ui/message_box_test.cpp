// The message box: its buttons labelled by the language table (or built in where the table
// lacks them), the pressed button's id in the caller's result, the game paused while a
// system-modal box is open, and a refused box leaving nothing behind.
#include "ui/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/translation.h"
#include "support/interface_fonts.h"
#include "data_writers/lan_writer.h"
#include "support/scoped_service.h"
#include "support/stream_buffers.h"
#include "ui/button.h"
#include "ui/ui_game.h"
#include "ui/ui_manager.h"
#include "ui_fixture.h"

namespace {

// Opens boxes through ShowMessageBoxNarrow, answers them by mouse or Enter and reads the answer
// from the result the caller passed in. PausingGame stands in as the uiGame service: it logs every
// pause call and remembers the state, so a box that asks whether the game is paused gets a
// consistent answer. The log therefore shows both the order of pausing and resuming and the cases
// where neither happened. Two procedures replace the standard one, one to refuse creation and one
// to record its parameter.
struct PausingGame : IUiGame {
  void PauseGame(i32 pause) override {
    pauses.push_back(pause);
    paused = pause != 0;
  }
  bool IsGamePaused() override { return paused; }
  u32 GameMode() override { return mode; }
  std::vector<i32> pauses;
  bool paused = false;
  // Mode 1 is one in which a system-modal box pauses; the tests switch to 2 and 4 for those in
  // which it does not.
  u32 mode = 1;
};

// Answers 0 to the create message alone, which makes the box fail to open.
i32 RefusingProc(CDialog*, u32 message, u32, u32) { return message == kDialogCreate ? 0 : 1; }

// SetUp does not empty this list, so a test that reads it must clear it first.
std::vector<u32>& BoxCreateParameters() {
  static std::vector<u32> parameters;
  return parameters;
}
// Records the create parameter and passes everything on to MessageBoxProc, so the box behaves as
// usual.
i32 CreateRecordingBoxProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (message == kDialogCreate) BoxCreateParameters().push_back(lParam);
  return MessageBoxProc(dialog, message, wParam, lParam);
}

class MessageBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    for (i32 number : {0, 2}) ui.Skin(number, {0});
    ui.Skin(3, {0, 4}, {}, 0, 20);
  }
  // The translation table is global; without this, one test's labels would show up in the next.
  ~MessageBoxTest() override { ClearTranslationTable(); }
  static void Translations(const std::vector<testing_support::LanEntry>& entries) {
    testing_support::OwnedBuffer buffer(testing_support::LanguageFile(entries));
    // The stream is given pointers into the buffer, which is declared first and so outlives it.
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    ASSERT_TRUE(LoadLanguageFile(stream));
  }
  // Collects labels in child order; the cast skips children that are no buttons, such as the
  // message text. Ampersands are kept.
  static std::vector<std::string> Labels(CDialog* box) {
    std::vector<std::string> labels;
    for (i32 i = 0; i < box->GetChildCount(); ++i) {
      CButton* button = dynamic_cast<CButton*>(box->GetChild(i));
      if (button != nullptr) labels.push_back(button->GetTextChars().ToNarrow().Text());
    }
    return labels;
  }
  static void Click(CUIElement* element) {
    const i32 x = (element->rect.left + element->rect.right) / 2, y = (element->rect.top + element->rect.bottom) / 2;
    CUIManager::OnLButtonDown(x, y, 0);
    CUIManager::OnLButtonUp(x, y, 0);
  }

  testing_support::ScopedFixedGlyphs glyphs;
  ui_fixture::ScopedQuadLog quads;
  ui_fixture::ScopedInterface ui;
  PausingGame game;
  // Declared after game, so the game exists before it is served and outlives the service.
  testing_support::ScopedService<IUiGame> served{uiGame, game};
};

TEST_F(MessageBoxTest, TheButtonsAreLabelledByTheLanguageTableAndBuiltInWhereItStopsShort) {
  Translations({{"translateInterfaceStandardButtons", u"&Gut;&Halt;&Ja"}});
  CDialog* box = ShowMessageBoxNarrow("Quit?", 3, nullptr, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(box, nullptr);
  // The table lists OK, Cancel, Yes, No in that order and stops after three: Yes takes the third,
  // "&Ja", Cancel the second, "&Halt", and No, the missing fourth, keeps its built-in label.
  EXPECT_EQ(Labels(box), (std::vector<std::string>{"&Ja", "&No", "&Halt"}));
  EXPECT_EQ(CUIManager::GetWindowCount(), 1);
  const UIRect r = box->rect;
  // Halving whole numbers can lose a pixel, hence the tolerance of 1.
  EXPECT_NEAR((r.left + r.right) / 2, 320, 1) << "centred";
  EXPECT_NEAR((r.top + r.bottom) / 2, 240, 1);
  ASSERT_NE(box->GetItem(kBoxNo), nullptr);
  EXPECT_LT(box->GetItem(kBoxYes)->rect.right, box->GetItem(kBoxNo)->rect.left) << "one row, left to right";
  EXPECT_EQ(box->GetItem(kBoxYes)->rect.top, box->GetItem(kBoxCancel)->rect.top);
}

TEST_F(MessageBoxTest, APressedButtonReachesTheResultAndASystemModalBoxPausesUntilThen) {
  // A value no button gives, so the -1 below is known to be written on opening.
  i32 result = 99;
  // Set 5 is Retry and Cancel, and 0x100 makes the second button the default.
  CDialog* box = ShowMessageBoxNarrow("Retry?", 5 | kBoxSystemModal | 0x100, nullptr, &result, nullptr, nullptr, 0);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(result, -1) << "open";
  EXPECT_EQ(game.pauses, (std::vector<i32>{1}));
  CButton* cancel = dynamic_cast<CButton*>(box->GetItem(kBoxCancel));
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->Kind(), u32(kButtonDefaultPush)) << "the second button is the default";
  Click(cancel);
  EXPECT_EQ(result, kBoxCancel);
  EXPECT_EQ(game.pauses, (std::vector<i32>{1, 0}));
  EXPECT_EQ(CUIManager::GetWindowCount(), 0);

  game.paused = true;  // already paused by the player: the box neither pauses nor resumes
  box = ShowMessageBoxNarrow("Again?", kBoxSystemModal, nullptr, &result, nullptr, nullptr, 0);
  ASSERT_NE(box, nullptr);
  // The low byte 0x0D is the virtual-key code of Enter.
  box->OnKeyDown(0x0D | (13u << 8), 0);
  box->OnKeyUp(0x0D | (13u << 8), 0);
  EXPECT_EQ(result, kBoxOk) << "Enter presses the only button, the default";
  EXPECT_EQ(game.pauses, (std::vector<i32>{1, 0}));
}

TEST_F(MessageBoxTest, ARefusedOrFrontEndOrMultiplayerBoxPausesNothing) {
  i32 result = 99;
  EXPECT_EQ(ShowMessageBoxNarrow("No", kBoxSystemModal, RefusingProc, &result, nullptr, nullptr, 0), nullptr);
  // Not even the -1 of an open box is written when creation is refused.
  EXPECT_EQ(result, 99);
  // The pause comes before the procedure is asked, so a refusal has to undo it.
  EXPECT_EQ(game.pauses, (std::vector<i32>{1, 0})) << "resumed at once";
  EXPECT_EQ(CUIManager::GetWindowCount(), 0);
  for (u32 mode : {4u, 2u}) {
    game.pauses.clear();
    // The refused box left the game running, so it is the mode, not an earlier pause, that keeps
    // the log empty.
    game.mode = mode;
    CDialog* box = ShowMessageBoxNarrow("Menu", kBoxSystemModal, nullptr, &result, nullptr, nullptr, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(game.pauses.empty()) << "mode " << mode;
    // The bit marks a box that paused the game itself; without it, closing must not resume
    // anything.
    EXPECT_EQ(box->dialogState & kDialogPausedGame, 0u);
    Click(box->GetItem(kBoxOk));
    EXPECT_TRUE(game.pauses.empty()) << "nothing to resume in mode " << mode;
  }
}

// Yes and No with the second the default: Enter answers No.
TEST_F(MessageBoxTest, YesNoWithTheSecondDefaultAnswersEnterWithNo) {
  i32 result = 0;
  // 0x104 is set 4, Yes and No, plus 0x100 for the second button as default.
  CDialog* box = ShowMessageBoxNarrow("Quit?", 0x104, nullptr, &result, nullptr, nullptr, 0);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Labels(box), (std::vector<std::string>{"&Yes", "&No"}));
  CButton* yes = dynamic_cast<CButton*>(box->GetItem(kBoxYes));
  CButton* no = dynamic_cast<CButton*>(box->GetItem(kBoxNo));
  ASSERT_NE(yes, nullptr);
  ASSERT_NE(no, nullptr);
  EXPECT_EQ(yes->Kind(), u32(kButtonPush));
  EXPECT_EQ(no->Kind(), u32(kButtonDefaultPush));
  // Sent through the manager, not to the box directly, so this also checks that an open box
  // receives the keys.
  CUIManager::OnKeyDown(0x0D | (13u << 8), 0);
  CUIManager::OnKeyUp(0x0D | (13u << 8), 0);
  EXPECT_EQ(result, kBoxNo);
  EXPECT_EQ(CUIManager::GetWindowCount(), 0);
}

TEST_F(MessageBoxTest, SetSixHasNoButtonsAndSetSevenOnlyCancel) {
  i32 result = 0;
  CDialog* none = ShowMessageBoxNarrow("Wait", 6, nullptr, &result, nullptr, nullptr, 0);
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(Labels(none).empty());
  // With no default button, Enter has nothing to press and must not close the box.
  CUIManager::OnKeyDown(0x0D | (13u << 8), 0);
  CUIManager::OnKeyUp(0x0D | (13u << 8), 0);
  EXPECT_TRUE(none->IsOpen()) << "open until its owner ends it";
  EXPECT_EQ(result, -1);
  none->EndDialog(0);
  // The -1 from opening stays, so a caller can tell an owner's end from a pressed button.
  EXPECT_EQ(result, -1) << "an owner's end writes nothing";

  CDialog* cancel = ShowMessageBoxNarrow("Stop", 7, nullptr, &result, nullptr, nullptr, 0);
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(Labels(cancel), (std::vector<std::string>{"&Cancel"}));
  Click(cancel->GetItem(kBoxCancel));
  EXPECT_EQ(result, kBoxCancel);
}

// Box width = W + 2 Bh - Dw, W the widest of the row, the message and three labels' width;
// here Bh = 20 and Dw = -4 (the dialog skin's frame), a button M - Bw = M + 4 wide.
TEST_F(MessageBoxTest, TheBoxIsAtLeastThreeLabelsWideAndWideEnoughForItsMessage) {
  Translations({{"translateInterfaceStandardButtons", u"&Understood"}});
  CDialog* small = ShowMessageBoxNarrow(".", 0, nullptr, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(small, nullptr);
  // Takes M back out of the button's width, M + 4.
  const i32 m = small->GetItem(kBoxOk)->rect.Width() - 4;
  ASSERT_GT(m, 44) << "three labels are wider than the row of one";
  // With Dw = -4, subtracting it adds the 4: for M = 50 the box is 150 + 40 + 4 = 194 wide.
  EXPECT_EQ(small->rect.Width(), 3 * m + 2 * 20 + 4);
  small->EndDialog(0);

  CDialog* wide = ShowMessageBoxNarrow("A message much wider than three of the buttons below it", 0, nullptr, nullptr,
                                       nullptr, nullptr, 0);
  ASSERT_NE(wide, nullptr);
  const i32 tw = wide->GetChild(0)->rect.Width();
  // Makes sure the message is the widest of the three; m still holds because the same label is in
  // the table.
  ASSERT_GT(tw, 3 * m);
  EXPECT_EQ(wide->rect.Width(), tw + 2 * 20 + 4);
}

// Raised, the box stands higher by the distance from its top to its button row; a task-modal
// box tells its procedure 0 with message 1, any other 1.
TEST_F(MessageBoxTest, ARaisedBoxMovesUpByItsRowAndTaskModalChangesTheCreateParameter) {
  BoxCreateParameters().clear();
  CDialog* plain = ShowMessageBoxNarrow("Here", 0, CreateRecordingBoxProc, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(plain, nullptr);
  // Copied, as the first box is ended before the second one opens.
  const UIRect at = plain->rect;
  const i32 rowTop = plain->GetItem(kBoxOk)->rect.top;
  plain->EndDialog(0);
  CDialog* raised = ShowMessageBoxNarrow("Here", kBoxTaskModal, CreateRecordingBoxProc, nullptr, nullptr, nullptr, 1);
  ASSERT_NE(raised, nullptr);
  // With a top of 200 and a row at 230, the raised box starts at 170 and its row at 200, exactly
  // where the plain box began.
  EXPECT_EQ(raised->rect.top, at.top - (rowTop - at.top));
  EXPECT_EQ(raised->rect.left, at.left);
  EXPECT_EQ(raised->GetItem(kBoxOk)->rect.top, rowTop - (rowTop - at.top)) << "the buttons come along";
  // In order of opening: the plain box gave 1, the task-modal one 0.
  EXPECT_EQ(BoxCreateParameters(), (std::vector<u32>{1, 0}));
}

}  // namespace
