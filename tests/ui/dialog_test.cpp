// Dialogs on the window stack: running and refusing, modal focus, ending with a result, the
// background press, which of two overlapping items takes a click, and the whole path from a
// compiled template through simulated clicks to the procedure.
#include "ui/dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "support/active_window.h"
#include "support/interface_fonts.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/input_system.h"
#include "ui/skin_set.h"
#include "ui/ui_font.h"
#include "ui/ui_manager.h"
#include "ui_fixture.h"

// A dialog runs with a procedure that writes what it receives into a shared log; the tests then
// feed mouse and key events to CUIManager and compare the log as a whole. The log and the
// procedure's answer are globals, so the fixture resets them, and tests clear the log again after
// Run, which records the creation message. Once a dialog runs, the window stack keeps it alive and
// the test may drop its own reference. The last fixture goes one layer lower and sends simulated
// window input through the input system.
void RegisterTestResources();

namespace {

// The defaulted comparison lets whole vectors be compared, so an extra, missing or reordered
// message fails a test.
struct Received {
  u32 message, wParam, lParam;
  bool operator==(const Received&) const = default;
};

std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}
// What RecordingProc answers to creation and to messages from 0x200 up. Set to 0 it refuses the
// dialog, or leaves a mouse press unhandled.
i32 procedureAnswer = 1;

// Timer and mouse-move messages are left out of the log so that the expected lists hold just what
// a test caused. Messages outside the range steered by procedureAnswer get 1.
i32 RecordingProc(CDialog*, u32 message, u32 wParam, u32 lParam) {
  if (message != kDialogTimer && message != kDialogMouseMove) Log().push_back({message, wParam, lParam});
  return message == kDialogCreate ? procedureAnswer : (message >= 0x200 ? procedureAnswer : 1);
}

class DialogTest : public testing::Test {
 protected:
  void SetUp() override {
    // Clears windows, focus and capture that an earlier test may have left, before new skins and
    // fonts go in.
    CUIManager::Shutdown();
    Log().clear();
    procedureAnswer = 1;
    SetUIScreenSize(640, 480);
    // At scale 1 dialog units equal pixels, which the rectangles expected below rely on.
    UIScaleX = UIScaleY = 1.0f;
    texture.Attach(CTexture::Create(64, 64, 1, 0, nullptr, -1));
    const i32 number = AddSkinTexture(texture.Get());
    font = new CUIFont;
    ASSERT_EQ(font->CreateFromFields("Arial", 13, 400, false, 0, 0, 0xFFFFFFFF, 0), 1);
    AddFont(font);
    // Three skins with the same 2-pixel frame; the last value of a part differs by its number,
    // from 0xFFFFFF00 for part 0 to 0xFFFFFF04 for part 4.
    for (i32 skinNumber : {0, 2, 3}) {
      CSkin* skin = new CSkin;
      for (i32 part : {0, 1, 4}) {
        ui_fixture::AddPart(*skin, part, ui_fixture::FramePart(number, 2, 16, 8, {0, u32(-1), 0x00000001, 0xFFFFFF00u + u32(part)}));
      }
      SetSkin(skinNumber, skin);
    }
  }
  void TearDown() override {
    // Comes before the fixture's members are destroyed, so the windows go while the texture and
    // glyphs they draw with still exist.
    CUIManager::Shutdown();
    SetUIScreenSize(0, 0);
  }
  // The caller gets a reference with the dialog and has to release it, usually right after Run has
  // put the dialog on the stack.
  CDialog* Empty(u32 style = 0x10000000) {
    CDialog* dialog = new CDialog;
    EXPECT_EQ(dialog->Create(style, {10, 10, 210, 110}, nullptr), 1);
    return dialog;
  }

  testing_support::ScopedFixedGlyphs glyphs;
  ui_fixture::ScopedQuadLog quads;
  CRefPtr<CTexture> texture;
  CUIFont* font = nullptr;
};

