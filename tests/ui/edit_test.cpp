// The edit field's text model, keys and clipboard: typing against the maximum length and the
// top-level window's answers, caret movement and Shift selection, the editing keys, the
// password display, and the CR LF lines of the clipboard.
#include "ui/edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/window.h"
#include "scroll_fixture.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_font.h"
#include "ui/display_item.h"
#include "ui/display_list.h"
#include "ui/ui_manager.h"
#include "ui/input_system.h"

// The interface tests' compiled templates.
void RegisterTestResources();

namespace edit_test {

// One message as the dialog's procedure received it; the defaulted comparison lets the tests
// compare whole lists, order included.
struct EditMessage {
  u32 message, wParam, lParam;
  bool operator==(const EditMessage&) const = default;
};
std::vector<EditMessage>& Messages() {
  static std::vector<EditMessage> messages;
  return messages;
}
// Returns a reference so that a test can assign through the call. SetUp puts it back to 0, because
// the value outlives a test.
u32& RefusedChar() {
  static u32 refused = 0;
  return refused;
}
// Records the edit field's own notifications and the mouse messages 0x204, 0x205, 0x207 and 0x208;
// left-button traffic stays out, so tests can click without filling the list. The answer is 0 just
// when the field asks about the refused character.
i32 RecordingProc(CDialog*, u32 message, u32 wParam, u32 lParam) {
  if (message == kEditAskChar || message == kEditEnter || message == kEditChanged || message == kEditRepainted ||
      (message >= 0x204 && message <= 0x208 && message != 0x206)) {
    Messages().push_back({message, wParam, lParam});
  }
  if (message == kEditAskChar && lParam == RefusedChar()) return 0;
  return 1;
}

constexpr u32 kShown = 0x10000000, kPixels = 0x80000000;
// These have the values of the Win32 ES_ styles.
constexpr u32 kMultiLine = 0x4, kPassword = 0x20, kReadOnly = 0x800, kNumber = 0x2000;
constexpr i32 kEditId = 40;
constexpr u32 kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kBack = 0x08, kDelete = 0x2E, kInsert = 0x2D;

// A key that produces one character: the virtual key of its upper case letter, the character.
u32 Char(char c) {
  // Subtracting 32 turns a lower case letter into its virtual key, while a digit is its own: 'x'
  // gives 0x7858 and '7' gives 0x3737.
  const u32 upper = (c >= 'a' && c <= 'z') ? u32(c - 32) : u32(u8(c));
  return upper | u32(u8(c)) << 8;
}

std::u16string Text(const CWideString& text) { return std::u16string(text.Text(), size_t(text.Length())); }

// A failed ASSERT returns from this helper but not from the test that called it.
void PutClipboard(const std::string& bytes) {
  ASSERT_TRUE(platform::OpenClipboard());
  platform::EmptyClipboard();
  platform::SetClipboardNarrowText(bytes);
  platform::CloseClipboard();
}

std::string ReadClipboard() {
  std::string bytes;
  EXPECT_TRUE(platform::OpenClipboard());
  if (!platform::GetClipboardNarrowText(bytes)) bytes = "<none>";
  platform::CloseClipboard();
  return bytes;
}

// Tests run against a live dialog whose procedure is RecordingProc. Fields are added to it as
// children, so the tests do not delete them.
class EditTest : public scroll_fixture::ScrollingTest {
 protected:
  void SetUp() override {
    platform::ShutdownVideo();  // the in-process clipboard
    Messages().clear();
    RefusedChar() = 0;
    ui.Skin(kDefaultEditSkin, {0, 1}, {0x00020003, 13, 10, 12});  // the bars and corner
    RunDialog(RecordingProc);
  }
  // Clears the message list after setting the text, so that it starts with what the test does
  // next. This also drops earlier messages: check them before adding another field. Fields made
  // here share one rectangle and one id.
  CEdit* AddEdit(u32 style = 0, const char16_t* text = u"") {
    CEdit* edit = new CEdit;  // the dialog adopts it
    EXPECT_EQ(edit->Create(kShown | kPixels | style, {20, 20, 220, 60}, dialog, kEditId, nullptr), 1);
    edit->SetText(CWideString(text));
    Messages().clear();
    return edit;
  }
  // Writes the two ends directly: the caret stays where it was and nothing is reported. An end
  // before the start, such as 0 and -1, means no selection.
  static void Select(CEdit* edit, i32 start, i32 end) {
    edit->selectionStart = start, edit->selectionEnd = end;
  }
};

TEST_F(EditTest, PasswordPaintsStarsAndKeepsLineBreaks) {
  CEdit* edit = AddEdit(kPassword | kMultiLine, u"ab\ncd");
  // The line break must survive the masking, or the stars would be laid out on one line while the
  // text has two.
  EXPECT_EQ(Text(*edit->GetText()), u"**\n**");
  EXPECT_EQ(Text(edit->GetTextChars()), u"ab\ncd") << "the characters themselves are unchanged";
}

TEST_F(EditTest, TypingRespectsTheMaximumLength) {
  CEdit* edit = AddEdit(0, u"abcd");
  edit->SetMaxLength(4);
  edit->caret = 4;
  // A full field still answers 1: the key counts as handled although nothing was inserted.
  EXPECT_EQ(edit->OnKeyDown(Char('x'), 0), 1);
  EXPECT_EQ(Text(edit->text), u"abcd") << "full: nothing inserted";
  Select(edit, 1, 3);
  // A third byte in the key word carries a second character. Deleting "bc" leaves two of four
  // places free, so both fit, and the caret ends at 1 + 2 = 3.
  edit->OnKeyDown(Char('x') | u32('y') << 16, 0);  // one key, two characters
  EXPECT_EQ(Text(edit->text), u"axyd") << "the selection makes room for both";
  EXPECT_EQ(edit->caret, 3);
  EXPECT_FALSE(edit->HasSelection());
}

TEST_F(EditTest, InsertionTurnsTabsAndControlCharactersIntoSpaces) {
  struct Case {
    u32 style;
    i32 maxLength;
    const char16_t* inserted;
    const char16_t* expected;
  };
  // A tab becomes eight spaces as far as there is room. With a limit of 4, "x" leaves three
  // places, the tab fills them, and the "y" is lost.
  const Case cases[] = {
      {0, 4, u"x\ty", u"x   "},      // the tab takes what room is left
      {0, 20, u"a\tb", u"a        b"},
      {0, 20, u"a\nb\x01", u"a b "},  // single line: newline and control characters
      {kMultiLine, 20, u"a\nb", u"a\nb"},
  };
  for (const Case& c : cases) {
    CEdit* edit = AddEdit(c.style);
    edit->SetMaxLength(c.maxLength);
    // InsertText returns the position after the inserted text but leaves the caret to its caller.
    edit->caret = edit->InsertText(CWideString(c.inserted));
    EXPECT_EQ(Text(edit->text), c.expected) << "inserting " << CWideString(c.inserted).ToNarrow().Text();
    EXPECT_EQ(edit->caret, edit->text.Length());
  }
}

TEST_F(EditTest, CharactersAskTheWindowAndEnterEndsASingleLine) {
  CEdit* edit = AddEdit();
  // Enter is 0x0D both as a virtual key and as a character. A single-line field first asks about
  // the character and then reports Enter instead of inserting it.
  EXPECT_EQ(edit->OnKeyDown(0x0D | 13 << 8, 0), 1);
  EXPECT_EQ(Text(edit->text), u"");
  EXPECT_EQ(Messages(), (std::vector<EditMessage>{{kEditAskChar, kEditId, 13}, {kEditEnter, kEditId, 1}}));

  CEdit* digits = AddEdit(kNumber);
  digits->OnKeyDown(Char('a'), 0);
  digits->OnKeyDown(Char('7'), 0);
  EXPECT_EQ(Text(digits->text), u"7");
  EXPECT_EQ(Messages(), (std::vector<EditMessage>{{kEditAskChar, kEditId, '7'},
                                                  {kEditChanged, kEditId, 0},
                                                  {kEditRepainted, kEditId, 0}}))
      << "the letter is dropped before the window is asked";

  RefusedChar() = 'q';
  CEdit* refusing = AddEdit();
  refusing->OnKeyDown(Char('q'), 0);
  refusing->OnKeyDown(Char('r'), 0);
  EXPECT_EQ(Text(refusing->text), u"r");

  CEdit* multi = AddEdit(kMultiLine, u"ab");
  multi->caret = 1;
  // The carriage return is stored as '\n', the one line break the text model uses.
  multi->OnKeyDown(0x0D | 13 << 8, 0);
  EXPECT_EQ(Text(multi->text), u"a\nb");

  CEdit* readOnly = AddEdit(kReadOnly);
  EXPECT_EQ(readOnly->OnKeyDown(Char('a'), 0), 0) << "no caret: not handled";
}

TEST_F(EditTest, CaretKeysAndShiftSelection) {
  CEdit* edit = AddEdit(kMultiLine, u"abcdefg\nhi\njklmnop");
  // The end that stays put is where Shift was first used, at 2. Moving back past it turns the
  // range round, and the smaller index is kept as the start: 2..4, 2..3, empty, then 1..2.
  edit->caret = 2;
  edit->OnKeyDown(kRight, kEditShift);
  edit->OnKeyDown(kRight, kEditShift);
  EXPECT_EQ((std::pair{edit->selectionStart, edit->selectionEnd}), (std::pair{2, 4}));
  edit->OnKeyDown(kLeft, kEditShift);
  EXPECT_EQ((std::pair{edit->selectionStart, edit->selectionEnd}), (std::pair{2, 3}));
  edit->OnKeyDown(kLeft, kEditShift);
  EXPECT_FALSE(edit->HasSelection()) << "back where it began";
  edit->OnKeyDown(kLeft, kEditShift);
  EXPECT_EQ((std::pair{edit->selectionStart, edit->selectionEnd}), (std::pair{1, 2})) << "now leftwards";
  edit->OnKeyDown(kRight, 0);
  EXPECT_FALSE(edit->HasSelection()) << "a move without Shift clears it";

  struct Move {
    i32 from;
    u32 key;
    i32 to;
  };
  // The lines start at 0, 8 and 11, and the text is 18 long. From 16 the column is 16 - 11 = 5;
  // "hi" has two characters, so the caret stops at its end, 8 + 2 = 10. Going down from 9, column
  // 1 gives 11 + 1 = 12.
  const Move moves[] = {
      {16, kUp, 10},   // column 5 onto "hi": its end
      {9, kUp, 1},     // column 1 onto the first line
      {1, kUp, 1},     // first line: stays
      {5, kDown, 10},  // onto the shorter line's end
      {9, kDown, 12},
      {14, kDown, 14},  // last line: stays
      {9, 0x24, 8},     // Home: the line's start
      {9, 0x23, 10},    // End: its '\n'
      {9, 0x21, 0},     // Page Up
      {9, 0x22, 18},    // Page Down
  };
  for (const Move& m : moves) {
    // Set directly, so a case does not depend on where the previous one ended.
    edit->caret = m.from;
    edit->OnKeyDown(m.key, 0);
    EXPECT_EQ(edit->caret, m.to) << "key 0x" << std::hex << m.key << " from " << std::dec << m.from;
  }
}

TEST_F(EditTest, BackspaceAndDelete) {
  CEdit* edit = AddEdit(0, u"abcdef");
  // The caret is put outside the selection on purpose: Backspace looks at the caret first and
  // gives up at 0.
  edit->caret = 0;
  Select(edit, 1, 3);
  EXPECT_EQ(edit->OnKeyDown(kBack, 0), 1);
  EXPECT_EQ(Text(edit->text), u"abcdef") << "Backspace at 0 does nothing, even with a selection";
  EXPECT_TRUE(Messages().empty()) << "nothing changed, nothing reported";

  // The selection 1..3 is still there, so this Backspace removes "bc" and moves the caret to its
  // start instead of deleting one character.
  edit->caret = 3;
  edit->OnKeyDown(kBack, 0);
  EXPECT_EQ(Text(edit->text), u"adef") << "the selection goes";
  EXPECT_EQ(edit->caret, 1);
  edit->OnKeyDown(kBack, 0);
  EXPECT_EQ(Text(edit->text), u"def");
  EXPECT_EQ(edit->caret, 0);
  edit->OnKeyDown(kDelete, 0);
  EXPECT_EQ(Text(edit->text), u"ef");
  // At the end of the text Delete has no character to take.
  edit->caret = 2;
  edit->OnKeyDown(kDelete, 0);
  EXPECT_EQ(Text(edit->text), u"ef") << "nothing after the caret";
}

TEST_F(EditTest, ClipboardCarriesCrLfLinesBothWays) {
  CEdit* source = AddEdit(kMultiLine, u"a\nb\u0100c");
  Select(source, 0, 5);
  // Control+Insert copies, Shift+Insert pastes and Shift+Delete cuts.
  source->OnKeyDown(kInsert, kEditControl);
  EXPECT_EQ(ReadClipboard(), "a\r\nb-c") << "CR LF lines; the unmappable character as '-'";

  CEdit* target = AddEdit(kMultiLine, u"xy");
  target->caret = 1;
  target->OnKeyDown(kInsert, kEditShift);
  // The pasted CR LF is a single '\n' again, so five characters go in at 1 and the caret lands on
  // 6.
  EXPECT_EQ(Text(target->text), u"xa\nb-cy");
  EXPECT_EQ(target->caret, 6);

  CEdit* cut = AddEdit(0, u"hello");
  Select(cut, 1, 3);
  cut->caret = 3;
  cut->OnKeyDown(kDelete, kEditShift);
  EXPECT_EQ(Text(cut->text), u"hlo");
  EXPECT_EQ(ReadClipboard(), "el");
}

TEST_F(EditTest, PasswordIsNeverCopiedOrCut) {
  // A known text placed beforehand shows whether copy or cut touched the clipboard; without it, an
  // empty clipboard would prove nothing.
  PutClipboard("kept");
  CEdit* edit = AddEdit(kPassword, u"secret");
  Select(edit, 0, 6);
  edit->OnKeyDown(kInsert, kEditControl);
  EXPECT_EQ(ReadClipboard(), "kept");
  // Cutting differs from copying here: the clipboard is left alone, yet the deleting half still
  // runs.
  edit->OnKeyDown(kDelete, kEditShift);
  EXPECT_EQ(ReadClipboard(), "kept");
  EXPECT_EQ(Text(edit->text), u"") << "the selection is still deleted";
}

TEST_F(EditTest, TextStateReportsCaretAndSelectionPastTheOldLimits) {
  CEdit* edit = AddEdit(kMultiLine);
  // 1500 takes eleven bits, so a field of ten bits or fewer would fail the checks below.
  edit->caret = edit->InsertText(CWideString(std::u16string(1500, u'w').c_str()));
  EXPECT_EQ(TextField(edit->GetTextState(), 0), kTextFieldMask) << "not focused: no caret";
  // Sets the flag by hand instead of giving the focus, so that nothing else in the field changes.
  edit->controlState |= kEditFocused;
  Select(edit, 1100, 1400);
  // One 64-bit value carries three fields: the caret, the selection's start and its end.
  const u64 state = edit->GetTextState();
  EXPECT_EQ(TextField(state, 0), 1500u);
  EXPECT_EQ(TextField(state, 1), 1100u);
  EXPECT_EQ(TextField(state, 2), 1400u);
  Select(edit, 0, -1);
  EXPECT_LT(TextField(edit->GetTextState(), 2), TextField(edit->GetTextState(), 1)) << "no selection: end before start";
}

// The middle of the glyph painted for a character of a field's first line.
std::pair<i32, i32> GlyphCentre(CEdit* edit, i32 index) {
  const CDisplayList* look = edit->GetCurrentLook();
  // An index past the painted items gives a point off the interface instead of a bad read. Line
  // breaks have items of their own, so item numbers equal character indices across lines as well.
  if (look == nullptr || index >= look->glyphItems.GetSize()) return {-1, -1};
  const UIRect& r = look->glyphItems[index]->rect;
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Goes through CUIManager, so hit testing, focus and capture take part as they do for a real
// click.
void Press(std::pair<i32, i32> at) {
  CUIManager::OnLButtonDown(at.first, at.second, 0);
  CUIManager::OnLButtonUp(at.first, at.second, 0);
}

TEST_F(EditTest, FirstClickIntoASingleLineSelectsAllThenClicksPlaceTheCaret) {
  CEdit* edit = AddEdit(0, u"abcd");
  ASSERT_NE(edit->GetCurrentLook(), nullptr);
  ASSERT_EQ(edit->GetCurrentLook()->glyphItems.GetSize(), 5) << "the four characters and the end";
  Press(GlyphCentre(edit, 2));
  // The click places the caret and selects the whole text as well: one does not replace the other.
  EXPECT_EQ(edit->caret, 2);
  EXPECT_EQ((std::pair{edit->selectionStart, edit->selectionEnd}), (std::pair{0, 4})) << "first click: all";
  edit->OnKeyDown(kRight, 0);  // clears the selection
  Press(GlyphCentre(edit, 1));
  EXPECT_EQ(edit->caret, 1);
  EXPECT_FALSE(edit->HasSelection()) << "already focused: only the caret moves";

  // The field spans x 20 to 220. A point 40 pixels past the last letter is still inside it and
  // gives the end, 4, while 0 and 500 lie outside and give -1.
  const std::pair<i32, i32> last = GlyphCentre(edit, 3);
  EXPECT_EQ(edit->CharIndexFromPoint(last.first + 40, last.second), 4) << "right of the text: its end";
  EXPECT_EQ(edit->CharIndexFromPoint(0, last.second), -1) << "left of the field";
  EXPECT_EQ(edit->CharIndexFromPoint(500, last.second), -1) << "off the field";
}

TEST_F(EditTest, ClicksFindTheirLineAndBelowTheTextChangeNothing) {
  CEdit* edit = AddEdit(kMultiLine, u"ab\n\ncd");
  const CDisplayList* look = edit->GetCurrentLook();
  ASSERT_NE(look, nullptr);
  ASSERT_EQ(look->editLineInfos.GetSize(), 3);
  // In "ab\n\ncd" the line breaks are characters 2 and 3, which makes 'c' number 4.
  const std::pair<i32, i32> third = GlyphCentre(edit, 4);  // 'c' after the two line ends
  Press(third);
  EXPECT_EQ(edit->caret, 4) << "multi-line: no select-all";
  EXPECT_FALSE(edit->HasSelection());
  const std::pair<i32, i32> first = GlyphCentre(edit, 0), second = GlyphCentre(edit, 3);
  // Takes x from the first line and y from the empty one, whose only character is the break at
  // index 3.
  EXPECT_EQ(edit->CharIndexFromPoint(first.first, second.second), 3) << "the empty line's start";

  CEdit* shortText = AddEdit(kMultiLine, u"ab\ncd");
  shortText->caret = 1;
  const std::pair<i32, i32> top = GlyphCentre(shortText, 0);
  // Two lines of 13 pixels below the first row there is no text left, but the point is still
  // within the 40-pixel field, so the press reaches it and must leave the caret at 1.
  Press({top.first, top.second + 2 * 13});  // inside the field, below the second line
  EXPECT_EQ(shortText->caret, 1);
}

TEST_F(EditTest, FocusShowsTheCaretExceptInReadOnlyAndMarkupFields) {
  CEdit* edit = AddEdit(0, u"ab");
  edit->OnFocus(1);
  EXPECT_EQ(TextField(edit->GetTextState(), 0), 0u);
  edit->OnFocus(0);
  // The mask value in the caret's place means that no caret is shown. A read-only field keeps
  // reporting it even with the focus.
  EXPECT_EQ(TextField(edit->GetTextState(), 0), kTextFieldMask);
  CEdit* readOnly = AddEdit(kReadOnly, u"ab");
  readOnly->OnFocus(1);
  EXPECT_EQ(TextField(readOnly->GetTextState(), 0), kTextFieldMask);
}

TEST_F(EditTest, LongLineWithoutABarStillKeepsTheCaretInView) {
  constexpr u32 kAutoHScroll = 0x80, kHScroll = 0x00100000;
  CEdit* edit = AddEdit(kAutoHScroll);
  // Without a bar the text still has to scroll; the field keeps the offset itself, which is why it
  // is read from GetTextOffsets and not from a bar.
  edit->SetNoHorizontalScrollBar(1);
  const std::u16string line(60, u'w');  // far wider than the 196-pixel client
  edit->caret = edit->InsertText(CWideString(line.c_str()));
  edit->UpdateScroll(0);
  EXPECT_EQ(edit->GetHorizontalBar(), nullptr);
  i32 horizontal = 0, vertical = 0;
  edit->GetTextOffsets(&horizontal, &vertical);
  EXPECT_GT(horizontal, 0) << "scrolled to the caret at the end";
  edit->OnKeyDown(0x24, 0);  // Home
  edit->GetTextOffsets(&horizontal, &vertical);
  EXPECT_EQ(horizontal, 0);

  CEdit* barred = AddEdit(kAutoHScroll | kHScroll);
  barred->caret = barred->InsertText(CWideString(line.c_str()));
  ASSERT_NE(barred->GetHorizontalBar(), nullptr) << "without the flag the line gets its bar";
  EXPECT_GT(barred->GetHorizontalBar()->GetMaximum(), 0);
}

TEST_F(EditTest, WheelScrollsOneLineWhateverItsDelta) {
  constexpr u32 kVScroll = 0x00200000;
  CEdit* edit = new CEdit;
  ASSERT_EQ(edit->Create(kShown | kPixels | kMultiLine | kVScroll, {20, 20, 220, 120}, dialog, kEditId, nullptr), 1);
  edit->SetText(CWideString(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14"));
  ASSERT_NE(edit->GetVerticalBar(), nullptr);
  // Three steps must fit in the range, or clamping at the end would hide a wrong step size.
  ASSERT_GT(edit->GetVerticalBar()->GetMaximum(), 2);
  const i32 lineHeight = 13;
  // Just the sign of the delta counts: -1 and -960 move one line, the same as -120. Three lines of
  // 13 pixels make an offset of 39.
  for (const i32 delta : {-120, -1, -960}) edit->OnMouseWheel(30, 30, delta, 0);
  EXPECT_EQ(edit->GetVerticalBar()->GetPos(), 3);
  i32 horizontal = 0, vertical = 0;
  edit->GetTextOffsets(&horizontal, &vertical);
  EXPECT_EQ(vertical, 3 * lineHeight);
  edit->OnMouseWheel(30, 30, 480, 0);
  EXPECT_EQ(edit->GetVerticalBar()->GetPos(), 2);
  // Five steps up from position 2 run past the start, and the bar stays at 0.
  for (i32 i = 0; i < 5; ++i) edit->OnMouseWheel(30, 30, 120, 0);
  EXPECT_EQ(edit->GetVerticalBar()->GetPos(), 0) << "clamped at the start";
  EXPECT_EQ(AddEdit()->OnMouseWheel(30, 30, 120, 0), 0) << "single line: left to the dialog";
}

TEST_F(EditTest, TypingThroughTheInterfaceAndCopyingIntoASecondField) {
  CEdit* name = AddEdit();
  CEdit* copy = new CEdit;
  // Placed below the first field and given another id, so the click at (30, 90) reaches this one.
  ASSERT_EQ(copy->Create(kShown | kPixels, {20, 80, 220, 120}, dialog, kEditId + 1, nullptr), 1);
  CUIManager::OnLButtonDown(30, 30, 0);
  CUIManager::OnLButtonUp(30, 30, 0);
  for (const char c : std::string("Orvanta")) CUIManager::OnKeyDown(Char(c), 0);
  EXPECT_EQ(Text(name->text), u"Orvanta");
  // After typing, the caret stands at the end, so Shift+Home takes in the whole word.
  CUIManager::OnKeyDown(0x24, kEditShift);  // Shift+Home selects it
  CUIManager::OnKeyDown(kInsert, kEditControl);
  CUIManager::OnLButtonDown(30, 90, 0);
  CUIManager::OnLButtonUp(30, 90, 0);
  CUIManager::OnKeyDown(kInsert, kEditShift);
  EXPECT_EQ(Text(copy->text), u"Orvanta");
  EXPECT_EQ(Text(name->text), u"Orvanta");
}

TEST_F(EditTest, OemConvertLimitsTheLengthToWhatFitsOfW) {
  CUIFont* font = GetSkin(13)->GetPartFont(0);  // the font skin the edit skin names first
  ASSERT_NE(font, nullptr);
  // The advance divides the client width below, so a zero has to stop the test here.
  ASSERT_GT(font->Advance(u'W'), 0);
  CEdit* edit = AddEdit(kEsOemConvert);
  UIRect client;
  edit->GetClientRect(&client);
  const i32 fit = client.Width() / font->Advance(u'W');
  EXPECT_EQ(edit->maxLength, fit);
  // Five characters more than the limit go in, and what does not fit is dropped.
  edit->caret = edit->InsertText(CWideString(std::u16string(size_t(fit + 5), u'W').c_str()));
  EXPECT_EQ(edit->text.Length(), fit);
  EXPECT_EQ(AddEdit()->maxLength, kEditNoLimit);
}

TEST_F(EditTest, TheFactoryMakesEditFieldsOfTheirItemStyles) {
  RegisterTestResources();
  CRefPtr<CDialog> sheet;
  // The smart pointer takes over the reference from new and lets the sheet go at the end of the
  // test, whichever assertion stops it.
  sheet.Attach(new CDialog);
  ASSERT_NE(sheet->LoadFromResource("TestEditing", nullptr), 0u);
  CEdit* name = dynamic_cast<CEdit*>(sheet->GetItem(51));
  CEdit* password = dynamic_cast<CEdit*>(sheet->GetItem(52));
  CEdit* digits = dynamic_cast<CEdit*>(sheet->GetItem(53));
  ASSERT_NE(name, nullptr);
  ASSERT_NE(password, nullptr);
  ASSERT_NE(digits, nullptr);
  EXPECT_EQ(name->skin, GetSkin(kDefaultEditSkin));
  EXPECT_NE(name->controlState & kEditMarkup, 0u) << "the statement's border asks for markup";
  EXPECT_NE(name->controlState & kEditAutoHScroll, 0u);
  // Masking both flags and comparing with one checks two things at once: password is set and
  // markup is not.
  EXPECT_EQ(password->controlState & (kEditPassword | kEditMarkup), u32(kEditPassword));
  EXPECT_NE(digits->controlState & kEditDigitsOnly, 0u);
  EXPECT_EQ(name->caret, 0);
  EXPECT_FALSE(name->HasSelection());
}

TEST_F(EditTest, RightDragWaitsForFivePixelsThenScrollsALineAStepAndPutsThePointerBack) {
  constexpr u32 kVScroll = 0x00200000, kRightHeld = 0x2;
  CEdit* edit = new CEdit;
  ASSERT_EQ(edit->Create(kShown | kPixels | kMultiLine | kVScroll, {20, 20, 220, 120}, dialog, kEditId, nullptr), 1);
  edit->SetText(CWideString(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14"));
  edit->OnFocus(1);
  ASSERT_EQ(edit->OnRButtonDown(50, 60, kRightHeld), 1);
  EXPECT_EQ(dialog->GetFocusedChild(nullptr), edit);
  // The first cursor query after the press starts the watch and does not scroll; distances are
  // measured from the pressed point (50, 60).
  EXPECT_EQ(edit->GetCursor(50, 60, kRightHeld), -1);  // armed here
  EXPECT_EQ(edit->GetCursor(50, 56, kRightHeld), -1) << "4 pixels: not yet";
  EXPECT_EQ(edit->GetVerticalBar()->GetPos(), 0);
  // Cleared so that the values read below must have been written by the scroll step.
  InputCursorPos = {};
  EXPECT_EQ(edit->GetCursor(50, 55, kRightHeld), 2) << "5 pixels above: a line towards the end";
  EXPECT_EQ(edit->GetVerticalBar()->GetPos(), 1);
  // The cursor position is kept in eighths of a pixel, so the pressed point comes back as 400 and
  // 480. Putting the pointer back makes the next step count from the same place.
  EXPECT_EQ(InputCursorPos.x, 50 * 8);
  EXPECT_EQ(InputCursorPos.y, 60 * 8);
  EXPECT_EQ(edit->GetCursor(52, 63, kRightHeld), 2) << "3 below: running, but too short for a step";
  // Six pixels below the pressed point is enough for a step the other way, and the bar returns to
  // 0.
  EXPECT_EQ(edit->GetCursor(50, 66, kRightHeld), 2);
  EXPECT_EQ(edit->GetVerticalBar()->GetPos(), 0);
  // The release after a drag is no right click; without one it is.
  EXPECT_EQ(edit->OnRButtonUp(50, 66, 0), 1);
  EXPECT_EQ(edit->dragState, 0u);
  EXPECT_EQ(dialog->GetFocusedChild(nullptr), nullptr);
  EXPECT_TRUE(Messages().empty());
  edit->OnRButtonDown(50, 60, kRightHeld);
  edit->OnRButtonUp(50, 60, 0);
  // The point is packed with y in the high half: 60 << 16 | 50.
  EXPECT_EQ(Messages(), (std::vector<EditMessage>{{0x205, u32(kEditId), 60u << 16 | 50u}}));
  // A single-line field only reports the buttons.
  CEdit* line = AddEdit();
  line->OnMButtonDown(30, 30, 0x10);
  line->OnMButtonUp(30, 30, 0);
  EXPECT_EQ(Messages(), (std::vector<EditMessage>{{0x207, u32(kEditId), 30u << 16 | 30u},
                                                  {0x208, u32(kEditId), 30u << 16 | 30u}}));
  // A single-line field does not start a drag, so it has no cursor of its own to offer.
  EXPECT_EQ(line->GetCursor(30, 30, 0x2), -1);
}

TEST_F(EditTest, AReadOnlyFieldThatDropsItsChildGivesTheFocusUp) {
  CEdit* readOnly = AddEdit(kReadOnly | kMultiLine | 0x00200000, u"ab");
  ASSERT_NE(readOnly->GetVerticalBar(), nullptr);
  // Focusing the bar makes the field the dialog's focused child too. With no caret to go back to,
  // the read-only field gives that up when the bar loses the focus, whereas an editable one takes
  // the focus itself.
  readOnly->SetFocusedChild(readOnly->GetVerticalBar(), 1);
  EXPECT_EQ(dialog->GetFocusedChild(nullptr), readOnly);
  readOnly->SetFocusedChild(nullptr, 0);
  EXPECT_EQ(dialog->GetFocusedChild(nullptr), nullptr);
  CEdit* editable = AddEdit(0, u"ab");
  editable->SetFocusedChild(nullptr, 0);
  EXPECT_EQ(dialog->GetFocusedChild(nullptr), editable);
}

TEST_F(EditTest, CaretPointCountsTheLineAndTheAdvancesBeforeTheCaret) {
  // Positions are relative to the text, at 7 pixels a character and 13 a line. In "ab\ncde" caret
  // 5 has 'c' and 'd' before it on the second line, hence 14 and 13; caret 2 stands before the
  // break and so still belongs to the first line.
  struct Case {
    u32 style;
    const char16_t* text;
    i32 caret, x, y;
  } cases[] = {
      {kMultiLine, u"ab\ncde", 5, 2 * 7, 13},
      {kMultiLine, u"ab\ncde", 2, 2 * 7, 0},
      {kMultiLine, u"\n\n", 2, 0, 2 * 13},
      {kPassword, u"abc", 3, 3 * 7, 0},
  };
  for (const Case& c : cases) {
    CEdit* edit = AddEdit(c.style, c.text);
    edit->caret = c.caret;
    // Starting from -1 shows that both values are written, even where the answer is 0.
    i32 x = -1, y = -1;
    edit->GetCaretPoint(&x, &y);
    EXPECT_EQ(x, c.x) << c.caret;
    EXPECT_EQ(y, c.y) << c.caret;
  }
}

TEST_F(EditTest, LaidOutParagraphsScrollByPixelsAndTheBarFollowsThem) {
  constexpr u32 kVScroll = 0x00200000;
  CEdit* edit = new CEdit;
  ASSERT_EQ(edit->Create(kShown | kPixels | kMultiLine | kReadOnly | kVScroll, {20, 20, 220, 120}, dialog, kEditId,
                         nullptr),
            1);
  // Set before the text, so that the text is laid out as paragraphs and the bar counts pixels
  // instead of lines.
  edit->markupFlag = 1;
  edit->SetText(CWideString(u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14"));
  edit->UpdateScroll(1);
  ASSERT_NE(edit->GetVerticalBar(), nullptr);
  EXPECT_EQ(edit->GetVerticalBar()->GetMaximum(), 14 * 13 - edit->GetClientSize().Height()) << "pixels";
  edit->OnMouseWheel(30, 30, -120, 0);
  EXPECT_EQ(edit->GetVerticalBar()->GetPos(), 13) << "a line of the field's font";
  // The paragraphs' offset is the bar's position with the sign turned, so a bar at 13 goes with
  // -13.
  EXPECT_EQ(edit->textScrollOffset, -13);
  EXPECT_EQ(edit->lineRefresh, 1u);
  i32 horizontal = 0, vertical = 0;
  edit->GetTextOffsets(&horizontal, &vertical);
  EXPECT_EQ(vertical, 0) << "the paragraphs move themselves";
  // Here the change comes from the text side: OnScroll carries the offset over to the bar, -40
  // becoming position 40. An offset beyond the bar's range is not clamped but leaves the bar where
  // it was.
  edit->textScrollOffset = -40;
  edit->OnScroll();
  EXPECT_EQ(edit->GetVerticalBar()->GetPos(), 40);
  edit->textScrollOffset = -100000;
  edit->OnScroll();
  EXPECT_EQ(edit->GetVerticalBar()->GetPos(), 40) << "outside the range: unchanged";
}

}  // namespace edit_test
