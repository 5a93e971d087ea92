// Input methods in an edit field, driven the way a person typing through one drives them: the
// scripted input method posts its messages to the main window, whose procedure the support
// sees first. Composition at the caret with the converted clause coloured, the committing
// Enter kept from the edit, the result inserted, the candidate page and a click on it, keys
// held back and replayed or dropped, a layout without input method, the length cap and the
// focus going away.
#include "ui/ime_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input_method.h"
#include "platform/window.h"
#include "scroll_fixture.h"
#include "ui/control.h"
#include "ui/edit.h"
#include "ui/list_box.h"
#include "ui/ui_manager.h"

namespace ime_support_test {

using namespace platform;

// The recording procedures are plain functions with no pointer to the test, so their lists are
// static. They outlive a test, which is why SetUp clears them.
std::vector<u32>& DialogMessages() {
  static std::vector<u32> messages;
  return messages;
}
// Keeps only the edit's Enter, so that other notifications cannot disturb a comparison of the
// whole list.
i32 RecordingProc(CDialog*, u32 message, u32, u32) {
  if (message == kEditEnter) DialogMessages().push_back(message);
  return 1;
}

std::vector<u32>& WindowMessages() {
  static std::vector<u32> messages;
  return messages;
}
// Stands behind the support's procedure, so the list shows what the support lets through.
// Everything still goes on to DefWindowProc.
LResult MainProc(WindowHandle window, u32 message, WParam wParam, LParam lParam) {
  if (message >= kMessageImeStartComposition || message == kMessageChar) WindowMessages().push_back(message);
  return DefWindowProc(window, message, wParam, lParam);
}

std::u16string Text(const CWideString& text) { return std::u16string(text.Text(), size_t(text.Length())); }
// Packs a key as the edit takes it: key code in the low byte, character in the next. For 'q'
// (0x71) the code is 0x51, which gives 0x7151.
u32 Char(char16_t c) { return u32(c >= 'a' && c <= 'z' ? c - 32 : c) | u32(c) << 8; }
constexpr u32 kEnterKey = 0x0D | 13u << 8;
bool Shown(CUIElement* element) { return (static_cast<CControl*>(element)->controlState & kControlHidden) == 0; }

class ImeSupportTest : public scroll_fixture::ScrollingTest {
 protected:
  void SetUp() override {
    ShutdownVideo();
    ResetInputMethod();
    ResetImeSupport();
    ASSERT_TRUE(InitVideo(VideoBackEndKind::Headless));
    WindowCreateInfo info;
    info.title = "main";
    info.width = 640, info.height = 480;
    info.proc = &MainProc;
    window = CreateWindow(info);
    ASSERT_NE(window, 0u);
    // Taken before the support is installed, because that gives the window another context. The
    // tests compare against this one to see the exchange and its undoing.
    windowContext = ImmGetContext(window);
    InstallImeWindowProc(window);
    DialogMessages().clear();
    WindowMessages().clear();
    ui.Skin(kDefaultEditSkin, {0, 1}, {0x00020003, 13, 10, 12});
    ui.Skin(6, {0, 1}, {0x00020004, 13, 10, 12, 14});  // the composition window's and the candidate list's
    ui.Skin(14, {0, 1, 256, 257});                    // the list's rows
    RunDialog(RecordingProc);
    edit = new CEdit;  // the dialog adopts it
    ASSERT_EQ(edit->Create(0x10000000 | 0x80000000, {20, 20, 320, 60}, dialog, 40, nullptr), 1);
    edit->SetText(CWideString(u"xy"));
    // A click puts the focus there, as a person gives it; the caret goes after the text.
    CUIManager::OnLButtonDown(300, 40, 0);
    CUIManager::OnLButtonUp(300, 40, 0);
    ASSERT_EQ(dialog->GetFocusedChild(nullptr), edit);
    edit->selectionStart = 0, edit->selectionEnd = -1;
    edit->caret = 2;
    // Borrowed from the dialog, which holds the support; it is there only once the edit has the
    // focus.
    support = dialog->imeSupport.Get();
    ASSERT_NE(support, nullptr) << "the focus made the dialog's support";
    SimulateImeOpen(window, true);
    Pump();
  }
  void TearDown() override {
    ResetImeSupport();
    ResetInputMethod();
    ShutdownVideo();
  }
  // The simulated input method posts its messages, so nothing has happened until this runs. It
  // goes on until the queue is empty, and so also handles messages that a handler posts meanwhile.
  void Pump() {
    WindowMessage message;
    while (PeekMessage(&message, true)) DispatchMessage(message);
  }
  // The attributes go over as a bare pointer without a length, so pass one byte for each character
  // of the text, or none at all.
  void Compose(const std::u16string& text, std::vector<u8> attributes = {}) {
    SimulateImeComposition(window, text, attributes.empty() ? nullptr : attributes.data());
    Pump();
  }
  // Candidate i is "c" and the letter i places after 'a', so a row's text tells its index: "cj" is
  // 9 and "cr" is 17. Past 26 candidates the letters run out.
  CandidateList Candidates(u32 count, u32 selection, u32 pageSize) {
    CandidateList list;
    list.selection = selection, list.pageSize = pageSize;
    for (u32 i = 0; i < count; ++i) list.candidates.push_back(u"c" + std::u16string(1, char16_t(u'a' + i)));
    return list;
  }