TEST_F(DialogTest, ARefusedCreationLeavesTheStackAlone) {
  CDialog* dialog = Empty();
  procedureAnswer = 0;
  EXPECT_EQ(dialog->Run(&RecordingProc, 42, 1, 0), 2);
  EXPECT_EQ(CUIManager::GetWindowCount(), 0);
  EXPECT_EQ(CUIManager::GetFocus(), nullptr);
  // The creation message carries the 42 given to Run, and nothing follows it: a refused dialog
  // gets no destroy message.
  EXPECT_EQ(Log(), (std::vector<Received>{{kDialogCreate, 0, 42}}));
  CDialog never;
  EXPECT_EQ(never.Run(&RecordingProc, 0, 0, 0), 2) << "a dialog never created does not run";
  dialog->Release();
}

// A template's static is made on its rectangle even when its row is shorter than a line of
// its skin's font: the template's layout is the template's own to mend, never the factory's.
TEST_F(DialogTest, AStaticItemShorterThanItsFontsLineKeepsItsTemplateRectangle) {
  RegisterTestResources();
  // The item's row is 10 units high. With a font line no taller than that, the test would pass
  // without showing anything.
  ASSERT_GT(font->lineHeight, 10);
  CDialog* dialog = new CDialog;
  ASSERT_NE(dialog->LoadFromResource("TestClassic", nullptr), 0u);
  const CUIElement* label = dialog->GetItem(9);
  ASSERT_NE(label, nullptr);
  UIRect client;
  dialog->GetClientRect(&client);
  // The template puts the item at 4, 30 with size 100 x 10, so its right edge is 4 + 100 and its
  // bottom 30 + 10 from the client corner.
  EXPECT_EQ(label->rect, (UIRect{client.left + 4, client.top + 30, client.left + 104, client.top + 40}));
  dialog->Release();
}

TEST_F(DialogTest, AModalDialogKeepsTheExclusiveFocusUntilItEnds) {
  CDialog* dialog = Empty();
  ASSERT_EQ(dialog->Run(&RecordingProc, 0, 1, 0), 1);
  dialog->Release();
  EXPECT_EQ(CUIManager::GetWindowCount(), 1);
  EXPECT_EQ(CUIManager::GetFocus(), dialog);
  EXPECT_EQ(CUIManager::GetCapture(), 1);
  Log().clear();
  CUIManager::OnLButtonDown(600, 400, 0);
  // The point lies outside the dialog, hence item id 0 in the second field; the third packs the
  // point.
  EXPECT_EQ(Log(), (std::vector<Received>{{0x201, 0, PackPoint(600, 400)}})) << "far outside, still the dialog's";
  Log().clear();
  // Ending the dialog takes it off the stack, whose reference was the last one left. This one
  // keeps the object alive for the second EndDialog.
  CRefPtr<CDialog> held(dialog);
  EXPECT_EQ(dialog->EndDialog(7), 1);
  // The result given to EndDialog arrives as the last value of the destroy message.
  EXPECT_EQ(Log(), (std::vector<Received>{{kDialogDestroy, 0, 7}}));
  EXPECT_EQ(CUIManager::GetFocus(), nullptr);
  EXPECT_EQ(CUIManager::GetWindowCount(), 0);
  EXPECT_EQ(dialog->EndDialog(8), 0) << "no longer open";
}

TEST_F(DialogTest, ABackgroundPressTheProcedureIgnoresDropsTheFocusedChild) {
  CDialog* dialog = Empty();
  ASSERT_EQ(dialog->Run(&RecordingProc, 0, 0, 0), 1);
  dialog->Release();
  CButton* button = new CButton;
  const CWideString ok(u"OK");
  button->Create(&ok, 0x50010000, 0, {10, 10, 60, 26}, dialog, 1, nullptr);
  button->SetFocus(0);
  ASSERT_EQ(dialog->GetFocusedChild(nullptr), button);
  procedureAnswer = 1;
  // Inside the dialog but clear of the button, so the press goes to the procedure as a background
  // press.
  CUIManager::OnLButtonDown(150, 90, 0);
  EXPECT_EQ(dialog->GetFocusedChild(nullptr), button) << "handled: nothing changes";
  procedureAnswer = 0;
  CUIManager::OnLButtonDown(150, 90, 0);
  EXPECT_EQ(dialog->GetFocusedChild(nullptr), nullptr);
  EXPECT_EQ(CUIManager::GetFocus(), nullptr);
}

TEST_F(DialogTest, AClickableStaticOverAButtonTakesTheClickAPlainOneDoesNot) {
  for (bool clickable : {false, true}) {
    Log().clear();
    CDialog* dialog = Empty();
    ASSERT_EQ(dialog->Run(&RecordingProc, 0, 0, 0), 1);
    dialog->Release();
    CButton* button = new CButton;
    const CWideString ok(u"OK");
    button->Create(&ok, 0x50010000, 0, {10, 10, 60, 26}, dialog, 1, nullptr);
    // Created after the button and covering it, the static is the upper of the two at the click
    // point.
    CStatic* over = new CStatic;
    ASSERT_EQ(over->CreateAligned(CWideString(u"text"), 0x50000000u | (clickable ? 0x400000u : 0u), {0, 0, 100, 40},
                                  dialog, 5, nullptr),
              1);
    // Run has logged the creation message, which would otherwise stand first in the comparisons.
    Log().clear();
    UIRect r = button->rect;
    const i32 x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    CUIManager::OnLButtonDown(x, y, 0);
    CUIManager::OnLButtonUp(x, y, 0);
    if (clickable) {
      // The static's press and release arrive as plain mouse messages with its id 5, and the
      // button underneath sends no command.
      EXPECT_EQ(Log(), (std::vector<Received>{{0x201, 5, PackPoint(x, y)}, {0x202, 5, PackPoint(x, y)}}));
      EXPECT_EQ(over->GetCursor(x, y, 0), 271);
    } else {
      EXPECT_EQ(Log(), (std::vector<Received>{{kDialogCommand, 1, 0}}));
    }
    // Empties the stack, so the second pass does not click through to the first pass's dialog.
    dialog->EndDialog(0);
  }
}

// A dialog that answers itself for the element under the point (as a screen that keeps the mouse
// from its items does) takes each mouse event in its procedure, once, and answers the cursor
// query.
class CSelfAnsweringDialog : public CDialog {
 public:
  // Calls the CUIElement version directly, bypassing the search CDialog would make among its
  // items.
  CUIElement* ChildFromPoint(i32 x, i32 y) override { return CUIElement::ChildFromPoint(x, y); }
};

TEST_F(DialogTest, ADialogAnsweringItselfTakesEachMouseEventInItsProcedureOnce) {
  CRefPtr<CSelfAnsweringDialog> dialog;
  // Attach takes over the reference from new, so no Release follows, and the object outlives
  // EndDialog.
  dialog.Attach(new CSelfAnsweringDialog);
  ASSERT_EQ(dialog->Create(0x10000000, {10, 10, 210, 110}, nullptr), 1);
  ASSERT_EQ(dialog->Run(&RecordingProc, 0, 0, 0), 1);
  Log().clear();
  const u32 at = PackPoint(100, 50);
  const struct {
    i32 (*route)(i32, i32, u32);
    u32 message;
  } events[] = {{&CUIManager::OnLButtonDown, 0x201}, {&CUIManager::OnLButtonUp, 0x202},
                {&CUIManager::OnLClick, 0x210},      {&CUIManager::OnLDoubleClick, 0x203},
                {&CUIManager::OnRButtonDown, 0x204}, {&CUIManager::OnRButtonUp, 0x205}};
  std::vector<Received> expected;
  // The expected list grows by one entry per event sent, so an event delivered twice or not at all
  // makes the lists differ. The id is 0 because no item is involved.
  for (const auto& event : events) {
    event.route(100, 50, 0);
    expected.push_back({event.message, 0, at});
  }
  EXPECT_EQ(Log(), expected);
  Log().clear();
  CUIManager::OnMouseWheel(100, 50, 120, 0);
  // For the wheel the second field holds the delta instead of an item id.
  EXPECT_EQ(Log(), (std::vector<Received>{{0x20A, 120, at}}));
  // The pointer resting on it asks for its cursor every frame: the answer comes back.
  EXPECT_EQ(CUIManager::QueryCursor(100, 50, 0), 0);
  dialog->EndDialog(0);
}