  WindowHandle window = 0;
  InputContext windowContext = 0;
  CEdit* edit = nullptr;
  CImeSupport* support = nullptr;
};

TEST_F(ImeSupportTest, TheCompositionStandsAtTheCaretWithTheConvertedClauseInYellow) {
  ASSERT_TRUE(IsImeOpen());
  EXPECT_NE(ImmGetContext(window), windowContext) << "the program's own context serves the window";
  EXPECT_FALSE(Shown(support->composition));
  // Characters 2 and 3 are the converted clause. The caption opens a colour at each change of
  // attribute, giving the runs ab, cd and e.
  Compose(u"abcde", {0, 0, kAttrTargetConverted, kAttrTargetConverted, 0});
  EXPECT_EQ(Text(support->composition->caption), u"<0xFFFFFFFF>ab<0xFFFFFF00>cd<0xFFFFFFFF>e");
  ASSERT_TRUE(Shown(support->composition));
  i32 x = 0, y = 0;
  // The caret point counts from the client area's corner, while the composition's rectangle is in
  // the same coordinates as the client rectangle, hence the sums below.
  edit->GetCaretPoint(&x, &y);
  UIRect client;
  edit->GetClientRect(&client);
  EXPECT_EQ(support->composition->rect.left, client.left + x);
  EXPECT_EQ(support->composition->rect.top, client.top + y);
  const Rect told = GetCompositionRect(window);
  EXPECT_EQ(told.left, support->composition->rect.left) << "a system window of the input method follows it";
  EXPECT_FALSE(Shown(support->candidateList));
  EXPECT_TRUE(std::find(WindowMessages().begin(), WindowMessages().end(), u32(kMessageImeComposition)) ==
              WindowMessages().end())
      << "the composition messages are the support's alone";

  Compose(u"abc");
  EXPECT_EQ(Text(support->composition->caption), u"<0xFFFFFFFF>abc<*>") << "nothing converting: all white";
}

TEST_F(ImeSupportTest, TheCommittingEnterStaysOutAndTheResultGoesInAtTheCaret) {
  // Between x and y, so the two characters of the result land inside the text and the caret moves
  // from 1 to 3.
  edit->caret = 1;
  Compose(u"ka");
  SimulateImeResult(window, u"\u65E5\u672C");
  Pump();
  EXPECT_EQ(Text(edit->text), u"x\u65E5\u672Cy");
  EXPECT_EQ(edit->caret, 3) << "past the result";
  EXPECT_FALSE(Shown(support->composition));
  // The edit reports the key as handled but tells the dialog nothing. The suppression lasts for
  // one Enter, which the second call checks.
  EXPECT_EQ(edit->OnKeyDown(kEnterKey, 0), 1);
  EXPECT_TRUE(DialogMessages().empty()) << "the Enter that committed is not the edit's";
  edit->OnKeyDown(kEnterKey, 0);
  EXPECT_EQ(DialogMessages(), std::vector<u32>{kEditEnter}) << "the next one is";
}

TEST_F(ImeSupportTest, TheCandidatePageHoldsTheSelectionAndAClickPicksFromIt) {
  Compose(u"ka");
  // Pages start at multiples of the page size: 12 / 9 is 1, so the page runs from 9 to 17 and the
  // selected row is 12 - 9 = 3.
  SimulateImeCandidates(window, Candidates(20, 12, 9));
  Pump();
  CListBox* list = support->candidateList;
  ASSERT_TRUE(Shown(list));
  ASSERT_EQ(list->GetCount(), 9);
  CWideString row;
  list->GetText(0, &row);
  EXPECT_EQ(Text(row), u"cj") << "the page starts at candidate 9";
  list->GetText(8, &row);
  EXPECT_EQ(Text(row), u"cr");
  EXPECT_EQ(list->GetCurSel(), 3);
  EXPECT_EQ(list->rect.top, support->composition->rect.bottom) << "under the composition";

  // Row elements count from the top of the view, so element and list index agree only while the
  // top index is 0.
  ASSERT_EQ(list->GetTopIndex(), 0) << "every row of the page in view";
  ASSERT_EQ(list->GetRowElementCount(), 9);
  CUIElement* fifth = list->GetRowElement(5);
  const i32 px = (fifth->rect.left + fifth->rect.right) / 2, py = (fifth->rect.top + fifth->rect.bottom) / 2;
  CUIManager::OnLButtonDown(px, py, 0);
  CUIManager::OnLButtonUp(px, py, 0);
  // Row 5 of a page that starts at 9 is candidate 9 + 5 = 14: the pick is an index into the whole
  // list, not the page.
  EXPECT_EQ(LastPickedCandidate(), 14);
  EXPECT_FALSE(Shown(list));
  EXPECT_FALSE(AreImeCandidatesOpen());
  EXPECT_EQ(dialog->GetFocusedChild(nullptr), edit) << "the focus is back at the edit";
  EXPECT_EQ(ActiveImeSupport(), support);

  // No page start can be worked out by dividing by 0, and none of the nine earlier rows may
  // remain.
  SimulateImeCandidates(window, Candidates(20, 3, 0));
  Pump();
  EXPECT_EQ(list->GetCount(), 0) << "a page size of 0 lists nothing";
}

TEST_F(ImeSupportTest, KeysDuringACompositionAreHeldThenReplayedOrDropped) {
  edit->OnKeyDown(Char(u'q'), 0);
  EXPECT_EQ(Text(edit->text), u"xyq") << "no composition: the key reaches the edit at once";
  Compose(u"ka");
  EXPECT_EQ(edit->OnKeyDown(Char(u'k'), 0), 1);
  EXPECT_EQ(Text(edit->text), u"xyq") << "held back";
  PostMessage(window, kMessageKeyUp, 'K', 0);
  Pump();
  EXPECT_EQ(Text(edit->text), u"xyq") << "a letter's key-up replays nothing";
  // The character message is only the trigger: the held k goes into the text, and the z does not.
  PostMessage(window, kMessageChar, u'z', 0);
  Pump();
  EXPECT_EQ(Text(edit->text), u"xyqk") << "replayed on the next character";

  edit->OnKeyDown(Char(u'n'), 0);
  // A new composition message drops the held n, so the character message that follows has nothing
  // to replay.
  Compose(u"kan");
  PostMessage(window, kMessageChar, u'z', 0);
  Pump();
  EXPECT_EQ(Text(edit->text), u"xyqk") << "the composition took the key";
}

TEST_F(ImeSupportTest, ALayoutWithoutInputMethodTheCapAndTheFocusGoingHideEverything) {
  Compose(u"ka");
  SimulateImeCandidates(window, Candidates(4, 0, 4));
  Pump();
  // Both windows must be visible first, or finding them hidden after the layout change would prove
  // nothing.
  ASSERT_TRUE(Shown(support->composition));
  ASSERT_TRUE(Shown(support->candidateList));
  SimulateLayoutChange(window, 0x04090409);
  Pump();
  EXPECT_FALSE(Shown(support->composition));
  EXPECT_FALSE(Shown(support->candidateList));
  EXPECT_FALSE(IsImeOpen());

  // The test does not open the input method again: the open status set in SetUp has to come back
  // by itself with this layout.
  SimulateLayoutChange(window, 0xE0010411);
  Pump();
  EXPECT_TRUE(IsImeOpen()) << "an input method's layout reads the status again";
  Compose(std::u16string(600, u'a'));
  EXPECT_EQ(ImeCompositionString().Length(), kImeMaxString);
  ASSERT_TRUE(Shown(support->composition));

  // There is no Pump after this call, so the support has to hide its windows and give up the
  // context during the focus change itself.
  dialog->SetFocusedChild(nullptr, 0);
  EXPECT_FALSE(Shown(support->composition));
  EXPECT_FALSE(Shown(support->candidateList));
  EXPECT_EQ(ActiveImeSupport(), nullptr);
  EXPECT_EQ(ImmGetContext(window), windowContext) << "the window has its own context back";
}

}  // namespace ime_support_test