TEST_F(DialogTest, PressingOutsideThenReleasingChangesNothing) {
  CDialog* dialog = Empty();
  ASSERT_EQ(dialog->Run(&RecordingProc, 0, 0, 0), 1);
  dialog->Release();
  CButton* button = new CButton;
  const CWideString ok(u"&Yes");
  button->Create(&ok, 0x50010001, 0, {10, 10, 60, 26}, dialog, 1, nullptr);
  EXPECT_EQ(button->mnemonic, 'y');
  const UIRect r = button->rect;
  Log().clear();
  CUIManager::OnLButtonDown(r.left + 2, r.top + 2, 0);
  EXPECT_EQ(button->GetSkinPartId(), i32(kButtonPressed));
  // Asking for the cursor is what tells the captured button where the pointer is; here that takes
  // it out of its pressed look before the release.
  EXPECT_EQ(CUIManager::QueryCursor(500, 400, 0), 0);
  EXPECT_EQ(button->GetSkinPartId(), 0) << "the capture tracks the pointer out";
  CUIManager::OnLButtonUp(500, 400, 0);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(dialog->GetFocusedChild(nullptr), nullptr);
}

class CPathProcedure {
 public:
  static i32 Proc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
    if (message == kDialogCommand) {
      Log().push_back({message, wParam, lParam});
      // Ends the dialog from inside its own message, with the id of the pressed button as the
      // result.
      dialog->EndDialog(i32(wParam));
    }
    return 1;
  }
};

// Keys: the focused child first, but with Alt held the mnemonics, whoever has the focus; a key
// nobody takes (the procedure answers 0) leaves nobody focused.
TEST_F(DialogTest, AltKeysSkipTheFocusedChildForTheMnemonicsAndAnUnhandledKeyDropsTheFocus) {
  CDialog* dialog = Empty();
  ASSERT_EQ(dialog->Run(&RecordingProc, 0, 0, 0), 1);
  dialog->Release();
  CButton* yes = new CButton;
  const CWideString yesText(u"&Yes"), noText(u"&No");
  yes->Create(&yesText, 0x50010000, 0, {10, 10, 60, 26}, dialog, 6, nullptr);
  CButton* no = new CButton;
  no->Create(&noText, 0x50010000, 0, {70, 10, 120, 26}, dialog, 7, nullptr);
  // The focus starts on the other button, so a key sent to the focused child first would not reach
  // "Yes".
  no->SetFocus(0);
  // A key word holds the virtual key in its low byte and the character in the next: 'Y' and 'y'
  // give 0x7959, to which the Alt flag is added.
  const u32 altY = 'Y' | (u32('y') << 8) | kKeyWordAlt;
  EXPECT_EQ(CUIManager::OnKeyDown(altY, 0), 1);
  EXPECT_EQ(dialog->GetFocusedChild(nullptr), yes) << "the mnemonic's button holds the key";
  EXPECT_NE(yes->controlState & kButtonPressed, 0u);
  Log().clear();
  CUIManager::OnKeyUp(altY, 0);
  // The key down just presses the button; the command comes with the key up.
  EXPECT_EQ(Log(), (std::vector<Received>{{kDialogCommand, 6, 0}}));

  no->SetFocus(0);
  // With no child focused, the key below goes straight to the procedure.
  dialog->SetFocusedChild(nullptr, 0);
  dialog->procedure = [](CDialog*, u32 message, u32 wParam, u32 lParam) -> i32 {
    Log().push_back({message, wParam, lParam});
    return 0;
  };
  Log().clear();
  EXPECT_EQ(dialog->OnKeyDown('Q' | (u32('q') << 8), 0), 0);
  EXPECT_EQ(Log(), (std::vector<Received>{{kDialogKeyDown, 0, 'Q' | (u32('q') << 8)}}));
  EXPECT_EQ(dialog->GetFocusedChild(nullptr), nullptr);
  EXPECT_EQ(CUIManager::GetFocus(), nullptr);
}

class DialogPathTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Set after the base fixture and put back to 1 in TearDown, since other tests read the same
    // global.
    MouseScale = 8.0f;
    inputSystem->InitImeForWindow(window);
    inputSystem->Start();
    inputSystem->SetInputActive(1);
    // Brings the simulated mouse and the interface cursor to the same corner, so that ClickAt
    // starts from matching positions.
    platform::SimulateMouseMove(window, 0, 0);
    InputCursorPos = {0, 0, 0};
    RegisterTestResources();
  }
  void TearDown() override {
    inputSystem->Stop();
    MouseScale = 1.0f;
    DialogTest::TearDown();
  }
  // The input system follows mouse movement, not position, so the mouse is moved by the distance
  // from the cursor to the target. That lands on the target only while one mouse pixel moves the
  // cursor by one pixel. A single Poll then handles the move, the press and the release in the
  // order they were queued.
  void ClickAt(i32 x, i32 y) {
    const platform::MouseState mouse = platform::GetMouseState();
    platform::SimulateMouseMove(window, mouse.x + (x - CInputSystem::GetCursorX()),
                                mouse.y + (y - CInputSystem::GetCursorY()));
    platform::SimulateMouseButton(window, platform::kVkLeftButton, true);
    platform::SimulateMouseButton(window, platform::kVkLeftButton, false);
    inputSystem->Poll();
  }
  testing_support::ActiveHeadlessWindow display{640, 480, 5000};
  // Initialised from display, so it has to be declared after it.
  platform::WindowHandle window = display.window;
};

TEST_F(DialogPathTest, AClickOnOkReachesTheProcedureAndEndsTheDialog) {
  CDialog* dialog = new CDialog;
  ASSERT_NE(dialog->LoadFromResource("#512", nullptr), 0u);
  ASSERT_EQ(dialog->Run(&CPathProcedure::Proc, 0, 1, 0), 1);
  dialog->Release();
  ASSERT_EQ(dialog->GetChildCount(), 3);
  // 200 x 72 units plus the 2-pixel frame, centred on 640 x 480.
  EXPECT_EQ(dialog->rect, (UIRect{218, 202, 422, 278}));
  CUIManager::RenderAll();
  EXPECT_GT(ui_fixture::DrawnQuads().size(), 27u) << "three frames of nine pieces and the glyphs";

  CUIElement* ok = dialog->GetItem(1);
  ASSERT_NE(ok, nullptr);
  ClickAt(ok->rect.left - 30, ok->rect.top - 2);
  EXPECT_TRUE(Log().empty()) << "a click on the text reaches nobody";
  ClickAt((ok->rect.left + ok->rect.right) / 2, (ok->rect.top + ok->rect.bottom) / 2);
  EXPECT_EQ(Log(), (std::vector<Received>{{kDialogCommand, 1, 0}}));
  // The procedure ended the dialog during the click, and the stack held the last reference, so
  // neither the dialog nor the button may be used from here on.
  EXPECT_EQ(CUIManager::GetWindowCount(), 0);
}

}  // namespace
